// The recording rules of an open stream: where a recording starts, what
// happens at a track change and to a finished file (its tags, or its removal
// when it is too short, which the status bar tells). Finished files wait in
// the stream's tag queue (RecordedFileTags), sent by the stream's tick or
// when the recording ends. No side file is written beside a recording.
#include "appstream.h"
#include "audioframes.h"

#include "core/mainwindowapi.h"
#include "streams/recordedfiletags.h"
#include "recordingnames.h"
#include "settings/appsettings.h"
#include "station.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>

Q_LOGGING_CATEGORY(lcRecordings, "ondavia.recordings", QtInfoMsg)

namespace {

// How long the status bar names a short recording that was removed.
constexpr int ShortRecordingNoticeMs = 10000;

} // namespace

bool AppStream::isSplitByTrack()
{
    return IsRecording() && m_recordMode == 1;
}

QString AppStream::recordingPath()
{
    return QDir::fromNativeSeparators(GetRecordingPath());
}

bool AppStream::startRecordingIn(const QString &folder, bool split, int format)
{
    m_fileTagged = false;
    m_lastFMRecording = isLastFM();
    m_trackListRecording = !m_lastFMRecording && isTrackList();
    return split ? StartRecordingWithSplitting(folder, format) : StartRecordingWithoutSplitting(folder, format);
}

void AppStream::MakeRecordingFileName(QString &path, int recordMode)
{
    AppSettings &settings = AppSettings::instance();
    const BASS::Station &station = GetStation();
    QString dateFormat = station.recordingDateFormat();
    if (dateFormat.isEmpty())
        dateFormat = settings.GetRecordingDateFormat();
    if (dateFormat.isEmpty())
        dateFormat = QStringLiteral("dd.MMM.yyyy");
    const QDateTime now = QDateTime::currentDateTime();
    QString stationName = recordingStationName(50);
    if (stationName.isEmpty())
        stationName = tr("Unknown Station");
    auto fill = [&](QString name) {
        name.replace(QLatin1String("%StationName%"), stationName, Qt::CaseInsensitive);
        name.replace(QLatin1String("%Date%"), now.toString(dateFormat), Qt::CaseInsensitive);
        name.replace(QLatin1String("%Time%"), now.toString(QStringLiteral("hh.mm")), Qt::CaseInsensitive);
        if (name.contains(QLatin1String("%Serial"), Qt::CaseInsensitive))
            m_serialNames = true;
        name.replace(QLatin1String("%Serial%"), QString(), Qt::CaseInsensitive);
        return name;
    };

    m_serialNames = false;
    QString name;
    if (!station.recordingFormat().isEmpty()) {
        name = fill(station.recordingFormat());
    } else if (recordMode == 1) {
        // At a track change this runs in the metadata handler: the engine's song.
        const BASS::Song song = GetEngineSong();
        if (!song.isEmpty()) {
            name = song.artist();
            if (!song.title().isEmpty())
                name += QStringLiteral(" - ") + song.title();
        }
    }
    if (name.trimmed().size() < 4) {
        QString pattern = settings.GetRecordingFormat();
        if (pattern.isEmpty())
            pattern = QStringLiteral("%StationName% - %Date%_%Time%");
        name = fill(pattern);
    }
    // The station's name and the titles come from the stream: one safe
    // file-name part, short enough for the counter and the extension. A
    // scheduled recording's files begin with the schedule's prefix.
    if (m_hasSchedule)
        path += m_schedule.fileNamePrefix();
    path += BASS::RecordingNames::safeName(name, 128);
}

void AppStream::MakeUniqueFileName(QString &path)
{
    if (!m_serialNames) {
        BASS::CBass::MakeUniqueFileName(path);
        return;
    }
    // Numbered names: always a number, the first free one from 1 on.
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size());
    // "Name_%Serial%" reads "Name_1", not "Name__1".
    const QString separator = stem.endsWith(QLatin1Char('_')) ? QString() : QStringLiteral("_");
    auto numbered = [&](qint64 n) { return stem + separator + QString::number(n) + suffix; };
    const qint64 free = BASS::RecordingNames::firstFreeNumber([&](qint64 n) {
        const QFileInfo info(numbered(n));
        return info.exists() || info.isSymLink();
    });
    if (free > 0)
        path = numbered(free);
}

