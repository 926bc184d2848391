// Shared pieces of the recording suites: an engine stream that keeps its
// error texts, connecting it on its connect thread, reading the recorded
// files and decoding them with the ffmpeg program.
#pragma once

#include "../enginetesthelpers.h"
#include "threads.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <sys/resource.h>

namespace RecordingTest {

// An engine stream whose error texts are kept instead of shown.
class RecordingStream : public EngineTest::TestStream
{
public:
    void ShowError(const QString &text, bool show) override
    {
        Q_UNUSED(show)
        QMutexLocker lock(&m_errorMutex);
        m_errors.append(text);
    }
    QStringList errors() const
    {
        QMutexLocker lock(&m_errorMutex);
        return m_errors;
    }

private:
    mutable QMutex m_errorMutex;
    QStringList m_errors;
};

// Connects the stream to the URL on its connect thread; true once it plays.
inline bool connectStream(BASS::BassQt &stream, const QString &url, int timeoutMs = 10000)
{
    stream.SetConnectAttempts(2);
    stream.GetStation().currentStream().setUrl(url);
    BASS::QtBassConnectThread thread(&stream);
    QSignalSpy finished(&thread, &BASS::QtBassConnectThread::signal_Finished);
    thread.start();
    const bool done = EngineTest::waitFor([&] { return finished.count() == 1; }, timeoutMs);
    if (!done)
        thread.cancel();
    thread.wait();
    return done && stream.GetStreamHandle() != 0;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of a folder, oldest first (by name when created in the same instant).
inline QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Decodes the file with the ffmpeg program; the seconds of audio it holds,
// or -1 when ffmpeg reports an error or gives nothing.
inline double decodedSeconds(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("s16le"),
                                            QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                                            QStringLiteral("8000"), QStringLiteral("-")});
    if (!ffmpeg.waitForStarted(10000))
        return -1;
    ffmpeg.closeWriteChannel();
    QByteArray out;
    while (ffmpeg.state() != QProcess::NotRunning) {
        ffmpeg.waitForReadyRead(1000);
        out += ffmpeg.readAllStandardOutput();
    }
    out += ffmpeg.readAllStandardOutput();
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0 || out.isEmpty())
        return -1;
    return double(out.size()) / 16000.0;
}

// A limit on the size of files the test process writes (a disk that fills
// up), put back however the test ends. Writes past it fail with EFBIG.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};

} // namespace RecordingTest
