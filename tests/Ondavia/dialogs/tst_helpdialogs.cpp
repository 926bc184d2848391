// The help dialog (its page, the translation switch) and the add-to-playlist
// dialog (the user's Last.fm playlists, the edited track text), against a
// loopback server.

#include "core/mainwindowapi.h"
#include "dialogs/addtoplaylist.h"
#include "htmlviews/helpdlg.h"
#include "fakehttpserver.h"
#include "fakemainwindow.h"
#include "widgets/appwebbrowser.h"
#include "lastfm.h"
#include "settingsfixture.h"
#include "webserviceconfig.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWebFrame>
#include <QtTest>

#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeMainWindow;

namespace {

// Stands in for the main window and hands out whatever client a test assigns. The pointer is not
// owned, so the tests declare the client before the window and let it outlive both the window and
// the dialog.
class LastFMWindow : public FakeMainWindow
{
public:
    BASS::LastFM *lastFM() const override { return client; }
    BASS::LastFM *client = nullptr;
};

// Reads the page as plain text, so markup plays no part in the comparison. Pages load
// asynchronously, so callers poll this through QTRY_COMPARE instead of reading it once.
QString shownText(HelpDlg &dialog)
{
    return dialog.helpView()->page()->mainFrame()->toPlainText();
}

// The second playlist has an escaped ampersand and an empty description element, so the reader
// must decode entities and accept a missing text. The line breaks between elements must not count
// as entries either.
const QByteArray kPlaylists = "<lfm status=\"ok\"><playlists user=\"ana\">\n"
                              "<playlist><id>2614993</id><title>Night drive</title><description>Slow</description></playlist>\n"
                              "<playlist><id>2614994</id><title>Morning &amp; tea</title><description/></playlist>"
                              "</playlists></lfm>";

} // namespace

// Each test gets its own settings and its own server from init(), and cleanup() takes them down
// again, so routes and logins do not carry over from one test to the next.
class TestHelpDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void help_showsTheOnlineHelpOrTheGivenPage_data();
    void help_showsTheOnlineHelpOrTheGivenPage();
    void help_translateTwiceReturnsToThePage();
    void help_translationTarget_data();
    void help_translationTarget();

    void playlist_withoutUserLeavesTheChooserEmpty();
    void playlist_listsTheUsersPlaylists();
    void playlist_trackTextCanBeEdited();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeHttpServer> m_http;
    // Copy of the process-wide service configuration. The playlist tests overwrite its Last.fm
    // address, and cleanup() puts this copy back so that later tests do not talk to a server that
    // is gone.
    BASS::WebServiceConfig m_savedConfig;
};

void TestHelpDialogs::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_http = std::make_unique<FakeHttpServer>();
    QVERIFY(m_http->listen());
    // The server address is stored with a trailing slash, yet the help test expects exactly one
    // slash before "ondavia/help", so joining must not double it. The port is known only after
    // listen(), hence the order.
    AppSettings::SetWebServerUrl(m_http->baseUrl() + QStringLiteral("/"));
    m_settings->settings().SetTranslateUrl(m_http->baseUrl());
    m_http->route("GET", "/ondavia/help/Ondavia.html",
                  FakeHttpServer::Reply::text(200, "<html><body>Online help</body></html>", "text/html"));
    // The wildcard lets one reply serve both the france page of the table test and the city page
    // of the translation test.
    m_http->route("GET", "/worldclock/*", FakeHttpServer::Reply::text(200, "<html><body>Local time</body></html>", "text/html"));
    // Echoes the page address and target language it received, so a test can read from the shown
    // text what the dialog sent. The address is fully decoded to compare with the plain one, and
    // escaped again because it can contain an ampersand, which HTML would otherwise interpret.
    m_http->route("GET", "/translate", [](const FakeHttpServer::Request &r) {
        const QString page = r.urlQuery().queryItemValue(QStringLiteral("u"), QUrl::FullyDecoded);
        return FakeHttpServer::Reply::text(200, "<html><body>Translated " + page.toHtmlEscaped().toUtf8() + " to "
                                                    + r.urlQuery().queryItemValue(QStringLiteral("tl")).toUtf8()
                                                    + "</body></html>",
                                          "text/html");
    });
    m_savedConfig = BASS::WebServiceConfig::global();
}

