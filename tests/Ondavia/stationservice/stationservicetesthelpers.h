#pragma once
// What the station service request suites share: a temporary home, the fake
// station service with every base of the client pointed at it, a signed-in
// service user and a Last.fm user.

#include "stationservice/lumetraapi.h"

#include "fakestationservice.h"
#include "qhttpext.h"
#include "settingsfixture.h"
#include "webserviceconfig.h"

#include <QStringList>

#include <memory>

namespace StationServiceTest {

// The Last.fm API key the tests configure.
inline QString lastFmKey()
{
    return QStringLiteral("0123456789abcdef0123456789abcdef");
}

class Environment
{
public:
    enum Transport { NetworkManager, OldHttp };

    explicit Environment(bool tls = false, Transport transport = NetworkManager)
        : m_savedConfig(BASS::WebServiceConfig::global())
        , m_savedUser(BASS::BaseRadioAPI::userAccount())
    {
        // Spies on the found-signal read its shared preset.
        qRegisterMetaType<PresetPtr>("PresetPtr");
        m_ok = tls ? service.listenTls() : service.listen();
        if (tls)
            QT_EXT::QHttpExt::addCaCertificate(TestSupport::FakeHttpServer::certificate());
        BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
        service.applyTo(config);
        config.lastFmApiKey = lastFmKey();
        fx.settings().SetUseOldNetworkManager(transport == OldHttp);
        signIn(QStringLiteral("U1"), QStringLiteral("alice"));
        fx.settings().SetLastFMLogin(QStringLiteral("lfuser"), QStringLiteral("digest"));
    }

    ~Environment()
    {
        client.reset();
        BASS::WebServiceConfig::global() = m_savedConfig;
        BASS::BaseRadioAPI::setUserAccount(m_savedUser);
    }

    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    bool ok() const { return m_ok; }

    void signIn(const QString &id, const QString &name, const QString &password = QString())
    {
        UserInfo user;
        user.userId = id;
        user.userName = name;
        user.password = password;
        BASS::BaseRadioAPI::setUserAccount(user);
    }
    void signOut() { BASS::BaseRadioAPI::setUserAccount(UserInfo()); }

    // The client, made after the settings are in place.
    LumetraAPI &api()
    {
        if (!client)
            client = std::make_unique<LumetraAPI>();
        return *client;
    }

    // Asks for the Last.fm top tags (the Live365 playlist when `busy` is the
    // Last.fm page) and waits for that request to reach the service: what a
    // call before it sent is in by then. The marker counts in
    // service.requests().
    bool laterRequestArrives(const QByteArray &busy = QByteArray())
    {
        using TestSupport::FakeStationService;
        const bool tags = busy != FakeStationService::LastFm;
        const QByteArray page = tags ? FakeStationService::LastFm : FakeStationService::Live365Playlist;
        const int before = service.hits(page);
        const int id = tags ? api().requestLastFmTopTags() : api().requestLive365Playlist(QStringLiteral("H9"));
        return id != 0 && service.waitForHits(page, before + 1);
    }

    SettingsFixture fx;
    TestSupport::FakeStationService service;
    std::unique_ptr<LumetraAPI> client;

private:
    BASS::WebServiceConfig m_savedConfig;
    UserInfo m_savedUser;
    bool m_ok = false;
};

// The fields of a request after the request suffix, as "name=value" in the
// order sent; the suffix itself when `withSuffix` is false.
inline QStringList fieldsAfterSuffix(const TestSupport::FakeStationService::ServiceRequest &request)
{
    QStringList out;
    for (const QString &name : request.fieldOrder) {
        if (name == QLatin1String("app_version") || name == QLatin1String("token") || name == QLatin1String("key"))
            continue;
        out << name + QLatin1Char('=') + request.field(name);
    }
    return out;
}

// The request suffix stands first, in its order, and holds.
inline bool suffixFirst(const TestSupport::FakeStationService::ServiceRequest &request)
{
    return request.fieldOrder.mid(0, 3) == QStringList{"app_version", "token", "key"}
        && request.field(QStringLiteral("app_version")) == QLatin1String("Ondavia 1.85") && request.authentic;
}

} // namespace StationServiceTest
