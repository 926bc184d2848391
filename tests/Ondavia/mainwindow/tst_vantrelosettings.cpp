// The settings command on the real window: the Recording page of the
// settings panel chosen as a user does (output MP3, constant 128 kbit/s, a
// file-name format), then a plain recording of an Ogg Icecast station that
// was already playing: one MP3 file named by the format, at 128 kbit/s.
// And the recording folder, however it is written, stays inside the
// recordings folder.
#include "audiofixtures.h"
#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "core/programobjects.h"
#include "dialogs/mp3encodingpage.h"
#include "dialogs/settingspanel.h"
#include "dialogs/settingsrecordingtab.h"
#include "icecastserver.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "presets/recentstationlist.h"
#include "dialogs/recordingformatdlg.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using TestSupport::IcecastServer;
using TestSupport::IcecastSource;
using namespace WindowPlayTest;

namespace {

// The user picks an entry of a list.
bool pick(QComboBox *box, const QString &text)
{
    // A null box and a text the list does not hold both give -1, so pick() returns false and the
    // caller's QVERIFY reports it instead of a crash.
    const int index = box ? box->findText(text) : -1;
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    // QComboBox emits activated() only for a choice made by the user, not for setCurrentIndex(),
    // so it is sent by hand for the slots that listen to it.
    emit box->activated(index);
    return true;
}

} // namespace

// One Icecast server and one source are started for the whole run, while init() gives each test,
// and each data row, settings of its own. The tests make their window as a local object, so it is
// gone by the time cleanup() drops the settings it worked on.
class TestVantreloSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void recordingAsChosenInTheSettings();
    void restartIsOfferedWhenATabNeedsOne();
    void folderStaysInsideTheRecordingsFolder_data();
    void folderStaysInsideTheRecordingsFolder();
    void stationFolderIsNeverHidden_data();
    void stationFolderIsNeverHidden();

private:
    // Settings → Recording: MP3, constant 128 kbps, the name format; OK.
    void chooseMp3At128(Vantrelo &window, const QString &format);
    // Reads the fixture's home, so it may be called only between init() and cleanup(), while
    // m_settings is not null.
    QString recordings() const { return m_settings->home() + QStringLiteral("/Recordings"); }

    // Declared before the source and therefore destroyed after it, the same order in which
    // cleanupTestCase() stops the two.
    IcecastServer m_server;
    IcecastSource m_source;
    std::unique_ptr<SettingsFixture> m_settings;
    // This flag and m_formatSeen are set inside the timer callbacks of chooseMp3At128(). A QVERIFY
    // that fails in a callback leaves only that callback, so the flags are how the method itself
    // learns that the panel and the dialog really came up.
    bool m_panelSeen = false;
    bool m_formatSeen = false;
};

