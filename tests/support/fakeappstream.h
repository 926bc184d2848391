#pragma once

// Stream objects for tests of the main window's stream handling: "open" and
// "busy" are set by the test instead of by a real connection. Header-only:
// include it from suites that link OndaviaCore.

#include "cbass.h"
#include "streams/appstream.h"
#include "streams/streammanager.h"
#include "song.h"

#include <QList>
#include <QMetaType>
#include <QString>

// The start of the suites that play real streams through open streams: the
// types their queued signals carry, the no-sound device and the engine with
// a short network time-out. False (with the engine's reason) when it failed.
inline bool startStreamEngine(QString *error)
{
    qRegisterMetaType<BASS::BassQt *>("BassQt*");
    qRegisterMetaType<AppStream *>("AppStream*");
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    return BASS::CBass::InitBass(-1, error, 5, true, 1000);
}

class FakeAppStream : public AppStream
{
public:
    explicit FakeAppStream(int number = 0) : m_number(number) {}

    bool isOpen() const override { return m_open; }
    bool isBusy() const override { return m_busy; }
    bool isRecording() const override { return m_recording; }
    QString GetDisplayName(int maxLength = 0) override
    {
        Q_UNUSED(maxLength);
        return m_name.isEmpty() ? QStringLiteral("stream %1").arg(m_number) : m_name;
    }
    QString GetHeaderName() override { return m_header; }
    void setHeader(const QString &header) { m_header = header; }
    // ==== featured pages and the playing list
    QString GetRecordingPath() override { return m_recordingPath; }
    void setRecordingPath(const QString &path) { m_recordingPath = path; }
    bool IsFading() const override { return m_fading; }
    void setFading(bool on) { m_fading = on; }
    // ==== end of featured pages and the playing list
    void stop(bool fade) override
    {
        ++stops;
        lastFade = fade;
        m_recording = false;
        m_open = false;
        AppStream::stop(fade);
    }

    void setOpen(bool on) { m_open = on; }
    void setBusy(bool on) { m_busy = on; }
    void setRecording(bool on) { m_recording = on; }
    void setName(const QString &name) { m_name = name; }
    void setStation(const QString &id, const QString &url)
    {
        GetStation().setStationID(id);
        GetStation().currentStream().setUrl(url);
    }
    int number() const { return m_number; }

    // The per-second work the window's display timer asks of open streams.
    void onSecondTick() override
    {
        ++secondTicks;
        AppStream::onSecondTick();
    }

    // The cover look-ups asked of the stream; each still runs as a real
    // stream's would.
    void CoverArtLookupFor(const BASS::Song &song, int provider) override
    {
        coverLookUps.append(song.artist() + QStringLiteral(" - ") + song.title());
        coverProviders.append(provider);
        AppStream::CoverArtLookupFor(song, provider);
    }
    // The look-ups asked again by kind (quietCoverLookUps: only counted).
    void CoverArtLookup(int kind) override
    {
        coverRetries.append(kind);
        if (!quietCoverLookUps)
            AppStream::CoverArtLookup(kind);
    }
    // Whether the stream plays a local file (-1: as the real stream says).
    bool isFileStream() const override { return m_fileStream < 0 ? AppStream::isFileStream() : m_fileStream == 1; }
    void setFileStream(bool on) { m_fileStream = on ? 1 : 0; }

    int stops = 0;
    bool lastFade = true;
    int secondTicks = 0;
    // "artist - title" of each song asked about.
    QStringList coverLookUps;
    QList<int> coverProviders;
    QList<int> coverRetries;
    bool quietCoverLookUps = false;

private:
    int m_number = 0;
    bool m_open = false;
    bool m_busy = false;
    bool m_recording = false;
    QString m_name;
    QString m_header;
    QString m_recordingPath;
    bool m_fading = false;
    int m_fileStream = -1;
};

// A registry that makes fake streams, numbered from 1 in creation order.
class FakeStreamManager : public StreamManager
{
public:
    FakeAppStream *fake(int index) const { return static_cast<FakeAppStream *>(streams().at(index).data()); }

protected:
    AppStream *newStream() override { return new FakeAppStream(count() + 1); }
};
