#pragma once

#include <QString>

// The crash hooks. A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) runs a
// handler on a stack of its own (the installing thread's, and one for every
// thread started after install, so a thread's stack overflow is reported
// too) that only calls what is safe in a signal handler; everything it needs
// (paths, texts, socket addresses, buffers, facts about the machine) is
// prepared by install. The handler
//   1. tells the linked companions to close ("2|" to the video player, "1|"
//      to the tag editor),
//   2. writes the crash log "ERRORLOG.TXT" into the user's private folder,
//      made anew, readable by the user only,
//   3. starts the crash-report program with the program's path (not when a
//      debugger is attached, nor when the log could not be written), which
//      asks whether to restart,
//   4. lets the fault take its default course.
// The handler runs once per process: a fault inside it ends the program at
// once; a fault on another thread meanwhile waits while the one log is written.
namespace CrashHandler {

struct Setup
{
    QString programPath;    // the crashed program, handed to the report program
    QString reportProgram;  // the report program's path
    QString version;        // "1.85"
    QString title;          // the restart question's title
    QString playerEndpoint; // the video player's endpoint name
    QString tagsEndpoint;   // the tag editor's endpoint name
};

// Installs the hooks once per process; later calls change nothing. False
// when nothing could be installed (no private folder).
bool install(const Setup &setup);
// Which companions are linked now (each told to close on a crash).
void setLinks(bool player, bool tags);
// The crash log's path.
QString logPath();

} // namespace CrashHandler
