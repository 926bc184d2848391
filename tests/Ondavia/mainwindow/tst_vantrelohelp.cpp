// The Help menu's "Online help" opens one help window on the online help
// page (served from the loopback), shows the same window again on a second
// use, and its "Translate" asks the translation page for that address.

#include "htmlviews/helpdlg.h"
#include "fakehttpserver.h"
#include "widgets/appwebbrowser.h"
#include "messageboxes.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWebFrame>
#include <QtTest>

#include <memory>

using namespace WindowPlayTest;
using TestSupport::FakeHttpServer;

// The test runs between init() and cleanup(), so the settings it changes live in a fixture made
// for it alone. The program window is a local of the test function and is gone before cleanup()
// releases that fixture.
class TestVantreloHelp : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<SettingsFixture> m_settings;

    // Searches only the direct entries of the menu titled "Help"; submenus are not entered. Both
    // sides of the comparison are free of accelerators, so "&Help" matches "Help". Returns nullptr
    // when nothing matches, which the caller has to check before triggering.
    static QAction *helpMenuEntry(Vantrelo &window, const QString &text)
    {
        // Texts as the user reads them: the menus carry accelerators.
        const auto shown = [](QString t) { return t.remove(QLatin1Char('&')); };
        for (QAction *top : window.menuBar()->actions()) {
            if (!top->menu() || shown(top->menu()->title()) != QLatin1String("Help"))
                continue;
            for (QAction *entry : top->menu()->actions()) {
                if (shown(entry->text()) == text)
                    return entry;
            }
        }
        return nullptr;
    }

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
    }
    void cleanup() { m_settings.reset(); }

    void onlineHelpShowsOneWindowAndTranslates()
    {
        FakeHttpServer http;
        QVERIFY(http.listen());
        http.route("GET", "/ondavia/help/Ondavia.html",
                   FakeHttpServer::Reply::text(200, "<html><body>Online help</body></html>", "text/html"));
        // The reply repeats the tl parameter in its body, so the text shown in the help view
        // proves which language was asked for.
        http.route("GET", "/translate", [](const FakeHttpServer::Request &r) {
            return FakeHttpServer::Reply::text(
                200, "<html><body>Translated to " + r.urlQuery().queryItemValue(QStringLiteral("tl")).toUtf8()
                         + "</body></html>",
                "text/html");
        });
        AppSettings::SetWebServerUrl(http.baseUrl() + QStringLiteral("/"));
        m_settings->settings().SetTranslateUrl(http.baseUrl());
        m_settings->settings().SetLangFile(QStringLiteral("German.lng"));

        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.helpWindow(), nullptr);

        QAction *onlineHelp = helpMenuEntry(window, QStringLiteral("Online help"));
        QVERIFY(onlineHelp);
        onlineHelp->trigger();
        // This pointer is kept to be compared after the second use.
        HelpDlg *help = window.helpWindow();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(!help->isModal());
        QCOMPARE(help->parentWidget(), nullptr);
        // The page loads asynchronously, so the text is polled rather than read once.
        QTRY_COMPARE(help->helpView()->page()->mainFrame()->toPlainText(), QStringLiteral("Online help"));

        // Closing must only hide the dialog: the second trigger is expected to show the very same
        // object, and the checks below go on using this pointer.
        help->close();
        onlineHelp->trigger();
        QCOMPARE(window.helpWindow(), help);
        QVERIFY(help->isVisible());

        auto *translate = help->findChild<QPushButton *>(QStringLiteral("btTranslate"));
        QVERIFY(translate);
        QTest::mouseClick(translate, Qt::LeftButton);
        QTRY_COMPARE(help->helpView()->page()->mainFrame()->toPlainText(), QStringLiteral("Translated to ge"));
        // Read only after the translated text has appeared, when the request is sure to have
        // arrived. The help address travels percent-encoded inside the query, hence the full
        // decoding before the comparison.
        QCOMPARE(http.lastRequest().urlQuery().queryItemValue(QStringLiteral("u"), QUrl::FullyDecoded),
                 http.baseUrl() + QStringLiteral("/ondavia/help/Ondavia.html"));
        QCOMPARE(translate->text(), QStringLiteral("English"));
    }
};

QTEST_MAIN(TestVantreloHelp)
#include "tst_vantrelohelp.moc"
