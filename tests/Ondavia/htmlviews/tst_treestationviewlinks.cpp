// The HTML station list's link commands offscreen: each link of a row goes
// to the main window (recorded by the fake window), to the view itself or to
// the desktop opener; the country, genre and tag links offer Filter, Search
// and Featured; a station menu entry does what its link does; the station
// service's requests show their status texts, loading page and error pages.
#include "htmlviews/treestationview.h"

#include "baseradioxmlrequest.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "station.h"
#include "stationservice/lumetraapi.h"

#include "environment.h"
#include "fakehttpserver.h"
#include "fakemainwindow.h"
#include "fakestationservice.h"
#include "settings/appsettings.h"
#include "useraccount.h"
#include "webserviceconfig.h"
#include "menurunner.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "urlcapture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>

#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeMainWindow;
using TestSupport::FakeStationService;
using TestSupport::UrlCapture;
using namespace TestSupport::StationListFixture;

namespace {

// Menu entries as the user reads them: "-" for a separator, a sub-menu as
// "title>entry|entry", accelerators left out.
QStringList menuTexts(const QList<QT_EXT::MenuEntry> &entries)
{
    QStringList texts;
    for (const QT_EXT::MenuEntry &entry : entries) {
        if (entry.separator) {
            texts << QStringLiteral("-");
            continue;
        }
        QString text = QString(entry.text).remove(QLatin1Char('&'));
        if (!entry.children.isEmpty()) {
            QStringList children = menuTexts(entry.children);
            text += QLatin1Char('>') + children.join(QLatin1Char('|'));
        }
        texts << text;
    }
    return texts;
}

// Station S1 with up to three streams: MP3 128 (current), AAC 64, MP3 64.
PresetPtr threeStreams(int count)
{
    auto preset = PresetPtr::create();
    preset->setStationId(QStringLiteral("S1"));
    preset->setStationName(QStringLiteral("One"));
    const struct { const char *id; int type; int kbps; } streams[] = {
        {"a", BASS::StreamTypeMP3, 128}, {"b", BASS::StreamTypeAAC, 64}, {"c", BASS::StreamTypeMP3, 64}};
    for (int i = 0; i < count && i < 3; ++i) {
        PresetStream stream;
        stream.setStreamId(QLatin1String(streams[i].id));
        stream.setUrl(QStringLiteral("http://radio.invalid/") + QLatin1String(streams[i].id));
        stream.setStreamType(streams[i].type);
        stream.setBitrate(streams[i].kbps);
        preset->addStream(stream, i == 0);
    }
    return preset;
}

FakeStationService::Station serviceStation(const char *id, const char *name)
{
    FakeStationService::Station s;
    s.id = QLatin1String(id);
    s.name = QLatin1String(name);
    s.country = QStringLiteral("France");
    s.streams << FakeStationService::Stream{s.id + QStringLiteral("-a"), QStringLiteral("http://127.0.0.1:9/") + s.id};
    return s;
}

// Points the station service client at the fake for a scope.
struct ScopedServiceConfig
{
    explicit ScopedServiceConfig(const FakeStationService &service) : saved(BASS::WebServiceConfig::global())
    {
        service.applyTo(BASS::WebServiceConfig::global());
    }
    ~ScopedServiceConfig() { BASS::WebServiceConfig::global() = saved; }
    BASS::WebServiceConfig saved;
};

// Page 1 after a search comes only from the view's first-page timer: with
// that timer idle and the events queued so far handled, none is on its way.
bool noFirstPageComing(TreeStationView &view)
{
    bool handled = false;
    QTimer::singleShot(0, &view, [&handled] { handled = true; });
    if (!QTest::qWaitFor([&handled] { return handled; }, 5000))
        return false;
    const auto *timer = view.findChild<QTimer *>(QStringLiteral("firstPageTimer"));
    return !timer || !timer->isActive();
}

} // namespace

