// The Websites panel and its pages as the user drives them: the stream
// chooser, a TuneIn station started from the TuneIn page's pop-up and from a
// station link of a directory page, the Podcasts page's Go and Save with the
// web-site list and its icons, and the Last.fm page's link menus.
#include "websites/treelastfmbrowserframe.h"
#include "websites/treesearchbrowserframe.h"
#include "websites/treetunein.h"
#include "search/tuneinresolver.h"
#include "search/urlsdlg.h"

#include "dialogs/listurlsdlg.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "fakemainwindow.h"
#include "fakestationservice.h"
#include "htmlviews/treebrowserview.h"
#include "inputdialogs.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "settings/customwebsites.h"
#include "presets/presetstream.h"
#include "queuedmarker.h"
#include "settings/md5.h"
#include "settingsfixture.h"
#include "urlcapture.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWebFrame>

#include <functional>
#include <memory>

using TestSupport::FakeMainWindow;
using TestSupport::FakeHttpServer;
using TestSupport::FakeStationService;

namespace {

// Runs `act` on the next modal dialog of type T once it is shown.
template <typename T>
void onModal(std::function<void(T *)> act)
{
    // Call this before the code that opens the dialog. exec() blocks its caller, but its own event
    // loop still serves timers, and that is how the action gets to run.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // A dialog of another type, or none yet, fails the cast, and the timer simply tries again
        // 20 ms later.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, since the action may itself run an event loop, as
            // qWaitForWindowExposed does. A timer still running would then start the action a
            // second time.
            timer->stop();
            // The deletion is deferred because the timer is still in the middle of emitting its
            // timeout signal.
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

QStringList rowsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

} // namespace

class TestWebsites : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;
    // Answers the TuneIn requests. It is replaced for every test, so its hit counts start again
    // from zero.
    std::unique_ptr<FakeStationService> m_service;

private slots:
    // Sends both TuneIn addresses to the loopback service before any view is built. The Last.fm
    // address is set by the tests that use it.
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        m_service = std::make_unique<FakeStationService>();
        QVERIFY(m_service->listen());
        AppSettings::instance().SetTuneInTuneUrl(m_service->tuneInTuneBase());
        AppSettings::instance().SetTuneInSearchUrl(m_service->tuneInSearchBase());
    }
    // The service goes before the settings that point to it, in the reverse order of init().
    void cleanup()
    {
        m_service.reset();
        m_settings.reset();
    }

    // Checks the stream chooser by itself: the icon of each stream type, which row is current, and
    // which actions end the dialog.
    void chooserRows()
    {
        UrlsDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Streams"));
        QVERIFY(dialog.selectedUrl().isEmpty());
        // The type names are compared with their letter case, so "MP3" has an icon and "mp3" has
        // none. An unknown type such as FLAC gets a row without an icon.
        const QList<QPair<QString, QString>> types = {
            {"HTML", ":/Vantrelo/Resources/explorer.ico"}, {"MP3", ":/Vantrelo/Resources/mp3_stream.png"},
            {"AAC", ":/Vantrelo/Resources/aacplus.ico"},   {"WMA", ":/Vantrelo/Resources/wmp.ico"},
            {"Windows", ":/Vantrelo/Resources/wmp.ico"},   {"OGG", ":/Vantrelo/Resources/Ogg.ico"},
            {"mp3", ""},                                   {"FLAC", ""}};
        for (int i = 0; i < types.size(); ++i) {
            QCOMPARE(UrlsDlg::iconOf(types.at(i).first), types.at(i).second);
            // The path alone proves little. The icon must also be present among the resources
            // built into the program, or the row would stay blank.
            if (!types.at(i).second.isEmpty())
                QVERIFY2(QFile::exists(types.at(i).second), qPrintable(types.at(i).second));
            dialog.addStream(QStringLiteral("http://s/%1").arg(i), types.at(i).first, types.at(i).first);
            QCOMPARE(dialog.list()->item(i)->icon().isNull(), types.at(i).second.isEmpty());
        }
        // The first row stays current; a double click on a row of the shown
        // dialog does not play: the dialog waits for Play or Close.
        QCOMPARE(dialog.list()->currentRow(), 0);
        // The results are carried out in variables and checked after exec(). A failing QVERIFY
        // inside the action would merely leave the lambda, before Close is pressed, and the dialog
        // would go on waiting.
        bool exposed = false;
        bool shownAfterDoubleClick = false;
        onModal<UrlsDlg>([&exposed, &shownAfterDoubleClick](UrlsDlg *shown) {
            QListWidget *list = shown->list();
            exposed = QTest::qWaitForWindowExposed(shown);
            // A double click: the first click, then the second.
            const QPoint row = list->visualItemRect(list->item(1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
            shownAfterDoubleClick = shown->isVisible();
            // Close is what ends this exec(), hence the Rejected below. Had the double click
            // played the stream, the result would have been Accepted.
            shown->findChild<QPushButton *>(QStringLiteral("btClose"))->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(exposed);
        QVERIFY(shownAfterDoubleClick);
        dialog.list()->setCurrentRow(0);
        onModal<UrlsDlg>([](UrlsDlg *shown) { shown->playButton()->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedUrl(), QStringLiteral("http://s/0"));
    }

    // The rows show how a location text is split. After the comma, "WA" is a US state and adds the
    // country USA, while "France" and "UK" are countries. With three parts the order is city,
    // country, state. A text with no comma, or with nothing before it, is taken whole as the
    // country.
    void stationRecord_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("state");
        QTest::newRow("city and US state") << "Seattle, WA" << "Seattle" << "USA" << "WA";
        QTest::newRow("city and country") << "Paris, France" << "Paris" << "France" << "";
        QTest::newRow("three parts") << "A, B, C" << "A" << "B" << "C";
        QTest::newRow("London, UK: not a US state (mended)") << "London, UK" << "London" << "UK" << "";
        QTest::newRow("comma first: all the country") << ",x" << "" << ",x" << "";
        QTest::newRow("no comma") << "Japan" << "" << "Japan" << "";
    }
    void stationRecord()
    {
        QFETCH(QString, location);
        QFETCH(QString, city);
        QFETCH(QString, country);
        QFETCH(QString, state);
        QT_EXT::TuneReply::Station station;
        // The percent sign must be gone from the station name, so "100% Jazz" becomes "100 Jazz".
        station.title = QStringLiteral("100% Jazz");
        station.location = location;
        station.genre = QStringLiteral("Jazz");
        const Preset preset = TuneInResolver::stationFor(station, QStringLiteral("http://s/1"));
        QCOMPARE(preset.city(), city);
        QCOMPARE(preset.country(), country);
        QCOMPARE(preset.countryState(), state);
        QCOMPARE(preset.stationName(), QStringLiteral("100 Jazz"));
        QCOMPARE(preset.streams().size(), 1);
        QCOMPARE(preset.currentStream()->url(), QStringLiteral("http://s/1"));
    }

    // Follows a pop-up address all the way: the station id is cut out, the service is asked, the
    // chooser lists the streams, and the one chosen is started in the main window.
    void tuneInPopupPlaysTheChosenStream()
    {
        FakeMainWindow window;
        // The MP3 stream is given without numbers and the AAC one with 64 and 90. The rows checked
        // below expect 128 kbps and 98% for the first.
        m_service->answer(FakeStationService::TuneInTune,
                          FakeStationService::Reply::text(
                              200, FakeStationService::tuneInJson(
                                       QStringLiteral("Radio One"), QStringLiteral("Pop"), QStringLiteral("Seattle, WA"),
                                       QString(),
                                       {{QStringLiteral("http://s/mp3"), QStringLiteral("MP3")},
                                        {QStringLiteral("http://s/aac"), QStringLiteral("AAC"), QStringLiteral("64"),
                                         QStringLiteral("90")}},
                                       true),
                              "application/json"));
        TreeTuneInView view;
        QSignalSpy finished(view.resolver(), &TuneInResolver::signal_finished);
        QStringList rows;
        QString title;
        // Set up before the look-up starts, because the chooser opens while finished.wait() is
        // running the event loop. Rows and title are copied here, as the dialog may be gone once
        // the wait returns.
        onModal<UrlsDlg>([&](UrlsDlg *dialog) {
            rows = rowsOf(dialog->list());
            title = dialog->windowTitle();
            dialog->list()->setCurrentRow(1);
            dialog->playButton()->click();
        });
        // The id ends at the "&", so the request carries 123 and nothing of "x=1".
        view.slot_newWindow(QStringLiteral("http://site/play?StationId=123&x=1"));
        // A second pop-up while the first look-up runs starts none.
        view.slot_newWindow(QStringLiteral("http://site/play?StationId=456"));
        QVERIFY(finished.wait(10000));
        // A single request proves that the second address was dropped, not merely delayed, and the
        // target below shows that it was the first station that was asked for.
        QCOMPARE(m_service->hits(FakeStationService::TuneInTune), 1);
        QVERIFY(m_service->lastRequest().target.endsWith("TuneJson.aspx?StationId=123&&open=true"));
        QCOMPARE(title, QStringLiteral("Radio One"));
        QCOMPARE(rows, (QStringList{"Radio One - MP3 stream - 128 kbps - 98% reliable",
                                    "Radio One - AAC stream - 64 kbps - 90% reliable"}));
        QCOMPARE(window.startedPresets.size(), 1);
        const Preset &started = window.startedPresets.first();
        QCOMPARE(started.stationName(), QStringLiteral("Radio One"));
        // The preset holds just the stream chosen in the chooser, not both that the service
        // offered.
        QCOMPARE(started.streams().size(), 1);
        QCOMPARE(started.currentStream()->url(), QStringLiteral("http://s/aac"));
        // Looks at the second and third arguments of the recorded connectPreset call.
        QCOMPARE(window.calls("connectPreset").first().mid(1, 2), (QVariantList{true, true}));

        // Addresses without "StationId", or beginning with it, are ignored.
        view.slot_newWindow(QStringLiteral("http://site/other?x=1"));
        view.slot_newWindow(QStringLiteral("StationId=9"));
        // Lets events already queued for the view run first. Otherwise a request that was still
        // waiting in the queue would escape the count.
        QVERIFY(TestSupport::handleQueuedEvents(&view));
        QCOMPARE(m_service->hits(FakeStationService::TuneInTune), 1);
    }

    // Three look-ups that end without a station being played: a failed request, a station with
    // just a web page, and one with no usable stream.
    void tuneInFailuresAndWebPages()
    {
        FakeMainWindow window;
        TreeTuneInView view;
        QSignalSpy finished(view.resolver(), &TuneInResolver::signal_finished);
        // An error page: the error replaces "Downloading...".
        m_service->answer(FakeStationService::TuneInTune, FakeStationService::Reply::text(500, "<html>down</html>"));
        view.playStation(QStringLiteral("http://site/play?StationId=1"));
        QVERIFY(finished.wait(10000));
        // The messages are kept in the order they were shown, so the first must be the progress
        // text and the last the error that took its place.
        const QList<QVariantList> status = window.calls("showStatusMessage");
        QCOMPARE(status.first().first().toString(), QStringLiteral("Downloading..."));
        QVERIFY(!status.last().first().toString().isEmpty());
        QVERIFY(status.last().first().toString() != QStringLiteral("Downloading..."));

        // Only web-page streams: the browser question, Yes opens the page.
        m_service->clearAnswers();
        m_service->answer(FakeStationService::TuneInTune,
                          FakeStationService::Reply::text(
                              200, FakeStationService::tuneInJson(QStringLiteral("Web Only"), QString(), QString(),
                                                                  QString(),
                                                                  {{QStringLiteral("http://s/page"), QStringLiteral("HTML")}})));
        // Collects the addresses handed over for opening, so that the test can compare them and no
        // real browser starts.
        TestSupport::UrlCapture urls;
        QT_EXT::ScopedMessageBoxAnswers answers;
        answers.answer(QT_EXT::MsgYes);
        // The chooser appears for a web page stream too. The browser question comes after Play has
        // been pressed there.
        onModal<UrlsDlg>([](UrlsDlg *dialog) { dialog->playButton()->click(); });
        view.playStation(QStringLiteral("http://site/play?StationId=2"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(answers.last().text,
                 QStringLiteral("This station can only be played through a browser. Do you wish to continue?"));
        QCOMPARE(urls.urls(), QList<QUrl>{QUrl(QStringLiteral("http://s/page"))});
        QVERIFY(window.startedPresets.isEmpty());

        // Nothing playable: the not-found box.
        m_service->clearAnswers();
        // This stream has an empty type. No action for a chooser is set up, since the message box
        // is expected to come without one.
        m_service->answer(FakeStationService::TuneInTune,
                          FakeStationService::Reply::text(200, FakeStationService::tuneInJson(
                                                                   QStringLiteral("None"), QString(), QString(), QString(),
                                                                   {{QStringLiteral("http://s/x"), QString()}})));
        answers.answer(QT_EXT::MsgOk);
        view.playStation(QStringLiteral("http://site/play?StationId=3"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(answers.last().text, QStringLiteral("A valid stream was not found. The station is most likely not "
                                                     "available outside of the USA."));
    }

    // Starts from a link in a directory page instead of a pop-up. Here the id is part of the path,
    // so "Jazz-s24939" must become StationId=24939 in the request.
    void stationLinkOfAPage()
    {
        FakeMainWindow window;
        TreeBrowserView view;
        const QString link = m_service->baseUrl() + QStringLiteral("/radio/Jazz-s24939/");
        QVERIFY(TreeBrowserView::isTuneInStationLink(link));
        // The path has the same form as that of a station, but the host differs from the
        // configured service, so the link must be left to the browser.
        QVERIFY(!TreeBrowserView::isTuneInStationLink(QStringLiteral("http://elsewhere.invalid/radio/Jazz-s1/")));
        m_service->answer(FakeStationService::TuneInTune,
                          FakeStationService::Reply::text(
                              200, FakeStationService::tuneInJson(QStringLiteral("Jazz: 24/7"), QString(), QString(),
                                                                  QString(),
                                                                  {{QStringLiteral("http://s/1"), QStringLiteral("MP3")},
                                                                   {QStringLiteral("http://s/2"), QStringLiteral("html")}})));
        QSignalSpy finished(view.tuneInResolver(), &TuneInResolver::signal_finished);
        QStringList rows;
        // Dismissing the list is enough, since the test is about its rows and not about playing.
        onModal<ListURLsDlg>([&](ListURLsDlg *dialog) {
            rows = rowsOf(dialog->list());
            dialog->reject();
        });
        bool accept = true;
        view.linkClicked(QUrl(link), accept);
        // The view has to refuse the link at once, while the look-up is still running. Otherwise
        // the browser would load the station's page as well.
        QVERIFY(!accept);
        QVERIFY(finished.wait(10000));
        QVERIFY(m_service->lastRequest().target.endsWith("StationId=24939&&open=true"));
        // A title with ":" lists its stream (mended); web pages are left out.
        QCOMPARE(rows, QStringList{"Jazz: 24/7 - MP3 stream - 128 kbps - 98% reliable"});
    }

    // Runs Go and Save against a small loopback site with one page and one icon, and checks the
    // menus, the settings and the web-site file afterwards.
    void podcastsGoAndSave()
    {
        FakeMainWindow window;
        AppSettings &settings = AppSettings::instance();
        // Set before the frame is built, so that the frame is created without its YouTube page.
        settings.SetYouTubeSupport(false);
        TestSupport::FakeHttpServer site;
        QVERIFY(site.listen());
        site.route("GET", "/dir", TestSupport::FakeHttpServer::Reply::text(
                                      200, FakeStationService::directoryPageHtml(QStringLiteral("Fake Directory"), {}),
                                      "text/html"));
        site.route("GET", "/favicon.ico", TestSupport::FakeHttpServer::Reply::png());
        TreeSearchBrowserFrame frame;
        // Without video support there is no YouTube page.
        QVERIFY(!frame.pageById(TreeSearchBrowserFrame::YouTubePage));
        QVERIFY(!frame.showPage(TreeSearchBrowserFrame::YouTubePage));
        QVERIFY(frame.pageById(TreeSearchBrowserFrame::LastFMPage));
        QVERIFY(!frame.pageById(4));

        // Go: an address without "://" gets "http://"; remembered once.
        const QString typed = site.baseUrl().mid(7) + QStringLiteral("/dir");
        QT_EXT::ScopedInputAnswers inputs;
        QAction *go = nullptr;
        // The Go entry is looked up by the number stored in its data, which does not depend on its
        // text or its place in the menu.
        for (QAction *action : frame.directoriesMenu()->actions())
            if (action->data().toInt() == TreeSearchBrowserFrame::GoEntry)
                go = action;
        QVERIFY(go);
        QSignalSpy loaded(frame.podcastsView(), &AppWebBrowser::signal_PageLoadFinished);
        // Opens the same address twice. The menu of previous addresses must still have one entry.
        for (int i = 0; i < 2; ++i) {
            inputs.answerText(typed);
            frame.slot_OnlineDirectories(go);
        }
        QCOMPARE(settings.GetLastOnlineDirectories(), QStringLiteral("http://") + typed);
        QVERIFY(frame.previousMenu());
        QCOMPARE(frame.previousMenu()->actions().size(), 1);
        // Save proposes the page's title as the name, so the title has to have arrived before the
        // next step.
        QTRY_COMPARE_WITH_TIMEOUT(frame.podcastsView()->title(), QStringLiteral("Fake Directory"), 10000);

        // Save: the name asked for ("|" taken out), the list written, the
        // site's icon fetched and kept under its host's digest.
        inputs.answerText(QStringLiteral("My | Dir"));
        // Called without an entry while the Podcasts page is in front, the slot means Save. The
        // name has been supplied beforehand because the prompt would block.
        frame.slot_OnlineDirectories();
        QCOMPARE(inputs.last().text, QStringLiteral("Fake Directory"));
        const QString url = QStringLiteral("http://") + typed;
        const QString icon = TreeSearchBrowserFrame::iconFileOf(QStringLiteral("127.0.0.1"));
        QVERIFY(icon.endsWith(md5Hex(QStringLiteral("127.0.0.1")) + QStringLiteral(".png")));
        // Reads the file afresh on each try. A file that is not there yet gives an empty text, and
        // the wait simply goes on.
        auto fileText = [&settings] {
            QFile file(settings.GetWebsitesFile());
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // "|" separates name, address and icon in the file, so it cannot be part of a name. Taking
        // it out of "My | Dir" leaves both spaces, hence "My  Dir" with two.
        QTRY_VERIFY_WITH_TIMEOUT(fileText().contains(QStringLiteral("My  Dir|") + url + QLatin1Char('|') + icon), 10000);
        QVERIFY(QFile::exists(icon));
        bool listed = false;
        for (QAction *action : frame.directoriesMenu()->actions())
            listed = listed || action->text() == QStringLiteral("My  Dir");
        QVERIFY(listed);

        // Another host's icon is not taken.
        QFile::remove(icon);
        // Hands the slot an icon from a host that is not the saved site's. No file may be written
        // under that host's name.
        frame.slot_favIconReady(QStringLiteral("http://other.invalid/favicon.ico"), new QPixmap(16, 16), QString());
        QVERIFY(!QFile::exists(TreeSearchBrowserFrame::iconFileOf(QStringLiteral("other.invalid"))));
    }

    // Checks how the stored sites become menu entries, and what the Podcasts button does depending
    // on the page in front and the site being shown.
    void siteListAndMenu()
    {
        FakeMainWindow window;
        // A reference to the list held by the settings, so what the frame stores later can be read
        // here directly.
        CustomWebSites &sites = AppSettings::instance().GetCustomWebSites();
        sites.clear();
        CustomWebSite blank;
        blank.info().name = QStringLiteral("Blank");
        blank.info().url = QStringLiteral("about:blank");
        sites.add(blank);
        CustomWebSite kept;
        kept.info().name = QStringLiteral("Kept");
        kept.info().url = QStringLiteral("http://127.0.0.1:9/kept");
        kept.info().iconFile = QStringLiteral("/tmp/kept.png");
        sites.add(kept);
        CustomWebSite other;
        other.info().name = QStringLiteral("Other");
        other.info().url = QStringLiteral("http://127.0.0.1:9/other");
        sites.add(other);
        // Built after the list has been filled, since its menu is read straight away in the loop
        // below.
        TreeSearchBrowserFrame frame;
        QStringList texts;
        QAction *keptEntry = nullptr;
        for (QAction *action : frame.directoriesMenu()->actions()) {
            texts.append(action->text());
            if (action->text() == QLatin1String("Kept"))
                keptEntry = action;
        }
        // A site at "about:blank" is never offered.
        QCOMPARE(texts.mid(0, 2), (QStringList{"Kept", "Other"}));
        QVERIFY(texts.contains(QStringLiteral("Go...")) && texts.contains(QStringLiteral("Save...")) &&
                texts.contains(QStringLiteral("Edit...")));

        // "Podcasts" with another page in front only shows its page.
        QT_EXT::ScopedInputAnswers inputs;
        frame.showPage(TreeSearchBrowserFrame::GooglePage);
        frame.slot_OnlineDirectories();
        // No prompt has appeared: with the Google page in front the call switched pages and did
        // not save.
        QCOMPARE(inputs.count(), 0);
        // A site of the list, saved again: its stored name is proposed, its
        // icon file kept (no icon asked for), and it moves to the end.
        frame.slot_OnlineDirectories(keptEntry);
        inputs.answerText(QStringLiteral("Kept again"));
        frame.slot_OnlineDirectories();
        // The proposed name comes from the stored entry with the same address, not from the page's
        // title.
        QCOMPARE(inputs.last().text, QStringLiteral("Kept"));
        QCOMPARE(sites.sites().last()->info().name, QStringLiteral("Kept again"));
        QCOMPARE(sites.sites().last()->info().iconFile, QStringLiteral("/tmp/kept.png"));
        // Saving replaced the old entry. Adding a second one would have made four.
        QCOMPARE(sites.sites().size(), 3);

        // Save with no address at all: said, nothing stored.
        TreeSearchBrowserFrame empty;
        // The frame is new and has opened no address, so Save finds nothing to store. The box is
        // answered by this object, and the list must still hold three sites.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        empty.showPage(TreeSearchBrowserFrame::PodcastsPage);
        empty.slot_OnlineDirectories();
        QCOMPARE(boxes.last().text, QStringLiteral("No website currently set"));
        QCOMPARE(sites.sites().size(), 3);
    }

    // Compares the address a page was asked to load, which is known at once, so the test need not
    // wait for a reply.
    void tuneInHomeAndSearch()
    {
        FakeMainWindow window;
        TreeTuneInFrame frame;
        QCOMPARE(frame.headerText(), QStringLiteral("TuneIn"));
        frame.search(QStringLiteral("Loopback FM & Co"));
        // Fully encoded, so that %20 and %26 stay visible in the comparison. The "&" belongs to
        // the search text and must not split the query.
        QCOMPARE(frame.tuneInView()->page()->mainFrame()->requestedUrl().toString(QUrl::FullyEncoded),
                 m_service->tuneInSearchBase() + QStringLiteral("search/?query=Loopback%20FM%20%26%20Co"));
        QTest::keyClick(frame.tuneInView(), Qt::Key_F5);
        // F5 leads back to the start address and does not repeat the search.
        QCOMPARE(frame.tuneInView()->page()->mainFrame()->requestedUrl().toString(),
                 m_service->tuneInSearchBase());
    }

    // Each row gives a link, the menu entry chosen, the main window call it must cause and that
    // call's first argument. In a path "+" stands for a space, so "The+Beta" becomes "The Beta".
    void lastFmLinks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("argument");
        // Here %2B is a real plus sign between two spaces, so "Song+%2B+One" has to come out as
        // "Song + One".
        QTest::newRow("track: Play") << "/music/Alpha/_/Song+%2B+One" << "Play" << "playOnDemand" << "Alpha - Song + One";
        QTest::newRow("track: Add to playlist") << "/music/Alpha/_/Song+Two" << "Add to playlist"
                                                << "addTrackToPlaylist" << "Alpha - Song Two";
        QTest::newRow("artist: Play station") << "/music/The+Beta" << "Play station" << "connectURL"
                                              << "lastfm://artist/The Beta/similarartists";
        QTest::newRow("artist: Find tracks") << "/music/Gamma%2BDelta" << "Find tracks" << "showArtistTracks"
                                             << "Gamma Delta";
    }
    // Clicks the same link twice with different choices: first the entry of the row, which must
    // hold back the page, then "Continue", which must let it load.
    void lastFmLinks()
    {
        QFETCH(QString, path);
        QFETCH(QString, pick);
        QFETCH(QString, call);
        QFETCH(QString, argument);
        FakeMainWindow window;
        AppSettings::instance().SetLastFMWebUrl(QStringLiteral("http://lastfm.invalid"));
        TreeLastFMBrowserFrame frame;
        QT_EXT::ScopedMenuPicks picks;
        // The choice is made beforehand because the menu opens inside the slot and waits there for
        // an answer.
        picks.pick({pick});
        bool accept = true;
        frame.slot_linkClicked(QUrl(QStringLiteral("http://lastfm.invalid") + path), accept);
        QVERIFY(!accept);
        QCOMPARE(window.calls(call).size(), 1);
        QCOMPARE(window.calls(call).first().first().toString(), argument);

        // "Continue" follows the link.
        picks.pick({QStringLiteral("Continue")});
        // Reset to true, since the first click has set it to false and "Continue" is expected to
        // leave the value as it is.
        accept = true;
        frame.slot_linkClicked(QUrl(QStringLiteral("http://lastfm.invalid") + path), accept);
        QVERIFY(accept);
    }

    // Splitting the first address at "/" gives "http:", an empty part, the host, "artist" and
    // "Omega", which is too few for a station. The second address has seven parts, and "Omega"
    // after "artist" is started as a station.
    void lastFmArtistStation()
    {
        FakeMainWindow window;
        AppSettings::instance().SetLastFMWebUrl(QStringLiteral("http://lastfm.invalid"));
        TreeLastFMBrowserFrame frame;
        bool accept = true;
        frame.slot_linkClicked(QUrl(QStringLiteral("http://lastfm.invalid/artist/Omega")), accept);
        QVERIFY(accept); // five parts: followed
        frame.slot_linkClicked(QUrl(QStringLiteral("http://lastfm.invalid/a/artist/Omega/more")), accept);
        QVERIFY(!accept);
        QCOMPARE(window.startedPresets.size(), 1);
        QCOMPARE(window.startedPresets.first().stationName(), QStringLiteral("lastfm://artist/Omega"));
    }

    // The first show without a stored user name: the home page opens, and
    // the name is asked for once the site has answered; a site that does
    // not answer says so in the page, naming its address, and asks nothing.
    void lastFmFirstShow_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("name");
        QTest::newRow("prompt cancelled") << true << QString();
        QTest::newRow("name given") << true << QStringLiteral("alice");
        QTest::newRow("site not reachable") << false << QString();
    }
    void lastFmFirstShow()
    {
        QFETCH(bool, answers);
        QFETCH(QString, name);
        FakeMainWindow window;
        FakeHttpServer site;
        QVERIFY(site.listen());
        site.route("GET", "/home", FakeHttpServer::Reply::text(200, "<html><body>Home</body></html>", "text/html"));
        site.route("GET", "/user/alice", FakeHttpServer::Reply::text(200, "<html><body>Alice</body></html>", "text/html"));
        // For the unreachable row the address names a loopback port that refuses connections, so
        // the failure does not depend on an outside network.
        const QString base = answers ? site.baseUrl() : QStringLiteral("http://127.0.0.1:%1").arg(TestSupport::FakeIcyServer::refusedPort());
        AppSettings::instance().SetLastFMWebUrl(base);
        QT_EXT::ScopedInputAnswers inputs;
        // With no answer supplied the prompt counts as cancelled, which is what the first row
        // needs.
        if (!name.isEmpty())
            inputs.answerText(name);
        TreeLastFMBrowserFrame frame;
        frame.initPanel();
        // Nothing is asked before the site answered.
        QCOMPARE(inputs.count(), 0);
        QCOMPARE(frame.webView()->page()->mainFrame()->requestedUrl().toString(), base + QStringLiteral("/home"));
        QString user, password;
        if (!answers) {
            QWebElement notice;
            // The element is fetched again on each try, because loading replaces the page's
            // content. The one found last stays in "notice" for the checks below.
            QTRY_VERIFY_WITH_TIMEOUT(
                !(notice = frame.webView()->page()->mainFrame()->findFirstElement(QStringLiteral("#idServiceNotice"))).isNull(),
                10000);
            const QString text = notice.toPlainText();
            QVERIFY2(text.contains(QStringLiteral("LastFMWebUrl")) && text.contains(base)
                         && text.contains(QStringLiteral("Services")),
                     qPrintable(text));
            QCOMPARE(inputs.count(), 0);
            // The unreachable site ends here. The steps that follow need a page that has answered.
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(inputs.count(), 1, 10000);
        QCOMPARE(inputs.last().title, QStringLiteral("Username"));
        AppSettings::instance().GetLastFMLogin(user, password);
        // After a cancelled prompt the stored user name must still be empty, which is also the
        // value of "name" in that row.
        QCOMPARE(user, name);
        if (!name.isEmpty())
            QCOMPARE(frame.webView()->page()->mainFrame()->requestedUrl().toString(), base + QStringLiteral("/user/alice"));
        // The text is split at " - " into artist and track, and the third part is left out of the
        // address: "Alpha - Song - Live" leads to /music/Alpha/_/Song.
        frame.searchMusic(QStringLiteral("Alpha - Song - Live"));
        QCOMPARE(frame.webView()->page()->mainFrame()->requestedUrl().toString(), base + QStringLiteral("/music/Alpha/_/Song"));
        // Asked once only.
        QCOMPARE(inputs.count(), 1);
    }
};

// As in other Qt test programs, this supplies main() and the application object, and the .moc file
// included after it holds the meta-object code through which the private slots are found and run
// as tests.
QTEST_MAIN(TestWebsites)
#include "tst_websites.moc"
