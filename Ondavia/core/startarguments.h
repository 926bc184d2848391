#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of a start of the main program.
//
// Only the first argument is examined. A switch is a whole argument, compared
// without regard to case: "/uninstall", "/scheduled", "/play", and
// "/lang=<name>", which carries a language name after its "=". An argument
// that merely contains a switch (a file path holding "/play") is none.
//
// Any other first argument is something to play when it names an existing
// file (a playlist or an audio file, as a file manager hands it over, also
// as a file:// address) or a stream address: its target. A file is taken
// relative to the folder the program was started in and handed on with its
// full path, so that a running copy, started elsewhere, finds it.
class StartArguments
{
public:
    enum Action {
        Start,     // build the window (possibly after a language change)
        Uninstall, // delete the data and settings, then end
    };

    // `arguments` without the program's own name; `workingFolder` is the
    // folder relative file names are read from.
    static StartArguments parse(const QStringList &arguments, const QString &workingFolder);

    // The switch the first argument is, in lower case (empty when it is none).
    static QString switchOf(const QStringList &arguments);
    // True when the first argument is "/play" (read by the deferred start-up).
    static bool isPlayStart(const QStringList &arguments);
    // The target a start message carries (empty when it carries none).
    static QString targetOfMessage(const QString &message);

    Action action = Start;
    // "Ondavia", or "scheduled" for a start by a scheduled task; a target
    // follows on a line of its own.
    QString startMessage = QStringLiteral("Ondavia");
    bool scheduled = false;
    // The value given to "/lang=" as it stands (empty without the switch).
    QString languageName;
    // The full path of the file or the stream address to play (empty
    // when there is none).
    QString target;
};
