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

#include "fakemainwindow.h"
#include "menurunner.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "urlcapture.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>

#include <memory>

using TestSupport::FakeMainWindow;
using TestSupport::UrlCapture;
using namespace TestSupport::StationListFixture;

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
        // Page 1 follows a successful end, sorted; an error page stays.
        if (listDrawn) {
            QTRY_VERIFY_WITH_TIMEOUT(view.isLoaded(), 5000);
            QVERIFY(view.documentElement().toInnerXml().contains(QStringLiteral("Aa01 Radio")));
        } else {
            QTest::qWait(400);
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
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("plain station")
            << false << false << false << QString()
            << QStringList{"Play", "-", "Add to Favorites", "-", "Add to presets", "Add to toolbar", "-"};
        QTest::newRow("favourite preset on a toolbar with a web site")
            << true << true << true << QStringLiteral("https://radio.example/")
            << QStringList{"Play", "-", "Remove from favorites", "-", "Remove from toolbar", "-",
                           "Schedule recording...", "-", "Open website", "-", "-", "Check for updated station", "-",
                           "Station Properties..."};
    }

    void stationMenuEntriesInOrder()
    {
        QFETCH(bool, favorite);
        QFETCH(bool, preset);
        QFETCH(bool, onToolbar);
        QFETCH(QString, website);
        QFETCH(QStringList, entries);
        FakeMainWindow window;
        if (preset)
            window.presetStations << QStringLiteral("S1");
        if (onToolbar)
            window.toolbarStations << QStringLiteral("S1");
        QT_EXT::ScopedMenuPicks picks;
        TreeStationView view;
        PresetPtr one = station(QStringLiteral("S1"), QStringLiteral("One"));
        one->setWebsite(website);
        view.addStationEntry(one, false);
        view.findStation(QStringLiteral("S1"))->setFavorite(favorite);
        bool accept = true;
        view.linkClicked(QUrl(WebBrowserPage::internalLink(QStringLiteral("cmd30"), QStringLiteral("S1"))), accept);
        QCOMPARE(picks.count(), 1);
        QStringList texts;
        for (const QT_EXT::MenuEntry &entry : picks.last().entries)
            texts << (entry.separator ? QStringLiteral("-") : QString(entry.text).remove(QLatin1Char('&')));
        QCOMPARE(texts, entries);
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

    void pageTitlesByName()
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
        // The last page holds five stations; a page after it has no title.
        title.clear();
        view.pageTitle(4, title);
        QCOMPARE(title, QString());
    }

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

QTEST_MAIN(TestTreeStationViewLinks)
#include "tst_treestationviewlinks.moc"
