// Recordings of the open streams: start and stop, the folder rules, the
// record button and the read-outs of the display timer.
#include "mainwindow/vantrelo.h"

#include "streams/appstream.h"
#include "core/programobjects.h"
#include "formatting.h"
#include "messageboxes.h"
#include "settings/appsettings.h"
#include "stringhelpers.h"
#include "ui_vantrelo.h"
#include "widgets/labelclick.h"
#include "core/windowpanels.h"
#include "song.h"
#include "streams/mediatags.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

QString Vantrelo::secondsToTimeText(qint64 seconds)
{
    return QT_EXT::secondsToTimeText(int(seconds));
}

namespace {

// Whether path, once its links are followed, lies in folder or below it.
// The part of path that does not exist yet is judged by its nearest
// existing parent, so nothing is created before it is known to be inside.
bool isInsideFolder(const QString &folder, const QString &path)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return true; // the recordings folder itself is made later, below its own parent
    QString existing = QDir::cleanPath(path);
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        existing = parent;
    }
    const QString real = QFileInfo(existing).canonicalFilePath();
    return real == root || real.startsWith(root + QLatin1Char('/'));
}

// A folder name from a station's name: made safe as a file name, and a
// leading "." (which would hide the folder) replaced as the other unsafe
// characters are.
QString stationFolderName(AppStream *stream)
{
    QString name = stream->recordingStationName(50);
    QT_EXT::makeFileNameSafe(name);
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('-');
    return name;
}

} // namespace

QString Vantrelo::recordingFolderFor(AppStream *stream, bool splitPerTrack)
{
    AppSettings &settings = AppSettings::instance();
    const bool listed = stream->isTrackList() || stream->isPlaylist();
    QString folder = stream->GetStation().recordingFolder();
    if (folder.isEmpty()) {
        folder = settings.GetRecordingFolderFormat();
        if (listed && splitPerTrack)
            folder = QStringLiteral("PlaylistTracks");
    }
    if (folder == QLatin1String(FOLDER_STATION_NAME)) {
        // The name comes from the stream's headers: outside input, made safe
        // before it becomes a folder.
        folder = stationFolderName(stream);
    } else if (folder == QLatin1String(FOLDER_NONE) || stream->isFileStream()) {
        folder.clear();
    } else {
        QT_EXT::makePathSafe(folder);
        // Never outside the recordings folder.
        folder.replace(QLatin1String(".."), QLatin1String("_"));
        while (folder.startsWith(QLatin1Char('/')))
            folder.remove(0, 1);
    }
    QString path = settings.GetMusicRecordingsSubfolder(folder);
    if (path.isEmpty()) {
        const QString base = settings.GetMusicRecordingsFolder();
        path = folder.isEmpty() ? base : QDir(base).filePath(folder);
    }
    // Nor through a link inside it that points elsewhere.
    if (!folder.isEmpty() && !isInsideFolder(settings.GetMusicRecordingsFolder(), path)) {
        logConnection(tr("The recording folder %1 lies outside the recordings folder").arg(folder), stream);
        return QString();
    }
    if (!path.isEmpty() && listed && splitPerTrack) {
        path = QDir(path).filePath(stationFolderName(stream));
    }
    return path;
}

bool Vantrelo::startRecording(AppStream *stream, bool interactive, bool splitPerTrack, int action)
{
    if (!stream)
        stream = currentStream();
    if (!stream || !stream->isOpen())
        return false;
    // A recording action (menu entry, button) decides the split itself.
    bool stopAfterTrack = false;
    if (interactive && action != 0 && !stream->isFileStream()
        && !recordingActionMode(action, splitPerTrack, stopAfterTrack))
        return false;
    return beginRecording(stream, interactive, splitPerTrack, stopAfterTrack);
}

bool Vantrelo::beginRecording(AppStream *stream, bool interactive, bool splitPerTrack, bool stopAfterTrack)
{
    if (stream->isRecording()) {
        stopRecording(stream, interactive);
        return false;
    }

    QString path = recordingFolderFor(stream, splitPerTrack);
    if (path.isEmpty())
        return false;
    auto usable = [](const QString &folder) {
        if (!QFileInfo(folder).isDir())
            QDir().mkpath(folder);
        const QFileInfo info(folder);
        return info.isDir() && info.isWritable();
    };
    // A folder that cannot be made or written to: the user picks the
    // folders (the defaults proposed); Cancel records nothing.
    if (!usable(path) && interactive) {
        if (!askForRecordingFolder())
            return false;
        path = recordingFolderFor(stream, splitPerTrack);
        if (path.isEmpty())
            return false;
    }
    if (!usable(path)) {
        const QString text = tr("Failed to create recording path.") + QStringLiteral("<br><b>") + path
            + QStringLiteral("</b>");
        if (interactive)
            QT_EXT::msgLastError(text);
        else
            logConnection(text, stream);
        return false;
    }

    logConnection(splitPerTrack ? tr("Recording with splitting started") : tr("Recording without splitting started"),
                  stream);
    const int format = AppSettings::instance().GetRecordingType();
    if (!stream->startRecordingIn(path, splitPerTrack, format)) {
        logConnection(tr("Recording could not be started"), stream);
        updateRecordControls(stream);
        return false;
    }
    stream->setStopAfterTrack(stopAfterTrack);
    updateRecordControls(stream);
    // The user can see where the recording goes.
    if (stream->isRecording()) {
        const QString file = QDir::toNativeSeparators(stream->recordingPath());
        if (m_btRecord)
            m_btRecord->setStatusTip(tr("Recording to %1").arg(file));
        if (stream == currentStream())
            showStatusMessage(tr("Recording to %1").arg(file), 5000);
    }
    return stream->isRecording();
}

