/*
 * Makes audio files for tests by running ffmpeg and reads their properties back with ffprobe. sine
 * turns a format into encoder arguments, hands them with a generated source to make, and remembers
 * the path for later calls. make blocks until the process has ended or its time is up. Generated
 * and hand-written files share one temporary folder, so a repeated name replaces the earlier file.
 * Failures come back as empty strings or a default Probe.
 */
#include "audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace AudioFixtures {

namespace {

// Guards the table of paths in sine, which holds it through the ffmpeg run: a second caller waits,
// then finds the entry. It is not recursive, so nothing called from sine may take it.
QMutex &lock()
{
    static QMutex m;
    return m;
}

QTemporaryDir &tempDir()
{
    // The X's become random characters, so test programs running at once get separate folders.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ondavia-audio-XXXXXX"));
    return dir;
}

QStringList codecArguments(const QString &format)
{
    if (format == QLatin1String("mp3"))
        return {"-c:a", "libmp3lame", "-b:a", "128k"};
    if (format == QLatin1String("ogg"))
        return {"-c:a", "libvorbis", "-q:a", "4", "-metadata", "TITLE=Sine", "-metadata", "ARTIST=Ondavia"};
    if (format == QLatin1String("opus"))
        return {"-c:a", "libopus", "-b:a", "96k"};
    if (format == QLatin1String("flac"))
        return {"-c:a", "flac", "-metadata", "TITLE=Sine"};
    if (format == QLatin1String("m4a"))
        return {"-c:a", "aac", "-b:a", "128k"};
    // Same encoder as m4a, but the adts muxer writes a bare AAC stream instead of an MP4
    // container.
    if (format == QLatin1String("aac"))
        return {"-c:a", "aac", "-b:a", "128k", "-f", "adts"};
    if (format == QLatin1String("wma"))
        return {"-c:a", "wmav2", "-b:a", "128k", "-metadata", "title=Sine", "-metadata", "artist=Ondavia"};
    if (format == QLatin1String("wav"))
        return {"-c:a", "pcm_s16le"};
    if (format == QLatin1String("aiff"))
        return {"-c:a", "pcm_s16be"};
    return {};
}

} // namespace

bool ffmpegAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

QString directory()
{
    return tempDir().path();
}

QString make(const QString &outputName, const QStringList &arguments)
{
    QString out = QDir(directory()).filePath(outputName);
    QStringList args{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    // ffmpeg applies output options to the file named after them, so the path must come last.
    args << arguments << out;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    // waitForFinished is also false when the program could not be started, so a missing ffmpeg
    // ends here too.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("ffmpeg failed for %s: %s", qPrintable(outputName), p.readAllStandardError().constData());
        return QString();
    }
    return out;
}

QString sine(const QString &format, double seconds, int frequency)
{
    QMutexLocker locker(&lock());
    static QHash<QString, QString> made;
    // An mp3 of 3.0 s at 440 Hz gets the key mp3-3-440 and, below, the file sine-440-3.mp3.
    QString key = QStringLiteral("%1-%2-%3").arg(format).arg(seconds).arg(frequency);
    auto it = made.constFind(key);
    if (it != made.constEnd())
        return it.value();
    QStringList codec = codecArguments(format);
    if (codec.isEmpty())
        return QString();
    // Both channels written out: an upmixed mono source would be 3 dB lower.
    QString wave = QStringLiteral("0.5*sin(2*PI*%1*t)").arg(frequency);
    QString source = QStringLiteral("aevalsrc=%1|%1:s=44100:d=%2").arg(wave).arg(seconds);
    QStringList args{"-f", "lavfi", "-i", source};
    args << codec;
    QString path = make(QStringLiteral("sine-%1-%2.%3").arg(frequency).arg(seconds).arg(format), args);
    // A failed run is stored as an empty path, so the same request is not tried again in this
    // process.
    made.insert(key, path);
    return path;
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    QString path = QDir(directory()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(bytes);
    return path;
}

bool ffprobeAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty();
}

Probe probe(const QString &path)
{
    Probe result;
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
             QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,bit_rate:format=bit_rate,duration"),
             QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return result;
    qint64 streamRate = 0;
    qint64 formatRate = 0;
    // The stream's entries come before the container's.
    bool inFormat = false;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "codec_name") {
            result.codec = QString::fromLatin1(value);
        } else if (key == "bit_rate") {
            (inFormat ? formatRate : streamRate) = value.toLongLong();
            inFormat = true;
        } else if (key == "duration") {
            result.seconds = value.toDouble();
        }
    }
    // A rate that is not a number parses to 0, so N/A for the stream and 128000 for the container
    // give 128000.
    result.bitRate = streamRate > 0 ? streamRate : formatRate;
    return result;
}

} // namespace AudioFixtures
