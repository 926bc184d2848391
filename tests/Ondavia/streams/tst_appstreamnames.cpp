// File names of an open stream's recordings: the station's template, the
// song in a file-per-title recording, the settings' template as the
// fall-back, numbered names, long names and names from outside; and the
// encoder options the stream takes from the settings.
#include "cencoderparams.h"
#include "streams/appstream.h"
#include "settingsfixture.h"
#include "song.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The engine's naming hooks, reachable from the test.
class NamedStream : public AppStream
{
public:
    // The hook rewrites the path it is given, so the name is built behind a made-up folder and the
    // five characters of "/rec/" are cut off again. Any slash still in the result therefore
    // belongs to the name itself, which names() relies on.
    QString name(int mode)
    {
        QString path = QStringLiteral("/rec/");
        MakeRecordingFileName(path, mode);
        return path.mid(5);
    }
    // Works on a copy because the hook changes its argument in place; callers pass the same path
    // again after creating files.
    QString unique(const QString &path)
    {
        QString result = path;
        MakeUniqueFileName(result);
        return result;
    }
    void setSong(const QString &artist, const QString &title)
    {
        BASS::Song song;
        song.setArtist(artist);
        song.setTitle(title);
        SetCurrentSong(song);
    }
};

} // namespace

class TestAppStreamNames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so settings changed by one
    // case don't reach the next.
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }
    void names_data();
    void names();
    void serialNamesCountFromOne();
    void clashWithoutSerialAddsACounter();
    void encoderOptionsComeFromTheSettings();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestAppStreamNames::names_data()
{
    // Computed at run time, since rows whose name falls back to the settings' template carry the
    // current date.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MMM.yyyy"));
    QTest::addColumn<QString>("stationTemplate");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expectedStart");
    // Mode 1 names the file after the song; the "one file" row has the same song with mode 2 and
    // gets the station and date instead.
    QTest::newRow("song per title") << "" << "Radio" << "Alpha" << "First" << 1 << "Alpha - First";
    QTest::newRow("artist only") << "" << "Radio" << "Alphaville" << "" << 1 << "Alphaville";
    // With no title, an artist of three letters is not enough for a name, while the ten of
    // "Alphaville" are. The exact limit between them is not pinned here.
    QTest::newRow("short artist takes the settings") << "" << "Radio" << "ABC" << "" << 1 << "Radio - " + today + "_";
    QTest::newRow("one file") << "" << "Radio" << "Alpha" << "First" << 2 << "Radio - " + today + "_";
    // The station's own template wins over the song even in mode 1.
    QTest::newRow("station template") << "%StationName%_x" << "Radio" << "Alpha" << "First" << 1 << "Radio_x";
    QTest::newRow("any case") << "%stationname% %DATE%" << "Radio" << "" << "" << 2 << "Radio " + today;
    QTest::newRow("no station name") << "" << "" << "" << "" << 2 << "Unknown Station - ";
    // Each slash turns into "-" and the dots stay: "a/b" gives "a-b" and "../c" gives "..-c", so a
    // title cannot lead into another folder.
    QTest::newRow("slashes from outside") << "" << "../../etc" << "a/b" << "../c" << 1 << "a-b - ..-c";
}

void TestAppStreamNames::names()
{
    QFETCH(QString, stationTemplate);
    QFETCH(QString, station);
    QFETCH(QString, artist);
    QFETCH(QString, title);
    QFETCH(int, mode);
    QFETCH(QString, expectedStart);
    NamedStream stream;
    stream.GetStation().setName(station);
    stream.GetStation().setRecordingFormat(stationTemplate);
    stream.setSong(artist, title);
    const QString name = stream.name(mode);
    // Only the start is compared; whatever follows the date in a fallback name is left open.
    QVERIFY2(name.startsWith(expectedStart), qPrintable(name));
    QVERIFY(!name.contains(QLatin1Char('/')));
}

