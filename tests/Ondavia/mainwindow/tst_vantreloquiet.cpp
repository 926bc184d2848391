// The program is quiet by default: the real window, with the logging rules
// the program starts with and none from the environment, takes a key press,
// shows the favourites page, runs a station search and records a playing
// station, and nothing reaches
// the error output, neither a message through Qt's logging (its own warnings
// about style sheets among them) nor a line a library writes itself; with
// the keys' category turned on, the same key press is logged.
#include "requirements.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "lineeditfilter.h"
#include "logcategories.h"
#include "core/programobjects.h"
#include "panels/treefavoritesframe.h"
#include "presets/recentstationlist.h"
#include "settings/appsettings.h"
#include "widgets/tagslabel.h"
#include "windowplaytesthelpers.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMutex>
#include <QTemporaryFile>
#include <QToolBar>
#include <QtTest>

#include <unistd.h>

using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;
using namespace WindowPlayTest;

namespace {

// Every message that passes the logging rules, whatever its category.
QMutex g_lock;
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&g_lock);
        g_messages << QStringLiteral("%1: %2").arg(QString::fromLatin1(context.category ? context.category : "?"), message);
    }
    if (g_previous)
        g_previous(type, context, message);
}

// The error output (file descriptor 2) into a file while it lives.
class ErrorOutputCapture
{
public:
    ErrorOutputCapture()
    {
        m_file.open();
        fflush(stderr);
        m_saved = dup(2);
        dup2(m_file.handle(), 2);
    }
    ~ErrorOutputCapture() { restore(); }
    QByteArray restore()
    {
        if (m_saved >= 0) {
            fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
        }
        QFile read(m_file.fileName());
        read.open(QIODevice::ReadOnly);
        return read.readAll();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

int visibleTagsLabels(const QWidget &window)
{
    int shown = 0;
    for (const TagsLabel *label : window.findChildren<TagsLabel *>())
        shown += label->isVisible() ? 1 : 0;
    return shown;
}

} // namespace

class TestVantreloQuiet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keySearchAndRecordingPrintNothing();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    FakeIcyServer m_icy;
    FakeStationService m_service;
    QByteArray m_audio;
};

void TestVantreloQuiet::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    m_icy.stream("/quiet", threeTitleStation(m_audio, 24000));
    QVERIFY(m_service.listen());
    m_service.answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Jazz"),
                     FakeStationService::stationsReply({}));
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetStationServiceUrl(m_service.baseUrl());
    settings.SetMusicRecordingsFolder(m_settings->home() + QStringLiteral("/Recordings"));
    settings.SetRecordingType(0);
    settings.SetCleanUpSmallRecordingsSecs(0);
    g_recentStations.list().clear();
}

void TestVantreloQuiet::keySearchAndRecordingPrintNothing()
{
    QString recording;
    ProgramWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // With the keys' category on, the key press below is logged ...
    QLoggingCategory::setFilterRules(QStringLiteral("ondavia.keys.debug=true"));
    g_previous = qInstallMessageHandler(keepMessage);
    QTest::keyClick(&window, Qt::Key_F13);
    qInstallMessageHandler(g_previous);
    QVERIFY2(!g_messages.filter(QStringLiteral("ondavia.keys: ")).isEmpty(), qPrintable(g_messages.join('\n')));

    // ... and by default nothing is.
    QT_EXT::quietDefaultLogging();
    g_messages.clear();
    ErrorOutputCapture errors;
    g_previous = qInstallMessageHandler(keepMessage);
    {
        // A key pressed in the window.
        QTest::keyClick(&window, Qt::Key_F13);

        // The favourites page shown from the tool bar, its filter labels with it.
        window.slot_selectFavs();
        auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QAction *favourites = window.findChild<QAction *>(QStringLiteral("actionFavorites"));
        QVERIFY(toolBar && favourites);
        QTest::mouseClick(toolBar->widgetForAction(favourites), Qt::LeftButton);
        QTRY_VERIFY(window.favoritesPanel() && window.favoritesPanel()->isVisible());
        QTRY_VERIFY(visibleTagsLabels(window) > 0);
        QVERIFY(!window.grab().isNull()); // drawn as the screen draws it

        // A search typed into the quick-search entry reaches the service.
        QVERIFY(typeIntoStatusLine(window, QStringLiteral("Jazz")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.searches().isEmpty(), 10000);

        // A station played and recorded with the record button until its
        // next title, then stopped.
        AppStream *stream = startAndWaitPlaying(
            window, stationFor(QStringLiteral("Q1"), QStringLiteral("Quiet FM"), m_icy.url(QStringLiteral("/quiet"))));
        QVERIFY(stream);
        auto *record = window.findChild<QAbstractButton *>(QStringLiteral("btRecord"));
        QVERIFY(record);
        QTRY_VERIFY(record->isVisible());
        QTest::mouseClick(record, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(stream->isRecording(), 10000);
        recording = stream->recordingPath();
        QTRY_VERIFY_WITH_TIMEOUT(stream->recordingPath() != recording, 30000);
        QTest::mouseClick(record, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!stream->isRecording(), 10000);
        window.close();
    }
    qInstallMessageHandler(g_previous);
    const QByteArray written = errors.restore();
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    QVERIFY2(written.isEmpty(), written.constData());
    QVERIFY(QFileInfo::exists(recording));
}

int main(int argc, char *argv[])
{
    // As the program starts: no rules from the environment, its own default.
    qunsetenv("QT_LOGGING_RULES");
    QT_EXT::quietDefaultLogging();
    QApplication app(argc, argv);
    TestVantreloQuiet test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vantreloquiet.moc"
