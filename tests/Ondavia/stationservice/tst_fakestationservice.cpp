// The fake station service itself: it refuses what the real service refuses
// (a wrong key, a wrong query key), decodes what it is sent, and hands out
// its replies whole, in given pieces, over HTTP and HTTPS.
#include "fakestationservice.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QXmlStreamReader>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QtTest>

using TestSupport::FakeStationService;

namespace {

// What one fetch() brought back. The status stays 0 when no HTTP status was received, for instance
// when the connection failed.
struct Fetched
{
    int status = 0;
    QByteArray body;
    int reads = 0;      // readyRead signals seen
};

// Sends one request and blocks until its reply has finished, so the tests read top to bottom. A
// null body makes a GET; an empty body that is not null still makes a POST, since the choice rests
// on isNull() and not on isEmpty().
Fetched fetch(QNetworkAccessManager &manager, const QUrl &url, const QByteArray &postBody = QByteArray())
{
    QNetworkRequest request(url);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Once the fake server has a certificate, it becomes the only CA this request accepts. The
    // HTTPS test needs this to get through the handshake; plain HTTP is not affected.
    if (!TestSupport::FakeHttpServer::certificate().isNull())
        ssl.setCaCertificates({TestSupport::FakeHttpServer::certificate()});
    request.setSslConfiguration(ssl);
    QNetworkReply *reply;
    if (postBody.isNull()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        reply = manager.post(request, postBody);
    }
    Fetched out;
    // Draining the reply at each readyRead makes the count tell in how many portions the body came
    // in, which the test of split replies relies on.
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        ++out.reads;
        out.body += reply->readAll();
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Bounds the wait: a reply that never finishes ends the loop after ten seconds, and the caller
    // gets whatever has arrived by then.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // Takes what is still buffered after the last readyRead; this adds nothing if the handler has
    // read it all.
    out.body += reply->readAll();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return out;
}

// Builds the three fields the service checks, with the key computed from the token. QString::arg()
// would also take the %20 in the version for a place marker, but each call fills the lowest marker
// left: the token goes to %1, the key to %2, and %20 survives as an encoded space. A third arg()
// call would overwrite it.
QString suffix(const QString &token)
{
    return QStringLiteral("&app_version=Ondavia%201.85&token=%1&key=%2")
        .arg(token)
        .arg(FakeStationService::authenticity(token));
}

// The key is computed from the plain SQL text and not from its base64 form, so sql_key can be
// checked only after the sql field has been decoded.
QString sqlQuery(const QString &sql)
{
    return QStringLiteral("&sql=%1&sql_key=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(sql.toUtf8().toBase64()))))
        .arg(FakeStationService::authenticity(sql));
}

} // namespace

// Each test starts a FakeStationService of its own, so hits, refusals and answer rules begin at
// zero and do not depend on the order of the tests.
class TestFakeStationService : public QObject
{
    Q_OBJECT

private slots:
    void checksTheRequestSuffix_data();
    void checksTheRequestSuffix();
    void readsTheQueryAndItsLiterals();
    void postedFormsAreReadLikeQueries();
    void answersByRuleNewestFirst();
    void splitRepliesArriveInPieces();
    void servesOverHttps();
    void lastFmTagSearchAnswersItsMethod();
};

void TestFakeStationService::checksTheRequestSuffix_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    const QString sql = QStringLiteral("SELECT 1");
    QTest::newRow("good") << suffix(QStringLiteral("12345")) << 200;
    QTest::newRow("good with sql") << suffix(QStringLiteral("7")) + sqlQuery(sql) << 200;
    QTest::newRow("no suffix") << QString() << 403;
    QTest::newRow("wrong key") << QStringLiteral("&app_version=x&token=12345&key=1") << 403;
    QTest::newRow("token too long") << QStringLiteral("&app_version=x&token=12345678901&key=1") << 403;
    // Starts from a good query and overwrites only the digits of sql_key. The suffix stays valid,
    // so the refusal must come from the SQL key.
    QTest::newRow("wrong sql key")
        << suffix(QStringLiteral("7")) + sqlQuery(sql).replace(QRegularExpression(QStringLiteral("sql_key=\\d+")),
                                                               QStringLiteral("sql_key=1"))
        << 403;
    QTest::newRow("sql not base64") << suffix(QStringLiteral("7")) + QStringLiteral("&sql=%%%&sql_key=1") << 403;
}

