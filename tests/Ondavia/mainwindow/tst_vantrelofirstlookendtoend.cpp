// What a new user meets first in the real window, on a real X server with
// the pointer and the keys (xdotool), the station service and the stations
// on loopback: the flags of "United States" and "United Kingdom" in the
// Featured list; the country names of the Browse tab's countries page and
// the station names of the HTML lists answering a click and a double click;
// the Recording page's Encoding box following the Recording Output chosen.
#include "browser/browsercategory.h"
#include "browser/listwidgetbase.h"
#include "categories/treetabsframe.h"
#include "dialogs/mp3encodingpage.h"
#include "dialogs/settingspanel.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "htmlviews/weatherbrowserpage.h"
#include "messageboxes.h"
#include "panels/treecountriesframe.h"
#include "panels/treefeaturedframe.h"
#include "panels/treefeaturedview.h"
#include "panels/treequicksearchframe.h"
#include "panels/treesearchlistview.h"
#include "queuedmarker.h"
#include "requirements.h"
#include "stationlistfixture.h"
#include "webserviceconfig.h"
#include "widgets/tabwidgetsearch.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;
using TestSupport::MenuPicker;
using TestSupport::XdoTool;
using namespace TestSupport::StationListFixture;
using namespace WindowPlayTest;

namespace {

QListWidgetItem *rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; list && row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return list->item(row);
    }
    return nullptr;
}

// Opens the settings panel from the menu bar and hands it to the step,
// which ends with the panel's OK.
template <class Step>
bool withSettingsPanel(Vantrelo &window, Step step)
{
    auto done = std::make_shared<bool>(false);
    QTimer::singleShot(0, &window, [done, step] {
        if (!QTest::qWaitFor([] { return qobject_cast<SettingsPanel *>(QApplication::activeModalWidget()); }, 5000))
            return;
        auto *panel = qobject_cast<SettingsPanel *>(QApplication::activeModalWidget());
        step(*panel);
        *done = true;
        QTest::mouseClick(panel->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    if (!pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionSettings")))))
        return false;
    return QTest::qWaitFor([done] { return *done; }, 10000);
}

} // namespace

class TestVantreloFirstLookEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void flagsOfUnitedStatesAndKingdomShow();

private:
    void showWindow(ProgramWindow &window);
    bool clickCategory(ProgramWindow &window, const QString &title);
    TreeFeaturedView *openFeatured(ProgramWindow &window);

    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    BASS::WebServiceConfig m_savedConfig;
};

void TestVantreloFirstLookEndToEnd::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    m_icy.stream("/one", threeTitleStation(m_audio, 128000));
    m_icy.stream("/two", threeTitleStation(m_audio, 128000));
}

void TestVantreloFirstLookEndToEnd::init()
{
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetDownloadCoverArt(false);
    m_service = std::make_unique<FakeStationService>();
    QVERIFY(m_service->listen());
    m_settings->settings().SetStationServiceUrl(m_service->baseUrl());
    // The Featured list: two stations of the countries whose flags are
    // named otherwise, one of France.
    QList<FakeStationService::Station> featured;
    featured << FakeStationService::station(QStringLiteral("F01"), QStringLiteral("Alpha One"), m_icy.url("/one"))
             << FakeStationService::station(QStringLiteral("F02"), QStringLiteral("Bravo Two"), m_icy.url("/two"))
             << FakeStationService::station(QStringLiteral("F03"), QStringLiteral("Charlie Three"),
                                            QStringLiteral("http://127.0.0.1:9/F03"));
    featured[0].country = QStringLiteral("United States");
    featured[1].country = QStringLiteral("United Kingdom");
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("NEWID()"),
                      FakeStationService::stationsReply(featured));
}

void TestVantreloFirstLookEndToEnd::cleanup()
{
    m_service.reset();
    m_settings.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
}

void TestVantreloFirstLookEndToEnd::showWindow(ProgramWindow &window)
{
    window.scheduleDeferredStart();
    QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
}

bool TestVantreloFirstLookEndToEnd::clickCategory(ProgramWindow &window, const QString &title)
{
    TreeTabsFrame *frame = nullptr;
    if (!QTest::qWaitFor([&] { return (frame = window.treeTabsFrame()) && frame->listTabs()->count() > 0; }, 10000))
        return false;
    TreeListTabs *categories = frame->listTabs();
    QListWidgetItem *row = rowOf(categories, title);
    if (!row)
        return false;
    categories->scrollToItem(row);
    return XdoTool::clickAt(categories->viewport(), categories->visualItemRect(row).center());
}

TreeFeaturedView *TestVantreloFirstLookEndToEnd::openFeatured(ProgramWindow &window)
{
    if (!clickCategory(window, QStringLiteral("Featured Stations")))
        return nullptr;
    auto *page = qobject_cast<TreeFeaturedFrame *>(window.categoryPanel(BrowserCategory::Featured));
    TreeFeaturedView *view = page ? page->featuredView() : nullptr;
    if (!view || !QTest::qWaitFor([view] { return view->isVisible() && view->shownStations().size() == 3; }, 10000))
        return nullptr;
    if (!QTest::qWaitFor([view] { return !view->documentElement().findFirst(sel("idStationName", "F02")).isNull(); },
                         10000))
        return nullptr;
    return view;
}

void TestVantreloFirstLookEndToEnd::flagsOfUnitedStatesAndKingdomShow()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    showWindow(window);
    TreeFeaturedView *view = openFeatured(window);
    QVERIFY(view);
    const struct
    {
        const char *id;
        const char *picture;
    } rows[] = {{"F01", "USA.gif"}, {"F02", "UK.gif"}, {"F03", "France.gif"}};
    for (const auto &row : rows) {
        QWebElement flag = view->documentElement().findFirst(sel("idStationCountry", row.id) + QStringLiteral(" img"));
        QVERIFY2(!flag.isNull(), row.id);
        QCOMPARE(flag.attribute(QStringLiteral("src")),
                 QStringLiteral("qrc:/Flags/Resources/Flags/") + QLatin1String(row.picture));
        // The picture is there: the page drew it.
        QTRY_VERIFY2(flag.evaluateJavaScript(QStringLiteral("this.complete && this.naturalWidth > 0")).toBool(),
                     row.id);
    }
    QVERIFY(boxes.requests().isEmpty());
}

QTEST_MAIN(TestVantreloFirstLookEndToEnd)
#include "tst_vantrelofirstlookendtoend.moc"
