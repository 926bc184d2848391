#pragma once

#include <QString>

namespace QT_EXT {
class IPCSocket;
}

// The command link with the main program: numbered commands "%1|%2", one
// connection a message, no answer on it.
namespace CommandLink {

constexpr char PlayerName[] = "MiniVideoPlayerOD";
constexpr char MainProgramName[] = "Ondavia";
constexpr uint CrashCommand = 1;

// The player's endpoint, made by the main window; sends go through it.
void setChannel(QT_EXT::IPCSocket *channel);
QT_EXT::IPCSocket *channel();
// Lets the sends given so far leave (at most maxMs), e.g. before the end.
void drain(int maxMs);

} // namespace CommandLink

// Sends without holding the window; the commands leave in order, a failed
// one is lost.
void sendToMainProgram(uint command, const QString &data);