void TestFakeStationService::checksTheRequestSuffix()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    FakeStationService service;
    QVERIFY(service.listen());
    QNetworkAccessManager manager;
    const Fetched got = fetch(manager, QUrl(service.pageUrl(FakeStationService::StationPage, query)));
    QCOMPARE(got.status, status);
    // A refused request is counted as a hit too: the page shows 1 in every row, and refused()
    // alone separates the 403 rows from the good ones.
    QCOMPARE(service.hits(FakeStationService::StationPage), 1);
    QCOMPARE(service.refused(), status == 403 ? 1 : 0);
    if (status == 403) {
        // The refusal is an error envelope.
        QVERIFY(got.body.contains("<status>error</status>"));
        QVERIFY(got.body.contains("<message>"));
    }
}

void TestFakeStationService::readsTheQueryAndItsLiterals()
{
    FakeStationService service;
    QVERIFY(service.listen());
    QNetworkAccessManager manager;
    // The literals hold what a reader of quotes can trip over: a doubled quote, text that looks
    // like a further condition, and U+FF07, a full-width apostrophe that must not end a literal.
    const QString sql = QStringLiteral("SELECT * FROM RadioStations WHERE Country = N'O''Brien' AND "
                                       "Genre LIKE N'%x'' OR ''1''=''1%' AND Name = N'\u00fc\uff07'");
    fetch(manager, QUrl(service.pageUrl(FakeStationService::StationPage, suffix(QStringLiteral("1")) + sqlQuery(sql)
                                                                                + QStringLiteral("&max_stations=5000"))));
    const FakeStationService::ServiceRequest got = service.lastRequest();
    QVERIFY(got.authentic);
    QCOMPARE(got.sql, sql);
    QCOMPARE(got.field(QStringLiteral("max_stations")), QStringLiteral("5000"));
    QCOMPARE(got.field(QStringLiteral("app_version")), QStringLiteral("Ondavia 1.85"));
    // Starts as true so that the check below proves sqlLiterals() has set it; false is expected
    // here because the quotes in the query all close.
    bool open = true;
    // Doubled quotes come back as single ones: N'O''Brien' is read as O'Brien.
    QCOMPARE(got.sqlLiterals(&open),
             QStringList({QStringLiteral("O'Brien"), QStringLiteral("%x' OR '1'='1%"), QStringLiteral("\u00fc\uff07")}));
    QVERIFY(!open);
    QCOMPARE(got.fieldOrder.mid(0, 3),
             QStringList({QStringLiteral("app_version"), QStringLiteral("token"), QStringLiteral("key")}));
}

void TestFakeStationService::postedFormsAreReadLikeQueries()
{
    FakeStationService service;
    QVERIFY(service.listen());
    // The rule looks at a form field, so it can match only if the posted body was parsed before
    // the rules are tried.
    service.answer(FakeStationService::StationPage, FakeStationService::whenField(QStringLiteral("action"),
                                                                                   QStringLiteral("new_station")),
                   FakeStationService::envelopeReply(QStringLiteral("ok"), QStringLiteral("Station added")));
    QNetworkAccessManager manager;
    // Here the fields stand in alphabetical order, with the key ahead of the token, so the check
    // may not depend on their position. In the name, %20 is a space and %2B a real plus sign,
    // which gives "Radio + Eins".
    const QByteArray form = "action=new_station&app_version=1.85&key="
                            + QByteArray::number(FakeStationService::authenticity(QStringLiteral("99")))
                            + "&station_name=Radio%20%2B%20Eins&token=99";
    const Fetched got = fetch(manager, QUrl(service.pageUrl(FakeStationService::StationPage)), form);
    QCOMPARE(got.status, 200);
    QVERIFY(got.body.contains("<status>ok</status>"));
    QCOMPARE(service.lastRequest().field(QStringLiteral("station_name")), QStringLiteral("Radio + Eins"));
    QCOMPARE(service.lastRequest().method, QByteArray("POST"));
}

void TestFakeStationService::answersByRuleNewestFirst()
{
    FakeStationService service;
    QVERIFY(service.listen());
    // The general rule goes in first, so the newer rule for v=2 is tried before it. Added the
    // other way round, the general rule would take both requests and "Beta" would never be sent.
    const int any = service.answer(FakeStationService::ExcludeFile,
                                   FakeStationService::xmlReply(FakeStationService::excludeListXml({{"A", ""}})));
    const int beta = service.answer(FakeStationService::ExcludeFile, FakeStationService::whenField("v", "2"),
                                    FakeStationService::xmlReply(FakeStationService::excludeListXml({{"Beta", ""}})));
    QNetworkAccessManager manager;
    QVERIFY(fetch(manager, QUrl(service.pageUrl(FakeStationService::ExcludeFile, "v=2"))).body.contains("Beta"));
    QVERIFY(fetch(manager, QUrl(service.pageUrl(FakeStationService::ExcludeFile))).body.contains("<Text>A</Text>"));
    // One request fell to each rule, and the page counts both: 1 + 1 = 2.
    QCOMPARE(service.ruleHits(beta), 1);
    QCOMPARE(service.ruleHits(any), 1);
    QCOMPARE(service.hits(FakeStationService::ExcludeFile), 2);
    // Unchecked pages need no suffix; unknown ones are 404.
    QCOMPARE(fetch(manager, QUrl(service.pageUrl(FakeStationService::ExternalPage))).status, 404);
    // No rule was set for the logo either, yet the logo folder answers by itself where the
    // external page gives 404.
    QCOMPARE(fetch(manager, QUrl(service.pageUrl(FakeStationService::LogoFolder + "42.jpg"))).status, 200);
}

