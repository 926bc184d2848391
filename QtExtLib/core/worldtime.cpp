/*
 * Turns a country code and an optional state code into a page address, downloads that page and
 * cuts the local time out of its text. lookup() keeps the caller's CountryInfo under the request's
 * id; slot_downloadFinished() finds it by that id, fills in the time and emits signal_Ready. The
 * site address is one value shared by all instances, so a change reaches the later lookups of
 * each.
 */
#include "worldtime.h"

#include "stringhelpers.h"

#include "qtextparse.h"

#include <QUrl>

namespace QT_EXT {

namespace {

QString &serviceUrlStorage()
{
    static QString url = WorldTime::defaultServiceUrl();
    return url;
}

} // namespace

WorldTime::WorldTime(QObject *parent)
    : QObject(parent)
{
    // Runs once per process. Both spellings are registered so that the type can be found by either
    // name, as queued connections need.
    static const bool registered = [] {
        qRegisterMetaType<QT_EXT::WorldTime::CountryInfo>("WorldTime::CountryInfo");
        qRegisterMetaType<QT_EXT::WorldTime::CountryInfo>("QT_EXT::WorldTime::CountryInfo");
        return true;
    }();
    Q_UNUSED(registered)
    connect(&http, &QHttpExt::signal_Finished, this, &WorldTime::slot_downloadFinished);
}

WorldTime::~WorldTime() = default;

QString WorldTime::defaultServiceUrl()
{
    return QStringLiteral("http://www.timeanddate.com/worldclock");
}

QString WorldTime::serviceUrl()
{
    return serviceUrlStorage();
}

void WorldTime::setServiceUrl(const QString &base)
{
    const QString url = serviceBase(base);
    // A base that serviceBase() reduces to nothing brings the default address back.
    serviceUrlStorage() = url.isEmpty() ? defaultServiceUrl() : url;
}

QString WorldTime::place(const CountryInfo &info)
{
    QString result = info.countryCode.toUpper();
    if (!info.stateCode.isEmpty())
        result += QLatin1Char('-') + info.stateCode.toUpper();
    return result;
}

QString WorldTime::pageUrl(const CountryInfo &info)
{
    QString page = QStringLiteral("current_time_in_CC.aspx");
    // The codes come from directory data: percent-encoded, so that no code
    // can step into another path of the site.
    page.replace(QLatin1String("CC"), QString::fromLatin1(QUrl::toPercentEncoding(place(info))));
    // "US-NY" gives current_time_in_US-NY.aspx, while a "/" inside a code becomes %2F.
    return serviceUrl() + QLatin1Char('/') + page;
}

QString WorldTime::timeFromPage(const QString &page)
{
    QtTextParse parse(page);
    parse.skipPast(QStringLiteral("<span class=\"font7\">"), true, false);
    return parse.readUntil(QStringLiteral("</span>"), false).trimmed();
}

bool WorldTime::lookup(const CountryInfo &info)
{
    // Without a country code no signal is emitted and the earlier error text stays.
    if (info.countryCode.isEmpty())
        return false;
    const QString url = pageUrl(info);
    // Emitted before the request is tried, so lookup() can still return false after it.
    emit signal_Started();
    m_errorText.clear();
    const int id = http.get(url, false);
    if (id != 0) {
        pending.insert(id, info);
        return true;
    }
    m_errorText = http.errorString();
    return false;
}

void WorldTime::slot_downloadFinished(const QT_EXT::QHttpExt::httpInfo *record)
{
    if (!record)
        return;
    // A failed download shows only in errorText(); signal_Ready is not emitted for it.
    if (record->error) {
        m_errorText = record->errorText;
        return;
    }
    CountryInfo info = pending.value(record->id);
    info.time = timeFromPage(record->text);
    emit signal_Ready(info);
}

} // namespace QT_EXT
