// A station record's logo picture (from its logo file, the logos folder or
// the compiled-in Last.fm logo, never downloaded), its location text in the
// language's wording, and the flag at the head of its rich tooltip.
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/clangmanager.h"
#include "settings/databaseenvironment.h"
#include "settingsfixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

namespace {

Preset station(const QString &id, const QString &url)
{
    // Every record gets the same name, and toolTipFlag() compares whole tooltips that contain it,
    // so a new name here has to be carried over there.
    Preset preset;
    preset.setStationId(id);
    preset.setStationName(QStringLiteral("Radio Eins"));
    PresetStream stream;
    stream.setUrl(url);
    preset.addStream(stream, true);
    return preset;
}

bool writePicture(const QString &path, int width, const char *format)
{
    // The width tells the pictures apart: loadLogo() writes 30 for the station's own file and 20
    // for the folder's, then reads the width back to see which one was taken.
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image.save(path, format);
}

} // namespace

class TestPresetLogo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadLogo_data();
    void loadLogo();
    void loadedPictureIsKept();
    void locationText();
    void toolTipFlag();

private:
    QString logos() const { return AppSettings::instance().GetLogoFilePath(QString()); }
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestPresetLogo::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    // QImage::save() and QFile do not create missing folders, so the logos folder has to exist
    // before a test puts a file into it.
    QDir().mkpath(AppSettings::instance().GetLogoFilePath(QString()));
}

void TestPresetLogo::cleanup()
{
    // Runs after each test function and, for loadLogo(), after each data row. The language manager
    // is one shared instance, so the table locationText() loads would otherwise outlive that test.
    CLangManager::instance().load(QString());
    m_settings.reset();
}

void TestPresetLogo::loadLogo_data()
{
    // location: "" none, "file" a picture file elsewhere, "web" an address.
    // folderFile: what the logos folder holds under the station's id.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("folderFile");
    // Above 0 is the exact width wanted. -1 stands for the compiled-in logo, which only has to be
    // there and not be 20 wide, so that picture can change size without breaking the rows.
    QTest::addColumn<int>("expectedWidth");     // 0: no picture
    QTest::addColumn<QString>("expectedLocation"); // "server": the makers' address; "same": unchanged

    // The folder gets a picture here too, so the 0 shows that it is not picked up for a station
    // without an id.
    QTest::newRow("no station id") << "" << "http://a/s" << "" << "picture" << 0 << "";
    // Both sources exist in this row: 30 instead of 20 proves that the station's own file goes
    // before the logos folder.
    QTest::newRow("logo file of its own") << "S1" << "http://a/s" << "file" << "picture" << 30 << "same";
    QTest::newRow("file in the logos folder") << "S2" << "http://a/s" << "" << "picture" << 20 << "server";
    // The location is filled in even though no picture was found, so a set location does not mean
    // there is a pixmap.
    QTest::newRow("nothing local") << "S3" << "http://a/s" << "" << "" << 0 << "server";
    // The picture comes from the folder while the web address stays as the location; the server
    // address only fills in where none was set.
    QTest::newRow("web address kept") << "S4" << "http://a/s" << "web" << "picture" << 20 << "same";
    QTest::newRow("unreadable file") << "S5" << "http://a/s" << "" << "garbage" << 0 << "server";
    // The lastfm scheme alone decides here: the folder holds a 20 wide picture for this id and
    // still loses to the built-in logo. The next row reaches the same result through the host name
    // of an ordinary http address.
    QTest::newRow("Last.fm station") << "S6" << "lastfm://artist/x" << "" << "picture" << -1 << "server";
    QTest::newRow("Last.fm site") << "S7" << "http://www.last.fm/listen" << "" << "" << -1 << "server";
}