int Vantrelo::stopRecording(AppStream *stream, bool fromMenu, int action)
{
    if (!stream || !stream->isRecording())
        return 0;
    // The recording menu's stop choices: 2 stops after the current track,
    // 3 opens the sleep timer; the recording goes on either way.
    if (fromMenu && action == 2) {
        stream->setStopAfterTrack(true);
        return 0;
    }
    if (fromMenu && action == 3) {
        slot_menuSleeperAction();
        return 0;
    }
    stream->stopRecordingFile();
    updateRecordControls(stream);
    if (m_playingList)
        m_playingList->refreshStreamItem(stream);
    logConnection(tr("Recording stopped"), stream);
    return 0;
}

void Vantrelo::recordingFinished(AppStream *stream)
{
    m_lastRecordingSize = 0;
    // The recordings page lists the new file the next time it is shown.
    m_recordingsStale = true;
    clearRecordingLabels();
    updateRecordControls(stream);
    if (m_playingList && stream)
        m_playingList->refreshStreamItem(stream);
}

void Vantrelo::clearRecordingLabels()
{
    setReadOut(m_lblRecordTime, QString());
    if (m_lblRecordSize) {
        setReadOut(m_lblRecordSize, QString());
        m_lblRecordSize->setToolTip(QString());
    }
    if (m_btRecord)
        m_btRecord->setStatusTip(QString());
    setReadOut(m_lblRemainTime, QString());
}

void Vantrelo::setReadOut(QLabel *label, const QString &text)
{
    if (auto *steady = qobject_cast<QT_EXT::LabelEx *>(label))
        steady->setSteadyText(text);
    else if (label && label->text() != text)
        label->setText(text);
}

void Vantrelo::setSizeText(QLabel *label, qint64 size, qint64 secondSize)
{
    if (!label)
        return;
    QString text = QT_EXT::formatSize(quint64(qMax<qint64>(size, 0)));
    if (secondSize != 0)
        text += QStringLiteral(" (") + QT_EXT::formatSize(quint64(qMax<qint64>(secondSize, 0))) + QStringLiteral(" )");
    setReadOut(label, text);
}

void Vantrelo::updatePlayTime(AppStream *stream)
{
    if (!stream || !stream->isOpen())
        return;
    setReadOut(m_lblPlayTime, secondsToTimeText(qint64(stream->GetPlaySeconds())));
}

void Vantrelo::updateRecordControls(AppStream *stream)
{
    if (!stream || stream != currentStream())
        return;
    const bool recording = stream->isRecording();
    if (m_btRecord)
        m_btRecord->setChecked(recording);
    updateTrayIcon(stream);
    updatePlayButtons(stream);
    if (!m_lblRecordTime || !m_lblRecordSize)
        return;
    if (!recording) {
        setReadOut(m_lblRecordTime, QString());
        setReadOut(m_lblRecordSize, QString());
        m_lblRecordSize->setToolTip(QString());
        return;
    }
    m_lblRecordSize->setToolTip(QDir::toNativeSeparators(stream->recordingPath()));
    m_recordControlsMark = false;
}

void Vantrelo::updateRecordingTimes(AppStream *stream)
{
    if (!stream)
        return;
    if (!stream->isRecording()) {
        clearRecordingLabels();
        return;
    }
    followRecordingGrowth(stream, showRecordingTimes(stream));
    if (m_recordControlsMark)
        updateRecordControls(stream);
}

qint64 Vantrelo::showRecordingTimes(AppStream *stream)
{
    if (m_lblRemainTime) {
        const int left = stream->scheduledSecondsLeft();
        setReadOut(m_lblRemainTime, left < 1 ? QString() : secondsToTimeText(left));
    }
    setReadOut(m_lblRecordTime, secondsToTimeText(stream->GetRecord().GetFileSeconds()));
    const qint64 size = QFileInfo(stream->recordingPath()).size();
    if (size != 0)
        setSizeText(m_lblRecordSize, size, 0);
    return size;
}