class TestTreeStationViewLinks : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_settings.reset(new SettingsFixture); }
    void cleanup() { m_settings.reset(); }

    void linkGoesWhereItsCommandSays_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("favoritesMode");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("website");
        QTest::addColumn<QStringList>("pick");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("opened");

        const auto cmd = [](const char *command, const QString &id) {
            return WebBrowserPage::internalLink(QLatin1String(command), id);
        };
        const QString s1 = QStringLiteral("S1");
        const QString none;
        QTest::newRow("page link stays in the page")
            << cmd("cmd1", "2") << false << false << none << QStringList() << none << QVariantList() << QStringList();
        QTest::newRow("outside link goes to the opener")
            << QStringLiteral("https://example.org/page") << false << false << none << QStringList() << none
            << QVariantList() << QStringList{QStringLiteral("https://example.org/page")};
        QTest::newRow("placeholder without a command")
            << (WebBrowserPage::linkBase() + QStringLiteral("nothing")) << false << false << none << QStringList()
            << none << QVariantList() << QStringList();
        QTest::newRow("unknown station id")
            << cmd("cmd6", "NOPE") << false << false << none << QStringList() << none << QVariantList()
            << QStringList();
        QTest::newRow("unknown command")
            << cmd("cmd99", s1) << false << false << none << QStringList() << none << QVariantList() << QStringList();
        QTest::newRow("play a station that is not open")
            << cmd("cmd6", s1) << false << false << none << QStringList() << QStringLiteral("connectPreset")
            << QVariantList{s1, true, true, quintptr(0), false, false} << QStringList();
        QTest::newRow("play an open station stops it, asking")
            << cmd("cmd6", s1) << false << true << none << QStringList() << QStringLiteral("stopStationId")
            << QVariantList{s1, true} << QStringList();
        QTest::newRow("add to favourites without a question")
            << cmd("cmd7", s1) << false << false << none << QStringList() << QStringLiteral("addToFavoritesPrompt")
            << QVariantList{s1, false} << QStringList();
        QTest::newRow("remove from favourites")
            << cmd("cmd8", s1) << false << false << none << QStringList()
            << QStringLiteral("removeFromFavoritesPrompt") << QVariantList{s1} << QStringList();
        QTest::newRow("properties read-only outside the favourites")
            << cmd("cmd13", s1) << false << false << none << QStringList() << QStringLiteral("showStationProperties")
            << QVariantList{s1, true} << QStringList();
        QTest::newRow("properties editable in the favourites")
            << cmd("cmd13", s1) << true << false << none << QStringList() << QStringLiteral("showStationProperties")
            << QVariantList{s1, false} << QStringList();
        QTest::newRow("look up")
            << cmd("cmd14", s1) << false << false << none << QStringList() << QStringLiteral("lookUpStation")
            << QVariantList{s1, true} << QStringList();
        QTest::newRow("quick preset")
            << cmd("cmd32", s1) << false << false << none << QStringList() << QStringLiteral("addToQuickPresets")
            << QVariantList{s1} << QStringList();
        QTest::newRow("off the toolbar by id")
            << cmd("cmd25", s1) << false << false << none << QStringList()
            << QStringLiteral("removeStationFromToolbar") << QVariantList{s1} << QStringList();
        QTest::newRow("schedules")
            << cmd("cmd23", s1) << false << false << none << QStringList() << QStringLiteral("showStationSchedules")
            << QVariantList{s1} << QStringList();
        QTest::newRow("country with blanks searched trimmed")
            << cmd("cmd18", QStringLiteral("  France  ")) << false << false << none
            << QStringList{QStringLiteral("Search")} << QStringLiteral("playText")
            << QVariantList{QStringLiteral("France"), QStringLiteral("country:"), true} << QStringList();
        QTest::newRow("country with blanks featured trimmed")
            << cmd("cmd18", QStringLiteral(" France ")) << false << false << none
            << QStringList{QStringLiteral("Featured")} << QStringLiteral("showFeaturedSearch")
            << QVariantList{QStringLiteral("France"), QString()} << QStringList();
        QTest::newRow("genre searched")
            << cmd("cmd17", QStringLiteral("Rock")) << false << false << none << QStringList{QStringLiteral("Search")}
            << QStringLiteral("playText") << QVariantList{QStringLiteral("Rock"), QStringLiteral("g:"), true}
            << QStringList();
        QTest::newRow("tag searched")
            << cmd("cmd19", QStringLiteral("live")) << false << false << none << QStringList{QStringLiteral("Search")}
            << QStringLiteral("playText") << QVariantList{QStringLiteral("live"), QStringLiteral("t:"), true}
            << QStringList();
        QTest::newRow("value menu closed without a choice")
            << cmd("cmd17", QStringLiteral("Rock")) << false << false << none << QStringList() << none
            << QVariantList() << QStringList();
        QTest::newRow("web site over https")
            << cmd("cmd20", s1) << false << false << QStringLiteral("https://radio.example/") << QStringList() << none
            << QVariantList() << QStringList{QStringLiteral("https://radio.example/")};
        QTest::newRow("javascript web site is ignored")
            << cmd("cmd20", s1) << false << false << QStringLiteral("javascript:alert(1)") << QStringList() << none
            << QVariantList() << QStringList();
        QTest::newRow("file web site is ignored")
            << cmd("cmd20", s1) << false << false << QStringLiteral("file:///etc/passwd") << QStringList() << none
            << QVariantList() << QStringList();
        QTest::newRow("reload without a search asks the window nothing")
            << cmd("cmd16", s1) << false << false << none << QStringList() << none << QVariantList() << QStringList();
    }

    void linkGoesWhereItsCommandSays()
    {
        QFETCH(QString, link);
        QFETCH(bool, favoritesMode);
        QFETCH(bool, open);
        QFETCH(QString, website);
        QFETCH(QStringList, pick);
        QFETCH(QString, call);
        QFETCH(QVariantList, args);
        QFETCH(QStringList, opened);

        FakeMainWindow window;
        UrlCapture urls({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")});
        QT_EXT::ScopedMenuPicks picks;
        if (!pick.isEmpty())
            picks.pick(pick);
        TreeStationView view;
        view.setFavoritesMode(favoritesMode);
        PresetPtr station = TestSupport::StationListFixture::station(QStringLiteral("S1"), QStringLiteral("One"));
        station->setWebsite(website);
        view.addStationEntry(station, false);
        view.setLoaded(true);
        if (open)
            window.openStations << QStringLiteral("S1");

        bool accept = true;
        view.linkClicked(QUrl(link), accept);
        QVERIFY(!accept);
        QVERIFY(picks.missed().isEmpty());
        // Only the call named; the intake asks nothing of the window.
        if (call.isEmpty()) {
            QCOMPARE(window.names(), QStringList());
        } else {
            QCOMPARE(window.names(), QStringList{call});
            QCOMPARE(window.calls(call).first(), args);
        }
        QCOMPARE(urls.texts(), opened);
    }

    void valueMenuOffersFilterSearchFeatured()
    {
        FakeMainWindow window;
        QT_EXT::ScopedMenuPicks picks;
        TreeStationView view;
        for (const PresetPtr &p : mixedStations())
            view.addStationEntry(p, false);
        view.setLoaded(true);
        picks.pick({QStringLiteral("Filter")});
        bool accept = true;
        view.linkClicked(QUrl(WebBrowserPage::internalLink(QStringLiteral("cmd18"), QStringLiteral(" France "))),
                         accept);
        QCOMPARE(picks.count(), 1);
        QStringList texts;
        for (const QT_EXT::MenuEntry &entry : picks.last().entries)
            texts << (entry.separator ? QStringLiteral("-") : entry.text);
        QCOMPARE(texts, (QStringList{"Filter", "-", "Search", "-", "Featured"}));
        // Every third station of the set is in France: 8 of 25.
        QCOMPARE(view.filteredStations().size(), 8);
        for (const PresetPtr &p : view.filteredStations())
            QCOMPARE(p->country(), QStringLiteral("France"));
        QCOMPARE(window.names(), QStringList());
    }

    void menuEntryDoesWhatItsLinkDoes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("call");
        QTest::newRow("play") << "cmd6" << "connectPreset";
        QTest::newRow("favourite") << "cmd7" << "addToFavoritesPrompt";
        QTest::newRow("schedule") << "cmd22" << "addSchedule";
        QTest::newRow("toolbar") << "cmd24" << "addStationToToolbar";
        QTest::newRow("tunein") << "cmd21" << "searchTuneIn";
    }

    void menuEntryDoesWhatItsLinkDoes()
    {
        QFETCH(QString, command);
        QFETCH(QString, call);
        FakeMainWindow byLink;
        TreeStationView view;
        view.addStationEntry(station(QStringLiteral("S1"), QStringLiteral("One")), false);
        bool accept = true;
        view.linkClicked(QUrl(WebBrowserPage::internalLink(command, QStringLiteral("S1"))), accept);
        const auto linkLog = byLink.log;

        FakeMainWindow byMenu;
        QT_EXT::ScopedMenuPicks picks;   // the menu closes without a choice
        view.showStationMenu(*view.findStation(QStringLiteral("S1")));
        QAction action(QStringLiteral("entry"), nullptr);
        action.setData(command);
        view.slot_contextMenu(&action);
        QCOMPARE(byMenu.names(), QStringList{call});
        QCOMPARE(byMenu.log, linkLog);
    }

    void followedRequestShowsItsTexts_data()
    {
        QTest::addColumn<QString>("serviceMessage");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("listDrawn");
        QTest::newRow("success draws page 1") << QString() << QString() << true;
        QTest::newRow("service message") << QStringLiteral("nothing matched")
                                         << QStringLiteral("No stations found") << false;
    }

    void followedRequestShowsItsTexts()
    {
        QFETCH(QString, serviceMessage);
        QFETCH(QString, body);
        QFETCH(bool, listDrawn);

        FakeMainWindow window;
        TreeStationView view;
        // A queued request of the view's own client, as a search leaves it.
        auto request = QSharedPointer<BASS::BaseRadioXmlRequest>::create();
        request->setId(7);
        request->setErrorMessage(serviceMessage);
        view.api()->addRequest(request);

        QSignalSpy started(&view, &TreeStationView::signal_downloadStarted);
        QSignalSpy finished(&view, &TreeStationView::signal_downloadFinished);
        view.slot_lmAPIStarted(7);
        QCOMPARE(started.size(), 1);
        QCOMPARE(window.calls("showStatusMessage"), (QList<QVariantList>{{QStringLiteral("Searching..."), 0}}));

        view.slot_lmAPIProgress(0, 100, 0);
        QCOMPARE(window.count("showStatusMessage"), 1);
        view.slot_lmAPIProgress(45, 100, 45);
        QCOMPARE(window.calls("showStatusMessage").last(), (QVariantList{QStringLiteral("Loading 45%"), 0}));

        for (const PresetPtr &p : mixedStations())
            view.slot_presetFound(p);
        view.slot_presetFound(mixedStations().first());
        QCOMPARE(view.presetList().size(), 25);

        view.slot_lmAPIFinished(7, false);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(window.count("clearStatusMessage"), 1);
        if (!body.isEmpty())
            QCOMPARE(view.documentElement().findFirst(QStringLiteral("body")).toPlainText().trimmed(), body);
        // Page 1 follows a successful end, sorted; an error page stays. The
        // engine may parse a long page in steps on a busy machine, the rows
        // arriving turns of the event loop after the page was set: the check
        // waits for the rows themselves.
        if (listDrawn) {
            QTRY_VERIFY_WITH_TIMEOUT(view.isLoaded(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(view.documentElement().toInnerXml().contains(QStringLiteral("Aa01 Radio")), 10000);
        } else {
            QVERIFY(noFirstPageComing(view));
            QVERIFY(!view.isLoaded());
            QCOMPARE(view.documentElement().findFirst(QStringLiteral("body")).toPlainText().trimmed(), body);
        }
    }

    void notificationOfAnotherRequestChangesNothing()
    {
        FakeMainWindow window;
        TreeStationView view;
        QSignalSpy started(&view, &TreeStationView::signal_downloadStarted);
        view.slot_lmAPIStarted(42);
        view.slot_lmAPIFinished(42, false);
        QCOMPARE(started.size(), 0);
        QCOMPARE(window.names(), QStringList());
    }


    void stationMenuEntriesInOrder_data()
    {
        QTest::addColumn<bool>("favorite");
        QTest::addColumn<bool>("preset");
        QTest::addColumn<bool>("onToolbar");
        QTest::addColumn<QString>("website");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("streams");
        QTest::addColumn<bool>("favoritesMode");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("plain station")
            << false << false << false << QString() << false << 1 << false
            << QStringList{"Play", "-", "Add to Favorites", "-", "Add to presets", "Add to toolbar", "-"};
        QTest::newRow("favourite preset on a toolbar with a web site")
            << true << true << true << QStringLiteral("https://radio.example/") << false << 1 << false
            << QStringList{"Play", "-", "Remove from favorites", "-", "Remove from toolbar", "-",
                           "Schedule recording...", "-", "Open website", "-", "-", "Check for updated station", "-",
                           "Station Properties..."};
        QTest::newRow("administrator, three streams, favourites view")
            << true << false << false << QString() << true << 3 << true
            << QStringList{"Play", "-", "Remove from favorites", "-", "Add to presets", "Add to toolbar", "-",
                           "Schedule recording...", "-", "Search Tunein", "-", "-",
                           "Set default stream>AAC - 64|MP3 - 64|MP3 - 128", "-", "Check for updated station", "-",
                           "Edit station..."};
        QTest::newRow("two streams, no favourite")
            << false << false << false << QString() << false << 2 << false
            << QStringList{"Play", "-", "Add to Favorites", "-", "Add to presets", "Add to toolbar", "-", "-",
                           "Set default stream>AAC - 64|MP3 - 128"};
    }

    void stationMenuEntriesInOrder()
    {
        QFETCH(bool, favorite);
        QFETCH(bool, preset);
        QFETCH(bool, onToolbar);
        QFETCH(QString, website);
        QFETCH(bool, admin);
        QFETCH(int, streams);
        QFETCH(bool, favoritesMode);
        QFETCH(QStringList, entries);
        FakeMainWindow window;
        if (preset)
            window.presetStations << QStringLiteral("S1");
        if (onToolbar)
            window.toolbarStations << QStringLiteral("S1");
        if (admin) {
            UserInfo user;
            user.userId = QStringLiteral("boss");
            user.userName = QStringLiteral("boss");
            AppSettings::instance().SetUserInfo(user);
            AppSettings::instance().SetAdminUsers({QStringLiteral("boss")});
        }
        QT_EXT::ScopedMenuPicks picks;
        TreeStationView view;
        view.setFavoritesMode(favoritesMode);
        PresetPtr one = threeStreams(streams);
        one->setWebsite(website);
        view.addStationEntry(one, false);
        view.findStation(QStringLiteral("S1"))->setFavorite(favorite);
        bool accept = true;
        view.linkClicked(QUrl(WebBrowserPage::internalLink(QStringLiteral("cmd30"), QStringLiteral("S1"))), accept);
        QCOMPARE(picks.count(), 1);
        QCOMPARE(menuTexts(picks.last().entries), entries);
    }

    // A right click on an empty place of the page: plain, with Ctrl, with
    // Shift; on a play or menu link: the station menu; on a genre link:
    // the page menu.
    void rightClickMenus_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("plain") << int(Qt::NoModifier) << QString() << QStringList{"Sort by"};
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << QString() << QStringList{"Import Stations"};
        QTest::newRow("shift") << int(Qt::ShiftModifier) << QString()
                               << QStringList{"Update IDs", "-", "Update playing now", "-", "Sort by"};
        QTest::newRow("play link") << int(Qt::NoModifier) << QStringLiteral("cmd6") << QStringList{"Play"};
        QTest::newRow("menu link") << int(Qt::NoModifier) << QStringLiteral("cmd30") << QStringList{"Play"};
        QTest::newRow("genre link") << int(Qt::NoModifier) << QStringLiteral("cmd17") << QStringList{"Sort by"};
    }

    void rightClickMenus()
    {
        QFETCH(int, modifiers);
        QFETCH(QString, target);
        QFETCH(QStringList, entries);
        FakeMainWindow window;
        QT_EXT::ScopedMenuPicks picks;
        QT_EXT::ScopedKeyboardModifiers held{Qt::KeyboardModifiers(modifiers)};
        TreeStationView view;
        view.resize(900, 700);
        for (const PresetPtr &p : mixedStations().mid(0, 3))
            view.addStationEntry(p, false);
        QVERIFY(loadAndWait(view, [&] { view.showFirstPage(true); }));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QPoint at(880, 680);
        if (!target.isEmpty()) {
            QWebElement link;
            for (const QWebElement &a : view.documentElement().findAll(QStringLiteral("a"))) {
                if (a.attribute(QStringLiteral("href")).contains(target + QStringLiteral("_"))) {
                    link = a;
                    break;
                }
            }
            QVERIFY2(!link.isNull(), qPrintable(target));
            // The play icon shows while the pointer is over its row.
            QWebElement cell = link;
            while (!cell.isNull() && cell.tagName() != QLatin1String("TD"))
                cell = cell.parent();
            if (link.geometry().isEmpty() && !cell.isNull()) {
                QTest::mouseMove(&view, onScreen(&view, cell) - QPoint(cell.geometry().width() / 4, 0));
                QTest::mouseMove(&view, onScreen(&view, cell));
                QTest::qWaitFor([&] { return !link.geometry().isEmpty(); }, 5000);
            }
            QVERIFY(!link.geometry().isEmpty());
            at = onScreen(&view, link);
        }
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.mapToGlobal(at), Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendEvent(&view, &event);
        QCOMPARE(picks.count(), 1);
        // The first entries are enough to tell the menus apart.
        QStringList texts = menuTexts(picks.last().entries);
        for (QString &text : texts)
            text = text.section(QLatin1Char('>'), 0, 0);
        QCOMPARE(texts.mid(0, entries.size()), entries);
        if (entries.first() == QLatin1String("Sort by") || entries.first() == QLatin1String("Update IDs"))
            QCOMPARE(texts, entries);
        QCOMPARE(window.names(), QStringList());
    }

    void importStationsHandsOnTheShownList()
    {
        FakeMainWindow window;
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Import Stations")});
        QT_EXT::ScopedKeyboardModifiers held(Qt::ControlModifier);
        TreeStationView view;
        view.resize(900, 700);
        for (const PresetPtr &p : mixedStations().mid(0, 3))
            view.addStationEntry(p, false);
        QVERIFY(loadAndWait(view, [&] { view.showFirstPage(true); }));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(880, 680));
        QCoreApplication::sendEvent(&view, &event);
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(window.calls("importStations"),
                 (QList<QVariantList>{{QStringList{"M01", "M02", "M03"}, true}}));
    }

    void chosenMenuEntryRunsItsCommand()
    {
        FakeMainWindow window;
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Play")});
        TreeStationView view;
        view.addStationEntry(station(QStringLiteral("S1"), QStringLiteral("One")), false);
        bool accept = true;
        view.linkClicked(QUrl(WebBrowserPage::internalLink(QStringLiteral("cmd30"), QStringLiteral("S1"))), accept);
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(window.names(), QStringList{QStringLiteral("connectPreset")});
    }

    void streamsMenuOrdersByTypeThenBitrate()
    {
        FakeMainWindow window;
        QT_EXT::ScopedMenuPicks picks;
        TreeStationView view;
        auto three = PresetPtr::create();
        three->setStationId(QStringLiteral("S3"));
        three->setStationName(QStringLiteral("Three"));
        const struct { const char *id; int type; int kbps; } streams[] = {
            {"a", BASS::StreamTypeMP3, 128}, {"b", BASS::StreamTypeAAC, 64},
            {"c", BASS::StreamTypeMP3, 64}};
        for (const auto &s : streams) {
            PresetStream stream;
            stream.setStreamId(QLatin1String(s.id));
            stream.setUrl(QStringLiteral("http://radio.invalid/") + QLatin1String(s.id));
            stream.setStreamType(s.type);
            stream.setBitrate(s.kbps);
            three->addStream(stream, s.id[0] == 'a');
        }
        view.addStationEntry(three, false);
        QSignalSpy updated(&view, &TreeStationView::signal_streamUpdated);
        picks.pick({QStringLiteral("AAC - 64")});
        bool accept = true;
        view.linkClicked(QUrl(WebBrowserPage::internalLink(QStringLiteral("cmd12"), QStringLiteral("S3"))), accept);
        QCOMPARE(picks.count(), 1);
        QStringList texts;
        for (const QT_EXT::MenuEntry &entry : picks.last().entries)
            texts << entry.text;
        QCOMPARE(texts, (QStringList{"AAC - 64", "MP3 - 64", "MP3 - 128"}));
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(updated.size(), 1);
        QCOMPARE(view.findStation(QStringLiteral("S3"))->currentStream()->streamId(), QStringLiteral("b"));
        // Nothing plays: the choice only changes the station's stream.
        QCOMPARE(window.names(), QStringList());

        // A choice that arrives after the list was emptied changes nothing.
        picks.pick({QStringLiteral("MP3 - 64")});
        QMenu menu;
        view.fillStreamsMenu(&menu, *view.findStation(QStringLiteral("S3")), true);
        QAction *late = QT_EXT::findMenuAction(&menu, {QStringLiteral("MP3 - 64")});
        QVERIFY(late);
        view.clear();
        late->trigger();
        QCOMPARE(updated.size(), 1);
    }

    // 25 stations sorted by name, 10 a page: page 1 joins the initials of
    // rows 1 and 10, page 3 those of rows 21 and 25, in upper case.
    void pageTitlesByName_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("page 1") << 1 << "A - J";
        QTest::newRow("page 3") << 3 << "U - Y";
        QTest::newRow("after the last page") << 4 << "";
    }

    void pageTitlesByName()
    {
        QFETCH(int, page);
        QFETCH(QString, title);
        TreeStationView view;
        for (int i = 24; i >= 0; --i) {
            const QChar initial = QChar(QLatin1Char(char('a' + i)));
            view.addStationEntry(station(QStringLiteral("P%1").arg(i), QString(initial) + QStringLiteral("radio")),
                                 false);
        }
        view.setItemsPerPage(10, false);
        view.sortStations();
        QString shown;
        view.pageTitle(page, shown);
        QCOMPARE(shown, title);
    }

    void pageTitleOfTheMixedSet()
    {
        TreeStationView view;
        for (const PresetPtr &p : mixedStations())
            view.addStationEntry(p, false);
        view.setItemsPerPage(10, false);
        view.sortStations();
        QString title;
        view.pageTitle(1, title);
        // "://Ah08 lead" sorts first: the first characters as they stand.
        QCOMPARE(title, QStringLiteral(": - A"));
    }

    // ---- intake against the loopback station service -------------------------

    // A search of the view's own client: "Searching..." on the status bar,
    // the loading page counting the stations as they arrive, the status bar
    // back to its default at the end, page 1 sorted 200 ms later; one row
    // for a station delivered twice; a favourite listed with the
    // favourite's current stream.
    void searchIntakeShowsItsTextsInOrder()
    {
        FakeStationService service;
        QVERIFY(service.listen());
        ScopedServiceConfig config(service);
        FakeStationService::Station charlie = serviceStation("FR3", "Charlie");
        FakeStationService::Station fav = serviceStation("FAV", "Bravo");
        fav.streams << FakeStationService::Stream{QStringLiteral("FAV-b"), QStringLiteral("http://127.0.0.1:9/b")};
        service.answer(FakeStationService::StationPage, FakeStationService::whenField("search", "c:France"),
                       FakeStationService::stationsReply(
                           {charlie, fav, serviceStation("FR1", "Alpha"), charlie}));

        FakeMainWindow window;
        PresetPtr favorite = station(QStringLiteral("FAV"), QStringLiteral("Bravo"));
        PresetStream chosen;
        chosen.setStreamId(QStringLiteral("FAV-b"));
        chosen.setUrl(QStringLiteral("http://127.0.0.1:9/b"));
        favorite->addStream(chosen, true);
        favorite->setCurrentStream(QStringLiteral("FAV-b"));
        window.favorites.insert(QStringLiteral("FAV"), favorite);

        TreeStationView view;
        view.resize(900, 700);
        QStringList loadingTexts;
        bool pageDrawnAtEnd = true;
        bool timerRunningAtEnd = false;
        int timerInterval = 0;
        bool lookedAtEnd = false;
        connect(&view, &TreeStationView::signal_downloadFinished, this, [&] {
            loadingTexts << view.documentElement().findFirst(QStringLiteral("#idLoadingMess")).toPlainText();
            // Just after the end was handled: page 1 waits for its timer.
            QTimer::singleShot(0, &view, [&] {
                lookedAtEnd = true;
                pageDrawnAtEnd = view.isLoaded();
                if (auto *timer = view.findChild<QTimer *>(QStringLiteral("firstPageTimer"))) {
                    timerRunningAtEnd = timer->isActive() && timer->isSingleShot();
                    timerInterval = timer->interval();
                }
            });
        });
        view.runSearch(view.api(), QStringLiteral("c:France"), false);
        QTRY_COMPARE_WITH_TIMEOUT(loadingTexts.size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(lookedAtEnd, 5000);
        // The loading page stands at the end: the station count, or the
        // download's progress when that came last.
        QVERIFY2(loadingTexts.first() == QLatin1String("Loading 3 stations...")
                     || loadingTexts.first() == QLatin1String("Loading 100%..."),
                 qPrintable(loadingTexts.first()));
        QVERIFY(!pageDrawnAtEnd);
        QVERIFY(timerRunningAtEnd);
        QCOMPARE(timerInterval, 200);
        QTRY_VERIFY_WITH_TIMEOUT(view.isLoaded(), 5000);

        QCOMPARE(window.calls("showStatusMessage").value(0), (QVariantList{QStringLiteral("Searching..."), 0}));
        QStringList order = window.names();
        order.removeDuplicates();
        QCOMPARE(order.last(), QStringLiteral("clearStatusMessage"));
        QStringList names;
        for (const PresetPtr &p : view.shownStations())
            names << p->stationName();
        QCOMPARE(names, (QStringList{"Alpha", "Bravo", "Charlie"}));
        Preset *listed = view.findStation(QStringLiteral("FAV"));
        QVERIFY(listed->isFavorite());
        QCOMPARE(listed->currentStream()->streamId(), QStringLiteral("FAV-b"));
        QVERIFY(!view.findStation(QStringLiteral("FR1"))->isFavorite());

        // "cmd16" repeats the last search, with force.
        bool accept = true;
        view.linkClicked(QUrl(WebBrowserPage::internalLink(QStringLiteral("cmd16"), QStringLiteral("x"))), accept);
        QVERIFY(service.waitForHits(FakeStationService::StationPage, 2, 10000));
        QCOMPARE(service.requestsTo(FakeStationService::StationPage).last().field(QStringLiteral("search")),
                 QStringLiteral("c:France"));
        QTRY_VERIFY_WITH_TIMEOUT(view.isLoaded(), 10000);
        QCOMPARE(view.presetList().size(), 3);
    }

    // The loading page counts the stations taken, a station delivered twice
    // once; a progress text replaces the count until more stations come.
    void loadingPageCountsStations()
    {
        FakeMainWindow window;
        TreeStationView view;
        QVERIFY(loadAndWait(view, [&] { view.showLoadingPage(); }));
        const auto message = [&] {
            QCoreApplication::processEvents();
            return view.documentElement().findFirst(QStringLiteral("#idLoadingMess")).toPlainText();
        };
        const QList<PresetPtr> stations = mixedStations();
        view.slot_presetFound(stations.at(0));
        QCOMPARE(message(), QStringLiteral("Loading 1 station..."));
        view.slot_presetFound(stations.at(1));
        view.slot_presetFound(stations.at(1));
        QCOMPARE(message(), QStringLiteral("Loading 2 stations..."));
        view.slot_presetFound(stations.at(2));
        view.slot_lmAPIProgress(45, 100, 45);
        QCOMPARE(message(), QStringLiteral("Loading 45%..."));
        view.slot_presetFound(stations.at(3));
        QCOMPARE(message(), QStringLiteral("Loading 4 stations..."));
    }

    void searchFailureShowsItsPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("service message") << 0;
        QTest::newRow("server error") << 1;
    }

    void searchFailureShowsItsPage()
    {
        QFETCH(int, kind);
        FakeStationService service;
        QVERIFY(service.listen());
        ScopedServiceConfig config(service);
        service.answer(FakeStationService::StationPage,
                       kind == 0 ? FakeStationService::envelopeReply(QStringLiteral("error"),
                                                                     QStringLiteral("nothing matched"))
                                 : FakeHttpServer::Reply::text(500, "<html>down</html>"));
        FakeMainWindow window;
        TreeStationView view;
        QSignalSpy finished(&view, &TreeStationView::signal_downloadFinished);
        view.runSearch(view.api(), QStringLiteral("c:Nowhere"), false);
        QVERIFY(finished.wait(10000));
        QVERIFY(noFirstPageComing(view));
        QVERIFY(!view.isLoaded());
        const QString body = view.documentElement().findFirst(QStringLiteral("body")).toPlainText().trimmed();
        if (kind == 0) {
            QCOMPARE(body, QStringLiteral("No stations found"));
        } else {
            // The network layer's failure text, as text.
            QVERIFY(!body.isEmpty());
            QVERIFY(body != QStringLiteral("No stations found"));
            QVERIFY(!body.startsWith(QStringLiteral("Loading")));
        }
        QCOMPARE(window.count("clearStatusMessage"), 1);
    }

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

QTEST_MAIN(TestTreeStationViewLinks)
#include "tst_treestationviewlinks.moc"
