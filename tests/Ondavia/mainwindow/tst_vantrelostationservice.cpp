// The main window and its station service client: the stream title
// exclusion rules are fetched at start, so a title matching one never shows;
// the next start reads them from the cache when the service is gone.
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "fakestationservice.h"
#include "mainwindow/vantrelo.h"
#include "metadataexclusionlist.h"
#include "metadatalistitem.h"
#include "presets/recentstationlist.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "presets/favoritestations.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "lineeditfilter.h"
#include "widgets/maininfopanel.h"
#include "windowplaytesthelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;
using namespace WindowPlayTest;

namespace {

using TestWindow = ProgramWindow;

} // namespace

class TestVantreloStationService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void excludedTitleNeverShows();
    void favouritesAreTheSharedStationRecords();
    // Last: it fills the process-wide rule list to its bound.
    void runawayExclusionListStaysBounded();

private:
    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloStationService::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    // Each title eight seconds of the stream after the one before.
    m_icy.stream("/titles", threeTitleStation(m_audio, 128000));
}

void TestVantreloStationService::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    g_recentStations.list().clear();
}

void TestVantreloStationService::cleanup()
{
    g_recentStations.list().clear();
    m_settings.reset();
}

void TestVantreloStationService::excludedTitleNeverShows()
{
    auto service = std::make_unique<FakeStationService>();
    QVERIFY(service->listen());
    service->answer(FakeStationService::ExcludeFile,
                    FakeStationService::xmlReply(FakeStationService::excludeListXml({{"Beta", ""}})));
    m_settings->settings().SetStationServiceUrl(service->baseUrl());
    QVERIFY(!BASS::MetaDataExclusionList::global().matches(QStringLiteral("Beta - Second Song")));

    {
        TestWindow window;
        window.show();
        QStringList titles;
        connect(&window, &QWidget::windowTitleChanged, this, [&titles](const QString &title) { titles << title; });
        window.slot_selectFavs();
        QTRY_COMPARE_WITH_TIMEOUT(service->hits(FakeStationService::ExcludeFile), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(BASS::MetaDataExclusionList::global().matches(QStringLiteral("Beta - Second Song")),
                                 10000);

        // The user clicks the status line of the now-playing panel, types
        // the station's address and presses Enter.
        auto *panel = window.findChild<MainInfoPanel *>();
        QVERIFY(panel);
        auto *status = panel->findChild<QLabel *>(QStringLiteral("lblStatus"));
        QVERIFY(status);
        QTest::mouseClick(status, Qt::LeftButton);
        auto *entry = panel->findChild<QT_EXT::LineEditFilter *>(QStringLiteral("QuickSearch"));
        QVERIFY(entry && entry->lineEdit());
        QTRY_VERIFY(entry->isVisible());
        // Keys reach the box that has the focus.
        QTest::keyClicks(entry, m_icy.url(QStringLiteral("/titles")));
        QCOMPARE(entry->lineEdit()->text(), m_icy.url(QStringLiteral("/titles")));
        QTest::keyClick(entry, Qt::Key_Return);

        QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().endsWith(QStringLiteral(" - Alpha - First Song")), 20000);
        // One Enter, one station.
        QCOMPARE(window.streamManager().count(), 1);
        QCOMPARE(m_icy.connections("/titles"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().endsWith(QStringLiteral(" - Gamma - Third Song")), 40000);
        const QStringList shown = titles.filter(QStringLiteral(" - "));
        QVERIFY2(shown.filter(QStringLiteral("Beta")).isEmpty(), qPrintable(shown.join(" | ")));
        QVERIFY(!shown.filter(QStringLiteral("Alpha")).isEmpty());
        if (AppStream *stream = window.currentStream())
            window.stopStream(stream, true, false);
    }

    // The next start, with the service gone: the rule comes from the cache.
    const int served = service->hits(FakeStationService::ExcludeFile);
    service.reset();
    TestWindow window;
    QVERIFY(window.stationService());
    QStringList rules;
    connect(window.stationService(), &BASS::BaseRadioAPI::signal_customFound, this,
            [&rules](int kind, const QObject *record) {
                const auto *rule = qobject_cast<const BASS::MetaDataListItem *>(record);
                if (kind == LumetraAPI::TypeExcludeList && rule)
                    rules << rule->Text();
            });
    window.slot_selectFavs();
    QTRY_COMPARE_WITH_TIMEOUT(rules, QStringList{QStringLiteral("Beta")}, 5000);
    QCOMPARE(served, 1);
}

void TestVantreloStationService::favouritesAreTheSharedStationRecords()
{
    g_favoriteStations.add(stationFor(QStringLiteral("FAVSHARE1"), QStringLiteral("Shared FM"),
                                      QStringLiteral("http://127.0.0.1:9/shared")));
    TestWindow window;
    window.slot_selectFavs();
    const QSharedPointer<Preset> favourite = g_favoriteStations.find(QStringLiteral("FAVSHARE1"));
    QVERIFY(favourite);
    QCOMPARE(findFavoriteStation(QStringLiteral("FAVSHARE1")).data(), favourite.data());

    // A station list that reports it hands on the favourite itself.
    QVERIFY(window.stationService());
    PresetPtr handedOn;
    connect(window.stationService(), &LumetraAPI::signal_presetFound, this,
            [&handedOn](const PresetPtr &preset) { handedOn = preset; });
    FakeStationService::Station station;
    station.id = QStringLiteral("FAVSHARE1");
    station.name = QStringLiteral("Shared FM Renamed");
    station.streams << FakeStationService::Stream{QStringLiteral("s1"), QStringLiteral("http://127.0.0.1:9/shared")};
    QList<FakeStationService::Station> list{station, station};
    list[0].id = QStringLiteral("OTHER1");
    // The first station of a text stays with the caller; the second is
    // handed on.
    window.stationService()->parseText(QString::fromUtf8(FakeStationService::stationsXml(list)));
    QVERIFY(handedOn);
    QCOMPARE(handedOn.data(), favourite.data());
    QCOMPARE(favourite->stationName(), QStringLiteral("Shared FM Renamed"));
    g_favoriteStations.stations().remove(QStringLiteral("FAVSHARE1"));
}

void TestVantreloStationService::runawayExclusionListStaysBounded()
{
    using BASS::MetaDataExclusionList;
    MetaDataExclusionList &rules = MetaDataExclusionList::global();
    const int before = rules.count();
    QVERIFY(before < MetaDataExclusionList::MaxRules - 2);
    const int room = MetaDataExclusionList::MaxRules - before;

    // Three rules, one of them too long to be a title pattern, 2000 times
    // over; then far more rules than the list holds.
    const QString overlong(MetaDataExclusionList::MaxRuleLength + 1, QLatin1Char('z'));
    FakeStationService service;
    QVERIFY(service.listen());
    service.answer(FakeStationService::ExcludeFile,
                   FakeStationService::xmlReply(FakeStationService::floodedExcludeListXml(
                       {{"Delta", ""}, {"Station Jingle", "Abs"}, {overlong, ""}}, 2000,
                       2 * MetaDataExclusionList::MaxRules)));
    m_settings->settings().SetStationServiceUrl(service.baseUrl());

    TestWindow window;
    window.show();
    window.slot_selectFavs();
    QTRY_COMPARE_WITH_TIMEOUT(service.hits(FakeStationService::ExcludeFile), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rules.count(), MetaDataExclusionList::MaxRules, 30000);

    // The rules that matter are in; each repeat and the long rule took no
    // room, so the distinct rules filled exactly what was left.
    QVERIFY(rules.matches(QStringLiteral("Delta - Fourth Song")));
    QVERIFY(rules.matches(QStringLiteral("Station Jingle")));
    QVERIFY(!rules.matches(overlong));
    QVERIFY(rules.matches(QStringLiteral("flood-%1;").arg(room - 3)));
    QVERIFY(!rules.matches(QStringLiteral("flood-%1;").arg(room - 2)));
}

QTEST_MAIN(TestVantreloStationService)
#include "tst_vantrelostationservice.moc"
