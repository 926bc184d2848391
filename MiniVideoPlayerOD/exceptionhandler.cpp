/*
 * Readies the crash message while the program still works, since a signal handler may neither
 * allocate nor use Qt. The filter sends it if g_armed is set, which needs a handler and a
 * successful preparation.
 */
#include "exceptionhandler.h"

#include "commandlink.h"
#include "ipcsocket.h"

#include <csignal>
#include <cstring>

namespace {

volatile sig_atomic_t g_armed = 0;
ExceptionHandler *g_handler = nullptr;

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void crashFilter(int sig, siginfo_t *info, void *)
{
    if (g_armed) {
        // Cleared before the send, so another fatal signal during it sends nothing more.
        g_armed = 0;
        g_handler = nullptr;
        QT_EXT::IPCSocket::sendPreparedMessage();
    }
    // The signal's own course: a sent signal is raised again, a real fault
    // happens again once the filter returns.
    signal(sig, SIG_DFL);
    // On Linux abort() arrives with code -6 and is raised again; a read of an unmapped address has
    // code 1 and repeats by itself.
    if (info->si_code <= 0)
        raise(sig);
}

} // namespace

void installExceptionFilter(ExceptionHandler *handler)
{
    g_handler = handler;
    g_armed = handler && QT_EXT::IPCSocket::prepareSignalSafeMessage(CommandLink::CrashCommand, QString(),
                                                                       QLatin1String(CommandLink::MainProgramName));
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = crashFilter;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int sig : FatalSignals)
        sigaction(sig, &action, nullptr);
}
