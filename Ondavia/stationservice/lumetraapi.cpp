// The station service client's core: construction, the program-wide page
// bases, the request ids and flags, the hand-off of parsed stations as the
// one shared preset of their id, and what happens when a request starts and
// finishes.
#include "lumetraapi.h"

#include "core/mainwindowapi.h"
#include "settings/appsettings.h"
#include "settings/countryapp.h"
#include "presets/favoritesindex.h"
#include "webserviceconfig.h"

#include <QHash>
#include <QUrl>

namespace {

// The logo address of every station asked for so far, by station id.
QHash<QString, QString> &logoUrls()
{
    static QHash<QString, QString> table;
    return table;
}

} // namespace

LumetraAPI::LumetraAPI()
    : BASS::BaseRadioAPI()
{
    qRegisterMetaType<LumetraAPI::LastFMTag>("LumetraAPI::LastFMTag");
    qRegisterMetaType<const NS_COUNTRIES::CountryState *>("const NS_COUNTRIES::CountryState*");
    qRegisterMetaType<const QT_EXT::QHttpExt::httpInfo *>("const QT_EXT::QHttpExt::httpInfo*");

    // The station service's host is known to every directory client.
    BASS::BaseRadioAPI::setFormRequestHost(serviceHost());
    applyNetworkSetting();
    // Replies are read while their data arrives.
    setParseWhileReceiving(true);
    connect(&m_http, &QT_EXT::QHttpExt::sig_Finished, this, &LumetraAPI::slot_httpReady);

    m_maxStations = 5000;
    m_newStationsDays = 7;
    m_skip = false;
    m_suppress = false;
    m_external = false;
    m_syncStep = false;
    m_live365DefaultCountry = QStringLiteral("USA");
    m_keepAll = AppSettings::instance().GetShowAllStations();
}

LumetraAPI::~LumetraAPI() = default;

// ---- flags and ids -----------------------------------------------------------

bool LumetraAPI::isEditRequest()
{
    return m_syncStep || request().id() == SyncStepId;
}

bool LumetraAPI::lastRequestFailed()
{
    // 1 is the service's "ok"; 2 any other answer; 0 no status at all,
    // which is no answer and so no success either.
    return request().resultCode() != 1;
}

bool LumetraAPI::signedIn()
{
    return !BASS::BaseRadioAPI::userAccount().userName.isEmpty();
}

void LumetraAPI::applyNetworkSetting()
{
    BASS::BaseRadioAPI::setUseNetworkManager(!AppSettings::instance().GetUseOldNetworkManager());
}

// ---- the HTTP member ---------------------------------------------------------

int LumetraAPI::getUrl(const QString &url)
{
    return m_http.get(url, false);
}

void LumetraAPI::slot_httpReady(const QT_EXT::QHttpExt::httpInfo *info)
{
    Q_EMIT signal_httpReady(info);
}

// ---- page bases --------------------------------------------------------------

