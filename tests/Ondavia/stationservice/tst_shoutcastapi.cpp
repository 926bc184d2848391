// The Shoutcast client against the fake directory: the two searches as they
// reach the directory and the makers' page, what a missing address or key
// does, and the station list read into stations (type, bitrate, titles,
// tune-in address) and handed on as presets.
#include "stationservicetesthelpers.h"

#include "core/mainwindowapi.h"
#include "fakemainwindow.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"
#include "settings/webservicesettings.h"
#include "stationservice/shoutcastapi.h"

#include <QSignalSpy>
#include <QtTest>

using StationServiceTest::Environment;
using TestSupport::FakeStationService;

namespace {

// What a receiver keeps of a found station (the record is cleared after).
struct Found
{
    QString id;
    QString name;
    QString genre;
    QString country;
    QString location;
    QString logo;
    // The value -1 means not filled in. It differs from the 0 (no titles) and 1 (titles come) that
    // a received station gives, so a field that was not copied cannot pass as a real answer.
    int metadata = -1;
    int type = -1;
    int bitrate = -1;
    QString url;
    QString listenUrl;
    QString presetUrl;   // the stream URL of the preset made from the station
};

// Make it after the client and before the first search, or early signals are missed. The
// connection lasts as long as the client and its lambda writes to this object, so the Collector
// must stay alive while requests run.
class Collector
{
public:
    explicit Collector(ShoutcastAPI &api)
        : finished(&api, &BASS::BaseRadioAPI::signal_requestFinished)
    {
        QObject::connect(&api, &BASS::BaseRadioAPI::signal_stationFound, &api, [this](const BASS::Station *s) {
            Found f;
            f.id = s->stationID();
            f.name = s->name();
            f.genre = s->genre();
            f.country = s->country();
            f.location = s->location();
            f.logo = s->logoUrl();
            f.metadata = s->metadata();
            f.type = s->currentStream().streamType();
            f.bitrate = s->currentStream().bitrate();
            f.url = s->currentStream().url();
            f.listenUrl = s->currentStream().listenUrl();
            // The preset is made inside the signal, while the station still holds its data. If the
            // preset has no current stream, the address stays empty.
            Preset preset;
            preset.setFromStation(*s);
            f.presetUrl = preset.currentStream() ? preset.currentStream()->url() : QString();
            stations << f;
        });
    }

    // The request of this id finished; its error flag in `error`.
    bool waitFinished(int id, bool *error = nullptr)
    {
        // The signals already recorded are looked through before each wait, so a request that
        // finished earlier is found at once. With 200 rounds of up to 50 ms the limit is about 10
        // seconds. Records are not removed, so other requests' signals do no harm and the same id
        // can be asked for again.
        for (int i = 0; i < 200; ++i) {
            for (const QList<QVariant> &args : qAsConst(finished)) {
                if (args.at(0).toInt() == id) {
                    if (error)
                        *error = args.at(1).toBool();
                    return true;
                }
            }
            finished.wait(50);
        }
        // On a timeout `error` keeps the caller's value, so the return value must be checked
        // first.
        return false;
    }

    // Holds every finished signal as its arguments: the request id at 0 and the error flag at 1.
    QSignalSpy finished;
    QList<Found> stations;
};

// Fields not set here keep the defaults of the fake's structure, the bitrate among them. The genre
// is "Jazz" in every station, and without a track the station counts as one that sends no titles.
FakeStationService::ShoutcastStation scStation(const QString &id, const QString &name, const QString &mediaType,
                                               const QString &track = QString())
{
    FakeStationService::ShoutcastStation s;
    s.id = id;
    s.name = name;
    s.mediaType = mediaType;
    s.genre = QStringLiteral("Jazz");
    s.currentTrack = track;
    return s;
}

// The switch is static and outlasts a test, so each test that searches sets it before making its
// client. Any value but NetworkManager selects the old HTTP code.
void useTransport(int transport)
{
    BASS::BaseRadioAPI::setUseNetworkManager(transport == Environment::NetworkManager);
}

} // namespace

