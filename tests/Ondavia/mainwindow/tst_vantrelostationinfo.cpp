// The currently-playing frame of the window: a started station's
// information page links a web search for its name, the name shown as text
// however it is written, and the found logo comes with it.
#include "categories/treetabsframe.h"
#include "fakeicyserver.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/stationinfopanel.h"
#include "requirements.h"
#include "widgets/logolabel.h"
#include "windowplaytesthelpers.h"

#include <QStackedWidget>
#include <QWebElement>
#include <QtTest>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

class TestVantreloStationInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playingStationIsLinkedAsText();

private:
    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloStationInfo::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    m_icy.stream("/live", threeTitleStation(m_audio, 128000));
}

void TestVantreloStationInfo::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetWebSearchUrl(QStringLiteral("http://search.example/search"));
}

void TestVantreloStationInfo::cleanup()
{
    m_settings.reset();
}

void TestVantreloStationInfo::playingStationIsLinkedAsText()
{
    ProgramWindow window;
    // The frame is the page of the browser's "Currently Playing" category,
    // there once the start-up the program schedules has made the pages.
    window.scheduleDeferredStart();
    CurrentlyPlayingFrame *frame = nullptr;
    QTRY_VERIFY((frame = window.currentlyPlayingFrame()));
    QCOMPARE(window.treeTabsFrame()->titleOf(frame), QStringLiteral("Currently Playing"));
    StationInfoPanel *panel = frame->stationInfoPanel();
    WeatherBrowserPage *page = panel->infoFrame()->infoPage();
    frame->resize(200, 300);
    // Something left from before the start goes.
    panel->infoFrame()->showInfo(QStringLiteral("old text"));

    const QString name = QStringLiteral("<i>Rock & Roll</i> Café");
    AppStream *stream = startAndWaitPlaying(window, stationFor(QStringLiteral("s1"), name, m_icy.url(QStringLiteral("/live"))));
    QVERIFY(stream);

    QWebElement anchor;
    QTRY_VERIFY(!(anchor = page->documentElement().findFirst(QStringLiteral("a"))).isNull());
    QCOMPARE(page->documentElement().findAll(QStringLiteral("i")).count(), 0);
    QCOMPARE(anchor.toPlainText(), name);
    QCOMPARE(QUrl(anchor.attribute(QStringLiteral("href"))).toString(QUrl::FullyEncoded),
             QStringLiteral("http://search.example/search?&q=%3Ci%3ERock%20%26%20Roll%3C%2Fi%3E%20Caf%C3%A9"));
    QVERIFY(!page->documentElement().toPlainText().contains(QStringLiteral("old text")));
    QCOMPARE(panel->infoFrame()->stack()->currentWidget(), page);
    // The station's picture (no logo address: the one every station has)
    // reaches the panel's logo.
    QTRY_VERIFY(!panel->logoLabel()->pixmap(Qt::ReturnByValue).isNull());
    window.stopAll(false, false);
}

QTEST_MAIN(TestVantreloStationInfo)
#include "tst_vantrelostationinfo.moc"
