// An HTML station list of the window, the Featured Stations page, filled
// by the station service: the status bar reads "Searching..." while the
// service answers, then the page lists the reply's stations. A click on the
// third row's play icon plays the loopback ICY station over one connection,
// the information panel links the station's name as text, a second click
// stops it; a right click opens the station menu, whose "Set default stream"
// makes the AAC stream current, and a genre link's "Filter" narrows the list.
#include "streams/appstream.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "featuredpage.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/stationinfopanel.h"
#include "htmlviews/treestationview.h"
#include "menurunner.h"
#include "presets/presetstream.h"
#include "station.h"
#include "messageboxes.h"
#include "requirements.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "webserviceconfig.h"
#include "windowplaytesthelpers.h"

#include <QContextMenuEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;
using namespace TestSupport::StationListFixture;
using namespace WindowPlayTest;

namespace {

FakeStationService::Station serviceStation(const QString &id, const QString &name, const QString &url,
                                          const QString &genre = QStringLiteral("Pop"))
{
    FakeStationService::Station s;
    s.id = id;
    s.name = name;
    s.genre = genre;
    s.country = QStringLiteral("France");
    s.streams << FakeStationService::Stream{id + QStringLiteral("-s"), url};
    return s;
}

// Moves the pointer over the station's row until its play icon shows.
QWebElement showPlayIcon(TreeStationView *view, const QString &id)
{
    QWebElement play = view->documentElement().findFirst(sel("idListenImage", id));
    QWebElement cell = play;
    while (!cell.isNull() && cell.tagName() != QLatin1String("TD"))
        cell = cell.parent();
    if (cell.isNull())
        return play;
    const QPoint at = onScreen(view, cell);
    QTest::mouseMove(view, at - QPoint(cell.geometry().width() / 4, 0));
    QTest::mouseMove(view, at);
    QTest::qWaitFor([&] { return !play.geometry().isEmpty(); }, 5000);
    return play;
}

QStringList rowNames(TreeStationView *view)
{
    QStringList names;
    for (const PresetPtr &p : view->shownStations())
        names << p->stationName();
    return names;
}

} // namespace

