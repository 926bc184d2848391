// Recording file names built from station and stream text.
#include "recordingnames.h"

#include <QTemporaryDir>
#include <QtTest>

using BASS::RecordingNames;

class TestRecordingNames : public QObject
{
    Q_OBJECT

private:
    // A fixed moment, which the expected names show as 07.Mar.2026_09.05.
    const QDateTime m_when{QDate(2026, 3, 7), QTime(9, 5)};

private slots:
    void initTestCase()
    {
        // The expected names spell the month as Mar, so the default locale is pinned and not left
        // to the machine that runs the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        // With 1 the song gives the name if it is long enough, otherwise station and time do. With
        // 2 station and time are used even when a song is known.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");

        QTest::newRow("song") << "Radio One" << "Artist" << "Title" << 1 << "Artist - Title";
        QTest::newRow("artist only") << "Radio One" << "Long Artist" << "" << 1 << "Long Artist";
        // The length counted is that of the joined name: "A - B" has five characters and falls
        // back to the station, while "AB - C" in the next row has six and is kept.
        QTest::newRow("exactly five characters") << "Radio One" << "A" << "B" << 1 << "Radio One - 07.Mar.2026_09.05";
        QTest::newRow("six characters") << "Radio One" << "AB" << "C" << 1 << "AB - C";
        QTest::newRow("no song") << "Radio One" << "" << "" << 1 << "Radio One - 07.Mar.2026_09.05";
        QTest::newRow("one file ignores the song") << "Radio One" << "Artist" << "Title" << 2
                                                   << "Radio One - 07.Mar.2026_09.05";
        // Each unsafe character becomes one dash, so "?*" turns into two.
        QTest::newRow("unsafe characters") << "R" << "AC/DC" << "What?*" << 1 << "AC-DC - What--";
        // The length is judged after cleaning. The slashes become dashes, giving "..-..-x", and
        // the leading dots go, which leaves "-..-x": five characters, too short for a song name.
        // The backslash row below takes the same path but keeps seven characters, "-..-win", and
        // so stays.
        QTest::newRow("path climbing") << "R" << "../../x" << "" << 1 << "R - 07.Mar.2026_09.05";
        // Only dots at the very front are dropped. Behind "A - " they can stay, since without
        // separators they are plain text.
        QTest::newRow("path climbing in the title") << "R" << "A" << "../../../etc/passwd" << 1
                                                    << "A - ..-..-..-etc-passwd";
        QTest::newRow("absolute path") << "R" << "/etc/cron.d/job" << "" << 1 << "-etc-cron.d-job";
        QTest::newRow("backslashes") << "R" << "..\\..\\win" << "" << 1 << "-..-win";
        // Without its dot the name has six characters, just enough not to fall back to the
        // station.
        QTest::newRow("hidden file") << "R" << ".bashrc" << "" << 1 << "bashrc";
        QTest::newRow("only dots, back to the station") << "R" << "......" << "" << 1 << "R - 07.Mar.2026_09.05";
        // Six characters go in, enough to pass as a name if they were counted before cleaning or
        // replaced by dashes. They are removed instead, so nothing is left and the station is
        // used.
        QTest::newRow("control characters vanish") << "R" << "\n\r\t\x01\x02\x03" << "" << 1
                                                   << "R - 07.Mar.2026_09.05";
        // The station's name is cleaned by the same rules as the song, since it can come from the
        // stream as well.
        QTest::newRow("station from the stream") << "../Evil/Station" << "" << "" << 2
                                                 << "-Evil-Station - 07.Mar.2026_09.05";
        QTest::newRow("non-Latin") << "R" << "Кино" << "Группа крови" << 1 << "Кино - Группа крови";
    }

    void fileName()
    {
        QFETCH(QString, station);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(int, mode);
        const QString name = RecordingNames::fileName(station, artist, title, mode, m_when);
        QTEST(name, "name");
        QVERIFY(!name.contains(QLatin1Char('/')));
        QVERIFY(!name.contains(QLatin1Char('\\')));
    }

