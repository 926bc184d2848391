// The station results page of the real window: the user types "c:France"
// into the now-playing panel's status line and presses Enter; the status bar
// reads "Searching..." while the station service answers, then the list of
// the reply's stations is the library area's page. A click on the third
// row's play icon plays the loopback ICY station over one connection, a
// second click stops it.
#include "core/appstream.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "htmlviews/treestationview.h"
#include "messageboxes.h"
#include "requirements.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "webserviceconfig.h"
#include "windowplaytesthelpers.h"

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

FakeStationService::Station serviceStation(const QString &id, const QString &name, const QString &url)
{
    FakeStationService::Station s;
    s.id = id;
    s.name = name;
    s.genre = QStringLiteral("Pop");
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
        if (m_audio.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("the ffmpeg program is needed for the fixtures");
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        }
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

    void typedCountrySearchListsAndPlaysFromTheRow()
    {
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "c:France"),
                          FakeStationService::stationsReply(
                              {serviceStation(QStringLiteral("FR2"), QStringLiteral("Bravo Paris"),
                                              QStringLiteral("http://127.0.0.1:9/FR2")),
                               serviceStation(QStringLiteral("FR3"), QStringLiteral("Charlie Loop"), m_icy.url("/live")),
                               serviceStation(QStringLiteral("FR1"), QStringLiteral("Alpha Lyon"),
                                              QStringLiteral("http://127.0.0.1:9/FR1"))}));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList messages;
        connect(window.statusBar(), &QStatusBar::messageChanged, this,
                [&messages](const QString &text) { messages << text; });
        QVERIFY(typeIntoStatusLine(window, QStringLiteral("c:France")));

        TreeStationView *view = window.stationListView();
        auto *library = qobject_cast<QStackedWidget *>(view->parentWidget());
        QVERIFY(library);
        QCOMPARE(library->currentWidget(), view);
        QVERIFY(m_service->waitForHits(FakeStationService::StationPage, 1, 10000));
        QCOMPARE(m_service->lastRequest().field("search"), QStringLiteral("c:France"));
        QTRY_VERIFY_WITH_TIMEOUT(messages.contains(QStringLiteral("Searching...")), 10000);
        // Page 1, sorted by name, once the reply is in.
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded(), 10000);
        QCOMPARE(rowNames(view), (QStringList{"Alpha Lyon", "Bravo Paris", "Charlie Loop"}));
        QTRY_VERIFY_WITH_TIMEOUT(!view->documentElement().findFirst(sel("idListenImage", QStringLiteral("FR3"))).isNull(),
                                 10000);
        QVERIFY(view->documentElement().toPlainText().contains(QStringLiteral("Charlie Loop")));

        // Row 3's play icon, shown while the pointer is over the row.
        QWebElement play = showPlayIcon(view, QStringLiteral("FR3"));
        QVERIFY(!play.geometry().isEmpty());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onScreen(view, play));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QVERIFY(window.isStationOpen(QStringLiteral("FR3")));
        QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().contains(QStringLiteral("Charlie Loop")), 10000);
        QCOMPARE(m_icy.connections("/live"), 1);

        // The same icon again stops it.
        play = showPlayIcon(view, QStringLiteral("FR3"));
        QVERIFY(!play.geometry().isEmpty());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onScreen(view, play));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isStationOpen(QStringLiteral("FR3")), 10000);
        QCOMPARE(m_icy.connections("/live"), 1);
    }
};

QTEST_MAIN(TestVantreloStationResults)
#include "tst_vantrelostationresults.moc"
