// The recording rules of an open stream: where a recording starts, what
// happens at a track change and to a finished file (its tags, or its removal
// when it is too short).
#include "appstream.h"

#include "core/recordingtags.h"
#include "settings/appsettings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    qWarning() << "AppStream: the engine cannot record yet";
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
    BASS::CBass::OnNewTrack(previous);
}

void AppStream::OnRecordingStopped()
{
    BASS::CBass::OnRecordingStopped();
}

void AppStream::finishRecordedFile(const QString &path, const BASS::Song &song)
{
    Q_UNUSED(path);
    Q_UNUSED(song);
}

void AppStream::slot_TagFile(const QString &path, const QString &artist, const QString &title, const QString &album,
                             const QString &comment)
{
    Q_UNUSED(path);
    Q_UNUSED(artist);
    Q_UNUSED(title);
    Q_UNUSED(album);
    Q_UNUSED(comment);
}
