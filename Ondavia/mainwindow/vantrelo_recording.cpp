// Recordings of the open streams: start and stop, the folder rules, the
// record button and the read-outs of the display timer.
#include "mainwindow/vantrelo.h"

#include "core/appstream.h"
#include "core/programobjects.h"
#include "formatting.h"
#include "messageboxes.h"
#include "settings/appsettings.h"
#include "stringhelpers.h"
#include "ui_vantrelo.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

QString Vantrelo::secondsToTimeText(qint64 seconds)
{
    return QT_EXT::secondsToTimeText(int(seconds));
}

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
        folder = stream->recordingStationName(50);
        QT_EXT::makeFileNameSafe(folder);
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
    if (!path.isEmpty() && listed && splitPerTrack) {
        QString name = stream->recordingStationName(50);
        QT_EXT::makeFileNameSafe(name);
        path = QDir(path).filePath(name);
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
    if (stream->isRecording()) {
        stopRecording(stream, interactive);
        return false;
    }

    const QString path = recordingFolderFor(stream, splitPerTrack);
    if (path.isEmpty())
        return false;
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
    if (!QFileInfo(path).isDir()) {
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
    return stream->isRecording();
}

int Vantrelo::stopRecording(AppStream *stream, bool fromMenu, int action)
{
    Q_UNUSED(fromMenu);
    Q_UNUSED(action);
    if (!stream || !stream->isRecording())
        return 0;
    stream->stopRecordingFile();
    updateRecordControls(stream);
    logConnection(tr("Recording stopped"), stream);
    return 0;
}

void Vantrelo::recordingFinished(AppStream *stream)
{
    m_lastRecordingSize = 0;
    if (stream == currentStream()) {
        ui->lblRecordTime->clear();
        ui->lblRecordSize->clear();
        ui->lblRecordSize->setToolTip(QString());
    }
    updateRecordControls(stream);
}

void Vantrelo::updateRecordControls(AppStream *stream)
{
    if (!stream || stream != currentStream())
        return;
    const bool recording = stream->isRecording();
    ui->btRecord->setChecked(recording);
    ui->btRecord->setText(recording ? tr("Stop recording") : tr("Start recording"));
    updatePlayButtons(stream);
    if (!recording) {
        ui->lblRecordTime->clear();
        ui->lblRecordSize->clear();
        ui->lblRecordSize->setToolTip(QString());
        return;
    }
    ui->lblRecordSize->setToolTip(QDir::toNativeSeparators(stream->recordingPath()));
    m_recordControlsMark = false;
}

void Vantrelo::updateRecordingTimes(AppStream *stream)
{
    if (!stream)
        return;
    if (!stream->isRecording()) {
        ui->lblRecordTime->clear();
        ui->lblRecordSize->clear();
        return;
    }
    ui->lblRecordTime->setText(secondsToTimeText(stream->GetRecord().GetFileSeconds()));
    const qint64 size = QFileInfo(stream->recordingPath()).size();
    // A file that stopped growing: the engine looks whether its encoder
    // still runs (and ends the recording when not).
    if (size != 0 && size == m_lastRecordingSize)
        stream->CheckEncoder();
    m_lastRecordingSize = size;
    if (size != 0)
        ui->lblRecordSize->setText(QT_EXT::formatSize(quint64(size)));
    if (m_recordControlsMark)
        updateRecordControls(stream);
}

void Vantrelo::slot_stream_StopRecording(AppStream *stream)
{
    if (m_streams->contains(stream))
        stopRecording(stream);
}

void Vantrelo::slot_recordClicked(bool checked)
{
    AppStream *stream = currentStream();
    if (!stream) {
        ui->btRecord->setChecked(false);
        return;
    }
    if (!checked) {
        stopRecording(stream);
        return;
    }
    if (!startRecording(stream, true, AppSettings::instance().GetSplitRecordings()))
        ui->btRecord->setChecked(stream->isRecording());
}

void Vantrelo::slot_displayTimerUpdate()
{
    m_streams->tickAll();
    if (m_startingUp)
        return;
    AppStream *current = currentStream();
    if (current && current->isOpen()) {
        ui->lblTime->setText(secondsToTimeText(qint64(current->GetPlaySeconds())));
        updateRecordingTimes(current);
    }
    // A station that has played for a while has its reconnects back.
    QList<AppStream *> open;
    m_streams->collectOpen(open, false);
    for (AppStream *stream : qAsConst(open)) {
        if (stream->GetPlaySeconds() >= quint64(ReconnectResetSeconds))
            m_reconnects.remove(stream->stationID());
    }
}