void AppStream::stopRecordingFile()
{
    m_stopAfterTrack = false;
    m_lastFMRecording = false;
    m_trackListRecording = false;
    // A timed recording's limit and a timed split end with the recording;
    // a schedule's playing limit stays.
    if (!m_stopAtLimit)
        clearScheduledStop();
    m_splitSeconds = 0;
    SetSplitMode(0);
    StopRecording();
}

void AppStream::OnNewTrack(const BASS::Song &previous)
{
    // The audio library's callback thread: only the engine and queued
    // signals from here.
    const QString finished = recordingPath();
    if (m_stopAfterTrack) {
        // The file ends with the title that ended: its tags are that title's,
        // not those of the one the stop comes in. Titles that come before the
        // window has stopped the recording stay in the file, which is asked
        // to stop once.
        if (!m_fileTagged.exchange(true)) {
            finishRecordedFile(finished, previous);
            Q_EMIT signal_StopRecording(this);
        }
        return;
    }
    if (m_recordMode == 1) {
        // The file of the title that ended is closed and gets its tags; the
        // next one is named after the new title.
        SplitRecording();
        finishRecordedFile(finished, previous);
    }
    // The window's record controls show the recording's new file at their
    // next update; the window is reached on its own thread.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (MainWindowApi *window = mainWindowApi())
                window->markRecordControls();
        },
        Qt::QueuedConnection);
}

void AppStream::OnRecordingStopped()
{
    BASS::CBass::OnRecordingStopped();
    const QString path = recordingPath();
    if (!path.isEmpty() && !m_fileTagged.exchange(false))
        finishRecordedFile(path, recordedFileSong(path));
    // The recording is over: its files get their tags now (on the stream's
    // own thread; else the tick writes them).
    if (QThread::currentThread() == thread())
        slot_SaveTags();
}

BASS::Song AppStream::recordedFileSong(const QString &path)
{
    BASS::Song song;
    if (m_recordMode == 1) {
        song.copy(GetEngineSong());
    } else {
        // One file over many titles: it is named after the station.
        song.setArtist(GetDisplayName());
        song.setTitle(QFileInfo(path).completeBaseName());
    }
    return song;
}

void AppStream::OnCodecSplit(const QString &finished)
{
    // The download thread: the file of the codec the station left gets its
    // tags (or goes, when too short) as a title's file does.
    const QString path = QDir::fromNativeSeparators(finished);
    finishRecordedFile(path, recordedFileSong(path));
}

void AppStream::setCoverArt(const QPixmap &picture)
{
    m_coverArt = picture;
    // Kept as JPEG for the tags, which the audio library's thread queues.
    QByteArray jpeg;
    if (!picture.isNull()) {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
    }
    QMutexLocker lock(&m_tagsLock);
    m_coverJpeg = jpeg;
}

void AppStream::finishRecordedFile(const QString &path, const BASS::Song &song)
{
    // Any thread: the file joins the queue, which the tick sends within
    // about six seconds (at once when the recording ends).
    if (path.isEmpty())
        return;
    BASS::Song entry;
    entry.setFilePath(path);
    entry.setArtist(song.artist());
    entry.setTitle(song.title());
    entry.setAlbum(song.album());
    entry.setComment(song.comment());
    if (entry.artist().isEmpty() && entry.title().isEmpty()) {
        // No song: the station's name stands for it, split like a title.
        const QString name = GetDisplayName();
        const int dash = name.indexOf(QLatin1String(" - "));
        entry.setArtist(dash < 0 ? name : name.left(dash));
        entry.setTitle(dash < 0 ? QString() : name.mid(dash + 3));
    }
    if (entry.comment().isEmpty())
        entry.setComment(GetDisplayName());
    QByteArray cover;
    {
        QMutexLocker lock(&m_tagsLock);
        cover = m_coverJpeg;
    }
    m_fileTags->queueTags(entry, cover);
    m_tagsSeconds = 0;
}

int AppStream::queuedTagCount() const
{
    return m_fileTags->queuedCount();
}

void AppStream::slot_SaveTags()
{
    m_fileTags->sendQueuedTags();
}

bool RecordedFileTags::acceptsTags(const BASS::Song &) const
{
    return true;
}