// The tests share no fixture. Each one that searches starts its own fake service, chooses the
// transport, prepares answers and settings, and only then makes the client and its Collector.
class TestShoutcastApi : public QObject
{
    Q_OBJECT

private slots:
    void searchRequests_data();
    void searchRequests();
    void notConfigured_data();
    void notConfigured();
    void wrongKeyIsAFailure();
    void noWebAddressListsNothing();
    void stationList();
    void tuneInBaseKeptAcrossReplies();
    void cutReplyLeavesNothingBehind();
    void settingsReachTheClient();
};

// The text decides which search runs. With "scg:" in front it is a name search for the rest, so
// "scg:Radio Paradise" asks for "Radio Paradise". Anything else is a genre and is sent whole, even
// "SCG:Jazz" and "sc:Jazz". An empty term is still sent.
void TestShoutcastApi::searchRequests_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<QString>("term");

    const int nm = Environment::NetworkManager;
    const int old = Environment::OldHttp;
    QTest::newRow("name search") << nm << "scg:Radio Paradise" << true << "Radio Paradise";
    QTest::newRow("same name as genre") << nm << "Radio Paradise" << false << "Radio Paradise";
    QTest::newRow("name search, old http") << old << "scg:Radio Paradise" << true << "Radio Paradise";
    QTest::newRow("genre, old http") << old << "Smooth Jazz" << false << "Smooth Jazz";
    QTest::newRow("prefix only: empty name") << nm << "scg:" << true << "";
    QTest::newRow("empty text: empty genre") << nm << "" << false << "";
    QTest::newRow("prefix is exact case") << nm << "SCG:Jazz" << false << "SCG:Jazz";
    QTest::newRow("sc: is a genre here") << nm << "sc:Jazz" << false << "sc:Jazz";
    // The "&" and "#" must be encoded. Sent raw, "&limit=5" would arrive as a field of its own and
    // "#x" would be cut off as a fragment.
    QTest::newRow("query characters stay in the value") << nm << "scg:a&limit=5#x" << true << "a&limit=5#x";
    QTest::newRow("ampersand genre") << nm << "Drum & Bass" << false << "Drum & Bass";
    QTest::newRow("non-ASCII name") << nm << QString::fromUtf8("scg:Fréquence") << true
                                    << QString::fromUtf8("Fréquence");
}

void TestShoutcastApi::searchRequests()
{
    QFETCH(int, transport);
    QFETCH(QString, text);
    QFETCH(bool, byName);
    QFETCH(QString, term);
    Environment env;
    QVERIFY(env.ok());
    useTransport(transport);
    ShoutcastAPI api;
    Collector collect(api);

    const int id = api.search(text, 1);
    // A positive id means that a request was started. A search that cannot run returns 0 instead.
    QVERIFY(id > 0);
    // Starts as true so that the check below can only pass if waitFinished() really stored the
    // flag.
    bool error = true;
    QVERIFY(collect.waitFinished(id, &error));
    QVERIFY(!error);

    const QByteArray page = byName ? FakeStationService::ShoutcastNameSearch : FakeStationService::ShoutcastGenreSearch;
    QCOMPARE(env.service.requests().size(), 1);
    const FakeStationService::ServiceRequest sent = env.service.lastRequest();
    QCOMPARE(sent.page, page);
    QCOMPARE(sent.method, QByteArray("GET"));
    QVERIFY(sent.authentic);
    // Both searches ask for at most 100 stations; the term is one whole value.
    if (byName) {
        // The order of the fields is compared as a full list, so an extra field fails too. The
        // name search must not carry the key "k", which belongs to the genre search alone.
        QCOMPARE(sent.fieldOrder, (QStringList{"search", "limit"}));
        QCOMPARE(sent.field("search"), term);
    } else {
        QCOMPARE(sent.fieldOrder, (QStringList{"k", "genre", "limit"}));
        QCOMPARE(sent.field("k"), FakeStationService::shoutcastKey());
        QCOMPARE(sent.field("genre"), term);
    }
    QCOMPARE(sent.field("limit"), QString("100"));
    QVERIFY(collect.stations.isEmpty());
}

