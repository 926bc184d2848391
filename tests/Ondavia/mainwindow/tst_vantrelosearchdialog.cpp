// The File menu's "Search" on the real window: the dialog opens on the
// window's search history, the user types and picks from the Search
// button's menu, and the search reaches the station service or the
// Shoutcast directory; the window's merged list holds what they found and
// the search is saved with its kind.
#include "fakestationservice.h"
#include "streams/appstream.h"
#include "mainwindow/vantrelo.h"
#include "menurunner.h"
#include "environment.h"
#include "settingsfixture.h"
#include "search/searchcombobox.h"
#include "search/searchdlg.h"
#include "settings/searchhistory.h"
#include "windowplaytesthelpers.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using TestSupport::FakeStationService;

namespace {

class TestWindow : public WindowPlayTest::ProgramWindow
{
public:
    // The addresses the window was asked to open (none is opened).
    QStringList openedUrls;
    AppStream *connectURL(const QString &url, BASS::Song *song = nullptr) override
    {
        Q_UNUSED(song);
        openedUrls << url;
        return nullptr;
    }
};

QStringList resultNames(const Vantrelo &window)
{
    QStringList names;
    for (const auto &preset : window.searchResults())
        names << preset->stationName();
    return names;
}

} // namespace

class TestVantreloSearchDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void searchByCountryFromTheDialog();
    void shoutcastGenreSearchWithControlHeld();
    void clearHistoryAndOpenAddress();

private:
    // Opens the dialog through the File menu's "Search", types the text
    // and picks the entry of the Search button's menu; what the dialog
    // showed is in m_menuTexts.
    void searchThroughTheDialog(Vantrelo &window, const QString &text, const QString &entry);

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    QStringList m_menuTexts;
    bool m_dialogSeen = false;
};

void TestVantreloSearchDialog::init()
{
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    m_settings = std::make_unique<SettingsFixture>();
    WindowPlayTest::installDatabaseTemplates(*m_settings);
    m_service = std::make_unique<FakeStationService>();
    QVERIFY(m_service->listen());
    AppSettings &settings = m_settings->settings();
    settings.SetStationServiceUrl(m_service->baseUrl());
    settings.SetShoutcastApiUrl(m_service->shoutcastApiBase());
    settings.SetShoutcastWebUrl(m_service->shoutcastWebBase());
    settings.SetShoutcastProxyUrl(m_service->shoutcastProxyBase());
    settings.SetShoutcastDevKey(FakeStationService::shoutcastKey());
    m_menuTexts.clear();
    m_dialogSeen = false;
}

void TestVantreloSearchDialog::cleanup()
{
    m_service.reset();
    m_settings.reset();
}

void TestVantreloSearchDialog::searchThroughTheDialog(Vantrelo &window, const QString &text, const QString &entry)
{
    auto *action = window.findChild<QAction *>(QStringLiteral("actionSearch"));
    QVERIFY(action);
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({entry});
    QTimer::singleShot(0, this, [&, this] {
        auto *dialog = qobject_cast<SearchDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        m_dialogSeen = true;
        QLineEdit *edit = dialog->searchBox()->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, text);
        // The arrow part of the Search button opens its menu.
        QToolButton *button = dialog->searchButton();
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
        const QRect arrow =
            button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, arrow.center());
        // A menu closed without a choice would leave the dialog open.
        if (dialog->isVisible())
            dialog->reject();
    });
    action->trigger();
    QVERIFY(m_dialogSeen);
    QVERIFY2(picks.missed().isEmpty(), qPrintable(entry));
    QCOMPARE(picks.count(), 1);
    for (const QT_EXT::MenuEntry &shown : picks.last().entries)
        m_menuTexts << (shown.separator ? QStringLiteral("-") : shown.text);
}

