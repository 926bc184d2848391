#pragma once
// Starting other programs. Every companion program the application starts
// (the video player, the browser helper, VLC, the tag editor, the crash
// report) goes through startProgram: detached, with an argument list, never
// through a shell.
//
// Tests: a process-wide hook replaces the start; it gets the program and its
// arguments and answers whether the start succeeded.

#include <QString>
#include <QStringList>

#include <functional>

namespace QT_EXT {

struct ProgramStart
{
    QString program;
    QStringList arguments;
};

using ProgramStartHook = std::function<bool(const ProgramStart &)>;

// True when the program was started.
bool startProgram(const QString &program, const QStringList &arguments);
// An empty hook restores the real start.
void setProgramStartHook(ProgramStartHook hook);

} // namespace QT_EXT
