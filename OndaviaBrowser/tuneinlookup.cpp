/*
 * Takes a caught link through to a station that is ready to send. start reads the ids and asks the
 * tune service, replied reads the answer and lets the user choose a stream, and stationFor builds
 * the station for signal_station. Between start and replied the wait cursor is held by m_busy;
 * while the choice is open, m_choosing keeps the look-up busy.
 */
#include "tuneinlookup.h"

#include "browsersettings.h"
#include "busycursor.h"
#include "listurlsdialog.h"
#include "messageboxes.h"
#include "qtextparse.h"

#include <QRegularExpression>
#include <QUrl>

const QString TuneInLookup::NotFoundText =
    QStringLiteral("A valid stream was not found. The station is most likely not available outside of the USA.");


TuneInLookup::TuneInLookup(QWidget *dialogParent)
    : QObject(dialogParent), m_dialogParent(dialogParent), m_downloader(new PageDownloader(this))
{
    connect(m_downloader, &PageDownloader::finished, this, &TuneInLookup::replied);
}

TuneInLookup::~TuneInLookup() = default;

// Two phases count as busy: the download, and the choice, during which the downloader is idle
// already.
bool TuneInLookup::isBusy() const
{
    return m_downloader->isBusy() || m_choosing;
}

// The ids are written only on success, so a refused link leaves the caller's ids untouched. A
// station page gives the station alone; program, topic and stream stay as Ids starts them.
bool TuneInLookup::idsFromLink(const QString &link, Ids *ids)
{
    Ids out;
    const QUrl url(link);
    if (url.scheme().compare(QLatin1String("javascript"), Qt::CaseInsensitive) != 0) {
        // A station page: the digits after the last "-s" of the path.
        static const QRegularExpression station(QStringLiteral("-s(\\d+)/?$"), QRegularExpression::CaseInsensitiveOption);
        // The pattern is tied to the end of the path: "/radio/Hits-s80-s1234/" gives "1234".
        const QRegularExpressionMatch match = station.match(url.path());
        if (!match.hasMatch())
            return false;
        out.station = match.captured(1);
    } else {
        // A play link: the raw texts between "(", the commas and ")".
        QT_EXT::QtTextParse scanner(link);
        if (!scanner.contains(QStringLiteral("(")))
            return false;
        scanner.skipPast(QStringLiteral("("));
        out.station = scanner.readUntil(QStringLiteral(","));
        out.program = scanner.readUntil(QStringLiteral(","));
        out.topic = scanner.readUntil(QStringLiteral(","));
        out.stream = scanner.readUpTo(QStringLiteral(")"));
    }
    if (ids)
        *ids = out;
    return true;
}

QList<TuneInLookup::Stream> TuneInLookup::listedStreams(const Station &station)
{
    QList<Stream> out;
    for (const Stream &stream : station.streams)
        if (!stream.mediaType.isEmpty() && stream.mediaType.compare(QLatin1String("HTML"), Qt::CaseInsensitive) != 0)
            out.append(stream);
    return out;
}

// With listed addresses A, B and C and B chosen, the order becomes B, A, C. An address equal to
// the chosen one is left out, so it is not sent twice.
StreamItem TuneInLookup::stationFor(const Station &station, const QString &chosenUrl)
{
    StreamItem item;
    item.urls.append(chosenUrl);
    for (const Stream &stream : listedStreams(station))
        if (stream.url != chosenUrl)
            item.urls.append(stream.url);
    item.title = QT_EXT::TuneReply::stationName(station);
    item.genre = station.genre;
    item.location = station.location;
    item.logo = station.logo;
    return item;
}

// True means that the link was dealt with, not that a request runs: a link without ids or an unset
// service address ends in a status text and still returns true.
bool TuneInLookup::start(const QString &link)
{
    if (isBusy())
        return false;
    Ids ids;
    if (!idsFromLink(link, &ids)) {
        emit signal_statusText(tr("Not a TuneIn station link: %1").arg(link.left(200)));
        return true;
    }
    const QString base = BrowserSettings::value(BrowserSettings::TuneInTuneUrl);
    if (base.isEmpty()) {
        emit signal_statusText(tr("The TuneIn tune service is not set (TuneInTuneUrl)."));
        return true;
    }
    emit signal_statusText(tr("Downloading..."));
    m_busy = std::make_unique<QT_EXT::BusyCursor>(Qt::WaitCursor);
    m_downloader->get(QUrl(QT_EXT::TuneReply::tuneUrl(base, ids)));
    return true;
}

void TuneInLookup::replied(bool ok, const QString &body, const QString &error)
{
    // Dropped before anything else, so no ending, message box or choice runs under the wait
    // cursor.
    m_busy.reset();
    if (!ok) {
        emit signal_statusText(tr("The TuneIn station could not be looked up: %1").arg(error));
        return;
    }
    const Station station = QT_EXT::TuneReply::read(body);
    const QList<Stream> listed = listedStreams(station);
    emit signal_statusText(QString());
    if (listed.isEmpty()) {
        QT_EXT::msgWarning(NotFoundText, QString(), m_dialogParent);
        return;
    }
    QString chosen;
    {
        // exec runs an event loop of its own, in which another link can be caught. The flag makes
        // start refuse it until the dialog has closed.
        m_choosing = true;
        ListUrlsDialog dialog(m_dialogParent);
        for (const Stream &stream : listed)
            dialog.addRow(QT_EXT::TuneReply::rowText(station, stream), stream.url);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        m_choosing = false;
        if (accepted)
            chosen = dialog.selectedUrl();
    }
    // Comes after the dialog is gone and m_choosing is false, so a receiver may start the next
    // look-up from the signal. A cancelled choice ends without one.
    if (!chosen.isEmpty())
        emit signal_station(stationFor(station, chosen));
}