void TestAppStreamNames::serialNamesCountFromOne()
{
    QTemporaryDir dir;
    NamedStream stream;
    stream.GetStation().setName(QStringLiteral("Radio"));
    stream.GetStation().setRecordingFormat(QStringLiteral("%StationName%_%Serial%"));
    // The serial placeholder leaves nothing in the name itself; the number is added later, when
    // the full path is made unique.
    QCOMPARE(stream.name(2), QStringLiteral("Radio_"));
    // Numbered from 1, the number before the extension.
    const QString base = dir.filePath(QStringLiteral("Radio_.mp3"));
    // No such file exists yet, but the number is added all the same, unlike for a template without
    // the placeholder.
    QCOMPARE(stream.unique(base), dir.filePath(QStringLiteral("Radio_1.mp3")));
    // Empty files are enough to take a name. With 1 and 2 taken, the same base must give 3.
    for (const char *taken : {"Radio_1.mp3", "Radio_2.mp3"}) {
        QFile file(dir.filePath(QString::fromLatin1(taken)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(stream.unique(base), dir.filePath(QStringLiteral("Radio_3.mp3")));
    // Without "_" before the placeholder the number gets one.
    stream.GetStation().setName(QStringLiteral("Other"));
    stream.GetStation().setRecordingFormat(QStringLiteral("%StationName%%Serial%"));
    QCOMPARE(stream.name(2), QStringLiteral("Other"));
    QCOMPARE(stream.unique(dir.filePath(QStringLiteral("Other.mp3"))), dir.filePath(QStringLiteral("Other_1.mp3")));

    // A name of 200 characters is cut to 128 before the extension is added.
    stream.GetStation().setRecordingFormat(QString(200, QLatin1Char('n')));
    QCOMPARE(stream.name(2).size(), 128);
}

void TestAppStreamNames::clashWithoutSerialAddsACounter()
{
    QTemporaryDir dir;
    NamedStream stream;
    stream.GetStation().setName(QStringLiteral("Radio"));
    stream.GetStation().setRecordingFormat(QStringLiteral("%StationName% live"));
    QCOMPARE(stream.name(2), QStringLiteral("Radio live"));
    const QString path = dir.filePath(QStringLiteral("Radio live.mp3"));
    // A free path comes back unchanged when the template has no serial placeholder.
    QCOMPARE(stream.unique(path), path);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // No "_N" without the placeholder: " (1)" before the extension.
    const QString stem = dir.filePath(QStringLiteral("Radio live"));
    QCOMPARE(stream.unique(path), stem + QStringLiteral(" (1).mp3"));
    {
        QFile file(stem + QStringLiteral(" (1).mp3"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The counter is raised rather than stacked: with the plain name and " (1)" both taken, the
    // result is " (2)", not " (1) (1)".
    QCOMPARE(stream.unique(path), stem + QStringLiteral(" (2).mp3"));
}

QTEST_MAIN(TestAppStreamNames)
// The option text of the chosen recording type reaches the engine when the
// stream is made and when the settings are applied again; types without a
// text (copy, FLAC) leave the engine's options alone.
void TestAppStreamNames::encoderOptionsComeFromTheSettings()
{
    // The expected text goes through the same parser and builder as the engine's parameters, so
    // the test checks that the settings' text arrives, not how it is normalised.
    auto built = [](int format, const QString &text) {
        BASS::CEncoderParams params;
        params.ParseOptions(format, text);
        return params.BuildOptions(format);
    };
    AppSettings &settings = m_settings->settings();
    // Set before the stream is constructed, because the first check expects the options without
    // any call to apply them.
    settings.SetRecordingType(1);
    settings.SetMp3Params(QStringLiteral("--cbr -b192"));
    AppStream stream;
    QCOMPARE(stream.GetEncoderOptions(1), built(1, QStringLiteral("--cbr -b192")));
    QCOMPARE(stream.GetEncoderOptions(4), QString());

    settings.SetRecordingType(4);
    settings.SetOggParams(QStringLiteral("-q7"));
    stream.applyEncoderSettings();
    QCOMPARE(stream.GetEncoderOptions(4), built(4, QStringLiteral("-q7")));
    // Applying type 4 must leave the options taken earlier for type 1 in place.
    QCOMPARE(stream.GetEncoderOptions(1), built(1, QStringLiteral("--cbr -b192")));

    settings.SetRecordingType(6);
    stream.applyEncoderSettings();
    QCOMPARE(stream.GetEncoderOptions(6), QString());
}

#include "tst_appstreamnames.moc"
