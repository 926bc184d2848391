/*
 * Tests the program's shared objects: what they hold before anything fills them, which icon a
 * stream type code gives, which files stand behind a tray icon id, and whether the listed pictures
 * decode. Qt Test runs the private slots in their declared order within one process, so global
 * icons set by one test are still set in the next. That is why the check for empty objects has to
 * stay first. Each slot ending in _data fills a table, and the slot it is named after runs once
 * per row.
 */
#include "core/programobjects.h"
#include "core/sharedicons.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "presets/recentstationlist.h"

#include <QFile>
#include <QImageReader>
#include <QtTest>

class TestProgramObjects : public QObject
{
    Q_OBJECT

private slots:
    void emptyBeforeUse();
    void streamTypeIcons_data();
    void streamTypeIcons();
    void trayFiles_data();
    void trayFiles();
    void everyPictureLoads();
};

void TestProgramObjects::emptyBeforeUse()
{
    QCOMPARE(QString(FOLDER_STATION_NAME), QStringLiteral("{FOLDER_STATION_NAME}"));
    QCOMPARE(QString(FOLDER_NONE), QStringLiteral("{FOLDER_NONE}"));
    QCOMPARE(g_recentStations.count(), 0);
    QCOMPARE(g_quickPresets.count(), 0);
    QCOMPARE(g_quickPresets.name(), QStringLiteral("presets"));
    QCOMPARE(g_toolbarPresets.name(), QStringLiteral("presets"));
    QVERIFY(g_favoriteStations.stations().isEmpty());
    QVERIFY(g_sSessionKey.isEmpty());
    QVERIFY(g_iconApplication.isNull());
}

void TestProgramObjects::streamTypeIcons_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("hasIcon");
    // The codes without an icon are the gaps 5, 6 and 9 inside the range 1 to 10, its neighbours 0
    // and 11, and a far value, 42.
    for (int code : {0, 5, 6, 9, 11, 42})
        QTest::newRow(qPrintable(QString::number(code))) << code << false;
    for (int code : {1, 2, 3, 4, 7, 8, 10})
        QTest::newRow(qPrintable(QString::number(code))) << code << true;
}

void TestProgramObjects::streamTypeIcons()
{
    QFETCH(int, code);
    QFETCH(bool, hasIcon);
    loadSharedIcons(1);
    QCOMPARE(!streamTypeIcon(code).isNull(), hasIcon);
    // QIcon has no equality operator, so the rendered images are compared. Two null images would
    // be equal too; the rows for 1, 7, 8 and 10 rule that out.
    QCOMPARE(streamTypeIcon(1).pixmap(16).toImage(), streamTypeIcon(7).pixmap(16).toImage());
    QCOMPARE(streamTypeIcon(8).pixmap(16).toImage(), streamTypeIcon(10).pixmap(16).toImage());
}

void TestProgramObjects::trayFiles_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("recording");
    QTest::newRow("0") << 0 << "Application.ico" << "TrayIcon1_Rec.ico";
    QTest::newRow("1") << 1 << "Application.ico" << "TrayIcon1_Rec.ico";
    QTest::newRow("2") << 2 << "Speaker.ico" << "Speaker_rec.png";
    QTest::newRow("3") << 3 << "Vantrelo.ico" << "Vantrelo_rec.png";
    QTest::newRow("4") << 4 << "TrayIcon1.ico" << "TrayIcon1_Rec.ico";
    // An id outside 0 to 4 falls back to the same pair as 0 and 1.
    QTest::newRow("9") << 9 << "Application.ico" << "TrayIcon1_Rec.ico";
}

void TestProgramObjects::trayFiles()
{
    QFETCH(int, id);
    QFETCH(QString, normal);
    QFETCH(QString, recording);
    QCOMPARE(trayIconFiles(id), qMakePair(normal, recording));
    setTrayIconFiles(id);
    QVERIFY(!g_iconTray.isNull());
    QVERIFY(!g_iconTrayRecording.isNull());
}

void TestProgramObjects::everyPictureLoads()
{
    loadSharedIcons(2);
    const QStringList files{"Application.ico", "RadioStation.png", "mp3_stream.png", "wmp.ico", "aacplus.ico",
                            "Ogg.ico", "ie_small.png", "Genre.png", "speaker_medium_16.png", "Recording_Mini.png",
                            "PlayerRecord.png", "tick.png", "song.png", "favorites.ico", "Favorites.png",
                            "Speaker.ico", "Speaker_rec.png", "Vantrelo.ico", "Vantrelo_rec.png", "TrayIcon1.ico",
                            "TrayIcon1_Rec.ico", "live365.ico", "lastfm_logo.jpg", "shoutcast.gif", "lastfm.png"};
    for (const QString &file : files) {
        // A QIcon loads its file lazily and may be non-null without a readable picture, so each
        // file is decoded here.
        QImageReader reader(iconResourcePath(file));
        QVERIFY2(!reader.read().isNull(), qPrintable(file + ": " + reader.errorString()));
    }
    for (const QIcon *icon : {&g_iconRadioStation, &g_iconFavorites, &g_iconSong, &g_iconTick})
        QVERIFY(!icon->pixmap(16).isNull());
}

QTEST_MAIN(TestProgramObjects)
#include "tst_programobjects.moc"
