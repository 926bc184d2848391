// The window "Ondavia Browser": its link with the main program (a stand-in
// endpoint "OndaviaStation" receives the stations), what a click on a
// stream link sends, and the remembered placement.
#include "appbrowser.h"
#include "browserdialog.h"
#include "browserdirectory.h"
#include "browsersettings.h"
#include "fakecompanion.h"
#include "fakehttpserver.h"
#include "helperlink.h"
#include "messageboxes.h"
#include "queuedmarker.h"
#include "shownboxtext.h"
#include "urlcapture.h"
#include "browserview.h"

#include <QComboBox>
#include <QAction>
#include <QMenu>
#include "stationtext.h"
#include "webenginemain.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using TestSupport::FakeHttpServer;

class TestBrowserDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_config;
    FakeHttpServer m_server;
    // Every window of the suite listens in a socket folder of its own.
    std::unique_ptr<TestSupport::ScopedSocketFolder> m_sockets;

    static QString placement()
    {
        return BrowserSettings::open()->value("OndaviaBrowserDlg/Main").toString();
    }

private slots:
    void initTestCase()
    {
        m_sockets = std::make_unique<TestSupport::ScopedSocketFolder>();
        QVERIFY(m_config.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
        QVERIFY(m_server.listen());
        TestSupport::BrowserDirectory::addRoutes(m_server);
    }

    // The main program's messages, in the order it may send them, and the
    // stations that come back.
    void mainProgramLink()
    {
        TestSupport::FakeCompanion mainProgram("OndaviaStation");
        QVERIFY(mainProgram.isListening());
        BrowserDialog dialog;
        dialog.show();
        QVERIFY(dialog.link()->isListening());
        QLabel *status = dialog.statusLine();
        QWebEnginePage *page = dialog.browser()->page();

        // A page before the reply endpoint is named loads all the same.
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        const QString directory = m_server.url("/directory.html").toString();
        QVERIFY(mainProgram.send(HelperLink::OpenPageCommand, directory, HelperLink::EndpointName));
        QVERIFY(loaded.wait(20000));
        QCOMPARE(dialog.browser()->currentUrl(), directory);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ondavia Browser"));

        // A station caught before that is dropped, and the status line says so.
        page->runJavaScript("document.getElementById('pls').click();");
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith("The station was not sent"), 10000);

        QVERIFY(mainProgram.send(HelperLink::ReplyEndpointCommand, "OndaviaStation", HelperLink::EndpointName));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.link()->replyEndpoint(), QStringLiteral("OndaviaStation"), 5000);
        page->runJavaScript("document.getElementById('pls').click();");
        QVERIFY(mainProgram.waitForMessages(1));
        QCOMPARE(mainProgram.messages().first(), "100|||||" + m_server.baseUrl() + "/stations/station.pls");
        QCOMPARE(dialog.browser()->currentUrl(), directory);

        // Only web pages are opened.
        QVERIFY(mainProgram.send(HelperLink::OpenPageCommand, "file:///etc/passwd", HelperLink::EndpointName));
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith("Not opened"), 5000);
        QCOMPARE(dialog.browser()->currentUrl(), directory);

        // A "|" in a field no longer shifts the fields after it (mended).
        StreamItem item;
        item.title = "Rock|Pop 100%";
        item.genre = "Rock";
        item.location = "Paris|France";
        item.urls = QStringList{"http://s.test/u1", "http://s.test/u2"};
        dialog.sendStreamItem(item);
        QVERIFY(mainProgram.waitForMessages(2));
        QT_EXT::StationText::Station station;
        QVERIFY(QT_EXT::StationText::decode(mainProgram.messages().at(1).mid(4), &station));
        QCOMPARE(station.name, item.title);
        QCOMPARE(station.location, item.location);
        QCOMPARE(station.streamUrls, item.urls);

        // A station text of exactly the main program's limit goes; one byte
        // more does not.
        StreamItem full;
        full.urls << "http://s.test/big";
        full.title = QString(QT_EXT::StationText::MaxMessageBytes - 4 - full.urls.first().size(), QLatin1Char('x'));
        QCOMPARE(full.toText().toUtf8().size(), QT_EXT::StationText::MaxMessageBytes);
        dialog.sendStreamItem(full);
        QVERIFY(mainProgram.waitForMessages(3));
        StreamItem huge = full;
        huge.title += QLatin1Char('x');
        dialog.sendStreamItem(huge);
        QVERIFY(status->text().contains("too long"));
        StreamItem small;
        small.urls << "http://s.test/small";
        dialog.sendStreamItem(small);
        QVERIFY(mainProgram.waitForMessages(4));
        QCOMPARE(mainProgram.messages().size(), 4);
        QCOMPARE(mainProgram.messages().at(3), QStringLiteral("100|||||http://s.test/small"));

        // A station the named endpoint does not take is said on the status line.
        QVERIFY(mainProgram.send(HelperLink::ReplyEndpointCommand, "NobodyListens", HelperLink::EndpointName));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.link()->replyEndpoint(), QStringLiteral("NobodyListens"), 5000);
        status->clear();
        dialog.sendStreamItem(small);
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("The station could not be sent to Ondavia."), 10000);

        // Command 2 closes the window, which keeps its placement.
        BrowserSettings::open()->remove("OndaviaBrowserDlg");
        QSignalSpy finished(&dialog, &QDialog::finished);
        QVERIFY(mainProgram.send(HelperLink::CloseCommand, QString(), HelperLink::EndpointName));
        QVERIFY(finished.wait(5000));
        QVERIFY(!dialog.isVisible());
        QVERIFY(BrowserDialog::parsePlacement(placement(), nullptr));
    }

    // An Octoshape link, which the main program cannot play, is not sent:
    // the status line says why. A stream link clicked next is the only
    // station that arrives.
    void octoshapeLinkIsExplained()
    {
        TestSupport::FakeCompanion mainProgram("OndaviaStation");
        BrowserDialog dialog;
        dialog.show();
        QVERIFY(mainProgram.send(HelperLink::ReplyEndpointCommand, "OndaviaStation", HelperLink::EndpointName));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.link()->replyEndpoint(), QStringLiteral("OndaviaStation"), 5000);
        QWebEnginePage *page = dialog.browser()->page();
        const auto clickLink = [this, page](const QString &href) {
            QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
            page->setUrl(m_server.url("/whole-link.html?href=" + QUrl::toPercentEncoding(href)));
            if (!loaded.wait(20000))
                return false;
            page->runJavaScript("document.getElementById('link').click();");
            return true;
        };
        QVERIFY(clickLink("octoshape://streams.test/live"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.statusLine()->text(),
                                  QStringLiteral("Ondavia cannot play Octoshape streams: octoshape://streams.test/live"),
                                  10000);
        QVERIFY(clickLink(m_server.url("/stations/station.pls").toString()));
        QVERIFY(mainProgram.waitForMessages(1));
        QCOMPARE(mainProgram.messages(), QStringList{"100|||||" + m_server.baseUrl() + "/stations/station.pls"});
    }

    // The bar: Alt+D and a typed address browse, Back and Forward follow
    // the history, the font size wraps.
    void barCommands()
    {
        BrowserDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        AppBrowser *browser = dialog.browser();
        BrowserBar *bar = browser->bar();
        QVERIFY(bar);
        QSignalSpy loaded(browser->page(), &QWebEnginePage::loadFinished);
        browser->navigate(m_server.url("/directory.html").toString());
        QVERIFY(loaded.wait(20000));
        QVERIFY(!bar->action("back")->isEnabled());

        QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
        QVERIFY(bar->addressBox()->hasFocus());
        QTest::keyClicks(bar->addressBox(), m_server.url("/next.html").toString());
        QTest::keyClick(bar->addressBox(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QStringLiteral("Next page"), 20000);
        QVERIFY(dialog.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(bar->action("back")->isEnabled(), 5000);
        QVERIFY(!bar->action("forward")->isEnabled());
        QCOMPARE(browser->historyEntries(true).size(), 1);
        QCOMPARE(browser->historyEntries(true).first().first, QStringLiteral("Directory"));

        // The Back menu lists the page before; hovering its entry shows
        // where it leads, choosing it goes there.
        QMenu *backMenu = bar->action("back")->menu();
        QVERIFY(backMenu);
        emit backMenu->aboutToShow();
        QCOMPARE(backMenu->actions().size(), 1);
        QCOMPARE(backMenu->actions().first()->text(), QStringLiteral("Directory"));
        backMenu->actions().first()->hover();
        QCOMPARE(dialog.statusLine()->text(), m_server.url("/directory.html").toString());
        backMenu->actions().first()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QStringLiteral("Directory"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(bar->action("forward")->isEnabled(), 5000);
        QVERIFY(!bar->action("back")->isEnabled());

        // Properties: a box with the title and the address; View source.
        {
            QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
            bar->action("properties")->trigger();
            QCOMPARE(boxes.count(), 1);
            QVERIFY(boxes.last().text.contains("Directory"));
            QVERIFY(boxes.last().text.contains(m_server.url("/directory.html").toString()));
        }
        bar->action("viewSource")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(browser->currentUrl(), "view-source:" + m_server.url("/directory.html").toString(),
                                  10000);

        browser->setTextSize(4);
        bar->action("fontSize")->trigger();
        QCOMPARE(browser->textSize(), 0);
        browser->cycleTextSize(true);
        QCOMPARE(browser->textSize(), 4);
    }

    // The "Address" box keeps the last 25 typed addresses, newest first:
    // the 26th still loads, and the oldest one goes.
    // A page typed into the address box: the pointer over the page is the
    // busy one while it loads, and the plain one again once it has loaded.
    void busyCursorWhileAPageLoads()
    {
        BrowserDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        AppBrowser *browser = dialog.browser();
        BrowserBar *bar = browser->bar();
        QVERIFY(bar);
        QWidget *view = browser->webView();
        QVERIFY(view);
        QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
        // A page whose server never answers stays loading.
        m_server.silent("/slow.html");
        QSignalSpy started(browser->page(), &QWebEnginePage::loadStarted);
        QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
        QVERIFY(bar->addressBox()->hasFocus());
        QTest::keyClicks(bar->addressBox(), m_server.url("/slow.html").toString());
        QTest::keyClick(bar->addressBox(), Qt::Key_Return);
        QVERIFY(started.count() > 0 || started.wait(20000));
        QVERIFY(browser->isBusy());
        QCOMPARE(view->cursor().shape(), Qt::BusyCursor);
        if (QWidget *surface = view->focusProxy())
            QCOMPARE(surface->cursor().shape(), Qt::BusyCursor);
        // The next page replaces it and loads.
        QSignalSpy loaded(browser->page(), &QWebEnginePage::loadFinished);
        browser->navigate(m_server.url("/next.html").toString());
        QTRY_VERIFY_WITH_TIMEOUT(!browser->isBusy(), 20000);
        QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
    }

    void addressBoxPastItsLast()
    {
        BrowserSettings::open()->remove("TypedUrls");
        BrowserDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        AppBrowser *browser = dialog.browser();
        QComboBox *box = browser->bar()->addressBox();
        const auto address = [this](int n) { return m_server.url(QStringLiteral("/next.html?n=%1").arg(n)).toString(); };
        for (int n = 1; n <= 26; ++n) {
            QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
            QTest::keyClicks(box, address(n));
            QTest::keyClick(box, Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(browser->currentUrl(), address(n), 20000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QStringLiteral("Next page"), 20000);
        QCOMPARE(box->count(), 25);
        QCOMPARE(box->itemText(0), address(26));
        QCOMPARE(box->itemText(24), address(2));
        const QStringList kept = BrowserSettings::open()->value("TypedUrls").toStringList();
        QCOMPARE(kept.size(), 25);
        QCOMPARE(kept.first(), address(26));
        QVERIFY(!kept.contains(address(1)));

        // An address typed again moves to the top, once.
        QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
        QTest::keyClicks(box, address(10));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(browser->currentUrl(), address(10), 20000);
        QCOMPARE(box->count(), 25);
        QCOMPARE(box->itemText(0), address(10));
        QCOMPARE(box->findText(address(10)), 0);
        QCOMPARE(BrowserSettings::open()->value("TypedUrls").toStringList().count(address(10)), 1);
    }

    // A page's alert and confirm texts show as the page wrote them, line
    // breaks kept; a download the page offers goes to the desktop's web
    // browser, and the status line says so.
    void pageDialogsAndDownloads()
    {
        m_server.route("GET", "/dialogs.html",
                       FakeHttpServer::Reply::text(200,
                                                   "<html><head><title>Dialogs</title></head><body>"
                                                   "<a id='file' href='/files/list.zip'>List</a></body></html>",
                                                   "text/html"));
        m_server.route("GET", "/files/list.zip",
                       FakeHttpServer::Reply::text(200, QByteArray(2048, 'z'), "application/zip")
                           .header("Content-Disposition", "attachment; filename=list.zip"));
        BrowserDialog dialog;
        dialog.show();
        AppBrowser *browser = dialog.browser();
        QSignalSpy loaded(browser->page(), &QWebEnginePage::loadFinished);
        browser->navigate(m_server.url("/dialogs.html").toString());
        QVERIFY(loaded.wait(20000));

        {
            QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
            browser->page()->runJavaScript("alert('Tom & Jerry say \"hi\"\\nand <b>bye</b>');"
                                           "document.title = confirm('Tom & Jerry?') ? 'yes' : 'no';");
            QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QStringLiteral("yes"), 10000);
            QCOMPARE(boxes.count(), 2);
            QCOMPARE(TestSupport::shownBoxText(boxes.requests().at(0).text), QStringLiteral("Tom & Jerry say \"hi\"\nand <b>bye</b>"));
            QCOMPARE(boxes.requests().at(1).kind, QT_EXT::MessageBoxRequest::QuestionYesNo);
            QCOMPARE(TestSupport::shownBoxText(boxes.requests().at(1).text), QStringLiteral("Tom & Jerry?"));
        }

        {
            TestSupport::UrlCapture urls;
            browser->page()->runJavaScript("document.getElementById('file').click();");
            QTRY_COMPARE_WITH_TIMEOUT(urls.urls().size(), 1, 10000);
            QCOMPARE(urls.urls().first(), m_server.url("/files/list.zip"));
            QCOMPARE(dialog.statusLine()->text(),
                     "The download was handed to your web browser: " + m_server.url("/files/list.zip").toString());
            QCOMPARE(browser->currentUrl(), m_server.url("/dialogs.html").toString());
        }
        // No desktop opener takes it (the offscreen platform has none): said so.
        browser->page()->runJavaScript("document.getElementById('file').click();");
        QTRY_COMPARE_WITH_TIMEOUT(dialog.statusLine()->text(),
                                  "Your web browser could not be started for the download: "
                                      + m_server.url("/files/list.zip").toString(),
                                  10000);
    }

    void placementComesBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("normal") << "100,50,1100,850,1,0" << QRect(100, 50, 1000, 800);
        QTest::newRow("maximised comes back normal") << "120,60,1020,760,3,0" << QRect(120, 60, 900, 700);
        QTest::newRow("five numbers are ignored") << "100,50,1100,850,1" << QRect();
        QTest::newRow("not numbers") << "a,b,c,d,e,f" << QRect();
    }
    void placementComesBack()
    {
        QFETCH(QString, stored);
        QFETCH(QRect, geometry);
        BrowserSettings::open()->setValue("OndaviaBrowserDlg/Main", stored);
        BrowserDialog dialog;
        const QSize atStart = dialog.size();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.isMaximized());
        if (geometry.isNull())
            QCOMPARE(dialog.size(), atStart);
        else
            QCOMPARE(dialog.geometry(), geometry);
        // The least size is the one before the placement, whatever was saved.
        QCOMPARE(dialog.minimumSize(), QSize(900, 700));
    }

    // A window made larger in one run and smaller in the next opens at the
    // smaller size in the third.
    void shrinksBackInALaterRun()
    {
        BrowserSettings::open()->setValue("OndaviaBrowserDlg/Main", "100,50,1000,750,1,0");
        {
            BrowserDialog dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.resize(1100, 850);
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }
        QCOMPARE(placement(), QStringLiteral("100,50,1200,900,1,0"));
        {
            BrowserDialog dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(dialog.size(), QSize(1100, 850));
            dialog.resize(950, 720);
            QCOMPARE(dialog.size(), QSize(950, 720));
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }
        QCOMPARE(placement(), QStringLiteral("100,50,1050,770,1,0"));
        BrowserDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.geometry(), QRect(100, 50, 950, 720));
        // Never below the size it opens with before the placement.
        dialog.resize(600, 400);
        QCOMPARE(dialog.size(), QSize(900, 700));
    }

    // Enter never closes the window; Escape does and keeps the placement,
    // also the ten numbers of the window's own section.
    void enterStaysEscapeCloses()
    {
        BrowserSettings::open()->remove("OndaviaBrowserDlg");
        BrowserDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.resize(dialog.width() + 40, dialog.height() + 30);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QTest::keyClick(&dialog, Qt::Key_Enter);
        QVERIFY(TestSupport::handleQueuedEvents(&dialog));
        QVERIFY(dialog.isVisible());
        const QRect geometry = dialog.geometry();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(placement(), BrowserDialog::placementText(geometry, 1));
        auto settings = BrowserSettings::open();
        QCOMPARE(settings->value("BrowserDialog/wp.right").toInt(), geometry.left() + geometry.width());
        QCOMPARE(settings->value("BrowserDialog/wp.showCmd").toInt(), 1);
        QCOMPARE(settings->childGroups().contains("BrowserDialog") ? settings->allKeys().filter("BrowserDialog/wp.").size() : 0,
                 10);
    }
};

ONDAVIA_WEBENGINE_TEST_MAIN(TestBrowserDialog)
#include "tst_browserdialog.moc"