// Each search depends on its own settings: the genre search on the directory address and the key,
// the name search on the search page. Taking away one setting must stop only the search that uses
// it, so each row that sends nothing has a counterpart that still runs.
void TestShoutcastApi::notConfigured_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    // The key the status bar names as missing; none when the search runs.
    QTest::addColumn<QString>("told");

    // Without a developer key the genre search sends nothing; the name
    // search does not need one.
    QTest::newRow("no key: genre") << "key" << "Jazz" << false << "ShoutcastDevKey";
    QTest::newRow("no key: name") << "key" << "scg:Jazz" << true << "";
    QTest::newRow("no directory host: genre") << "api" << "Jazz" << false << "ShoutcastApiUrl";
    QTest::newRow("no search page: name") << "proxy" << "scg:Jazz" << false << "ShoutcastProxyUrl";
    QTest::newRow("no search page: genre") << "proxy" << "Jazz" << true << "";
}

void TestShoutcastApi::notConfigured()
{
    QFETCH(QString, missing);
    QFETCH(QString, text);
    QFETCH(bool, sent);
    QFETCH(QString, told);
    Environment env;
    QVERIFY(env.ok());
    useTransport(Environment::NetworkManager);
    TestSupport::FakeMainWindow window;
    const ScopedMainWindowApi scoped(&window);
    BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
    // The key is set to two blanks and not cleared, to show that a key of blanks counts as
    // missing. The two addresses are emptied.
    if (missing == QLatin1String("key"))
        config.shoutcastDevKey = QStringLiteral("  ");
    else if (missing == QLatin1String("api"))
        config.shoutcastApiUrl.clear();
    else
        config.shoutcastProxyUrl.clear();
    ShoutcastAPI api;
    Collector collect(api);
    QSignalSpy errors(&api, &BASS::BaseRadioAPI::signal_errorMess);

    const int id = api.search(text, 1);
    // One expected call with one argument, the name of the setting, or no call at all when the
    // search can run. It is compared right after search(), so the message must come before any
    // reply.
    const QList<QVariantList> expectedTold =
        told.isEmpty() ? QList<QVariantList>() : QList<QVariantList>{{told}};
    QCOMPARE(window.calls(QStringLiteral("showMissingServiceAddress")), expectedTold);
    if (!sent) {
        QCOMPARE(id, 0);
        // Gives a request that was queued instead of sent at once the chance to go out. Without it
        // the count of 0 could pass too early.
        QCoreApplication::processEvents();
        QCOMPARE(env.service.requests().size(), 0);
        QVERIFY(collect.finished.isEmpty());
        QVERIFY(errors.isEmpty());
        return;
    }
    QVERIFY(id > 0);
    QVERIFY(collect.waitFinished(id));
    QCOMPARE(env.service.requests().size(), 1);
}

void TestShoutcastApi::wrongKeyIsAFailure()
{
    Environment env;
    QVERIFY(env.ok());
    useTransport(Environment::NetworkManager);
    // An answer with a station is prepared on purpose. If the wrong key were accepted, "Should not
    // show" would turn up in the list and the last check would fail.
    env.service.answer(FakeStationService::ShoutcastGenreSearch,
                       FakeStationService::shoutcastReply({scStation("1", "Should not show", "audio/mpeg")}));
    BASS::WebServiceConfig::global().shoutcastDevKey = QStringLiteral("Wrong_Dev_Key_01");
    ShoutcastAPI api;
    Collector collect(api);

    const int id = api.search(QStringLiteral("Jazz"), 1);
    QVERIFY(id > 0);
    bool error = false;
    QVERIFY(collect.waitFinished(id, &error));
    QVERIFY(error);
    QCOMPARE(env.service.refused(), 1);
    QVERIFY(collect.stations.isEmpty());
}

