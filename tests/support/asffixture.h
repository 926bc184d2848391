#pragma once
// ASF fixtures with script commands: FFmpeg writes no command stream, so
// this adds one to a WMA file it made (a stream properties object for a
// command-media stream and one data packet per command), as a Windows
// Media broadcast carries titles ("CAPTION", "TUNER", ...).

#include <QByteArray>
#include <QList>

namespace AsfFixture {

struct ScriptCommand
{
    quint32 timeMs = 0;  // send and presentation time
    QByteArray type;     // e.g. "CAPTION"
    QByteArray command;  // UTF-8, e.g. "Artist - Title"
};

// The WMA file with a command stream (stream number 2) carrying the
// commands; empty when the input is not an ASF file this understands.
QByteArray withScriptCommands(const QByteArray &asf, const QList<ScriptCommand> &commands);

} // namespace AsfFixture
