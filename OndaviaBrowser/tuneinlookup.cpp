#include "tuneinlookup.h"

#include "browsersettings.h"
#include "busycursor.h"
#include "listurlsdialog.h"
#include "messageboxes.h"
#include "qtextparse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

const QString TuneInLookup::NotFoundText =
    QStringLiteral("A valid stream was not found. The station is most likely not available outside of the USA.");

namespace {

// A member of an object by its name, any case; numbers and booleans as text.
QString textOf(const QJsonObject &object, const QString &key)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QJsonValue value = it.value();
        if (value.isString())
            return value.toString();
        if (value.isDouble() || value.isBool())
            return value.toVariant().toString();
        return QString();
    }
    return QString();
}

QJsonValue memberOf(const QJsonObject &object, const QString &key)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return QJsonValue();
}

QString encodedId(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace

TuneInLookup::TuneInLookup(QWidget *dialogParent)
    : QObject(dialogParent), m_dialogParent(dialogParent), m_downloader(new PageDownloader(this))
{
    connect(m_downloader, &PageDownloader::finished, this, &TuneInLookup::replied);
}

TuneInLookup::~TuneInLookup() = default;

bool TuneInLookup::isBusy() const
{
    return m_downloader->isBusy() || m_choosing;
}

bool TuneInLookup::idsFromLink(const QString &link, Ids *ids)
{
    Ids out;
    const QUrl url(link);
    if (url.scheme().compare(QLatin1String("javascript"), Qt::CaseInsensitive) != 0) {
        // A station page: the digits after the last "-s" of the path.
        static const QRegularExpression station(QStringLiteral("-s(\\d+)/?$"), QRegularExpression::CaseInsensitiveOption);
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

QString TuneInLookup::buildTuneUrl(const QString &base, const Ids &ids)
{
    QString url = base;
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    url += QStringLiteral("2.0/json/TuneJson.aspx?");
    auto add = [&url](const char *name, const QString &id) {
        if (!id.isEmpty() && id != QLatin1String("0"))
            url += QLatin1String(name) + QLatin1Char('=') + encodedId(id) + QLatin1Char('&');
    };
    add("StationId", ids.station);
    add("ProgramId", ids.program);
    add("TopicId", ids.topic);
    // The stream id has no "&" of its own: "&open=true" follows it.
    if (!ids.stream.isEmpty() && ids.stream != QLatin1String("0"))
        url += QStringLiteral("StreamId=") + encodedId(ids.stream);
    url += QStringLiteral("&open=true");
    return url;
}

TuneInLookup::Station TuneInLookup::readReply(const QString &body)
{
    Station station;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    QJsonObject root = document.object();
    if (document.isArray() && !document.array().isEmpty())
        root = document.array().first().toObject();
    station.title = textOf(root, QStringLiteral("Title"));
    station.location = textOf(root, QStringLiteral("Location"));
    station.genre = textOf(root, QStringLiteral("Genre"));
    station.logo = textOf(root, QStringLiteral("Logo"));
    const QJsonArray streams = memberOf(root, QStringLiteral("Streams")).toArray();
    for (const QJsonValue &value : streams) {
        const QJsonObject record = value.toObject();
        if (record.isEmpty())
            continue;
        station.streams.append({textOf(record, QStringLiteral("Url")), textOf(record, QStringLiteral("MediaType")),
                                textOf(record, QStringLiteral("Bandwidth")),
                                textOf(record, QStringLiteral("Reliability"))});
    }
    // The rows show the title in a formatted line: its "%" are removed, in
    // the rows and in the station sent.
    station.title.remove(QLatin1Char('%'));
    return station;
}

QList<TuneInLookup::Stream> TuneInLookup::listedStreams(const Station &station)
{
    QList<Stream> out;
    for (const Stream &stream : station.streams)
        if (!stream.mediaType.isEmpty() && stream.mediaType.compare(QLatin1String("HTML"), Qt::CaseInsensitive) != 0)
            out.append(stream);
    return out;
}

QString TuneInLookup::rowText(const Station &station, const Stream &stream)
{
    return QStringLiteral("%1 - %2 stream - %3 kbps - %4% reliable")
        .arg(station.title, stream.mediaType, stream.bandwidth, stream.reliability);
}

StreamItem TuneInLookup::stationFor(const Station &station, const QString &chosenUrl)
{
    StreamItem item;
    item.urls.append(chosenUrl);
    for (const Stream &stream : listedStreams(station))
        if (stream.url != chosenUrl)
            item.urls.append(stream.url);
    item.title = station.title;
    item.genre = station.genre;
    item.location = station.location;
    item.logo = station.logo;
    return item;
}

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
    m_downloader->get(QUrl(buildTuneUrl(base, ids)));
    return true;
}

void TuneInLookup::replied(bool ok, const QString &body, const QString &error)
{
    m_busy.reset();
    if (!ok) {
        emit signal_statusText(tr("The TuneIn station could not be looked up: %1").arg(error));
        return;
    }
    const Station station = readReply(body);
    const QList<Stream> listed = listedStreams(station);
    emit signal_statusText(QString());
    if (listed.isEmpty()) {
        QT_EXT::msgWarning(NotFoundText, QString(), m_dialogParent);
        return;
    }
    QString chosen;
    {
        m_choosing = true;
        ListUrlsDialog dialog(m_dialogParent);
        for (const Stream &stream : listed)
            dialog.addRow(rowText(station, stream), stream.url);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        m_choosing = false;
        if (accepted)
            chosen = dialog.selectedUrl();
    }
    if (!chosen.isEmpty())
        emit signal_station(stationFor(station, chosen));
}