void TestHelpDialogs::cleanup()
{
    BASS::WebServiceConfig::global() = m_savedConfig;
    m_http.reset();
    m_settings.reset();
}

void TestHelpDialogs::help_showsTheOnlineHelpOrTheGivenPage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    // Rows hold paths and not full addresses because Qt Test runs the data function before init(),
    // when there is no server and so no port yet. The null path stands for a dialog opened without
    // an address.
    QTest::newRow("no address: online help") << QString() << "Online help";
    QTest::newRow("world-time page") << "/worldclock/france" << "Local time";
}

void TestHelpDialogs::help_showsTheOnlineHelpOrTheGivenPage()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    HelpDlg dialog(nullptr, path.isEmpty() ? QString() : m_http->baseUrl() + path);
    QCOMPARE(dialog.objectName(), QStringLiteral("HelpDlg"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Help"));
    // The address is checked straight after construction, before the page has arrived; only the
    // shown text below has to be waited for.
    QCOMPARE(dialog.address(), path.isEmpty() ? m_http->baseUrl() + QStringLiteral("/ondavia/help/Ondavia.html")
                                              : m_http->baseUrl() + path);
    QTRY_COMPARE(shownText(dialog), text);
}

void TestHelpDialogs::help_translateTwiceReturnsToThePage()
{
    // This setting decides the target language: "French.lng" maps to "fr", as the table of
    // help_translationTarget() also checks.
    m_settings->settings().SetLangFile(QStringLiteral("French.lng"));
    // A page address with its own query and fragment stays one value.
    const QString page = m_http->baseUrl() + QStringLiteral("/worldclock/city?n=1&sort=2#top");
    HelpDlg dialog(nullptr, page);
    QTRY_COMPARE(shownText(dialog), QStringLiteral("Local time"));
    auto *translate = dialog.findChild<QPushButton *>(QStringLiteral("btTranslate"));
    QVERIFY(translate);
    QCOMPARE(translate->text(), QStringLiteral("Translate"));

    QTest::mouseClick(translate, Qt::LeftButton);
    // The whole address has to come back in one piece. If its ampersand were sent unencoded, the
    // "u" value would end after "n=1" and "sort=2" would become a parameter of the translation
    // request itself.
    QTRY_COMPARE(shownText(dialog), QStringLiteral("Translated %1 to fr").arg(page));
    QVERIFY(dialog.isTranslated());
    // While the translation is shown, the button names the way back, so the same button serves
    // both directions.
    QCOMPARE(translate->text(), QStringLiteral("English"));
    // Taken before the second click, which loads the original page again and would replace the
    // last request.
    const FakeHttpServer::Request request = m_http->lastRequest();
    QCOMPARE(request.path, QByteArray("/translate"));
    // Both "hl" and "sl" stay "en" although the chosen language is French; only "tl" carries the
    // target.
    QCOMPARE(request.urlQuery().queryItemValue(QStringLiteral("hl")), QStringLiteral("en"));
    QCOMPARE(request.urlQuery().queryItemValue(QStringLiteral("sl")), QStringLiteral("en"));
    QVERIFY(!request.urlQuery().hasQueryItem(QStringLiteral("sort")));

    QTest::mouseClick(translate, Qt::LeftButton);
    QTRY_COMPARE(shownText(dialog), QStringLiteral("Local time"));
    QVERIFY(!dialog.isTranslated());
    QCOMPARE(translate->text(), QStringLiteral("Translate"));
}

void TestHelpDialogs::help_translationTarget_data()
{
    QTest::addColumn<QString>("languageFile");
    QTest::addColumn<QString>("code");
    QTest::newRow("English") << "English.lng" << "en";
    QTest::newRow("Spanish") << "Spanish.lng" << "es";
    // An empty file name gives the same code as Spanish, so Spanish is the fallback when no
    // language file is set.
    QTest::newRow("no language file") << "" << "es";
    QTest::newRow("French") << "French.lng" << "fr";
    // The language is found inside a longer name and without regard to case: "LatinSPANISH.lng"
    // still gives "es".
    QTest::newRow("spanish in any case") << "LatinSPANISH.lng" << "es";
}

void TestHelpDialogs::help_translationTarget()
{
    QFETCH(QString, languageFile);
    QFETCH(QString, code);
    QCOMPARE(HelpDlg::languageCode(languageFile), code);
}

void TestHelpDialogs::playlist_withoutUserLeavesTheChooserEmpty()
{
    // The route is ready although no request is expected. The zero request count at the end
    // therefore shows that the dialog did not ask, not that the server had nothing to offer.
    m_http->route("POST", "/2.0", FakeHttpServer::Reply::text(200, kPlaylists));
    // Set before the client is created, so the loopback address is in place whenever the client
    // reads it.
    BASS::WebServiceConfig::global().lastFmServiceUrl = m_http->baseUrl();
    BASS::LastFM client;
    LastFMWindow window;
    window.client = &client;
    // Declared after the client and the window but before the dialog. Destruction runs in reverse,
    // so the dialog goes first, then this registration, and only then the objects it points to.
    const ScopedMainWindowApi api(&window);
    AddToPlaylist dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add to playlist"));
    auto *chooser = dialog.findChild<QComboBox *>(QStringLiteral("cbPlaylists"));
    auto *help = dialog.findChild<QLabel *>(QStringLiteral("lblHelp"));
    QVERIFY(chooser && help);
    // Called directly so the test need not wait for the dialog's own delayed load. No login was
    // stored in the fresh settings, so the call has no user to ask for.
    dialog.slot_Init();
    QCOMPARE(chooser->count(), 0);
    QCOMPARE(dialog.playlistId(), QString());
    QCOMPARE(help->text(), QString());
    QCOMPARE(m_http->requestCount(), 0);
}

void TestHelpDialogs::playlist_listsTheUsersPlaylists()
{
    m_http->route("POST", "/2.0", FakeHttpServer::Reply::text(200, kPlaylists));
    BASS::WebServiceConfig::global().lastFmServiceUrl = m_http->baseUrl();
    // The user name alone is enough to list the playlists; the password stays null.
    m_settings->settings().SetLastFMLogin(QStringLiteral("ana"), QString());
    BASS::LastFM client;
    LastFMWindow window;
    window.client = &client;
    const ScopedMainWindowApi api(&window);
    AddToPlaylist dialog;
    auto *chooser = dialog.findChild<QComboBox *>(QStringLiteral("cbPlaylists"));
    QVERIFY(chooser);
    // The dialog loads them by itself shortly after it opens.
    QTRY_COMPARE(chooser->count(), 2);
    QCOMPARE(chooser->itemText(0), QStringLiteral("Night drive"));
    QCOMPARE(chooser->itemText(1), QStringLiteral("Morning & tea"));
    // Nothing has been chosen yet, so the first entry is already current. After the switch to
    // index 1 the id becomes 2614994, which shows that ids stay paired with their titles.
    QCOMPARE(dialog.playlistId(), QStringLiteral("2614993"));
    chooser->setCurrentIndex(1);
    QCOMPARE(dialog.playlistId(), QStringLiteral("2614994"));
    QVERIFY(m_http->lastRequest().body.contains("method=user.getPlaylists"));
    QVERIFY(m_http->lastRequest().body.contains("user=ana"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblHelp"))->text(), QString());

    // A failed download leaves the list as it was.
    m_http->route("POST", "/2.0", FakeHttpServer::Reply::text(500, ""));
    dialog.slot_Init();
    // Still two: the entries were neither cleared before the failed request nor added a second
    // time.
    QCOMPARE(chooser->count(), 2);
}

void TestHelpDialogs::playlist_trackTextCanBeEdited()
{
    AddToPlaylist dialog;
    dialog.setTrack(QStringLiteral("Artist - Title"));
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("teTrack"));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("Artist - Title"));
    // Moves the cursor to the end without selecting, so the typed text is appended and does not
    // replace the track.
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral(" (Live)"));
    // The result comes from the field as edited, not from the text that setTrack() was given.
    QCOMPARE(dialog.track(), QStringLiteral("Artist - Title (Live)"));
}

QTEST_MAIN(TestHelpDialogs)
#include "tst_helpdialogs.moc"