void TestShoutcastApi::noWebAddressListsNothing()
{
    Environment env;
    QVERIFY(env.ok());
    useTransport(Environment::NetworkManager);
    BASS::WebServiceConfig::global().shoutcastWebUrl.clear();
    // The answer holds two stations and is given only to a request whose genre is "Jazz". Two are
    // needed to show below that the missing address is reported once per reply and not once per
    // station.
    env.service.answer(FakeStationService::ShoutcastGenreSearch, FakeStationService::whenField("genre", "Jazz"),
                       FakeStationService::shoutcastReply({scStation("1001", "One", "audio/mpeg"),
                                                           scStation("1002", "Two", "audio/aacp")},
                                                          "/sbin/tunein-station.pls"));
    TestSupport::FakeMainWindow window;
    const ScopedMainWindowApi scoped(&window);
    ShoutcastAPI api;
    Collector collect(api);
    const int id = api.search(QStringLiteral("Jazz"), 1);
    QVERIFY(id > 0);
    QVERIFY(collect.waitFinished(id));
    // No station with an address that cannot be played; the status bar
    // names the address that is missing, once.
    QCOMPARE(collect.stations.size(), 0);
    const QList<QVariantList> told = window.calls(QStringLiteral("showMissingServiceAddress"));
    QCOMPARE(told, QList<QVariantList>{{QStringLiteral("ShoutcastWebUrl")}});
    // The recorded argument is turned into the text for the user, which ties the name passed by
    // the client to a message that exists.
    QCOMPARE(ServiceAddresses::missingText(told.first().first().toString()),
             QStringLiteral("The Shoutcast web address (ShoutcastWebUrl) is not set: its stations cannot be played. "
                            "Click to set it."));
}

void TestShoutcastApi::stationList()
{
    Environment env;
    QVERIFY(env.ok());
    useTransport(Environment::NetworkManager);
    // The name contains "&", "<" and ">", which must be escaped in the XML and come back
    // unchanged. This station also has a track, which makes its metadata 1.
    FakeStationService::ShoutcastStation aac =
        scStation("1001", "Smooth & <Cool>", "audio/aacp", "Miles Davis - So What");
    // The bitrate comes as text with a unit, and only the leading number is kept: "64 kbps"
    // becomes 64.
    aac.bitrate = QStringLiteral("64 kbps");
    FakeStationService::ShoutcastStation mp3 = scStation("1002", "Plain MP3", "audio/mpeg");
    FakeStationService::ShoutcastStation untyped = scStation("1003", "No type", "");
    // A genre unlike that of the two stations before it, so a value left over in the client's
    // record would be noticed.
    untyped.genre = QStringLiteral("Bebop");
    env.service.answer(FakeStationService::ShoutcastGenreSearch, FakeStationService::whenField("genre", "Jazz"),
                       FakeStationService::shoutcastReply({aac, mp3, untyped}, "/sbin/tunein-station.pls"));
    ShoutcastAPI api;
    // The path for tuning in is known only after a reply has named it, so a new client has none.
    QVERIFY(api.tuneInBase().isEmpty());
    Collector collect(api);

    const int id = api.search(QStringLiteral("Jazz"), 1);
    QVERIFY(collect.waitFinished(id));
    QCOMPARE(api.tuneInBase(), QString("/sbin/tunein-station.pls"));
    QCOMPARE(collect.stations.size(), 3);
    QCOMPARE(api.stationCount(), 3);

    // The web address ends with a slash and the path from the reply starts with one. The joined
    // address must have just one: "/sbin/tunein-station.pls" is added as
    // "sbin/tunein-station.pls", followed by "?id=" and the station's id.
    const QString tuneIn = env.service.shoutcastWebBase() + QStringLiteral("sbin/tunein-station.pls?id=");
    const Found &a = collect.stations.at(0);
    QCOMPARE(a.id, QString("1001"));
    QCOMPARE(a.name, QString("Smooth & <Cool>"));
    QCOMPARE(a.genre, QString("Jazz"));
    QCOMPARE(a.type, int(BASS::StreamTypeAAC));
    QCOMPARE(a.bitrate, 64);
    // A track playing now tells that titles come, not where the station is.
    QCOMPARE(a.metadata, 1);
    QCOMPARE(a.country, QString());
    QCOMPARE(a.location, QString());
    QCOMPARE(a.logo, QString(":/Vantrelo/Resources/shoutcast.gif"));
    QCOMPARE(a.url, tuneIn + "1001");
    QCOMPARE(a.listenUrl, tuneIn + "1001");
    QCOMPARE(a.presetUrl, tuneIn + "1001");

    const Found &b = collect.stations.at(1);
    QCOMPARE(b.id, QString("1002"));
    QCOMPARE(b.type, int(BASS::StreamTypeMP3));
    // The 128 is the default of the fake's structure, as the helper sets no bitrate. It also shows
    // that the 64 of the station before was not kept.
    QCOMPARE(b.bitrate, 128);
    QCOMPARE(b.metadata, 0);
    QCOMPARE(b.country, QString());
    QCOMPARE(b.location, QString());
    QCOMPARE(b.url, tuneIn + "1002");

    // No media type keeps the cleared record's type; nothing of the
    // stations before stays behind.
    const Found &c = collect.stations.at(2);
    QCOMPARE(c.name, QString("No type"));
    QCOMPARE(c.type, int(BASS::StreamTypeNone));
    QCOMPARE(c.genre, QString("Bebop"));
    QCOMPARE(c.metadata, 0);
    QCOMPARE(c.url, tuneIn + "1003");
    // The client's own record is empty again once the reply has been read. That is why the
    // Collector copies the values during the signal instead of keeping the pointer.
    QVERIFY(api.station().stationID().isEmpty());
}