void TestPresetLogo::loadLogo()
{
    QFETCH(QString, id);
    QFETCH(QString, url);
    QFETCH(QString, location);
    QFETCH(QString, folderFile);
    QFETCH(int, expectedWidth);
    QFETCH(QString, expectedLocation);

    // The folder is deleted with this object at the end of the function, so own.png is still there
    // when loadLogo() reads it.
    QTemporaryDir elsewhere;
    const QString ownFile = elsewhere.path() + QStringLiteral("/own.png");
    QVERIFY(writePicture(ownFile, 30, "PNG"));
    const QString folderPath = AppSettings::instance().GetLogoFilePath(id + QStringLiteral(".jpg"));
    if (folderFile == QLatin1String("picture")) {
        QVERIFY(writePicture(folderPath, 20, "JPG"));
    } else if (folderFile == QLatin1String("garbage")) {
        // The file object ends with this block, which flushes and closes it before loadLogo()
        // opens the same path.
        QFile file(folderPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }

    Preset preset = station(id, url);
    if (location == QLatin1String("file"))
        preset.setLogo(ownFile);
    else if (location == QLatin1String("web"))
        preset.setLogo(QStringLiteral("http://logos.example.org/s4.png"));
    // Taken after the setters and before the load, so "same" compares with what the record itself
    // reported and not with the text passed in.
    const QString before = preset.logoLocation();

    preset.loadLogo();

    if (expectedWidth == 0)
        QVERIFY(!preset.hasLogoPixmap() || preset.logoPixmap().isNull());
    else if (expectedWidth > 0)
        QCOMPARE(preset.logoPixmap().width(), expectedWidth);
    else // the compiled-in Last.fm logo, not the folder's file
        QVERIFY(!preset.logoPixmap().isNull() && preset.logoPixmap().width() != 20);

    if (expectedLocation == QLatin1String("same"))
        QCOMPARE(preset.logoLocation(), before);
    else if (expectedLocation == QLatin1String("server"))
        QCOMPARE(preset.logoLocation(), DatabaseEnvironment::stationLogoUrl(id));
    else
        QVERIFY(preset.logoLocation().isEmpty());
}

void TestPresetLogo::loadedPictureIsKept()
{
    // A 20 wide picture waits in the folder under this id, so a width of 7 at the end means
    // loadLogo() left the pixmap already set alone.
    QVERIFY(writePicture(AppSettings::instance().GetLogoFilePath(QStringLiteral("K1.jpg")), 20, "JPG"));
    Preset preset = station(QStringLiteral("K1"), QStringLiteral("http://a/s"));
    QPixmap mine(7, 7);
    mine.fill(Qt::blue);
    preset.setLogoPixmap(mine);
    preset.loadLogo();
    QCOMPARE(preset.logoPixmap().width(), 7);
}

void TestPresetLogo::locationText()
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/Deutsch.lng");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes c3 96 are the UTF-8 form of the capital O with umlaut. The escape ends there
    // because s is no hex digit; a following letter from a to f would be read as part of it.
    file.write("; Countries\nGermany|Deutschland\nAustria|\xc3\x96sterreich\n\n");
    file.close();
    CLangManager::instance().load(path);
    // Checked before any wording, so a table that did not load fails here with its own message and
    // not as a wrong translation.
    QVERIFY2(CLangManager::instance().lastError().isEmpty(), qPrintable(CLangManager::instance().lastError()));

    Preset preset;
    preset.setCountry(QStringLiteral("Germany"));
    QCOMPARE(preset.locationText(), QStringLiteral("Deutschland"));
    preset.setCountryState(QStringLiteral("Bayern"));
    QCOMPARE(preset.locationText(), QStringLiteral("Deutschland, Bayern"));
    // Only the country changes; the state set above stays and is appended as it is, without
    // translation.
    preset.setCountry(QStringLiteral("Austria"));
    QCOMPARE(preset.locationText(), QString::fromUtf8("\xc3\x96sterreich, Bayern"));
    // A country the language does not name stays as it is.
    preset.setCountry(QStringLiteral("Atlantis"));
    // With the state cleared the text must end after the country, with no comma left behind.
    preset.setCountryState(QString());
    QCOMPARE(preset.locationText(), QStringLiteral("Atlantis"));
}

void TestPresetLogo::toolTipFlag()
{
    Preset preset = station(QStringLiteral("T1"), QStringLiteral("http://a/s"));
    preset.setCountry(QStringLiteral("Germany"));
    preset.setGenre(QStringLiteral("Jazz"));
    preset.setPlayed(3);

    const QString html = preset.toolTip(true);
    const QString head = QStringLiteral("<img src=\"data:image/png;base64,");
    QVERIFY2(html.startsWith(head), qPrintable(html.left(80)));
    // Base64 has no quote character, so the first quote after the data closes the attribute. The
    // mark is three characters long, hence the end + 3 below where the text starts.
    const int end = html.indexOf(QLatin1String("\"/>"));
    // Fails both when the closing mark is missing, as indexOf() then gives -1, and when there is
    // no data between head and mark.
    QVERIFY(end > head.size());
    QImage flag;
    QVERIFY(flag.loadFromData(QByteArray::fromBase64(html.mid(head.size(), end - head.size()).toLatin1()), "PNG"));
    QCOMPARE(flag.size(), QSize(24, 20));
    QCOMPARE(html.mid(end + 3), QStringLiteral("<br><b>Radio Eins</b><br><b>Country</b>: Germany<br>"
                                               "<b>Genre</b>: Jazz<br><b>Played</b>: 3"));

    // A country the table does not know: no picture.
    preset.setCountry(QStringLiteral("Atlantis"));
    QVERIFY(preset.toolTip(true).startsWith(QLatin1String("<br><b>Radio Eins</b>")));
    // The plain form has none either.
    preset.setCountry(QStringLiteral("Germany"));
    QCOMPARE(preset.toolTip(false), QStringLiteral("Radio Eins\nGermany\nJazz\nPlayed 3 times\n"));
}

// QPixmap needs a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(TestPresetLogo)
#include "tst_presetlogo.moc"
