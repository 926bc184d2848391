// The "Currently Playing" page of the real window at the size of a first
// start (900x624), on the X server of xvfb-run, as a user meets it: one
// station and then another, then File -> Stop All. The page shows the
// current stream's station, track and cover each time and nothing of the
// one before; a cover search that never answers does not leave
// "Searching..." standing; after Stop All the page shows no station, no
// track, no cover, and its buttons cannot act; every caption on it is
// whole throughout.
#include "browser/browsercategory.h"
#include "captionchecks.h"
#include "categories/treetabsframe.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/stationinfopanel.h"
#include "htmlviews/treebrowserframe.h"
#include "htmlviews/treebrowserinfo.h"
#include "htmlviews/treebrowserview.h"
#include "requirements.h"
#include "webserviceconfig.h"
#include "widgets/labelclick.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include "messageboxes.h"

#include <QPushButton>
#include <QToolButton>
#include <QWebFrame>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

QString pageText(QWebView *view)
{
    return view->page()->mainFrame()->toPlainText();
}

// The colour in the middle of the cover the track pane shows; 0 without one.
QRgb coverCentre(TreeBrowserInfo *info)
{
    const QPixmap shown = info->coverLabel()->pixmap(Qt::ReturnByValue);
    if (shown.isNull())
        return 0;
    const QImage image = shown.toImage();
    return image.pixel(image.width() / 2, image.height() / 2) & 0xffffff;
}

} // namespace

class TestVantreloCurrentlyPlaying : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsTheCurrentStreamAndStopAll();

private:
    FakeIcyServer m_icy;
    FakeHttpServer m_covers;
    QByteArray m_audio;
};

void TestVantreloCurrentlyPlaying::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    QVERIFY(m_covers.listen());
    FakeIcyServer::Stream first = threeTitleStation(m_audio, 0);
    // A long artist and title: the lyrics button's caption takes lines.
    first.titles = {{0, FakeIcyServer::streamTitle("Talk Artist - Morning Talk")}};
    first.headers = {{"icy-name", "Talk FM"}, {"icy-br", "128"}};
    m_icy.stream("/talk", first);
    FakeIcyServer::Stream second = threeTitleStation(m_audio, 0);
    second.titles = {{0, FakeIcyServer::streamTitle("Beta - Second Song")}};
    second.headers = {{"icy-name", "Beta FM"}, {"icy-br", "128"}};
    m_icy.stream("/beta", second);
    // The cover store finds a red cover for the first artist and never
    // answers for the second.
    const QByteArray album = "<albums><album><artist>Talk</artist><image>" + m_covers.baseUrl().toUtf8()
        + "/img/red.png</image><title>Morning</title></album></albums>";
    m_covers.route("GET", "/store", [album](const FakeHttpServer::Request &request) {
        if (request.query.contains("Beta")) {
            FakeHttpServer::Reply never;
            never.silent = true;
            return never;
        }
        return FakeHttpServer::Reply::text(200, album, "text/xml; charset=utf-8");
    });
    m_covers.route("GET", "/img/red.png", FakeHttpServer::Reply::png(300, 300, 0xd02020));
}

