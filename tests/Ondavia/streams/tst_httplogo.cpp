// The station logo look-up: the built-in picture when there is nothing to
// look for, the logos folder and the logo cache before the web server, one
// look-up per stream at a time, downloads kept in the user's cache folder
// and only when they are pictures, overlapping look-ups that keep their own
// keys, refused addresses, and station ids that try to leave the logo cache.
#include "fakeappstream.h"
#include "boundedreply.h"
#include "fakehttpserver.h"
#include "presets/preset.h"
#include "streams/httplogo.h"
#include "settingsfixture.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeHttpServer;

namespace {

QByteArray pngBytes(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What one signal_logoFound carried.
struct Found
{
    QString key;
    AppStream *stream = nullptr;
    QSize size;
    QRgb corner = 0;
    QObject *target = nullptr;
};

// Records every report of a look-up object, with the target it names while
// reporting.
class Reports : public QObject
{
public:
    explicit Reports(HttpLogo &logo)
    {
        connect(&logo, &HttpLogo::signal_logoFound, this,
                [this](HttpLogo *from, const QString &key, AppStream *stream, const QPixmap &picture) {
                    Found found;
                    found.key = key;
                    found.stream = stream;
                    found.size = picture.size();
                    found.corner = picture.isNull() ? 0 : picture.toImage().pixel(0, 0);
                    found.target = from->target();
                    list.append(found);
                });
    }
    bool waitFor(int count) { return QTest::qWaitFor([&] { return list.size() >= count; }, 5000); }
    QList<Found> list;
};

} // namespace

class TestHttpLogo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nothingToLookForGivesTheBuiltInPictureAtOnce();
    void logoFolderAnswersWithoutARequest();
    void downloadIsKeptAndAnsweredFromTheFolderNextTime();
    void downloadsLeaveTheDataFolderAlone();
    void oneLookUpPerStreamAtATime();
    void failedOrNonPictureDownloadsAreNotWritten_data();
    void failedOrNonPictureDownloadsAreNotWritten();
    void hostileLogosEndAtTheirBounds_data();
    void hostileLogosEndAtTheirBounds();
    void overlappingLookUpsKeepTheirKeys();
    void refusedAddressEndsTheLookUp();
    void stationIdsStayInTheLogosFolder_data();
    void stationIdsStayInTheLogosFolder();
    void localLogoFiles_data();
    void localLogoFiles();
    void sameFileNameOnTwoHostsIsTwoFiles();
    void noWebServerAddressAsksNoHost();

private:
    QString logos() const { return QDir::cleanPath(m_settings->settings().GetLogoFilePath(QString())); }
    // Downloads: "Logos" in the program's folder under XDG_CACHE_HOME.
    QString logoCache() const { return m_settings->cacheHome() + QStringLiteral("/Ondavia/Logos"); }
    QStringList filesUnderHome() const
    {
        QStringList files;
        QDirIterator it(m_settings->home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeHttpServer> m_http;
    QImage m_builtIn;
};

void TestHttpLogo::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_http = std::make_unique<FakeHttpServer>();
    QVERIFY(m_http->listen());
    // The makers' web server is the loopback one.
    AppSettings::SetWebServerUrl(m_http->baseUrl() + QStringLiteral("/"));
    QDir().mkpath(logos());
    m_builtIn = QImage(QStringLiteral(":/Vantrelo/Resources/RadioStation.png"));
    QVERIFY(!m_builtIn.isNull());
}

void TestHttpLogo::cleanup()
{
    m_http.reset();
    m_settings.reset();
}

void TestHttpLogo::nothingToLookForGivesTheBuiltInPictureAtOnce()
{
    FakeAppStream stream(1);
    HttpLogo logo;
    Reports reports(logo);
    QVERIFY(!logo.getLogo(&stream, QString()));
    // Reported before getLogo returned, for this stream.
    QCOMPARE(reports.list.size(), 1);
    QCOMPARE(reports.list.at(0).stream, &stream);
    QCOMPARE(reports.list.at(0).size, m_builtIn.size());
    QVERIFY(!logo.pendingStream());
    QCOMPARE(m_http->requestCount(), 0);
}

void TestHttpLogo::logoFolderAnswersWithoutARequest()
{
    // The station's id names its file in the logos folder, whatever the
    // picture format inside.
    QFile file(logos() + QStringLiteral("/C1.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pngBytes(20, 10, qRgb(200, 0, 0)));
    file.close();

    FakeAppStream stream(1);
    stream.setStation(QStringLiteral("C1"), QStringLiteral("http://127.0.0.1:1/c1"));
    HttpLogo logo;
    Reports reports(logo);
    QVERIFY(!logo.getLogo(&stream, QString()));
    QCOMPARE(reports.list.size(), 1);
    QCOMPARE(reports.list.at(0).size, QSize(20, 10));
    QCOMPARE(reports.list.at(0).corner, qRgb(200, 0, 0));
    QVERIFY(logo.hasLogo());

    // A logo address whose download lies in the logo cache needs no
    // request either.
    const QString shown = m_http->baseUrl() + QStringLiteral("/pictures/shown.png");
    QFile named(HttpLogo::localLogoFile(shown));
    QCOMPARE(QFileInfo(named.fileName()).absolutePath(), logoCache());
    QDir().mkpath(logoCache());
    QVERIFY(named.open(QIODevice::WriteOnly));
    named.write(pngBytes(8, 8, qRgb(0, 0, 200)));
    named.close();
    FakeAppStream other(2);
    QVERIFY(logo.getLogo(&other, shown));
    QCOMPARE(reports.list.size(), 2);
    QCOMPARE(reports.list.at(1).stream, &other);
    QCOMPARE(reports.list.at(1).corner, qRgb(0, 0, 200));
    QCOMPARE(m_http->requestCount(), 0);
}

void TestHttpLogo::downloadIsKeptAndAnsweredFromTheFolderNextTime()
{
    const QByteArray body = pngBytes(30, 12, qRgb(0, 150, 0));
    m_http->route("GET", "/images/logos/D1.jpg", FakeHttpServer::Reply::text(200, body, "image/png"));
    FakeAppStream stream(1);
    stream.setStation(QStringLiteral("D1"), QStringLiteral("http://127.0.0.1:1/d1"));
    HttpLogo logo;
    Reports reports(logo);
    QVERIFY(logo.getLogo(&stream, QString()));
    QCOMPARE(logo.pendingStream(), &stream);
    QVERIFY(reports.waitFor(1));
    QCOMPARE(reports.list.at(0).stream, &stream);
    QCOMPARE(reports.list.at(0).size, QSize(30, 12));
    QVERIFY(!logo.pendingStream());
    // Stored as received, under the id's name, in the cache.
    QFile kept(logoCache() + QStringLiteral("/D1.jpg"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), body);
    QVERIFY(!QFile::exists(logos() + QStringLiteral("/D1.jpg")));
    // The station record finds it there too.
    Preset record;
    record.setStationId(QStringLiteral("D1"));
    QCOMPARE(record.logoPath(true), kept.fileName());

    HttpLogo again;
    Reports second(again);
    QVERIFY(!again.getLogo(&stream, QString()));
    QCOMPARE(second.list.size(), 1);
    QCOMPARE(second.list.at(0).size, QSize(30, 12));
    QCOMPARE(m_http->requestCount(), 1);
}

// A download goes to the cache: the logos folder of the data folder gets
// nothing, and a "Cache" folder an earlier version left there is neither
// read nor changed. A picture of the user's own in the logos folder still
// comes first.
void TestHttpLogo::downloadsLeaveTheDataFolderAlone()
{
    const QString oldCache = m_settings->settings().GetDataFolder() + QStringLiteral("/Cache");
    QDir().mkpath(oldCache);
    const QString address = m_http->baseUrl() + QStringLiteral("/pictures/wave.png");
    // What an earlier version kept there under the same name.
    QFile old(oldCache + QLatin1Char('/') + QFileInfo(HttpLogo::localLogoFile(address)).fileName());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(pngBytes(5, 5, qRgb(1, 2, 3)));
    old.close();
    m_http->route("GET", "/pictures/wave.png", FakeHttpServer::Reply::text(200, pngBytes(16, 9, qRgb(0, 99, 0)), "image/png"));
    m_http->route("GET", "/images/logos/U1.jpg", FakeHttpServer::Reply::text(200, pngBytes(3, 3, qRgb(7, 7, 7)), "image/png"));
    QFile own(logos() + QStringLiteral("/U1.jpg"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write(pngBytes(11, 7, qRgb(90, 0, 90)));
    own.close();

    Preset station;
    station.setStationId(QStringLiteral("W1"));
    station.setLogo(address);
    QAction button(QStringLiteral("w1"));
    HttpLogo logo;
    Reports reports(logo);
    QVERIFY(logo.getLogoForPreset(&button, station));
    QVERIFY(reports.waitFor(1));
    QCOMPARE(reports.list.at(0).size, QSize(16, 9));
    QCOMPARE(QDir(logoCache()).entryList(QDir::Files), QStringList{QFileInfo(old.fileName()).fileName()});
    QCOMPARE(QDir(logos()).entryList(QDir::Files), QStringList{QStringLiteral("U1.jpg")});
    QCOMPARE(QDir(oldCache).entryList(QDir::Files), QStringList{QFileInfo(old.fileName()).fileName()});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(QImage::fromData(old.readAll()).size(), QSize(5, 5));
    old.close();

    FakeAppStream stream(1);
    stream.setStation(QStringLiteral("U1"), QStringLiteral("http://127.0.0.1:1/u1"));
    QVERIFY(!logo.getLogo(&stream, QString()));
    QCOMPARE(reports.list.size(), 2);
    QCOMPARE(reports.list.at(1).size, QSize(11, 7));
    QCOMPARE(m_http->requestCount(), 1);
}

void TestHttpLogo::oneLookUpPerStreamAtATime()
{
    m_http->silent("/images/logos/H1.jpg");
    m_http->silent("/images/logos/H2.jpg");
    FakeAppStream stream(1);
    stream.setStation(QStringLiteral("H1"), QStringLiteral("http://127.0.0.1:1/h1"));
    HttpLogo logo;
    Reports reports(logo);
    QVERIFY(logo.getLogo(&stream, QString()));
    QVERIFY(m_http->waitForRequests(1));
    QVERIFY(!logo.getLogo(&stream, QString()));
    // Another stream's look-up goes out after it; the refused second ask
    // for the first stream sent nothing before that.
    FakeAppStream other(2);
    other.setStation(QStringLiteral("H2"), QStringLiteral("http://127.0.0.1:1/h2"));
    QVERIFY(logo.getLogo(&other, QString()));
    QVERIFY(m_http->waitForRequests(2));
    QCOMPARE(m_http->requests().at(1).path, QByteArray("/images/logos/H2.jpg"));
    QCOMPARE(m_http->requestCount("/images/logos/H1.jpg"), 1);
    QVERIFY(reports.list.isEmpty());
    // A reset forgets the look-up: the stream may ask again.
    logo.reset();
    QVERIFY(logo.getLogo(&stream, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(m_http->requestCount("/images/logos/H1.jpg"), 2, 5000);
}

void TestHttpLogo::failedOrNonPictureDownloadsAreNotWritten_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not found") << 404 << QByteArray("<html>missing</html>");
    QTest::newRow("no picture") << 200 << QByteArray("<html>this is a web page, not a logo</html>");
    QTest::newRow("empty") << 200 << QByteArray();
}

void TestHttpLogo::failedOrNonPictureDownloadsAreNotWritten()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_http->route("GET", "/images/logos/N1.jpg", FakeHttpServer::Reply::text(status, body, "text/html"));
    FakeAppStream stream(1);
    stream.setStation(QStringLiteral("N1"), QStringLiteral("http://127.0.0.1:1/n1"));
    HttpLogo logo;
    Reports reports(logo);
    QVERIFY(logo.getLogo(&stream, QString()));
    QVERIFY(reports.waitFor(1));
    QCOMPARE(reports.list.at(0).size, m_builtIn.size());
    QVERIFY(!QFile::exists(logos() + QStringLiteral("/N1.jpg")));
    QVERIFY(!QFile::exists(logoCache() + QStringLiteral("/N1.jpg")));
    QVERIFY(!logo.pendingStream());
}

void TestHttpLogo::hostileLogosEndAtTheirBounds_data()
{
    QTest::addColumn<FakeHttpServer::Reply>("reply");
    FakeHttpServer::Reply endless = FakeHttpServer::Reply::text(200, QByteArray(64 * 1024, 'x'), "image/jpeg");
    endless.repeat = 0;
    QTest::newRow("a reply that never ends") << endless;
    QTest::newRow("200 MB") << FakeHttpServer::Reply::oversized(qint64(200) << 20, true);
    QTest::newRow("a gzip bomb") << FakeHttpServer::Reply::gzipBomb("\xff\xd8", qint64(2) << 30, "image/jpeg");
    QTest::newRow("a JPEG claiming 20000 x 20000") << FakeHttpServer::Reply::jpegClaiming(20000, 20000);
}

void TestHttpLogo::hostileLogosEndAtTheirBounds()
{
    QFETCH(FakeHttpServer::Reply, reply);
    m_http->route("GET", "/images/logos/H1.jpg", reply);
    QT_EXT::BoundedReply::resetCounters();
    FakeAppStream stream(1);
    stream.setStation(QStringLiteral("H1"), QStringLiteral("http://127.0.0.1:1/h1"));
    HttpLogo logo;
    Reports reports(logo);
    QVERIFY(logo.getLogo(&stream, QString()));
    QVERIFY(reports.waitFor(1));
    // The built-in picture, nothing kept, and never more held than a logo's
    // cap.
    QCOMPARE(reports.list.at(0).size, m_builtIn.size());
    QVERIFY(!QFile::exists(logoCache() + QStringLiteral("/H1.jpg")));
    QVERIFY(QT_EXT::BoundedReply::counters().largestHeldBytes <= QT_EXT::ReplyBounds::logos().maxBodyBytes);
    QVERIFY(!logo.pendingStream());
}

void TestHttpLogo::overlappingLookUpsKeepTheirKeys()
{
    // The first answer comes last.
    FakeHttpServer::Reply slow = FakeHttpServer::Reply::text(200, pngBytes(40, 20, qRgb(255, 0, 0)), "image/png");
    slow.firstByteDelayMs = 400;
    m_http->route("GET", "/logos/first.png", slow);
    m_http->route("GET", "/logos/second.png",
                  FakeHttpServer::Reply::text(200, pngBytes(10, 30, qRgb(0, 0, 255)), "image/png"));
    Preset first;
    first.setStationId(QStringLiteral("FIRST"));
    first.setLogo(m_http->baseUrl() + QStringLiteral("/logos/first.png"));
    Preset second;
    second.setStationId(QStringLiteral("SECOND"));
    second.setLogo(m_http->baseUrl() + QStringLiteral("/logos/second.png"));
    QAction firstButton(QStringLiteral("first"));
    QAction secondButton(QStringLiteral("second"));

    HttpLogo logo;
    Reports reports(logo);
    QVERIFY(logo.getLogoForPreset(&firstButton, first));
    QVERIFY(logo.getLogoForPreset(&secondButton, second));
    QVERIFY(reports.waitFor(2));
    QCOMPARE(reports.list.at(0).key, QStringLiteral("SECOND"));
    QCOMPARE(reports.list.at(0).target, &secondButton);
    QCOMPARE(reports.list.at(0).size, QSize(10, 30));
    QCOMPARE(reports.list.at(1).key, QStringLiteral("FIRST"));
    QCOMPARE(reports.list.at(1).target, &firstButton);
    QCOMPARE(reports.list.at(1).size, QSize(40, 20));
    QVERIFY(!reports.list.at(1).stream);
    // Each download in its own file.
    QCOMPARE(QImage(HttpLogo::localLogoFile(m_http->baseUrl() + QStringLiteral("/logos/first.png"))).size(),
             QSize(40, 20));
    QCOMPARE(QImage(HttpLogo::localLogoFile(m_http->baseUrl() + QStringLiteral("/logos/second.png"))).size(),
             QSize(10, 30));
}

void TestHttpLogo::refusedAddressEndsTheLookUp()
{
    FakeAppStream stream(1);
    stream.setStation(QStringLiteral("R1"), QStringLiteral("http://127.0.0.1:1/r1"));
    HttpLogo logo;
    Reports reports(logo);
    // An address the HTTP client cannot take.
    const QString refused = QStringLiteral("http://[not an address/logo.png");
    QVERIFY(logo.getLogo(&stream, refused));
    QCOMPARE(reports.list.size(), 1);
    QCOMPARE(reports.list.at(0).stream, &stream);
    QCOMPARE(reports.list.at(0).size, m_builtIn.size());
    QVERIFY(!logo.pendingStream());
    // Not left waiting: the stream may ask again.
    QVERIFY(logo.getLogo(&stream, refused));
    QCOMPARE(reports.list.size(), 2);

    // A station record without a logo location: its button gets the
    // built-in picture.
    Preset empty;
    empty.setStationId(QStringLiteral("E1"));
    QAction button(QStringLiteral("e1"));
    logo.getLogoForPreset(&button, empty);
    QCOMPARE(reports.list.size(), 3);
    QCOMPARE(reports.list.at(2).key, QStringLiteral("E1"));
    QCOMPARE(reports.list.at(2).target, &button);
    QCOMPARE(m_http->requestCount(), 0);
}

void TestHttpLogo::stationIdsStayInTheLogosFolder_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("parent folder") << QStringLiteral("../x");
    QTest::newRow("sub-folder") << QStringLiteral("a/b");
    QTest::newRow("encoded dots") << QStringLiteral("%2e%2e");
    QTest::newRow("dots") << QStringLiteral("..");
}

void TestHttpLogo::stationIdsStayInTheLogosFolder()
{
    QFETCH(QString, id);
    // Whatever path the id gives on the wire is served a picture.
    const QByteArray path = QUrl(HttpLogo::stationLogoAddress(id)).path(QUrl::FullyEncoded).toLatin1();
    QVERIFY(path.startsWith("/images/logos/"));
    QVERIFY(!path.mid(14).contains('/'));
    m_http->route("GET", path, FakeHttpServer::Reply::text(200, pngBytes(12, 12, qRgb(9, 9, 9)), "image/png"));
    const QStringList before = filesUnderHome();

    FakeAppStream stream(1);
    stream.setStation(id, QStringLiteral("http://127.0.0.1:1/s"));
    HttpLogo logo;
    Reports reports(logo);
    QVERIFY(logo.getLogo(&stream, QString()));
    QVERIFY(reports.waitFor(1));
    QCOMPARE(reports.list.at(0).size, QSize(12, 12));
    QCOMPARE(m_http->lastRequest().path, path);

    QStringList added = filesUnderHome();
    for (const QString &file : before)
        added.removeAll(file);
    QCOMPARE(added.size(), 1);
    QCOMPARE(QFileInfo(added.first()).absolutePath(), logoCache());

    // The same file answers the next look-up.
    HttpLogo again;
    Reports second(again);
    QVERIFY(!again.getLogo(&stream, QString()));
    QCOMPARE(second.list.size(), 1);
    QCOMPARE(m_http->requestCount(), 1);
}

void TestHttpLogo::localLogoFiles_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("file");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("compiled in") << QStringLiteral(":/Vantrelo/Resources/RadioStation.png")
                                 << QStringLiteral(":/Vantrelo/Resources/RadioStation.png");
    QTest::newRow("folder address") << QStringLiteral("http://example.org/logos/") << QString();
    QTest::newRow("dots") << QStringLiteral("http://example.org/logos/..") << QString();
}

void TestHttpLogo::localLogoFiles()
{
    QFETCH(QString, location);
    QFETCH(QString, file);
    const QString expected = file.isEmpty() || file.startsWith(QLatin1Char(':')) ? file : logos() + QLatin1Char('/') + file;
    QCOMPARE(QDir::cleanPath(HttpLogo::localLogoFile(location)), QDir::cleanPath(expected));
}

void TestHttpLogo::sameFileNameOnTwoHostsIsTwoFiles()
{
    const QString first = HttpLogo::localLogoFile(QStringLiteral("http://one.example/img/logo.png"));
    const QString second = HttpLogo::localLogoFile(QStringLiteral("http://two.example/img/logo.png"));
    const QString samePath = HttpLogo::localLogoFile(QStringLiteral("http://one.example/other/logo.png"));
    for (const QString &file : {first, second, samePath}) {
        QCOMPARE(QFileInfo(file).absolutePath(), logoCache());
        QVERIFY(QFileInfo(file).fileName().endsWith(QStringLiteral("logo.png")));
    }
    QVERIFY(first != second);
    QVERIFY(first != samePath);
    QCOMPARE(HttpLogo::localLogoFile(QStringLiteral("http://one.example/img/logo.png")), first);
    // The web server's station logos keep the station id's name, where the
    // station records look for them.
    QCOMPARE(QFileInfo(HttpLogo::localLogoFile(HttpLogo::stationLogoAddress(QStringLiteral("S42")))).fileName(),
             QStringLiteral("S42.jpg"));
}

void TestHttpLogo::noWebServerAddressAsksNoHost()
{
    // Without the web server's address a station id has no logo address:
    // the built-in picture, at once, and nothing asked of any host.
    AppSettings::SetWebServerUrl(QString());
    QCOMPARE(HttpLogo::stationLogoAddress(QStringLiteral("N1")), QString());
    FakeAppStream stream(1);
    stream.setStation(QStringLiteral("N1"), QStringLiteral("http://127.0.0.1:1/n1"));
    HttpLogo logo;
    Reports reports(logo);
    QVERIFY(!logo.getLogo(&stream, QString()));
    QCOMPARE(reports.list.size(), 1);
    QCOMPARE(reports.list.at(0).size, m_builtIn.size());
    QVERIFY(!logo.pendingStream());

    // A later look-up of a logo with its own address is the first request
    // the server sees.
    m_http->route("GET", "/own/logo.png", FakeHttpServer::Reply::png(12, 12, 0x00ff00));
    FakeAppStream other(2);
    QVERIFY(logo.getLogo(&other, m_http->baseUrl() + QStringLiteral("/own/logo.png")));
    QVERIFY(reports.waitFor(2));
    QCOMPARE(m_http->requestCount(), 1);
    QCOMPARE(m_http->lastRequest().path, QByteArray("/own/logo.png"));

    // With the address set, the station id's logo is asked of it.
    AppSettings::SetWebServerUrl(m_http->baseUrl());
    QCOMPARE(HttpLogo::stationLogoAddress(QStringLiteral("N1")), m_http->baseUrl() + QStringLiteral("/images/logos/N1.jpg"));
    FakeAppStream third(3);
    third.setStation(QStringLiteral("N1"), QStringLiteral("http://127.0.0.1:1/n1"));
    logo.getLogo(&third, QString());
    QVERIFY(m_http->waitForRequests(2));
    QCOMPARE(m_http->lastRequest().path, QByteArray("/images/logos/N1.jpg"));
}

QTEST_MAIN(TestHttpLogo)
#include "tst_httplogo.moc"