void TestVantreloSettings::initTestCase()
{
    // The window runs on the X server that xvfb-run starts for the suite.
    if (qEnvironmentVariableIsSet("ONDAVIA_MISSING_XVFB"))
        ONDAVIA_MISSING("the xvfb-run program gives the window its X server");
    if (prepareWindowPlaying().isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    if (!AudioFixtures::ffprobeAvailable())
        ONDAVIA_MISSING("the ffprobe program (ffmpeg) is needed to read the recording");
    if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
        ONDAVIA_MISSING("the lame encoder is needed");
    if (!IcecastServer::available())
        ONDAVIA_MISSING("icecast2 is not installed");
    QFile ogg(AudioFixtures::sine(QStringLiteral("ogg"), 12.0));
    QVERIFY(ogg.open(QIODevice::ReadOnly));
    const QByteArray data = ogg.readAll();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    IcecastSource::Options o;
    o.contentType = "application/ogg";
    o.data = data;
    // The fixture holds 12 seconds of sound, but the recording test may wait up to 30 seconds for
    // its file, so the source has to start over at the end.
    o.loop = true;
    // The file's size over its 12 seconds is the pace of real time: a file of 120000 bytes would
    // go out at 10000 bytes a second.
    o.bytesPerSecond = data.size() / 12.0;
    o.burstBytes = data.size() / 4;
    o.headers = {{"Ice-Name", "Loopback FM"}, {"Ice-Genre", "Test"}};
    QVERIFY2(m_source.start(m_server, "/live.ogg", o), qPrintable(m_source.errorText()));
    // A quarter of the file is about three seconds of sound, the same amount as burstBytes, so the
    // mount has data before the first test connects.
    QVERIFY(m_source.waitForBytes(data.size() / 4));
}

void TestVantreloSettings::cleanupTestCase()
{
    m_source.stop();
    m_server.stop();
}

void TestVantreloSettings::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    // Must come after the fixture is made, because recordings() asks it for the home folder.
    settings.SetMusicRecordingsFolder(recordings());
    // A raw copy until the settings say otherwise; no splitting.
    settings.SetRecordingType(0);
    settings.SetSplitRecordings(false);
    settings.SetCleanUpSmallRecordingsSecs(0);
    // The list is a global that outlives both the window and the fixture, so it is emptied before
    // and after each test to keep stations from leaking into the next one.
    g_recentStations.list().clear();
    m_panelSeen = false;
    m_formatSeen = false;
}

void TestVantreloSettings::cleanup()
{
    g_recentStations.list().clear();
    // The tests point this at a local window that no longer exists here. Clearing it in cleanup()
    // also covers a test that a failed check ended early.
    g_mainWindow = nullptr;
    m_settings.reset();
}