void TestVantreloCurrentlyPlaying::followsTheCurrentStreamAndStopAll()
{
    SettingsFixture fixture;
    installDatabaseTemplates(fixture);
    AppSettings &settings = fixture.settings();
    settings.SetDownloadCoverArtLyrics(true);
    settings.SetDownloadCoverArt(true);
    settings.SetCoverArtStoreUrl(m_covers.baseUrl() + QStringLiteral("/store?a={1}&t={2}&c={3}"));
    const BASS::WebServiceConfig saved = BASS::WebServiceConfig::global();
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);

    ProgramWindow window;
    // A search that never answers gives up soon here.
    window.setCoverBusyClearMs(300);
    window.scheduleDeferredStart();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(900, 624));

    // The page as a user opens it: a click on its row in the category list.
    TreeTabsFrame *tabs = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (tabs = window.treeTabsFrame()) && tabs->listTabs()->count() > 0; }, 10000));
    const QList<QListWidgetItem *> rows = tabs->listTabs()->findItems(QStringLiteral("Currently Playing"), Qt::MatchExactly);
    QCOMPARE(rows.size(), 1);
    tabs->listTabs()->scrollToItem(rows.first());
    QVERIFY(XdoTool::clickAt(tabs->listTabs()->viewport(), tabs->listTabs()->visualItemRect(rows.first()).center()));
    CurrentlyPlayingFrame *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = window.currentlyPlayingFrame()) && page->isVisible(), 10000);
    auto *track = qobject_cast<TreeBrowserFrame *>(page->trackPane());
    QVERIFY(track);
    TreeBrowserInfo *info = track->info();
    QWebView *station = page->stationInfoPanel()->infoFrame()->infoPage();
    QPushButton *lyrics = info->button(TreeBrowserInfo::LyricsButton);
    const QList<QToolButton *> pageButtons = page->pageButtons()->findChildren<QToolButton *>();
    QCOMPARE(pageButtons.size(), 4);
    QVERIFY2(TestSupport::cutCaptions(page).isEmpty(), qPrintable(TestSupport::cutCaptions(page).join('\n')));

    // The first station: its name, its track on the buttons, its cover.
    AppStream *talk = startAndWaitPlaying(window, stationFor("t1", "Talk FM", m_icy.url("/talk")));
    QVERIFY(talk);
    QTRY_VERIFY_WITH_TIMEOUT(lyrics->text().contains(QStringLiteral("Morning Talk")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(coverCentre(info), QRgb(0xd02020), 10000);
    QVERIFY(pageText(station).contains(QStringLiteral("Talk FM")));
    for (QToolButton *button : pageButtons)
        QVERIFY(button->isEnabled());
    QVERIFY2(TestSupport::cutCaptions(page).isEmpty(), qPrintable(TestSupport::cutCaptions(page).join('\n')));

    // The second station in its place: nothing of the first is left, and
    // its cover search, which never answers, ends in an empty cover.
    AppStream *beta = startAndWaitPlaying(window, stationFor("b1", "Beta FM", m_icy.url("/beta")));
    QVERIFY(beta);
    QTRY_VERIFY_WITH_TIMEOUT(lyrics->text().contains(QStringLiteral("Beta - Second Song")), 10000);
    QVERIFY(!lyrics->text().contains(QStringLiteral("Talk")));
    QVERIFY(!track->innerFrame()->headerText().contains(QStringLiteral("Talk")));
    QTRY_VERIFY_WITH_TIMEOUT(pageText(station).contains(QStringLiteral("Beta FM")), 5000);
    QVERIFY(!pageText(station).contains(QStringLiteral("Talk FM")));
    QVERIFY(m_covers.requestCount("/store") >= 2);
    QTRY_VERIFY_WITH_TIMEOUT(info->coverLabel()->text().isEmpty(), 5000);
    QCOMPARE(coverCentre(info), QRgb(0));
    QVERIFY2(TestSupport::cutCaptions(page).isEmpty(), qPrintable(TestSupport::cutCaptions(page).join('\n')));

    // File -> Stop All: no station, no track, no cover, no button to press.
    QVERIFY(pickFromMenuBar(window, {QStringLiteral("File"), QStringLiteral("Stop All")}));
    QTRY_VERIFY_WITH_TIMEOUT(!window.currentStream() || !window.currentStream()->isOpen(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(lyrics->text(), QStringLiteral("Lyrics"), 5000);
    QCOMPARE(info->button(TreeBrowserInfo::ArtistInfoButton)->text(), QStringLiteral("Artist Information"));
    QVERIFY(track->innerFrame()->headerText().isEmpty());
    QVERIFY(info->innerFrame()->headerText().isEmpty());
    QCOMPARE(coverCentre(info), QRgb(0));
    QVERIFY(!pageText(station).contains(QStringLiteral("Beta FM")));
    QVERIFY(!page->shownStream());
    for (QToolButton *button : pageButtons)
        QVERIFY(!button->isEnabled());
    QVERIFY2(TestSupport::cutCaptions(page).isEmpty(), qPrintable(TestSupport::cutCaptions(page).join('\n')));
    BASS::WebServiceConfig::global() = saved;
}

QTEST_MAIN(TestVantreloCurrentlyPlaying)
#include "tst_vantrelocurrentlyplaying.moc"