void TestVantreloSearchDialog::searchByCountryFromTheDialog()
{
    FakeStationService::Station paris;
    paris.id = QStringLiteral("7001");
    paris.name = QStringLiteral("Paris Jazz");
    paris.country = QStringLiteral("France");
    paris.streams = {{QStringLiteral("1"), QStringLiteral("http://127.0.0.1:9/paris")}};
    FakeStationService::Station lyon = paris;
    lyon.id = QStringLiteral("7002");
    lyon.name = QStringLiteral("Radio Lyon");
    lyon.streams = {{QStringLiteral("2"), QStringLiteral("http://127.0.0.1:9/lyon")}};
    m_service->answer(FakeStationService::StationPage,
                      FakeStationService::whenField(QStringLiteral("search"), QStringLiteral("c:France")),
                      FakeStationService::stationsReply({paris, lyon}));

    TestWindow window;
    window.show();
    searchThroughTheDialog(window, QStringLiteral("France"), QStringLiteral("By Country"));
    QVERIFY(!QTest::currentTestFailed());
    // Neither an administrator nor Ctrl held: the user's menu.
    QCOMPARE(m_menuTexts, (QStringList{"By Name", "By Genre", "By Country", "By Country State", "-", "Open as URL",
                                       "-", "Clear history"}));

    QTRY_COMPARE_WITH_TIMEOUT(m_service->searches(), QStringList{QStringLiteral("c:France")}, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(resultNames(window), (QStringList{"Paris Jazz", "Radio Lyon"}), 10000);

    // The search is kept with its kind, in the window and in the settings.
    SavedSearchList saved;
    m_settings->settings().GetSearchHistory(saved);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0)->text(), QStringLiteral("France"));
    QCOMPARE(saved.at(0)->searchType(), QStringLiteral("c:"));
    QVERIFY(QSettings().value(QStringLiteral("Search")).toString().contains(QStringLiteral("\"c:\"")));
    QCOMPARE(window.searchHistory().size(), 1);
}

void TestVantreloSearchDialog::shoutcastGenreSearchWithControlHeld()
{
    m_service->answer(FakeStationService::ShoutcastGenreSearch,
                      FakeStationService::shoutcastReply({{QStringLiteral("1001"), QStringLiteral("Jazz FM"),
                                                           QStringLiteral("audio/aacp")},
                                                          {QStringLiteral("1002"), QStringLiteral("Smooth Jazz 24")}}));
    TestWindow window;
    window.show();
    {
        // Ctrl is held while the dialog opens.
        QT_EXT::ScopedKeyboardModifiers mods(Qt::ControlModifier);
        searchThroughTheDialog(window, QStringLiteral("Jazz"), QStringLiteral("Shoutcast"));
    }
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(m_menuTexts.contains(QStringLiteral("Shoutcast")));
    QCOMPARE(m_menuTexts.at(m_menuTexts.indexOf(QStringLiteral("Shoutcast")) - 1), QStringLiteral("-"));

    QTRY_COMPARE_WITH_TIMEOUT(m_service->hits(FakeStationService::ShoutcastGenreSearch), 1, 10000);
    const auto requests = m_service->requestsTo(FakeStationService::ShoutcastGenreSearch);
    QCOMPARE(requests.at(0).field(QStringLiteral("genre")), QStringLiteral("Jazz"));
    QCOMPARE(m_service->refused(), 0);
    // A Shoutcast search asks the station service nothing.
    QCOMPARE(m_service->hits(FakeStationService::ShoutcastNameSearch), 0);
    QTRY_COMPARE_WITH_TIMEOUT(resultNames(window), (QStringList{"Jazz FM", "Smooth Jazz 24"}), 10000);

    SavedSearchList saved;
    m_settings->settings().GetSearchHistory(saved);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0)->text(), QStringLiteral("Jazz"));
    QCOMPARE(saved.at(0)->searchType(), QStringLiteral("sc:"));
}

void TestVantreloSearchDialog::clearHistoryAndOpenAddress()
{
    TestWindow window;
    window.show();
    window.addSearchHistory(QStringLiteral("Blues"), QString());
    window.addSearchHistory(QStringLiteral("Texas"), QStringLiteral("s:"));
    QCOMPARE(window.searchHistory().size(), 2);

    // "Clear history" with an empty box empties the history and searches nothing.
    searchThroughTheDialog(window, QString(), QStringLiteral("Clear history"));
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(window.searchHistory().isEmpty());
    SavedSearchList saved;
    m_settings->settings().GetSearchHistory(saved);
    QVERIFY(saved.isEmpty());
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 0);

    QVERIFY(window.openedUrls.isEmpty());
    // "Open as URL" plays the address, trimmed, and keeps no search.
    searchThroughTheDialog(window, QStringLiteral("  http://127.0.0.1:9/live  "), QStringLiteral("Open as URL"));
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(window.openedUrls, QStringList{QStringLiteral("http://127.0.0.1:9/live")});
    QVERIFY(window.searchHistory().isEmpty());
}

QTEST_MAIN(TestVantreloSearchDialog)
#include "tst_vantrelosearchdialog.moc"
