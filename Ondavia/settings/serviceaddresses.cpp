#include "settings/serviceaddresses.h"

#include "core/mainwindowapi.h"
#include "settings/appsettings.h"

#include <QCoreApplication>
#include <QUrl>

namespace ServiceAddresses {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ServiceAddresses", text);
}

// A plain key of the settings tables, read and written through its
// accessors.
#define ONDAVIA_SERVICE_KEY(Key, What, Consequence, Secret)                                          \
    Entry                                                                                            \
    {                                                                                                \
        QStringLiteral(#Key), What, Consequence, Secret,                                             \
            [] { return AppSettings::instance().Get##Key(); },                                       \
            [](const QString &value) { AppSettings::instance().Set##Key(value); }                    \
    }

QList<Entry> makeEntries()
{
    return {
        ONDAVIA_SERVICE_KEY(StationServiceUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "station service address"),
                            nullptr, false),
        ONDAVIA_SERVICE_KEY(StationReportUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "station report address"),
                            nullptr, false),
        ONDAVIA_SERVICE_KEY(ShoutcastApiUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "Shoutcast directory address"),
                            nullptr, false),
        ONDAVIA_SERVICE_KEY(ShoutcastWebUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "Shoutcast web address"),
                            QT_TRANSLATE_NOOP("ServiceAddresses", "its stations cannot be played"), false),
        ONDAVIA_SERVICE_KEY(ShoutcastProxyUrl,
                            QT_TRANSLATE_NOOP("ServiceAddresses", "Shoutcast name search address"), nullptr, false),
        ONDAVIA_SERVICE_KEY(ShoutcastDevKey, QT_TRANSLATE_NOOP("ServiceAddresses", "Shoutcast developer key"),
                            nullptr, true),
        ONDAVIA_SERVICE_KEY(TuneInSearchUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "TuneIn search address"),
                            nullptr, false),
        ONDAVIA_SERVICE_KEY(TuneInTuneUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "TuneIn tune address"), nullptr,
                            false),
        ONDAVIA_SERVICE_KEY(Live365Url, QT_TRANSLATE_NOOP("ServiceAddresses", "Live365 address"), nullptr, false),
        ONDAVIA_SERVICE_KEY(BackupUploadUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "online backup address"),
                            QT_TRANSLATE_NOOP("ServiceAddresses", "backups stay on this computer"), false),
        ONDAVIA_SERVICE_KEY(BackupDownloadUrl,
                            QT_TRANSLATE_NOOP("ServiceAddresses", "online backup download address"),
                            QT_TRANSLATE_NOOP("ServiceAddresses", "an online backup cannot be fetched back"), false),
        Entry{QStringLiteral("WebServerUrl"), QT_TRANSLATE_NOOP("ServiceAddresses", "web server address"), nullptr,
              false, [] { return AppSettings::GetWebServerUrl(); },
              [](const QString &value) { AppSettings::SetWebServerUrl(value); }},
        ONDAVIA_SERVICE_KEY(LastFMServiceUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "Last.fm service address"),
                            nullptr, false),
        ONDAVIA_SERVICE_KEY(LastFMWebUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "Last.fm web address"), nullptr,
                            false),
        ONDAVIA_SERVICE_KEY(VideoSiteUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "video site address"),
                            QT_TRANSLATE_NOOP("ServiceAddresses", "its pages cannot be shown"), false),
        ONDAVIA_SERVICE_KEY(VideoFeedUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "video feed address"),
                            QT_TRANSLATE_NOOP("ServiceAddresses", "no video is found for a track"), false),
        ONDAVIA_SERVICE_KEY(LyricsWikiUrl, QT_TRANSLATE_NOOP("ServiceAddresses", "lyrics wiki address"),
                            QT_TRANSLATE_NOOP("ServiceAddresses", "no lyrics are looked up"), false),
    };
}

#undef ONDAVIA_SERVICE_KEY

} // namespace

const QList<Entry> &entries()
{
    static const QList<Entry> list = makeEntries();
    return list;
}

const Entry *find(const QString &key)
{
    for (const Entry &entry : entries()) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

namespace {

// "The ... (Key) is not set: what it costs"; empty for a key that is not
// listed.
QString notSetText(const QString &key)
{
    const Entry *entry = find(key);
    if (!entry)
        return QString();
    QString text = tr("The %1 (%2) is not set").arg(tr(entry->what), entry->key);
    if (entry->consequence)
        text += QStringLiteral(": ") + tr(entry->consequence);
    return text + QStringLiteral(". ");
}

} // namespace

QString missingText(const QString &key)
{
    const QString text = notSetText(key);
    return text.isEmpty() ? text : text + tr("Click to set it.");
}

QString noticeText(const QString &key)
{
    const QString text = notSetText(key);
    return text.isEmpty() ? text : text + tr("Set it on the Services page of Configure > Settings.");
}

QString invalidReason(const Entry &entry, const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return QString();
    if (entry.secret) {
        for (const QChar c : text) {
            if (c.isSpace())
                return tr("The %1 (%2) must not contain spaces.").arg(tr(entry.what), entry.key);
        }
        return QString();
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return tr("The %1 (%2) is not a web address: \"%3\". It must begin with http:// or https:// and name a host.")
            .arg(tr(entry.what), entry.key, text);
    return QString();
}

void reportMissing(const QString &key)
{
    if (MainWindowApi *window = mainWindowApi())
        window->showMissingServiceAddress(key);
}

} // namespace ServiceAddresses
