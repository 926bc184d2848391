/*
 * Starts programs detached through one function, unless the process-wide hook is set and answers
 * instead; an empty program name fails before either is tried.
 */
#include "programstart.h"

#include <QProcess>

namespace QT_EXT {

namespace {
ProgramStartHook &startHook()
{
    static ProgramStartHook hook;
    return hook;
}
} // namespace

bool startProgram(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    if (startHook())
        return startHook()(ProgramStart{program, arguments});
    return QProcess::startDetached(program, arguments);
}

void setProgramStartHook(ProgramStartHook hook)
{
    startHook() = std::move(hook);
}

} // namespace QT_EXT