void TestShoutcastApi::tuneInBaseKeptAcrossReplies()
{
    Environment env;
    QVERIFY(env.ok());
    useTransport(Environment::NetworkManager);
    env.service.answer(FakeStationService::ShoutcastNameSearch, FakeStationService::whenField("search", "First"),
                       FakeStationService::shoutcastReply({scStation("7", "First", "audio/mpeg")}, "/tune/a.pls"));
    // A reply without a tune-in element, and an id that is no plain number.
    env.service.answer(FakeStationService::ShoutcastNameSearch, FakeStationService::whenField("search", "Second"),
                       FakeStationService::shoutcastReply({scStation("8&x=1", "Second", "audio/mpeg")}, QString()));
    ShoutcastAPI api;
    Collector collect(api);

    // The first search must be finished before the second starts, because the second relies on the
    // path that the first reply brought.
    QVERIFY(collect.waitFinished(api.search(QStringLiteral("scg:First"), 1)));
    QVERIFY(collect.waitFinished(api.search(QStringLiteral("scg:Second"), 1)));
    QCOMPARE(collect.stations.size(), 2);
    QCOMPARE(api.tuneInBase(), QString("/tune/a.pls"));
    QCOMPARE(collect.stations.at(0).url, env.service.shoutcastWebBase() + "tune/a.pls?id=7");
    // The id goes into the query encoded, so "8&x=1" becomes "8%26x%3D1". Left as it is, it would
    // add a field x to the address.
    QCOMPARE(collect.stations.at(1).url, env.service.shoutcastWebBase() + "tune/a.pls?id=8%26x%3D1");
}

