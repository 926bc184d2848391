#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of a start of the main program.
//
// Only the first argument is examined. A switch is a whole argument, compared
// without regard to case: "/uninstall", "/scheduled", "/play", and
// "/lang=<name>", which carries a language name after its "=". An argument
// that merely contains a switch (a file path holding "/play") is none.
class StartArguments
{
public:
    enum Action {
        Start,     // build the window (possibly after a language change)
        Uninstall, // delete the data and settings, then end
    };

    // `arguments` without the program's own name.
    static StartArguments parse(const QStringList &arguments);

    // The switch the first argument is, in lower case (empty when it is none).
    static QString switchOf(const QStringList &arguments);
    // True when the first argument is "/play" (read by the deferred start-up).
    static bool isPlayStart(const QStringList &arguments);

    Action action = Start;
    // "Ondavia", or "scheduled" for a start by a scheduled task.
    QString startMessage = QStringLiteral("Ondavia");
    bool scheduled = false;
    // The value given to "/lang=" as it stands (empty without the switch).
    QString languageName;
};
