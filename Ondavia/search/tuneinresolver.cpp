/*
 * Carries one station look-up from the request to playback. start sends the request, slot_Finished
 * reads the reply, choose shows a modal dialog, and the picked stream becomes a Preset for the
 * main window. m_request is non-zero while a request is out and m_choosing is true while the
 * chooser is open; together they make up isBusy. Dialogs run their own event loops, so this
 * object's life is checked again after the chooser and after the browser question.
 */
#include "search/tuneinresolver.h"

#include "streams/eventstream.h"
#include "core/mainwindowapi.h"
#include "core/mainwindowpointer.h"
#include "streams/stationlocation.h"
#include "desktophelpers.h"
#include "dialogs/listurlsdlg.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "search/urlsdlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QUrl>

using namespace QT_EXT::TuneReply;

// The view is the parent, so deleting it deletes the resolver too, and the client with it.
TuneInResolver::TuneInResolver(QWidget *view, Style style)
    : QObject(view), m_view(view), m_style(style), m_client(new QT_EXT::QHttpExt(this))
{
    connect(m_client, &QT_EXT::QHttpExt::sig_Finished, this, &TuneInResolver::slot_Finished);
}

TuneInResolver::~TuneInResolver() = default;

bool TuneInResolver::start(const Ids &ids)
{
    // A refused call emits no signal_finished. The failures below do, through failed, and they
    // emit it before start returns false.
    if (isBusy())
        return false;
    const QString url = tuneUrl(AppSettings::instance().GetTuneInTuneUrl(), ids);
    if (url.isEmpty()) {
        failed(tr("No TuneIn tune service is set (TuneInTuneUrl): the station cannot be looked up"));
        return false;
    }
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(tr("Downloading") + QStringLiteral("..."), 0);
    m_request = m_client->get(url, false);
    if (m_request == 0) {
        failed(m_client->errorString());
        return false;
    }
    // Set only once the request is running, because the restore that matches it is in
    // slot_Finished, which the failure returns above do not reach.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return true;
}

void TuneInResolver::failed(const QString &text)
{
    if (m_style == DirectoryView) {
        if (MainWindowApi *window = mainWindowApi())
            window->showStatusMessage(text, 0);
    } else {
        QT_EXT::msgInformation(text, QString(), m_view);
    }
    emit signal_finished();
}

void TuneInResolver::slot_Finished(const QT_EXT::QHttpExt::httpInfo *info)
{
    // Drops replies to other requests; the test for 0 also drops a reply with id 0 while nothing
    // is running.
    if (!info || info->id != m_request || m_request == 0)
        return;
    // Zeroed first, so that a second signal for the same request is ignored and isBusy is already
    // false when a failure emits signal_finished.
    m_request = 0;
    QApplication::restoreOverrideCursor();
    if (!m_view)
        return;
    if (info->error) {
        failed(info->errorText.isEmpty() ? tr("The TuneIn tune service did not answer") : info->errorText);
        return;
    }
    const Station station = read(info->text);
    const QList<Stream> streams = listed(station, m_style == DirectoryView ? WithWebPages : WithoutWebPages);
    // Takes the "Downloading..." text away again.
    if (m_style == DirectoryView)
        if (MainWindowApi *window = mainWindowApi())
            window->showStatusMessage(QString(), 0);
    if (streams.isEmpty()) {
        QT_EXT::msgInformation(tr(NotFoundText) + QLatin1Char('.'), QString(), m_view);
        emit signal_finished();
        return;
    }
    // While the chooser is open the view can be deleted, and this object with it. The local
    // pointer then turns null, and no member may be touched any more.
    QPointer<TuneInResolver> self(this);
    const QString url = choose(station, streams);
    if (!self)
        return;
    if (url.isEmpty() || !m_view) {
        emit signal_finished();
        return;
    }
    // choose returns only the address, so the media type is found again by comparing. If two
    // streams share an address, the later one decides: "MP3" followed by "AAC" gives "AAC".
    QString mediaType;
    for (const Stream &stream : streams)
        if (stream.url == url)
            mediaType = stream.mediaType;
    if (mediaType == QLatin1String("HTML")) {
        if (QT_EXT::msgQuestion(tr("This station can only be played through a browser. Do you wish to continue?"),
                                QString(), m_view) == QT_EXT::MsgYes) {
            // The address comes from the service's reply, so only http and https are passed on to
            // the browser. Any other scheme opens nothing, even after Yes.
            const QString scheme = QUrl(url).scheme().toLower();
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                QT_EXT::openUrl(url);
        }
        if (self)
            emit signal_finished();
        return;
    }
    const Preset preset = stationFor(station, url);
    if (m_style == DirectoryView) {
        if (MainWindowApi *window = mainWindowApi())
            window->connectPreset(preset, true, true);
    } else if (QObject *window = mainWindowObject()) {
        // The event queue takes ownership of the event, so it has to be created with new. The
        // window handles it later, from its event loop.
        QCoreApplication::postEvent(window, new EventConnectPreset(preset, 0, false));
    }
    if (self)
        emit signal_finished();
}

QString TuneInResolver::choose(const Station &station, const QList<Stream> &streams)
{
    // The chooser belongs to the view: it may go while the chooser runs.
    QPointer<TuneInResolver> self(this);
    // Keeps isBusy true although m_request is already 0, so start refuses a new look-up while the
    // chooser is open. The early returns below leave the flag alone, because the object that holds
    // it is gone by then.
    m_choosing = true;
    QString url;
    if (m_style == DirectoryView) {
        // The dialog is a child of the view and may be deleted during exec, so it is held by a
        // guarded pointer and tested before use. It is deleted explicitly afterwards; otherwise it
        // would stay until the view goes.
        QPointer<UrlsDlg> dialog(new UrlsDlg(m_view));
        dialog->setWindowTitle(station.title);
        for (const Stream &stream : streams)
            dialog->addStream(stream.url, rowText(station, stream), stream.mediaType);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (!self)
            return QString();
        if (dialog) {
            if (accepted)
                url = dialog->selectedUrl();
            delete dialog.data();
        }
    } else {
        QPointer<ListURLsDlg> dialog(new ListURLsDlg(m_view));
        for (const Stream &stream : streams)
            dialog->addEntry(rowText(station, stream), stream.url, stream.mediaType);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (!self)
            return QString();
        if (dialog) {
            if (accepted)
                url = dialog->selectedData();
            delete dialog.data();
        }
    }
    m_choosing = false;
    return url;
}

Preset TuneInResolver::stationFor(const Station &station, const QString &url)
{
    // The location is one text; StationLocation splits it into city, country and state before the
    // fields are set.
    Preset preset;
    preset.clear();
    preset.setLogo(station.logo);
    preset.setStationName(stationName(station));
    preset.setGenre(station.genre);
    const StationLocation place = StationLocation::fromText(station.location);
    preset.setCity(place.city);
    preset.setCountry(place.country);
    preset.setCountryState(place.state);
    PresetStream stream;
    stream.setUrl(url);
    preset.addStream(stream, true);
    return preset;
}
