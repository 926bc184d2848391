// The new-version check against the makers' site: the version order, the
// page's heading, silent and interactive checks.
#include "fakehttpserver.h"
#include "messageboxes.h"
#include "services/httpversion.h"
#include "settingsfixture.h"

#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeHttpServer;

namespace {
// The web server address set in init() ends in "/", and the checker adds the rest of this path.
const QByteArray PagePath = "/ondavia/whatsnew.html";

// The heading and the notes are inside the first div, with one more paragraph after it. That
// paragraph lets the notes test see where the text is cut.
QByteArray page(const QByteArray &heading)
{
    return "<html><head><title>What's new</title></head><body><div>" + heading
        + "<p>Better sound</p></div><p>after the notes</p></body></html>";
}
} // namespace

// Each test gets a server of its own, and the checker finds it through the web server address in
// the settings. The rows take 1.85 as the version of the running program: 1.85 itself must not be
// reported, 1.85.1 and 1.86 must.
class TestHttpVersion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void versionOrder_data();
    void versionOrder();
    void silentCheck_data();
    void silentCheck();
    void notesAreThePageUpToItsFirstDivEnd();
    void interactiveCheckSaysNoNewVersion_data();
    void interactiveCheckSaysNoNewVersion();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeHttpServer> m_server;
};

void TestHttpVersion::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_server = std::make_unique<FakeHttpServer>();
    QVERIFY(m_server->listen());
    // Comes last, because it needs both the settings and a server that is already listening.
    AppSettings::instance().SetWebServerUrl(m_server->url("/").toString());
}

void TestHttpVersion::cleanup()
{
    m_server.reset();
    m_settings.reset();
}

void TestHttpVersion::versionOrder_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("newer");
    QTest::newRow("same") << "1.85" << false;
    // The parts are compared as whole numbers, not as decimals: 9 is less than 85, so 1.9 is older
    // than 1.85, while 90 is more and makes 1.90 newer.
    QTest::newRow("1.9 is nine") << "1.9" << false;
    QTest::newRow("1.90") << "1.90" << true;
    // A third part counts: 1.85.1 is newer than 1.85, which has none.
    QTest::newRow("patch") << "1.85.1" << true;
    QTest::newRow("major") << "2.0" << true;
    // Text in an unaccepted form is never newer, even where its numbers are higher. That holds for
    // four parts, for a suffix such as "beta", and for a single number such as "2".
    QTest::newRow("four parts") << "1.90.0.1" << false;
    QTest::newRow("beta") << "1.86 beta" << false;
    QTest::newRow("one part") << "2" << false;
    QTest::newRow("empty") << "" << false;
}

void TestHttpVersion::versionOrder()
{
    QFETCH(QString, version);
    QFETCH(bool, newer);
    QCOMPARE(VersionNumber(version).isNewerThan(VersionNumber(QStringLiteral("1.85"))), newer);
}

void TestHttpVersion::silentCheck_data()
{
    QTest::addColumn<int>("kind"); // 0 page, 1 404, 2 hang
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("found");
    QTest::newRow("1.90") << 0 << page("<h2>Version 1.90</h2>") << "1.90";
    QTest::newRow("1.85") << 0 << page("<h2>Version 1.85</h2>") << "";
    QTest::newRow("1.9") << 0 << page("<h2>Version 1.9</h2>") << "";
    // The word in the heading is matched in any letter case.
    QTest::newRow("small letters") << 0 << page("<h2>version 1.86</h2>") << "1.86";
    QTest::newRow("no heading") << 0 << page("<p>Nothing here</p>") << "";
    QTest::newRow("404") << 1 << QByteArray() << "";
    QTest::newRow("hang") << 2 << QByteArray() << "";
}

