// Audio fixture files made at test time with the ffmpeg program: a sine in
// every container the audio layer reads, in a temporary folder that lives
// as long as the test process.
#pragma once

#include <QString>
#include <QStringList>

namespace AudioFixtures {

// True when the ffmpeg program can be run.
bool ffmpegAvailable();
// The folder the fixtures are written to.
QString directory();
// A stereo 44.1 kHz sine of amplitude 0.5. format is the file extension:
// "mp3", "ogg", "flac", "m4a", "wma", "wav", "aiff", "aac" (ADTS), "opus".
// Made once per process and argument set; an empty string when ffmpeg failed.
QString sine(const QString &format, double seconds = 3.0, int frequency = 440);
// Runs ffmpeg with the arguments (no shell), output in the fixture folder.
// Returns the full path of outputName, or "" on failure.
QString make(const QString &outputName, const QStringList &arguments);
// Writes bytes to a new file in the fixture folder and returns its path.
QString writeFile(const QString &name, const QByteArray &bytes);

// What the ffprobe program (part of ffmpeg) reads from a file's first audio
// stream: its codec name, its bitrate in bit/s (the stream's own figure, else
// the whole file's) and its duration in seconds. Empty codec when the file
// cannot be read or ffprobe is missing.
struct Probe
{
    QString codec;
    qint64 bitRate = 0;
    double seconds = 0;
};
bool ffprobeAvailable();
Probe probe(const QString &path);

} // namespace AudioFixtures
