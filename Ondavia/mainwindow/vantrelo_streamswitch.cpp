// Moving between the open streams, the recording starts, the working
// indicator's cancel, and the current stream handed to the station dialogs.
#include "mainwindow/vantrelo.h"

#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "streamheaders.h"

#include <QLabel>
#include <QUrl>

// Passes the stream buttons and labels on to the window's stream handling, and fills a caller's
// Preset from the current stream. Recording starts on the current stream or on the one in
// m_lastFMStream, so setLastFMStream() has to come before slot_StartRecordingLastFM(). Cancelling
// acts on the first stream of m_streams, which need not be the current one.
void Vantrelo::slot_PrevStream()
{
    selectPreviousStream();
}

void Vantrelo::slot_NextStream()
{
    selectNextStream();
}

void Vantrelo::slot_lblPrevStationMouseButtonLeft(QWidget *widget, QPoint pos)
{
    Q_UNUSED(widget);
    Q_UNUSED(pos);
    selectPreviousStream();
}

void Vantrelo::slot_lblNextStationMouseButtonLeft(QWidget *widget, QPoint pos)
{
    Q_UNUSED(widget);
    Q_UNUSED(pos);
    selectNextStream();
}

void Vantrelo::slot_workingDlgCanceled()
{
    setWorking(false);
    AppStream *stream = m_streams->firstStream();
    if (!stream)
        return;
    stream->SetPlayState(AppStream::PlayStateStopped);
    // With a handle only the play state changes; the pending connect is cancelled just for a
    // stream that has none.
    if (stream->GetStreamHandle())
        return;
    cancelPendingConnect();
    if (m_treeTabsFrame)
        m_treeTabsFrame->notifyViewsText(stream->stationID(), 0);
    updatePlayButtons(currentStream());
    updateStreamCount(false);
}

void Vantrelo::slot_StartRecording()
{
    AppStream *stream = currentStream();
    if (!stream)
        return;
    // Read before ClearSplitMode() resets it; only mode 1 passes true on to startRecording().
    const int mode = stream->GetSplitMode();
    stream->ClearSplitMode();
    startRecording(stream, false, mode == 1);
}

void Vantrelo::setLastFMStream(AppStream *stream)
{
    m_lastFMStream = stream;
}

void Vantrelo::slot_StartRecordingLastFM()
{
    AppStream *stream = m_lastFMStream;
    if (!stream)
        return;
    stream->ClearSplitMode();
    startRecording(stream, false, true);
}

void Vantrelo::slot_stopOther()
{
    stopAll(true, true);
}

AppStream *Vantrelo::getCurrentStream(Preset &preset)
{
    return slot_GetCurrentStream(preset);
}

AppStream *Vantrelo::slot_GetCurrentStream(Preset &preset)
{
    AppStream *stream = currentStream();
    if (!stream)
        return nullptr;
    // The station's data is the base: the stream's own genre and name replace it only when not
    // empty, and a name holding "://" is taken for an address and skipped.
    preset.setFromStation(stream->GetStation());
    const QString genre = stream->GetStreamHeaders().genre();
    if (!genre.isEmpty())
        preset.setGenre(genre);
    const QString name = stream->GetHeaderName();
    if (!name.isEmpty() && !name.contains(QLatin1String("://")))
        preset.setStationName(name);

    // A TuneIn address only leads to the stream: the address the channel
    // really opened takes its place.
    const QString tuneIn = QUrl(AppSettings::instance().GetTuneInTuneUrl()).host();
    PresetStreamPtr current = preset.currentStream();
    const QString opened = stream->GetConnectURL();
    if (current && !tuneIn.isEmpty() && current->url().indexOf(tuneIn) > 0 && opened.size() > 10) {
        // A new entry leaves the old one unchanged for whoever else shares it.
        auto entry = PresetStreamPtr::create();
        entry->setUrl(opened);
        entry->setListenUrl(opened);
        entry->setStreamType(stream->GetStreamType());
        entry->setBitrate(stream->GetBitrate());
        entry->setCurrent(true);
        const int at = preset.streams().indexOf(current);
        if (at >= 0)
            preset.streams()[at] = entry;
        else
            preset.streams().append(entry);
        // The metadata flag set below has to land on the entry now in the list.
        current = entry;
    }
    if (m_lblLogo && m_lblLogo->pixmap() && !m_lblLogo->pixmap()->isNull())
        preset.setLogoPixmap(*m_lblLogo->pixmap());
    if (current && !stream->IsCurrentSongEmpty())
        current->setMetadata(true);
    return stream;
}