void TestHttpVersion::silentCheck()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    QFETCH(QString, found);
    // Kind 1 sets up nothing, so the server has no page to give and answers 404.
    if (kind == 0)
        m_server->route("GET", PagePath, FakeHttpServer::Reply::text(200, body, "text/html"));
    else if (kind == 2)
        m_server->silent(PagePath);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    QStringList versions;
    // Both checkers write to the same list, so it also keeps the order of their answers. The
    // suffix makes the comparison fail if a silent check is reported as interactive.
    const auto record = [&versions](const QString &version, const QString &, bool interactive) {
        versions << version + (interactive ? QStringLiteral(" interactive") : QString());
    };
    HttpVersion checker;
    connect(&checker, &HttpVersion::signal_NewVersion, this, record);
    checker.check(false);
    // The first request must have reached its server before the address is changed below, or the
    // first checker might ask the second site.
    QVERIFY(m_server->waitForRequests(1));

    // A second checker asking a site at 2.0 is the marker: its answer comes
    // after whatever the first one gave.
    FakeHttpServer later;
    QVERIFY(later.listen());
    later.route("GET", PagePath, FakeHttpServer::Reply::text(200, page("<h2>Version 2.0</h2>"), "text/html"));
    AppSettings::instance().SetWebServerUrl(later.url("/").toString());
    HttpVersion marker;
    connect(&marker, &HttpVersion::signal_NewVersion, this, record);
    marker.check(false);
    // A silent check that finds nothing gives no sign, so there is nothing of its own to wait for.
    // The marker's 2.0 ends the wait instead.
    QTRY_VERIFY_WITH_TIMEOUT(versions.contains(QStringLiteral("2.0")), 10000);

    // For the page with 1.90 the list must be "1.90", "2.0"; for the 404 or the hanging server it
    // is just "2.0".
    QStringList expected;
    if (!found.isEmpty())
        expected << found;
    expected << QStringLiteral("2.0");
    QCOMPARE(versions, expected);
    QCOMPARE(boxes.count(), 0);
}

void TestHttpVersion::notesAreThePageUpToItsFirstDivEnd()
{
    m_server->route("GET", PagePath, FakeHttpServer::Reply::text(200, page("<h2>Version 2.0</h2>"), "text/html"));
    HttpVersion checker;
    QSignalSpy spy(&checker, &HttpVersion::signal_NewVersion);
    checker.check(false);
    QVERIFY(spy.wait(5000));
    const QString notes = spy.first().at(1).toString();
    QVERIFY(notes.startsWith(QLatin1String("<html><head><title>What's new</title>")));
    QVERIFY(notes.contains(QLatin1String("<p>Better sound</p>")));
    // The text is cut at the first closing div, which drops this paragraph. The tags still open
    // there are closed again, so the notes end as a complete page.
    QVERIFY(!notes.contains(QLatin1String("after the notes")));
    QVERIFY(notes.endsWith(QLatin1String("</div></body></html>")));
}

void TestHttpVersion::interactiveCheckSaysNoNewVersion_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("newer");
    QTest::newRow("same version") << page("<h2>Version 1.85</h2>") << false;
    QTest::newRow("no heading") << page("<p>Nothing</p>") << false;
    QTest::newRow("newer") << page("<h2>Version 1.85.1</h2>") << true;
}

void TestHttpVersion::interactiveCheckSaysNoNewVersion()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, newer);
    m_server->route("GET", PagePath, FakeHttpServer::Reply::text(200, body, "text/html"));
    // In place before the check starts, so that a box shown during the modal call is answered and
    // counted.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    HttpVersion checker;
    QSignalSpy spy(&checker, &HttpVersion::signal_NewVersion);
    // Modal: it returns once the page has come and been read.
    checker.check(true);
    QCOMPARE(m_server->requests().size(), 1);
    // A check started by the user always gives one visible result: the signal for a newer version,
    // or else one message box, never both.
    if (newer) {
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().at(0).toString(), QStringLiteral("1.85.1"));
        // The third argument tells the receiver that the user asked for this check.
        QCOMPARE(spy.first().at(2).toBool(), true);
        QCOMPARE(boxes.count(), 0);
    } else {
        QCOMPARE(spy.size(), 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("No new version found"));
    }
}

QTEST_MAIN(TestHttpVersion)
#include "tst_httpversion.moc"
