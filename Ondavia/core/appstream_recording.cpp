// The recording rules of an open stream: where a recording starts, what
// happens at a track change and to a finished file (its tags, or its removal
// when it is too short). No side file is written beside a recording.
#include "appstream.h"

#include "core/recordingtags.h"
#include "settings/appsettings.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecordings, "ondavia.recordings")

bool AppStream::isSplitByTrack()
{
    return IsRecording() && m_recordMode == 1;
}

QString AppStream::recordingPath()
{
    return m_recordingPath;
}

bool AppStream::startRecordingIn(const QString &folder, bool split, int format)
{
    Q_UNUSED(folder);
    Q_UNUSED(split);
    Q_UNUSED(format);
    // The engine's recording control is not there yet.
    qCWarning(lcRecordings) << "the engine cannot record yet";
    return false;
}

void AppStream::stopRecordingFile()
{
    m_stopAfterTrack = false;
    SetSplitMode(0);
    StopRecording();
}

void AppStream::OnNewTrack(const BASS::Song &previous)
{
    // The audio library's callback thread: only the engine and queued
    // signals from here.
    const QString finished = m_recordingPath;
    if (m_stopAfterTrack) {
        Q_EMIT signal_TagFile(finished, previous.artist(), previous.title(), previous.album(), previous.comment());
        Q_EMIT signal_StopRecording(this);
        return;
    }
    if (m_recordMode != 1)
        return;
    // The file of the title that ended is closed and gets its tags; the next
    // one is named after the new title.
    CloseRecorderOutput();
    Q_EMIT signal_TagFile(finished, previous.artist(), previous.title(), previous.album(), previous.comment());
    RestartRecording();
}

void AppStream::OnRecordingStopped()
{
    BASS::CBass::OnRecordingStopped();
    const QString path = m_recordingPath;
    if (path.isEmpty())
        return;
    if (m_recordMode == 1) {
        const BASS::Song &song = GetCurrentSong();
        Q_EMIT signal_TagFile(path, song.artist(), song.title(), song.album(), song.comment());
    } else {
        // One file over many titles: it is named after the station.
        Q_EMIT signal_TagFile(path, GetDisplayName(), QFileInfo(path).completeBaseName(), QString(), QString());
    }
}

void AppStream::finishRecordedFile(const QString &path, const BASS::Song &song)
{
    Q_EMIT signal_TagFile(path, song.artist(), song.title(), song.album(), song.comment());
}

void AppStream::slot_TagFile(const QString &path, const QString &artist, const QString &title, const QString &album,
                             const QString &comment)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return;
    AppSettings &settings = AppSettings::instance();

    // Too short to keep: judged by its playing time, never by its size.
    const int minimum = settings.GetCleanUpSmallRecordingsSecs();
    const int seconds = file.size() == 0 ? 0 : BASS::CBass::GetFileDuration(path);
    if (minimum > 0 && seconds < minimum) {
        if (QFile::remove(path))
            qCInfo(lcRecordings).noquote() << QStringLiteral("removed %1: %2 s, shorter than %3 s")
                                                  .arg(QDir::toNativeSeparators(path))
                                                  .arg(seconds)
                                                  .arg(minimum);
        else
            qCWarning(lcRecordings).noquote() << "could not remove the short recording"
                                              << QDir::toNativeSeparators(path);
        return;
    }
    if (!settings.GetSaveAudioTags())
        return;

    RecordingTags tags;
    tags.artist = artist;
    tags.title = title;
    if (tags.artist.isEmpty() && tags.title.isEmpty()) {
        // No song: the station's name stands for it, split like a title.
        const QString name = GetDisplayName();
        const int dash = name.indexOf(QLatin1String(" - "));
        tags.artist = dash < 0 ? name : name.left(dash);
        tags.title = dash < 0 ? QString() : name.mid(dash + 3);
    }
    tags.album = album;
    tags.comment = comment.isEmpty() ? GetDisplayName() : comment;
    if (!m_coverArt.isNull()) {
        QBuffer buffer(&tags.coverJpeg);
        buffer.open(QIODevice::WriteOnly);
        m_coverArt.save(&buffer, "JPG");
    }
    tags.writeTo(path);
}