// Drives two nested modal dialogs. Each dialog blocks the call that opens it, so the code that
// works it is queued on a zero timer first and runs in the dialog's own event loop. The callbacks
// capture by reference, which relies on trigger() not returning before the panel is closed.
void TestVantreloSettings::chooseMp3At128(Vantrelo &window, const QString &format)
{
    auto *action = window.findChild<QAction *>(QStringLiteral("actionSettings"));
    QVERIFY(action);
    QTimer::singleShot(0, this, [&, this] {
        auto *panel = qobject_cast<SettingsPanel *>(QApplication::activeModalWidget());
        QVERIFY(panel);
        m_panelSeen = true;
        QTabWidget *tabs = panel->tabWidget();
        // The page is found by its visible title. If none matches, the current page stays, and the
        // cast below fails unless that page is the recording one.
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == QLatin1String("Recording"))
                tabs->setCurrentIndex(i);
        }
        auto *tab = qobject_cast<SettingsRecordingTab *>(tabs->currentWidget());
        QVERIFY(tab);
        // pick() finds only what a list holds at that moment, so the choices go from the general
        // to the particular: output, encoder type, encoding, bitrate.
        QVERIFY(pick(tab->outputBox(), QStringLiteral("MP3")));
        Mp3EncodingPage *page = tab->encodingPage();
        QVERIFY(pick(page->typesBox(), QStringLiteral("MP3")));
        QVERIFY(pick(page->encodingBox(), QStringLiteral("Constant Bitrate (CBR)")));
        QVERIFY(pick(page->qualityBox(), QStringLiteral("128 kbps")));
        // Queued before the format button is clicked, since that click does not come back until
        // the format dialog has closed.
        QTimer::singleShot(0, this, [&, this] {
            auto *dialog = qobject_cast<RecordingFormatDlg *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            m_formatSeen = true;
            // With the old text selected, the first typed character replaces it; otherwise the new
            // format would be added to the one already there.
            dialog->formatEdit()->selectAll();
            QTest::keyClicks(dialog->formatEdit(), format);
            QVERIFY(pick(dialog->dateFormatsBox(), QStringLiteral("yyyy.MM.dd")));
            QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(tab->formatButton(), Qt::LeftButton);
        QTest::mouseClick(panel->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // Whatever went wrong above, the panel must not stay open.
        if (panel->isVisible())
            panel->reject();
    });
    action->trigger();
    QVERIFY(m_panelSeen);
    QVERIFY(m_formatSeen);
}

void TestVantreloSettings::recordingAsChosenInTheSettings()
{
    Vantrelo window;
    g_mainWindow = &window;
    // Declared after the window, so it is destroyed first and never refers to a window that is
    // gone.
    const ScopedMainWindowApi api(&window);
    window.show();
    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("OGG1"), QStringLiteral("Loopback FM"), m_server.url(QStringLiteral("/live.ogg"))));
    QVERIFY(stream);
    // The station itself sends Ogg, so an MP3 file at the end can only come from encoding, not
    // from a raw copy of the stream.
    QCOMPARE(stream->GetChannelInfo().codecExtension(), QStringLiteral("ogg"));

    // The settings change while the station plays; no restart is needed.
    {
        // Counts the message boxes shown while the panel is applied; the expected 0 means that no
        // restart question came up.
        QT_EXT::ScopedMessageBoxAnswers answers;
        chooseMp3At128(window, QStringLiteral("%StationName% on %Date%"));
        QCOMPARE(answers.count(), 0);
    }
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Settings applied"));
    AppSettings &settings = AppSettings::instance();
    QCOMPARE(settings.GetRecordingType(), 1);
    // The two choices on the encoding page end up as encoder options: constant bitrate as --cbr
    // and 128 kbps as -b128.
    QCOMPARE(settings.GetMp3Params(), QStringLiteral("--cbr -b128"));
    QCOMPARE(settings.GetRecordingFormat(), QStringLiteral("%StationName% on %Date%"));
    QCOMPARE(settings.GetRecordingDateFormat(), QStringLiteral("yyyy.MM.dd"));

    // The record button's plain start.
    auto *record = window.findChild<QAbstractButton *>(QStringLiteral("btRecord"));
    QVERIFY(record);
    QTest::mouseClick(record, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(stream->isRecording(), 5000);
    const QString folder = recordings() + QStringLiteral("/Loopback FM");
    // %StationName% becomes "Loopback FM" and %Date% the current day in the date format picked in
    // the dialog; the extension follows the MP3 output.
    const QString name = QStringLiteral("Loopback FM on %1.mp3").arg(QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
    const QString path = folder + QLatin1Char('/') + name;
    QCOMPARE(QDir::cleanPath(stream->recordingPath()), path);
    // Five seconds of audio at 128 kbit/s, then the button again.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() >= 80000, 30000);
    {
        // Any question asked when the recording is stopped gets a Yes, so that no modal box can
        // hold up the click.
        QT_EXT::ScopedMessageBoxAnswers answers(QT_EXT::MsgYes);
        QTest::mouseClick(record, Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!stream->isRecording(), 10000);
    QVERIFY(stream->isOpen());
    window.stopStream(stream, false, false);

    // An exact list rather than a check for the one name: a split recording or a leftover raw Ogg
    // file would fail here.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{name});
    const AudioFixtures::Probe probe = AudioFixtures::probe(path);
    QCOMPARE(probe.codec, QStringLiteral("mp3"));
    // Five percent of 128000 is 6400, so 121600 to 134400 bit/s pass.
    QVERIFY2(qAbs(probe.bitRate - 128000) <= 128000 * 5 / 100, qPrintable(QString::number(probe.bitRate)));
    QVERIFY2(probe.seconds >= 4.0, qPrintable(QString::number(probe.seconds)));
}

// Calls the slot directly with true, as for a page that needs a restart, so no panel has to be
// opened. The No must be in place before the call, because the question is asked inside it.
void TestVantreloSettings::restartIsOfferedWhenATabNeedsOne()
{
    Vantrelo window;
    g_mainWindow = &window;
    QT_EXT::ScopedMessageBoxAnswers answers;
    answers.answer(QT_EXT::MsgNo);
    window.slot_settingsChanged(true);
    QCOMPARE(answers.count(), 1);
    QVERIFY2(answers.last().text.startsWith(QStringLiteral("A restart is required for this option")),
             qPrintable(answers.last().text));
    // Declined: the program goes on, and nothing says "Settings applied".
    QVERIFY(window.statusBar()->currentMessage() != QStringLiteral("Settings applied"));
}

void TestVantreloSettings::folderStaysInsideTheRecordingsFolder_data()
{
    QTest::addColumn<QString>("folder");
    // True where recordingFolderFor() must give an empty string; in the other rows it must give a
    // usable folder inside the recordings folder.
    QTest::addColumn<bool>("refused");
    QTest::newRow("absolute") << "/etc" << false;
    QTest::newRow("up twice") << "../.." << false;
    QTest::newRow("up inside the path") << "a/../../b" << false;
    QTest::newRow("below a link out") << "out/inner" << false;
    // The link itself as the folder is refused, whereas "out/inner" in the row above must still
    // lead to a folder that lies inside.
    QTest::newRow("a link out") << "out" << true;
    QTest::newRow("plain custom") << "Mine" << false;
}

void TestVantreloSettings::folderStaysInsideTheRecordingsFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, refused);
    QTemporaryDir outside;
    // The folder has to exist before the link "out", which points to the outside directory, can be
    // made in it.
    QVERIFY(QDir().mkpath(recordings()));
    QVERIFY(QFile::link(outside.path(), recordings() + QStringLiteral("/out")));
    AppSettings::instance().SetRecordingFolderFormat(folder);

    Vantrelo window;
    g_mainWindow = &window;
    AppStream stream;
    const QString path = window.recordingFolderFor(&stream, false);
    if (refused) {
        QCOMPARE(path, QString());
    } else {
        // Inside, once every link is followed, and never the folder itself.
        QVERIFY(QDir().mkpath(path));
        // canonicalFilePath() is empty for a path that does not exist, which is why the folder is
        // created first.
        const QString real = QFileInfo(path).canonicalFilePath();
        // The added slash rules out the recordings folder itself as well as a neighbour whose name
        // merely begins the same. Both sides are canonical, so a link in the path to the home
        // folder makes no difference.
        QVERIFY2(real.startsWith(QFileInfo(recordings()).canonicalFilePath() + QLatin1Char('/')), qPrintable(real));
        QVERIFY2(!path.contains(QLatin1String("..")), qPrintable(path));
    }
    // Nothing was made outside.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A station's name makes its recording folder: one that starts with "."
// does not make a hidden folder.
void TestVantreloSettings::stationFolderIsNeverHidden_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("folder");
    QTest::newRow("leading dot") << ".Hidden FM" << "-Hidden FM";
    // Only the first dot is replaced: "..." becomes "-..", which is neither hidden nor a step up.
    QTest::newRow("dots only") << "..." << "-..";
    QTest::newRow("dot inside") << "Radio 1.FM" << "Radio 1.FM";
    // The slash must not split the name into a folder A with a folder B inside it.
    QTest::newRow("slash") << "A/B" << "A-B";
}

void TestVantreloSettings::stationFolderIsNeverHidden()
{
    QFETCH(QString, station);
    QFETCH(QString, folder);
    AppSettings::instance().SetRecordingFolderFormat(QString::fromLatin1(FOLDER_STATION_NAME));
    Vantrelo window;
    g_mainWindow = &window;
    AppStream stream;
    stream.GetStation().setName(station);
    const QString path = window.recordingFolderFor(&stream, false);
    QCOMPARE(QFileInfo(path).fileName(), folder);
    // Together with the check of the last part, this proves the folder lies exactly one level
    // below the recordings folder.
    QCOMPARE(QFileInfo(path).path(), recordings());
}

QTEST_MAIN(TestVantreloSettings)
#include "tst_vantrelosettings.moc"