namespace {

// Files this small are read whole for their frames; a recording of more
// holds a frame or is no raw copy of a station's MP3 or AAC.
constexpr qint64 MaxFramesBytes = 64 * 1024;

// The playing time of a raw copy's or an MP3 or AAC encoder's file (by its
// name) read from its frames: 0 for one that holds no whole frame, -1 when
// the file is not such a one.
double framesLength(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("mp3") && suffix != QLatin1String("aac"))
        return -1;
    QFile file(path);
    if (file.size() > MaxFramesBytes || !file.open(QIODevice::ReadOnly))
        return -1;
    return BASS::AudioFrames::framesSeconds(file.read(MaxFramesBytes));
}

} // namespace

bool RecordedFileTags::sendTags(const BASS::Song &song)
{
    const QString &path = song.filePath();
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return false;
    AppSettings &settings = AppSettings::instance();

    // Too short to keep: judged by its playing time, never by its size, in
    // the whole seconds the setting counts (19.97 s is 20 s, not 19). A file
    // no decoder opens (the bytes of a title that lasted a moment) is timed
    // by its frames: one without a whole frame lasts 0 s. One that is not
    // read either way is kept: nothing says it is short. An empty file holds
    // nothing to lose.
    const int minimum = settings.GetCleanUpSmallRecordingsSecs();
    double length = file.size() == 0 ? 0 : BASS::CBass::GetFileLength(path);
    if (file.size() > 0 && !(length > 0))
        length = framesLength(path);
    const int seconds = qRound(length);
    const bool tooShort = file.size() == 0 || (length >= 0 && seconds < minimum);
    if (minimum > 0 && tooShort) {
        if (QFile::remove(path)) {
            qCInfo(lcRecordings).noquote() << QStringLiteral("removed %1: %2 s, shorter than %3 s")
                                                  .arg(QDir::toNativeSeparators(path))
                                                  .arg(seconds)
                                                  .arg(minimum);
            // The user learns which file went and why.
            const QString notice = AppStream::tr("Deleted a recording shorter than %1 seconds: %2")
                                       .arg(minimum)
                                       .arg(file.fileName());
            QMetaObject::invokeMethod(qApp, [notice] {
                if (MainWindowApi *window = mainWindowApi())
                    window->showStatusMessage(notice, ShortRecordingNoticeMs);
            });
        } else
            qCWarning(lcRecordings).noquote() << "could not remove the short recording"
                                              << QDir::toNativeSeparators(path);
        return false;
    }
    if (!settings.GetSaveAudioTags())
        return false;
    return CMediaTags::sendTags(song);
}

void AppStream::OnWmaEncoderParams(BASS::CEncoderParams &params)
{
    const BASS::CEncoderParams stored = GetEncoderParams(2);
    if (stored.IsEmpty())
        return;
    // The samples reach the encoder as the channel delivers them: its
    // channel count and rate stay; a stored count or rate is taken only when
    // it is the channel's own (the WMA writer neither mixes down nor
    // resamples).
    if (stored.channels > 0 && stored.channels == params.channels)
        params.channels = stored.channels;
    if (stored.sampleRate > 0 && stored.sampleRate == params.sampleRate)
        params.sampleRate = stored.sampleRate;
    const DWORD rate = DWORD(params.sampleRate);
    const DWORD chans = DWORD(params.channels);
    if (stored.mode == BASS::CEncoderParams::ModeVariable) {
        const DWORD *qualities = BASS_WMA_EncodeGetRates(rate, chans, BASS_WMA_ENCODE_RATES_VBR);
        if (qualities && qualities[0]) {
            params.mode = BASS::CEncoderParams::ModeVariable;
            // A quality of 1 to 100 travels in the bitrate field.
            if (stored.quality > 0)
                params.bitrate = qBound(1, stored.quality, 100);
            return;
        }
        // No variable rates offered: the constant rate the engine chose stays.
        return;
    }
    if (stored.mode != BASS::CEncoderParams::ModeConstant)
        return;
    const DWORD *rates = BASS_WMA_EncodeGetRates(rate, chans, BASS_WMA_ENCODE_RATES_CBR);
    if (!rates || !rates[0])
        return;
    const qint64 target = stored.bitrate > 0 ? qint64(stored.bitrate) * 1000 : 128000;
    // The offered rate nearest the one asked for without going above it;
    // the smallest one when all are above.
    DWORD best = 0;
    DWORD smallest = rates[0];
    for (const DWORD *p = rates; *p; ++p) {
        smallest = qMin(smallest, *p);
        if (qint64(*p) <= target && *p > best)
            best = *p;
    }
    params.mode = BASS::CEncoderParams::ModeConstant;
    params.bitrate = int(best ? best : smallest);
}