void TestShoutcastApi::cutReplyLeavesNothingBehind()
{
    Environment env;
    QVERIFY(env.ok());
    useTransport(Environment::NetworkManager);
    // The first reply ends inside an AAC station that sends titles.
    env.service.answer(FakeStationService::ShoutcastNameSearch, FakeStationService::whenField("search", "Cut"),
                       FakeStationService::xmlReply("<?xml version=\"1.0\"?><stationlist><tunein base=\"/t.pls\"/>"
                                                    "<station name=\"Cut\" mt=\"audio/aacp\" id=\"9\" "
                                                    "ct=\"A - B\" genre=\"Pop\" br=\"320\">"));
    // Filled by hand because scStation() would set a genre. The media type and the bitrate are
    // cleared as well, so each value that the cut station had and this one lacks would show if it
    // were left over.
    FakeStationService::ShoutcastStation bare;
    bare.id = QStringLiteral("10");
    bare.name = QStringLiteral("Bare");
    bare.mediaType.clear();
    bare.bitrate.clear();
    env.service.answer(FakeStationService::ShoutcastNameSearch, FakeStationService::whenField("search", "Bare"),
                       FakeStationService::shoutcastReply({bare}));
    ShoutcastAPI api;
    Collector collect(api);

    QVERIFY(collect.waitFinished(api.search(QStringLiteral("scg:Cut"), 1)));
    // A station is reported only when its element is complete. "Cut" never closes, so its values
    // were read but must not be handed on.
    QVERIFY(collect.stations.isEmpty());
    QVERIFY(collect.waitFinished(api.search(QStringLiteral("scg:Bare"), 1)));
    QCOMPARE(collect.stations.size(), 1);
    const Found &f = collect.stations.at(0);
    QCOMPARE(f.name, QString("Bare"));
    // The values of the cut station would have been AAC, titles, 320 and "Pop". Each check from
    // here on looks for one of them in the second search's station.
    QCOMPARE(f.type, int(BASS::StreamTypeNone));
    QCOMPARE(f.metadata, 0);
    QCOMPARE(f.bitrate, 0);
    QCOMPARE(f.genre, QString());
}

void TestShoutcastApi::settingsReachTheClient()
{
    SettingsFixture fx;
    // The service settings are global to the process, so they are kept here and put back at the
    // end for whatever runs next.
    const BASS::WebServiceConfig saved = BASS::WebServiceConfig::global();
    AppSettings &settings = fx.settings();
    // No built-in addresses or key.
    QCOMPARE(settings.GetShoutcastApiUrl(), QString());
    QCOMPARE(settings.GetShoutcastWebUrl(), QString());
    QCOMPARE(settings.GetShoutcastProxyUrl(), QString());
    QCOMPARE(settings.GetShoutcastDevKey(), QString());

    // The web address ends with a slash and the other two do not. All three must give well-formed
    // addresses below, so the client has to add a slash only where one is missing.
    settings.SetShoutcastApiUrl(QStringLiteral("http://127.0.0.1:9/api"));
    settings.SetShoutcastWebUrl(QStringLiteral("http://127.0.0.1:9/web/"));
    settings.SetShoutcastProxyUrl(QStringLiteral("http://127.0.0.1:9/makers"));
    settings.SetShoutcastDevKey(QStringLiteral("Abc_123_Def_4567"));
    // Carries the stored settings over into the global configuration that the client reads. It has
    // to run after the setters.
    applyWebServiceSettings(settings);

    ShoutcastAPI api;
    // Only the addresses are built and nothing is sent, so no fake service is needed. The "scg:"
    // is removed and the blank in "Kiss FM" becomes "%20".
    QCOMPARE(api.searchUrl(QStringLiteral("scg:Kiss FM"), 0),
             QString("http://127.0.0.1:9/makers/shoutcast.php?search=Kiss%20FM&limit=100"));
    QCOMPARE(api.searchUrl(QStringLiteral("Rock"), 0),
             QString("http://127.0.0.1:9/api/legacy/genresearch?k=Abc_123_Def_4567&genre=Rock&limit=100"));
    // No reply has been read yet, so there is no path for tuning in, and the id follows the web
    // address directly.
    QCOMPARE(api.tuneInUrl(QStringLiteral("5")), QString("http://127.0.0.1:9/web/?id=5"));
    BASS::WebServiceConfig::global() = saved;
}

// All tests and their rows run in one process, one after another, so the transport switch and the
// global configuration carry over from one to the next unless they are set again.
QTEST_MAIN(TestShoutcastApi)
#include "tst_shoutcastapi.moc"