void TestFakeStationService::splitRepliesArriveInPieces()
{
    FakeStationService service;
    QVERIFY(service.listen());
    FakeStationService::Station station;
    station.id = QStringLiteral("1");
    station.name = QStringLiteral("Radio Fr\u00fcnde");
    station.streams << FakeStationService::Stream{QStringLiteral("s1"), QStringLiteral("http://127.0.0.1:9/a")};
    const QByteArray whole = FakeStationService::stationsXml({station, station});
    // In UTF-8 the letter is the two bytes C3 BC. indexOf() finds C3, and adding 1 puts the cut
    // between them, so neither piece holds a whole character.
    const int umlaut = whole.indexOf("\xc3\xbc") + 1;        // inside the "ü"
    // Four bytes into the tag the cut falls right after "<Rad".
    const int marker = whole.indexOf("<RadioStreams>") + 4;  // inside a marker
    service.answer(FakeStationService::StationPage,
                   FakeStationService::split(FakeStationService::xmlReply(whole), {1, umlaut, marker}, 30));
    // The request below carries no suffix and would be refused with 403 if the keys were checked.
    service.setCheckKeys(false);
    QNetworkAccessManager manager;
    const Fetched got = fetch(manager, QUrl(service.pageUrl(FakeStationService::StationPage)));
    QCOMPARE(got.body, whole);
    // Three cuts make four pieces, but the network may join neighbouring ones, so three reads are
    // enough to show that the reply did not come as one block.
    QVERIFY2(got.reads >= 3, qPrintable(QString::number(got.reads)));
}

void TestFakeStationService::servesOverHttps()
{
    QString why;
    // The certificate has to be there before the service listens with TLS and before fetch() looks
    // for it. If it cannot be made, the reason goes into the failure message.
    QVERIFY2(TestSupport::FakeHttpServer::ensureCertificate(&why), qPrintable(why));
    FakeStationService service;
    QVERIFY(service.listenTls());
    QVERIFY(service.baseUrl().startsWith(QLatin1String("https://127.0.0.1:")));
    QVERIFY(service.baseUrl().endsWith(QLatin1Char('/')));
    QNetworkAccessManager manager;
    const Fetched got = fetch(manager, QUrl(service.pageUrl(FakeStationService::StationPage, suffix("5"))));
    QCOMPARE(got.status, 200);
    QVERIFY(got.body.contains("<Stations>"));
}

void TestFakeStationService::lastFmTagSearchAnswersItsMethod()
{
    FakeStationService service;
    QVERIFY(service.listen());
    service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("tag.search"),
                   FakeStationService::lastFmTagSearchReply("r&b", {"r&b", "rock & roll", "<odd>"}));
    QNetworkAccessManager manager;
    // The ampersand in the tag is sent as %26. Sent bare, it would end the field, and the service
    // would read the tag "r" and a second field "b".
    const Fetched got = fetch(manager, QUrl(service.lastFmBase() + "?method=tag.search&tag=r%26b"));
    QCOMPARE(got.status, 200);
    // The names as XML text, in the given order, each with its link.
    QXmlStreamReader xml(got.body);
    // The reply is parsed rather than searched for text, so names with & and < must come back
    // unescaped, and a name that was not escaped properly shows up as an XML error.
    QStringList names;
    QStringList links;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("name"))
            names << xml.readElementText();
        else if (xml.isStartElement() && xml.name() == QLatin1String("url"))
            links << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(names, (QStringList{"r&b", "rock & roll", "<odd>"}));
    // Inside the link the name is percent-encoded: r&b becomes r%26b.
    QCOMPARE(links.first(), QStringLiteral("https://www.last.fm/tag/r%26b"));
    QCOMPARE(service.lastRequest().field("tag"), QStringLiteral("r&b"));
    // Another method is not answered by the rule.
    QCOMPARE(fetch(manager, QUrl(service.lastFmBase() + "?method=tag.getinfo")).status, 404);
}

QTEST_MAIN(TestFakeStationService)
#include "tst_fakestationservice.moc"