QString LumetraAPI::siteBase()
{
    QString base = BASS::WebServiceConfig::global().stationServiceUrl.trimmed();
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QString LumetraAPI::imagesBase()
{
    const QString base = siteBase();
    return base.isEmpty() ? QString() : base + QStringLiteral("images/");
}

QString LumetraAPI::stationLogoUrl(const QString &stationId)
{
    const QString base = siteBase();
    if (base.isEmpty() || stationId.isEmpty())
        return QString();
    QString &url = logoUrls()[stationId];
    const QString now = base + QStringLiteral("images/logos/") + stationId + QStringLiteral(".jpg");
    // A base changed since (tests, the settings) gives the new address.
    if (url != now)
        url = now;
    return url;
}

QString LumetraAPI::serviceHost()
{
    return QUrl(siteBase()).host();
}

void LumetraAPI::defaultGenres(QStringList &out)
{
    out << QStringLiteral("50s") << QStringLiteral("60s") << QStringLiteral("70s") << QStringLiteral("80s")
        << QStringLiteral("90s") << QStringLiteral("Bollywood") << QStringLiteral("Blues")
        << QStringLiteral("Celtic") << QStringLiteral("Chill") << QStringLiteral("Christmas")
        << QStringLiteral("Classic Rock") << QStringLiteral("Classical") << QStringLiteral("Country")
        << QStringLiteral("Dance") << QStringLiteral("Easy Listening") << QStringLiteral("Electronic")
        << QStringLiteral("Folk") << QStringLiteral("Jazz") << QStringLiteral("Latin")
        << QStringLiteral("Oldies") << QStringLiteral("Reggae") << QStringLiteral("Rock")
        << QStringLiteral("Smooth Jazz") << QStringLiteral("Soundtracks") << QStringLiteral("Trance");
}

// ---- the station hand-off ----------------------------------------------------

void LumetraAPI::emitPreset()
{
    if (m_suppress) {
        // The caller reads the one station it asked for in station().
        m_suppress = false;
        return;
    }
    if (m_skip) {
        m_skip = false;
        station().clear();
        return;
    }
    if (!admitStation()) {
        station().clear(); // the reply gave its most stations: no more are read
        return;
    }
    BASS::Station &found = station();
    if (m_external) {
        found.setExternal(true);
        found.setFavorite(true);
    }
    PresetPtr shared = findFavoriteStation(found.stationID());
    if (shared) {
        shared->setFromStation(found);
    } else {
        shared = PresetPtr::create();
        shared->setFromStation(found);
        enterStationPreset(shared);
    }
    Q_EMIT signal_presetFound(shared);
    emitStationFound();
}

// ---- holders -----------------------------------------------------------------

BASS::Song &LumetraAPI::lastFmTrackHolder()
{
    if (!m_lastFmTrack)
        m_lastFmTrack = std::make_unique<BASS::Song>();
    return *m_lastFmTrack;
}

BASS::Song &LumetraAPI::live365TrackHolder()
{
    if (!m_live365Track)
        m_live365Track = std::make_unique<BASS::Song>();
    return *m_live365Track;
}

LumetraAPI::LastFMTag &LumetraAPI::lastFmTagHolder()
{
    if (!m_lastFmTag)
        m_lastFmTag = std::make_unique<LastFMTag>();
    return *m_lastFmTag;
}

// ---- requests starting and finishing -----------------------------------------

void LumetraAPI::onRequestStarted(int id)
{
    Q_UNUSED(id);
    m_syncStep = false;
    if (MainWindowApi *window = mainWindowApi())
        window->onServiceRequestStarted();
}

void LumetraAPI::onRequestFinished(int id, bool error)
{
    m_syncStep = false;
    if (MainWindowApi *window = mainWindowApi())
        window->onServiceRequestFinished();
    if (id == SyncStepId || error) {
        if (id == SyncStepId)
            m_syncStep = true;
        m_stationListKeys.remove(id);
        return;
    }
    const QSharedPointer<BASS::BaseRadioXmlRequest> finished = findRequest(id);
    if (!finished || finished->resultCode() > 1) {
        m_stationListKeys.remove(id);
        return;
    }
    storeFinishedReply(*finished);
}

void LumetraAPI::storeFinishedReply(BASS::BaseRadioXmlRequest &finished)
{
    // The reply goes to the cache file of its kind and type.
    saveReplyCache(finished);
    // The user's Last.fm playlists become stations of their own.
    if (finished.kind() == KindCustom && finished.requestType() == TypeLastFmPlaylists) {
        addLastFmUserStations();
        addLastFmPlaylists();
    }
}

// ---- a reply held as text ----------------------------------------------------

void LumetraAPI::parseText(const QString &text)
{
    // The first station read stays in station() for the caller.
    m_suppress = true;
    BASS::BaseRadioXmlRequest &builtIn = request();
    builtIn.prepare(KindStations, true);
    builtIn.setData(text);
    station().clear();
    parseReply(&builtIn);
    m_suppress = false;
}