    void longNames_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<int>("characters");
        QTest::newRow("ascii") << QString(300, QLatin1Char('a')) << 120;
        // 120 characters of three bytes each would be 360 bytes.
        QTest::newRow("three-byte characters") << QString(300, QChar(0x6F22)) << 66;
        // A character outside the basic plane is never cut in half.
        QString emoji;
        // Each turn adds two UTF-16 units and four UTF-8 bytes, so the text has 200 units and 400
        // bytes, beyond both limits.
        for (int i = 0; i < 100; ++i)
            emoji += QString::fromUcs4(U"\U0001F3B5");
        // The 100 units are 50 whole characters, which make 200 bytes.
        QTest::newRow("four-byte characters") << emoji << 100;
    }

    void longNames()
    {
        QFETCH(QString, artist);
        const QString name = RecordingNames::fileName(QStringLiteral("R"), artist, QString(), 1, m_when);
        QTEST(name.length(), "characters");
        QVERIFY(name.length() <= RecordingNames::MaxNameLength);
        // The ending tried below, " (9999999).flac", adds 15 bytes, so a name of 200 bytes comes
        // to 215.
        QVERIFY(name.toUtf8().size() <= RecordingNames::MaxNameBytes);
        QVERIFY(!name.at(name.length() - 1).isHighSurrogate());
        // Room for a counter and the extension within 255 bytes.
        QVERIFY((name + QStringLiteral(" (9999999).flac")).toUtf8().size() <= 255);
        // Half of a surrogate pair has no valid UTF-8 form and would come back as a replacement
        // character, so this finds a bad cut anywhere in the name.
        QCOMPARE(QString::fromUtf8(name.toUtf8()), name);
    }

    void uniquePath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The stem has dots of its own, so the counter's place can't be found by looking for the
        // first dot. That is why the extension is passed separately.
        const QString stem = dir.filePath(QStringLiteral("Radio - 07.Mar.2026_09.05"));
        const QString base = stem + QStringLiteral(".mp3");
        QCOMPARE(RecordingNames::uniquePath(base, QStringLiteral(".mp3")), base);
        // Opening for writing creates an empty file, and that is enough to take the name.
        // uniquePath() only answers and reserves nothing, so the caller has to create the file
        // before asking for the next name.
        QFile(base).open(QIODevice::WriteOnly);
        // The counter goes before the extension.
        const QString first = RecordingNames::uniquePath(base, QStringLiteral(".mp3"));
        QCOMPARE(first, stem + QStringLiteral(" (1).mp3"));
        QFile(first).open(QIODevice::WriteOnly);
        QCOMPARE(RecordingNames::uniquePath(base, QStringLiteral(".mp3")), stem + QStringLiteral(" (2).mp3"));
        // A dangling link is taken, too: opening it would write elsewhere.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), stem + QStringLiteral(" (2).mp3")));
        // The link's target doesn't exist, so a check that follows links would call the name free.
        // The link itself has to count.
        QCOMPARE(RecordingNames::uniquePath(base, QStringLiteral(".mp3")), stem + QStringLiteral(" (3).mp3"));
    }

    // Many files of one name: the free number is found with a few looks,
    // not one for every file there is.
    void freeNumberAmongManyFiles_data()
    {
        QTest::addColumn<qint64>("taken");
        QTest::newRow("none") << qint64(0);
        QTest::newRow("one") << qint64(1);
        QTest::newRow("7,204 (two titles alternating for an hour)") << qint64(7204);
        QTest::newRow("341,180") << qint64(341180);
    }
    void freeNumberAmongManyFiles()
    {
        QFETCH(qint64, taken);
        int questions = 0;
        // Stands in for the folder: numbers from 1 up to the given one are taken, without a gap,
        // and each question is counted.
        const qint64 free = RecordingNames::firstFreeNumber([&](qint64 n) {
            ++questions;
            return n <= taken;
        });
        QCOMPARE(free, taken + 1);
        // The cap is 42 questions. Doubling from 1 passes 341,180 at 524,288, the 20th question,
        // and halving the range back to 262,144 takes about 18 more, so such a search fits while a
        // walk through the numbers does not.
        QVERIFY2(questions <= 2 * 20 + 2, qPrintable(QString::number(questions)));
    }

    void freeNumberInFolder()
    {
        // A thousand taken names in a real folder.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString stem = dir.filePath(QStringLiteral("A - B"));
        // The plain name must be taken as well, or uniquePath() would return it and never get to
        // the counters.
        QVERIFY(QFile(stem + QStringLiteral(".mp3")).open(QIODevice::WriteOnly));
        for (int n = 1; n <= 1000; ++n)
            QVERIFY(QFile(stem + QStringLiteral(" (%1).mp3").arg(n)).open(QIODevice::WriteOnly));
        QCOMPARE(RecordingNames::uniquePath(stem + QStringLiteral(".mp3"), QStringLiteral(".mp3")),
                 stem + QStringLiteral(" (1001).mp3"));
    }
};

// Only strings and files are involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRecordingNames)
#include "tst_recordingnames.moc"