void Vantrelo::followRecordingGrowth(AppStream *stream, qint64 size)
{
    // A file that stopped growing since the last tick: the engine looks once
    // whether its encoder still runs (and ends the recording when not).
    if (size != 0 && size == m_lastRecordingSize)
        stream->CheckEncoder();
    m_lastRecordingSize = size;
}

void Vantrelo::forgetPlayedRecording()
{
    m_playedRecordingPath.clear();
    m_playedRecordingName.clear();
    m_recordingTracks.clear();
    m_recordingTrack = RecordingTrack();
    m_playedTrackLength = 0;
}

namespace {

// The position slider moves without telling anyone.
} // namespace

void Vantrelo::followRecordingTrack(qint64 position)
{
    if (m_recordingTracks.isEmpty())
        return;
    const RecordingTrack *found = nullptr;
    for (const RecordingTrack &entry : qAsConst(m_recordingTracks)) {
        if (entry.start <= position && position < entry.start + qint64(entry.length)) {
            found = &entry;
            break;
        }
    }
    if (!found)
        return;
    AppStream *stream = currentStream();
    if (!stream || !stream->isFileStream())
        stream = m_streams->firstFileStream();
    const bool changed = found->start != m_recordingTrack.start || found->text != m_recordingTrack.text;
    if (!changed)
        return;
    stopBusyAnimation(stream);
    m_recordingTrack = *found;
    setFileLength(m_recordingTrack.length);
    if (!stream)
        return;
    stream->GetCurrentSong().parseArtistTitle(m_recordingTrack.text);
    stream->setCoverArt(m_recordingTrack.picture);
    if (m_miniPlayer)
        m_miniPlayer->setCoverArt(m_recordingTrack.picture);
    if (m_trackInfoPane)
        m_trackInfoPane->updateLyrics(stream->GetCurrentSong());
    updateNowPlaying(stream);
    // The "Currently Playing" page shows the file's new track.
    if (stream == currentStream())
        showStreamInPlayingFrame(stream);
}

bool Vantrelo::seekRecordingTrack(const QString &path, const QString &name, const RecordingTrack &entry)
{
    if (entry.isNull())
        return false;
    if (!playFilePath(path))
        return false;
    Q_UNUSED(name);
    // The file's stream, also before it has been made the current one.
    AppStream *stream = currentStream();
    if (!stream || !stream->isFileStream())
        stream = m_streams->firstFileStream();
    if (!stream)
        return false;
    m_recordingTrack = entry;
    stream->ChannelSetPosition(stream->ChannelSeconds2Bytes(double(entry.start)), BASS_POS_BYTE);
    stream->setCoverArt(entry.picture);
    if (m_miniPlayer)
        m_miniPlayer->setCoverArt(entry.picture);
    stream->GetCurrentSong().parseArtistTitle(entry.text);
    if (m_trackInfoPane)
        m_trackInfoPane->updateLyrics(stream->GetCurrentSong());
    updateNowPlaying(stream);
    return true;
}

bool Vantrelo::playRecordingTrack(const QString &path, const QString &name, const QList<RecordingTrack> &entries,
                                  const RecordingTrack &entry)
{
    AppStream *current = currentStream();
    if (!m_playedRecordingPath.isEmpty() && path == m_playedRecordingPath && current && current->isOpen()
        && current->isFileStream()) {
        // The recording already plays: only the position moves.
        current->ChannelSetPosition(current->ChannelSeconds2Bytes(double(entry.start)), BASS_POS_BYTE);
        return true;
    }
    m_playedRecordingPath = path;
    m_playedRecordingName = name;
    m_recordingTracks = entries;
    m_recordingTrack = entry;
    const bool played = seekRecordingTrack(path, name, entry);
    if (played) {
        // Played anew, the file's stop forgot the track list.
        m_playedRecordingPath = path;
        m_playedRecordingName = name;
        m_recordingTracks = entries;
        setFileLength(entry.length);
        m_playedTrackLength = entry.length;
    }
    return played;
}

bool Vantrelo::playRecording(const QString &path)
{
    // The whole file is the recording's one track, named and pictured by
    // its own tags (the file's name when it has none).
    BASS::Song song;
    song.setFilePath(path);
    if (m_mediaTags)
        m_mediaTags->readTags(song, true);
    RecordingTrack whole;
    whole.length = BASS::CBass::GetFileDuration(path);
    whole.text = song.artist().isEmpty() && song.title().isEmpty() ? QFileInfo(path).completeBaseName()
                                                                   : song.artistTitle();
    if (const QSharedPointer<QPixmap> picture = song.picture())
        whole.picture = *picture;
    return playRecordingTrack(path, QFileInfo(path).fileName(), {whole}, whole);
}

void Vantrelo::slot_stream_StopRecording(AppStream *stream)
{
    if (m_streams->contains(stream))
        stopRecording(stream);
}