class TestVantreloStationResults : public QObject
{
    Q_OBJECT

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    BASS::WebServiceConfig m_savedConfig;

private slots:
    void initTestCase()
    {
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(m_audio, 128000));
    }

    void init()
    {
        m_savedConfig = BASS::WebServiceConfig::global();
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        m_service = std::make_unique<FakeStationService>();
        QVERIFY(m_service->listen());
        m_settings->settings().SetStationServiceUrl(m_service->baseUrl());
    }

    void cleanup()
    {
        m_service.reset();
        m_settings.reset();
        BASS::WebServiceConfig::global() = m_savedConfig;
    }

    void serviceListPlaysFromTheRow()
    {
        // The station that plays: its name holds markup characters, and a
        // second stream (AAC 64) beside its MP3 one, which the directory
        // makes current.
        FakeStationService::Station loop =
            serviceStation(QStringLiteral("FR3"), QStringLiteral("Charlie <Loop> & Co"), m_icy.url("/live"));
        loop.streams.prepend(FakeStationService::Stream{QStringLiteral("FR3-aac"), m_icy.url("/live-aac"),
                                                        QStringLiteral("64"), BASS::StreamTypeAAC});
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("NEWID()"),
                          FakeStationService::stationsReply(
                              {serviceStation(QStringLiteral("FR2"), QStringLiteral("Bravo Paris"),
                                              QStringLiteral("http://127.0.0.1:9/FR2"), QStringLiteral("Jazz")),
                               loop,
                               serviceStation(QStringLiteral("FR1"), QStringLiteral("Alpha Lyon"),
                                              QStringLiteral("http://127.0.0.1:9/FR1"))}));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The start-up the program schedules makes the browser's pages, the
        // "Currently Playing" one with the station information among them.
        window.scheduleDeferredStart();
        QTRY_VERIFY_WITH_TIMEOUT(window.currentlyPlayingFrame(), 10000);

        QStringList messages;
        connect(window.statusBar(), &QStatusBar::messageChanged, this,
                [&messages](const QString &text) { messages << text; });
        // The page, asking the station service with its own client.
        TreeStationView *view = FeaturedPage::open(window, 3);
        QVERIFY(view);
        QVERIFY(messages.contains(QStringLiteral("Searching...")));
        // Page 1, sorted by name, once the reply is in.
        QCOMPARE(rowNames(view), (QStringList{"Alpha Lyon", "Bravo Paris", "Charlie <Loop> & Co"}));
        QTRY_VERIFY_WITH_TIMEOUT(!view->documentElement().findFirst(sel("idListenImage", QStringLiteral("FR3"))).isNull(),
                                 10000);
        QVERIFY(view->documentElement().toPlainText().contains(QStringLiteral("Charlie <Loop> & Co")));
        QCOMPARE(view->documentElement().findAll(QStringLiteral("loop")).count(), 0);

        // Row 3's play icon, shown while the pointer is over the row.
        QWebElement play = showPlayIcon(view, QStringLiteral("FR3"));
        QVERIFY(!play.geometry().isEmpty());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onScreen(view, play));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QVERIFY(window.isStationOpen(QStringLiteral("FR3")));
        QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().contains(QStringLiteral("Charlie <Loop> & Co")), 10000);
        QCOMPARE(m_icy.connections("/live"), 1);

        // The station information panel links a web search for the name,
        // the name shown as text.
        WeatherBrowserPage *info = window.currentlyPlayingFrame()->stationInfoPanel()->infoFrame()->infoPage();
        QWebElement anchor;
        QTRY_VERIFY_WITH_TIMEOUT(!(anchor = info->documentElement().findFirst(QStringLiteral("a"))).isNull(), 10000);
        QCOMPARE(anchor.toPlainText(), QStringLiteral("Charlie <Loop> & Co"));
        QCOMPARE(info->documentElement().findAll(QStringLiteral("loop")).count(), 0);
        QVERIFY(QUrl(anchor.attribute(QStringLiteral("href")))
                    .toString(QUrl::FullyEncoded)
                    .endsWith(QStringLiteral("q=Charlie%20%3CLoop%3E%20%26%20Co")));

        // The same icon again stops it.
        play = showPlayIcon(view, QStringLiteral("FR3"));
        QVERIFY(!play.geometry().isEmpty());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onScreen(view, play));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isStationOpen(QStringLiteral("FR3")), 10000);
        QCOMPARE(m_icy.connections("/live"), 1);

        // A right click on the row's play icon opens the station menu; its
        // "Set default stream" sub-menu makes the AAC stream current.
        {
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({QStringLiteral("Set default stream"), QStringLiteral("AAC - 64")});
            play = showPlayIcon(view, QStringLiteral("FR3"));
            const QPoint at = onScreen(view, play);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
            QCoreApplication::sendEvent(view, &event);
            QCOMPARE(picks.count(), 1);
            QStringList texts;
            for (const QT_EXT::MenuEntry &entry : picks.requests().first().entries)
                texts << QString(entry.text).remove(QLatin1Char('&'));
            QCOMPARE(texts.first(), QStringLiteral("Play"));
            QVERIFY(texts.contains(QStringLiteral("Add to Favorites")));
            QVERIFY(picks.missed().isEmpty());
            const PresetStreamPtr current = view->findStation(QStringLiteral("FR3"))->currentStream();
            QVERIFY(current);
            QCOMPARE(current->streamType(), int(BASS::StreamTypeAAC));
            QCOMPARE(current->streamId(), QStringLiteral("FR3-aac"));
            // Choosing a stream plays nothing.
            QVERIFY(!window.isStationOpen(QStringLiteral("FR3")));
        }

        // A genre link's "Filter" keeps the stations of that genre.
        {
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({QStringLiteral("Filter")});
            QWebElement genre;
            for (const QWebElement &a : view->documentElement().findAll(QStringLiteral("a"))) {
                if (a.attribute(QStringLiteral("href")).contains(QStringLiteral("cmd17_Pop"))
                    && !a.geometry().isEmpty()) {
                    genre = a;
                    break;
                }
            }
            QVERIFY(!genre.isNull());
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onScreen(view, genre));
            QTRY_COMPARE_WITH_TIMEOUT(picks.count(), 1, 5000);
            QVERIFY(picks.missed().isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(rowNames(view), (QStringList{"Alpha Lyon", "Charlie <Loop> & Co"}), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!view->documentElement().toPlainText().contains(QStringLiteral("Bravo Paris")),
                                     5000);
        }
    }
};

QTEST_MAIN(TestVantreloStationResults)
#include "tst_vantrelostationresults.moc"
