// The real window and the makers' station site (a loopback fake): a station
// report, a suggestion and a like post their forms and say thanks only once
// the site answered OK; the site's error, an HTTP failure and silence put
// their reason on the status bar instead. The share pages carry the share
// text so that it decodes back. End to end: File -> Add new station with a
// pasted logo ends in a favourite with its logo file, Cancel in nothing;
// the new favourite's "Report a problem" posts the report, then thanks; a
// list's "Station Properties..." shows a station, "Edit station..." edits a
// favourite.
#include "browser/browsercategory.h"
#include "dialogs/stationproperties.h"
#include "ui_stationproperties.h"

#include "fakehttpserver.h"
#include "core/programobjects.h"
#include "htmlviews/treestationview.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "presets/favoritestations.h"
#include "presets/recentstationlist.h"
#include "panels/stationsmodel.h"
#include "presets/stationfavoritesdatabase.h"
#include "stationlistfixture.h"
#include "fakestationservice.h"
#include "featuredpage.h"
#include "presets/favoritesindex.h"
#include "urlcapture.h"
#include "windowplaytesthelpers.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QStatusBar>
#include <QUrlQuery>
#include <QTextDocument>
#include <QtTest>

#include <functional>
#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::StationListFixture::loadAndWait;
using namespace WindowPlayTest;

namespace {

void forgetStations()
{
    for (const QString &id : Vantrelo::favoriteStations()->stations().keys())
        forgetFavoriteStation(id);
    Vantrelo::favoriteStations()->stations().clear();
    g_recentStations.list().clear();
}

// How the fake site answers a form page.
enum class Site { Ok, Error, Failure, Silent };

void routeSitePage(FakeHttpServer &server, const QByteArray &path, Site answer)
{
    switch (answer) {
    case Site::Ok:
        server.route("POST", path,
                     FakeHttpServer::Reply::text(200, "<?xml version=\"1.0\"?><result><status>ok</status>"
                                                      "<message></message></result>"));
        break;
    case Site::Error:
        server.route("POST", path,
                     FakeHttpServer::Reply::text(200, "<?xml version=\"1.0\"?><result><status>error</status>"
                                                      "<message>Station is already listed</message></result>"));
        break;
    case Site::Failure:
        server.route("POST", path, FakeHttpServer::Reply::text(500, "broken"));
        break;
    case Site::Silent:
        server.silent(path);
        break;
    }
}

// The fields of a form body in the order sent, each decoded.
QList<QPair<QString, QString>> formFields(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    for (const QByteArray &part : body.split('&')) {
        if (part.isEmpty())
            continue;
        const int equals = part.indexOf('=');
        fields << qMakePair(QString::fromUtf8(part.left(equals)),
                            QUrl::fromPercentEncoding(part.mid(equals + 1)));
    }
    return fields;
}

using Fields = QList<QPair<QString, QString>>;

QStringList boxTexts(const QT_EXT::ScopedMessageBoxAnswers &boxes)
{
    QStringList texts;
    for (const QT_EXT::MessageBoxRequest &request : boxes.requests())
        texts << request.text;
    return texts;
}

// Runs the work on the station editor once it is up as a modal dialog.
void onStationEditor(const std::function<void(StationProperties &)> &work)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work]() {
        auto *dialog = qobject_cast<StationProperties *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        work(*dialog);
        // A dialog the work left open fails the test instead of hanging it.
        if (dialog->isVisible()) {
            qWarning("the station editor stayed open");
            dialog->reject();
        }
    });
    timer->start();
}

Preset harbourStation()
{
    Preset station = stationFor(QStringLiteral("HR1"), QStringLiteral("Harbour Radio"),
                                QStringLiteral("http://127.0.0.1:9/harbour"));
    station.setCountry(QStringLiteral("Germany"));
    station.currentStream()->setStreamType(1);
    return station;
}

} // namespace

class TestVantreloStationReports : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeHttpServer> m_site;

    void showWindow(ProgramWindow &window)
    {
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

private slots:
    void initTestCase() { prepareWindowPlaying(); }

    void init()
    {
        forgetStations();
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        m_site = std::make_unique<FakeHttpServer>();
        QVERIFY(m_site->listen());
        m_settings->settings().SetStationSiteUrl(m_site->baseUrl() + QStringLiteral("/site/"));
        m_settings->settings().SetStationLikePageUrl(m_site->baseUrl() + QStringLiteral("/site"));
        m_settings->settings().SetStationSiteTimeout(300);
    }

    void cleanup()
    {
        forgetStations();
        m_site.reset();
        m_settings.reset();
    }

    // The report's fields, sorted by name as the form map sends them,
    // empty values left out; the source with and without the country.
    void reportForm_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("website");
        QTest::addColumn<Fields>("expected");
        const QString url = QStringLiteral("http://127.0.0.1:9/harbour");
        QTest::newRow("with country and website")
            << "Germany" << "http://harbour.example"
            << Fields{{"country", "Germany"}, {"db_only", "false"}, {"name", "Harbour Radio"},
                      {"source", "Ondavia 1.85 (Germany)"}, {"url", url}, {"website", "http://harbour.example"}};
        QTest::newRow("no country, no website")
            << "" << ""
            << Fields{{"country", "Germany"}, {"db_only", "false"}, {"name", "Harbour Radio"},
                      {"source", "Ondavia 1.85"}, {"url", url}};
    }

    void reportForm()
    {
        QFETCH(QString, country);
        QFETCH(QString, website);
        QFETCH(Fields, expected);
        m_settings->settings().SetAppCountry(country);
        routeSitePage(*m_site, "/site/add_failed_station_post.php", Site::Ok);
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        ProgramWindow window;
        showWindow(window);
        Preset station = harbourStation();
        station.setWebsite(website);
        window.reportStationProblem(station);
        // Nothing is said before the site answers.
        QCOMPARE(boxes.count(), 0);
        QVERIFY(m_site->waitForRequests(1));
        QCOMPARE(formFields(m_site->lastRequest().body), expected);
        QTRY_COMPARE(boxTexts(boxes), QStringList{QStringLiteral("Report sent. Thank you.")});
        QCOMPARE(window.pendingSitePosts(), 0);
    }

    // The report of the window's selected station (until a list has a
    // selection, the last played one): the same post, with its name.
    void reportOfTheSelectedStation()
    {
        routeSitePage(*m_site, "/site/add_failed_station_post.php", Site::Ok);
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        ProgramWindow window;
        showWindow(window);
        // Nothing selected, nothing played: nothing is sent.
        window.slot_reportFailedStation();
        Preset station = harbourStation();
        Vantrelo::favoriteStations()->add(station);
        m_settings->settings().SetLastPlayedStation(station.stationId());
        window.slot_reportFailedStation();
        QVERIFY(m_site->waitForRequests(1));
        QCOMPARE(m_site->requestCount(), 1);
        QVERIFY(formFields(m_site->lastRequest().body).contains({QStringLiteral("name"), QStringLiteral("Harbour Radio")}));
        QTRY_COMPARE(boxTexts(boxes), QStringList{QStringLiteral("Report sent. Thank you.")});
    }

    // Every answer but the site's OK: its reason on the status bar, no thanks.
    void answersOtherThanOk_data()
    {
        QTest::addColumn<QString>("post");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("reason");   // empty: any text
        for (const char *post : {"report", "like"}) {
            const QString kind = QString::fromLatin1(post);
            QTest::addRow("%s, site error", post) << kind << int(Site::Error) << "Station is already listed";
            QTest::addRow("%s, HTTP 500", post) << kind << int(Site::Failure) << "";
            QTest::addRow("%s, no answer", post) << kind << int(Site::Silent)
                                                 << "The station site did not answer in time";
        }
    }

    void answersOtherThanOk()
    {
        QFETCH(QString, post);
        QFETCH(int, answer);
        QFETCH(QString, reason);
        const bool like = post == QLatin1String("like");
        routeSitePage(*m_site, like ? "/site/likestation.aspx" : "/site/add_failed_station_post.php", Site(answer));
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        ProgramWindow window;
        showWindow(window);
        window.statusBar()->clearMessage();
        if (like)
            window.likeStation(harbourStation());
        else
            window.reportStationProblem(harbourStation());
        QVERIFY(m_site->waitForRequests(1));
        // The answer has been handled once no post waits any more.
        QTRY_COMPARE(window.pendingSitePosts(), 0);
        const QString shown = window.statusBar()->currentMessage();
        if (reason.isEmpty())
            QVERIFY2(!shown.isEmpty() && !shown.contains(QStringLiteral("Thank")), qPrintable(shown));
        else
            QCOMPARE(shown, reason);
        QCOMPARE(boxes.count(), 0);
    }

    // A download of the window's own client that is not a site post: its
    // answer, or why it failed, in the information box, as plain text; a
    // finished request the client no longer knows shows nothing.
    void downloadsOfTheWindowsClientShowTheirAnswer_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("answer") << QByteArray("/files/ready") << QStringLiteral("Your <b>list</b> is ready");
        QTest::newRow("failure") << QByteArray("/files/missing") << QString();
    }

    void downloadsOfTheWindowsClientShowTheirAnswer()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, shown);
        m_site->route("GET", "/files/ready", FakeHttpServer::Reply::text(200, "Your <b>list</b> is ready"));
        m_site->route("GET", "/files/missing", FakeHttpServer::Reply::text(404, "gone"));
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        ProgramWindow window;
        showWindow(window);
        QT_EXT::QHttpExt *client = window.httpClient();
        QVERIFY(client);
        // The client's both finished signals may reach the window: one box.
        connect(client, &QT_EXT::QHttpExt::sig_Finished, &window, &Vantrelo::slot_httpExtReady);
        const int id = client->get(m_site->baseUrl() + QString::fromLatin1(path));
        QVERIFY(id != 0);
        QTRY_COMPARE(boxes.count(), 1);
        const QString text = boxTexts(boxes).first();
        if (shown.isEmpty())
            QVERIFY2(!text.isEmpty() && !text.contains(QStringLiteral("gone")), qPrintable(text));
        else
            QCOMPARE(text, Qt::convertFromPlainText(shown));
        QVERIFY2(!text.contains(QStringLiteral("<b>")), qPrintable(text));
        // Released after its signals: asked again, the window shows nothing.
        window.slot_downloadURLFinished(id, false);
        QCOMPARE(boxes.count(), 1);
    }

    void likeForm()
    {
        routeSitePage(*m_site, "/site/likestation.aspx", Site::Ok);
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        ProgramWindow window;
        showWindow(window);
        window.likeStation(harbourStation());
        QCOMPARE(boxes.count(), 0);
        QVERIFY(m_site->waitForRequests(1));
        QCOMPARE(m_site->lastRequest().path, QByteArray("/site/likestation.aspx"));
        QCOMPARE(formFields(m_site->lastRequest().body), (Fields{{"station_id", "HR1"}}));
        QTRY_COMPARE(boxTexts(boxes), QStringList{QStringLiteral("Station liked. Thank you.")});
    }

    // Help -> Suggest new station: the editor without a URL requirement;
    // OK posts the suggestion, Cancel posts nothing.
    void suggestion()
    {
        routeSitePage(*m_site, "/site/add_new_station_post.php", Site::Ok);
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        ProgramWindow window;
        showWindow(window);
        m_settings->settings().SetAppCountry(QStringLiteral("Austria"));

        onStationEditor([](StationProperties &dialog) {
            QTest::mouseClick(dialog.form()->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Help"), QStringLiteral("Suggest new station...")}));
        onStationEditor([](StationProperties &dialog) {
            QTest::keyClicks(dialog.form()->teStationName, QStringLiteral("Alpine Waves"));
            dialog.form()->teComment->setText(QStringLiteral("yodel & more"));
            dialog.form()->cbStreamTypes->setCurrentIndex(dialog.form()->cbStreamTypes->findText("OGG"));
            QTest::mouseClick(dialog.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Help"), QStringLiteral("Suggest new station...")}));
        QVERIFY(m_site->waitForRequests(1));
        // The cancelled editor sent nothing: the one request is the second's.
        QCOMPARE(m_site->requestCount(), 1);
        const Fields fields = formFields(m_site->lastRequest().body);
        QCOMPARE(fields.first(), qMakePair(QStringLiteral("comments"), QStringLiteral("yodel & more")));
        QVERIFY(fields.contains(qMakePair(QStringLiteral("name"), QStringLiteral("Alpine Waves"))));
        QVERIFY(fields.contains(qMakePair(QStringLiteral("source"), QStringLiteral("Ondavia 1.85 (Austria)"))));
        QVERIFY(fields.contains(qMakePair(QStringLiteral("db_only"), QStringLiteral("false"))));
        QVERIFY(!fields.contains(qMakePair(QStringLiteral("url"), QString())));
        QTRY_COMPARE(boxTexts(boxes), QStringList{QStringLiteral("Suggestion sent - Thank you.")});
    }

    // The share addresses hold the text encoded: it decodes back whole.
    void shareAddressesDecodeBack()
    {
        m_settings->settings().SetFacebookShareUrl(QStringLiteral("https://share.example"));
        m_settings->settings().SetTwitterShareUrl(QStringLiteral("https://tweet.example/"));
        m_settings->settings().SetStationSharePageUrl(QStringLiteral("https://makers.example/share"));
        ProgramWindow window;
        const QString text = QStringLiteral("I'm listening to Rock & Roll #1 on A+B ?=% using Ondavia 1.85");

        const QUrl facebook(window.facebookShareAddress(text), QUrl::StrictMode);
        QVERIFY(facebook.isValid());
        QCOMPARE(facebook.host(), QStringLiteral("share.example"));
        QCOMPARE(facebook.path(), QStringLiteral("/sharer/sharer.php"));
        const QUrlQuery outer(facebook);
        QCOMPARE(outer.queryItems().size(), 1);
        const QUrl page(outer.queryItemValue(QStringLiteral("u"), QUrl::FullyDecoded), QUrl::StrictMode);
        QCOMPARE(page.host(), QStringLiteral("makers.example"));
        QCOMPARE(page.path(), QStringLiteral("/share/facebook_sharer_od.php"));
        QCOMPARE(QUrlQuery(page).queryItems().size(), 1);
        QCOMPARE(QUrlQuery(page).queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded), text);

        const QUrl twitter(window.twitterShareAddress(text), QUrl::StrictMode);
        QCOMPARE(twitter.path(), QStringLiteral("/intent/tweet"));
        QCOMPARE(QUrlQuery(twitter).queryItems().size(), 1);
        QCOMPARE(QUrlQuery(twitter).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text);
    }

    // Help -> Send a comment: a mail to the support address.
    void commentByMail()
    {
        m_settings->settings().SetSupportMailAddress(QStringLiteral("support@makers.example"));
        TestSupport::UrlCapture urls({QStringLiteral("mailto")});
        ProgramWindow window;
        showWindow(window);
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Help"), QStringLiteral("Send a comment...")}));
        QCOMPARE(urls.count(), 1);
        QCOMPARE(urls.last().scheme(), QStringLiteral("mailto"));
        QCOMPARE(urls.last().path(), QStringLiteral("support@makers.example"));
        QCOMPARE(QUrlQuery(urls.last()).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Ondavia 1.85"));
    }

    // File -> Add new station: Cancel adds nothing; a name, an MP3 Pro
    // address and a pasted logo give a favourite with "<id>.png". Its row's
    // "Report a problem" posts the report; the thanks follow the site's OK.
    void addNewStationEndToEnd()
    {
        routeSitePage(*m_site, "/site/add_failed_station_post.php", Site::Ok);
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
        ProgramWindow window;
        showWindow(window);
        window.slot_selectFavs();
        QVERIFY(window.showPanel(BrowserCategory::Favorites, false) >= 0);
        TreeFavoritesFrame *page = window.favoritesPanel();
        QVERIFY(page);
        auto *tree = qobject_cast<TreeFavorites *>(page->listTree());
        QVERIFY(tree);
        const QDir logos(AppSettings::instance().GetLogosFolder());
        QApplication::clipboard()->setImage(QImage(QStringLiteral(":/Vantrelo/Resources/RadioStation.png")));
        const QString url = QStringLiteral("http://127.0.0.1:9/fresh.mp3");

        onStationEditor([url](StationProperties &dialog) {
            QTest::keyClicks(dialog.form()->teStationName, QStringLiteral("Cancelled FM"));
            QTest::keyClicks(dialog.form()->cbURL->lineEdit(), url);
            QTest::mouseClick(dialog.form()->btPasteLogo, Qt::LeftButton);
            QTest::mouseClick(dialog.form()->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("File"), QStringLiteral("Add new station...")}));
        QVERIFY(Vantrelo::favoriteStations()->stations().isEmpty());
        QCOMPARE(logos.entryList(QDir::Files), QStringList());

        onStationEditor([url](StationProperties &dialog) {
            QTest::keyClicks(dialog.form()->teStationName, QStringLiteral("Fresh FM"));
            QTest::keyClicks(dialog.form()->cbURL->lineEdit(), url);
            QComboBox *types = dialog.form()->cbStreamTypes;
            types->setCurrentIndex(types->findText(QStringLiteral("MP3 Pro")));
            QTest::mouseClick(dialog.form()->btPasteLogo, Qt::LeftButton);
            QTest::mouseClick(dialog.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("File"), QStringLiteral("Add new station...")}));
        QCOMPARE(Vantrelo::favoriteStations()->stations().size(), 1);
        const QSharedPointer<Preset> added = Vantrelo::favoriteStations()->stations().first();
        const QString id = added->stationId();
        QVERIFY(!id.isEmpty());
        QCOMPARE(added->stationName(), QStringLiteral("Fresh FM"));
        QCOMPARE(added->currentUrl(), url);
        QCOMPARE(added->currentStream()->streamType(), 7);
        QVERIFY(added->isFavorite());
        QVERIFY(StationFavoritesDatabase::instance()->stationExists(id));
        QCOMPARE(logos.entryList(QDir::Files), QStringList{id + QStringLiteral(".png")});
        QVERIFY(!QImage(logos.filePath(id + QStringLiteral(".png"))).isNull());
        QTRY_VERIFY(tree->stationsModel() && tree->stationsModel()->indexOfStation(id).isValid());

        // The row's menu: "Report a problem".
        boxes.clear();
        QTRY_VERIFY(tree->isVisible());
        const QPoint onRow = tree->visualRect(tree->stationsModel()->indexOfStation(id)).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Report a problem")});
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onRow, tree->viewport()->mapToGlobal(onRow));
        QApplication::sendEvent(tree->viewport(), &menuEvent);
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(boxes.count(), 0);
        // The report is among the site's requests, whatever else the window
        // asked of it meanwhile.
        const auto report = [this] {
            for (const FakeHttpServer::Request &request : m_site->requests()) {
                if (request.path == "/site/add_failed_station_post.php")
                    return request.body;
            }
            return QByteArray();
        };
        QTRY_VERIFY(!report().isEmpty());
        const Fields fields = formFields(report());
        QVERIFY(fields.contains(qMakePair(QStringLiteral("name"), QStringLiteral("Fresh FM"))));
        QVERIFY(fields.contains(qMakePair(QStringLiteral("url"), url)));
        QTRY_COMPARE(boxTexts(boxes), QStringList{QStringLiteral("Report sent. Thank you.")});
    }

    // The favourites' "Edit station..." edits the favourite: the new name
    // is in the favourites and in their list. A station list's "Station
    // Properties..." (its cmd13) only shows the station.
    void propertiesFromTheStationLists()
    {
        TestSupport::FakeStationService service;
        QVERIFY(service.listen());
        m_settings->settings().SetStationServiceUrl(service.baseUrl());
        FeaturedPage::answer(service, {PresetPtr::create(harbourStation())});
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
        ProgramWindow window;
        showWindow(window);
        window.slot_selectFavs();
        QVERIFY(window.showPanel(BrowserCategory::Favorites, false) >= 0);
        auto *tree = qobject_cast<TreeFavorites *>(window.favoritesPanel()->listTree());
        QVERIFY(tree);
        Preset station = harbourStation();
        station.setFavorite(true);
        QVERIFY(window.addFavorite(station));
        window.slot_favoriteAdded(station);
        QTRY_VERIFY(tree->isVisible() && tree->stationsModel()
                    && tree->stationsModel()->indexOfStation(QStringLiteral("HR1")).isValid());

        QString shownName;
        onStationEditor([&shownName](StationProperties &dialog) {
            shownName = dialog.form()->teStationName->text();
            dialog.form()->teStationName->clear();
            QTest::keyClicks(dialog.form()->teStationName, QStringLiteral("Harbour Two"));
            QTest::mouseClick(dialog.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        const QPoint onRow = tree->visualRect(tree->stationsModel()->indexOfStation(QStringLiteral("HR1"))).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Edit station...")});
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onRow, tree->viewport()->mapToGlobal(onRow));
        QApplication::sendEvent(tree->viewport(), &menuEvent);
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(boxTexts(boxes), QStringList());
        QCOMPARE(shownName, QStringLiteral("Harbour Radio"));
        QCOMPARE(window.findFavorite(QStringLiteral("HR1"))->stationName(), QStringLiteral("Harbour Two"));
        QCOMPARE(tree->stationById(QStringLiteral("HR1"))->stationName(), QStringLiteral("Harbour Two"));

        TreeStationView *view = FeaturedPage::open(window, 1);
        QVERIFY(view);
        bool okEnabled = true;
        onStationEditor([&](StationProperties &dialog) {
            shownName = dialog.form()->teStationName->text();
            okEnabled = dialog.form()->buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
            QTest::mouseClick(dialog.form()->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        picks.pick({QStringLiteral("Station Properties...")});
        view->showStationMenu(*view->findStation(QStringLiteral("HR1")));
        QVERIFY(picks.missed().isEmpty());
        QVERIFY(!okEnabled);
        // The favourite's own record is the one shown.
        QCOMPARE(shownName, QStringLiteral("Harbour Two"));
        QCOMPARE(boxes.count(), 0);
    }

    // Nothing playing: "Like" sends nothing and says nothing; a share page
    // opens with an empty text after "Nothing playing".
    void shareAndLikeWithNothingPlaying()
    {
        m_settings->settings().SetTwitterShareUrl(QStringLiteral("https://tweet.example"));
        routeSitePage(*m_site, "/site/likestation.aspx", Site::Ok);
        routeSitePage(*m_site, "/site/add_failed_station_post.php", Site::Ok);
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        TestSupport::UrlCapture urls;
        ProgramWindow window;
        showWindow(window);
        window.slot_shareLike();
        // A later post is the marker: it is the only request the site saw.
        window.reportStationProblem(harbourStation());
        QVERIFY(m_site->waitForRequests(1));
        QCOMPARE(m_site->lastRequest().path, QByteArray("/site/add_failed_station_post.php"));
        QTRY_COMPARE(boxTexts(boxes), QStringList{QStringLiteral("Report sent. Thank you.")});
        QCOMPARE(m_site->requestCount(), 1);

        boxes.clear();
        window.slot_shareTwitter();
        QCOMPARE(boxTexts(boxes), QStringList{QStringLiteral("Nothing playing")});
        QCOMPARE(urls.count(), 1);
        QCOMPARE(urls.last().path(), QStringLiteral("/intent/tweet"));
        QCOMPARE(QUrlQuery(urls.last()).queryItemValue(QStringLiteral("text")), QString());
    }

    // With a complete FTP login and Ctrl held, the station service's own
    // editor would open: this build says "Not available" and edits nothing.
    void ctrlWithFtpLoginIsNotAvailable()
    {
        struct CtrlWindow : ProgramWindow
        {
            Qt::KeyboardModifiers heldModifiers() const override { return Qt::ControlModifier; }
        };
        AppSettings::FtpLogin login;
        login.host = QStringLiteral("ftp.example");
        login.userName = QStringLiteral("user");
        login.password = QStringLiteral("secret");
        m_settings->settings().SetFtpLogin(login);
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        CtrlWindow window;
        showWindow(window);
        Preset station = harbourStation();
        QVERIFY(!window.showStationProperties(station, false));
        QCOMPARE(boxTexts(boxes), QStringList{QStringLiteral("Not available")});
        QCOMPARE(station.stationName(), QStringLiteral("Harbour Radio"));
    }

    // Without a site address nothing is sent and nobody is thanked.
    void noSiteSendsNothing()
    {
        routeSitePage(*m_site, "/site/add_failed_station_post.php", Site::Ok);
        m_settings->settings().SetStationSiteUrl(QString());
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        ProgramWindow window;
        showWindow(window);
        window.reportStationProblem(harbourStation());
        QVERIFY(!window.statusBar()->currentMessage().isEmpty());
        QCOMPARE(window.pendingSitePosts(), 0);
        // With the address back, the next report is the site's first request.
        m_settings->settings().SetStationSiteUrl(m_site->baseUrl() + QStringLiteral("/site"));
        window.reportStationProblem(harbourStation());
        QVERIFY(m_site->waitForRequests(1));
        QTRY_COMPARE(boxTexts(boxes), QStringList{QStringLiteral("Report sent. Thank you.")});
        QCOMPARE(m_site->requestCount(), 1);
    }
};

QTEST_MAIN(TestVantreloStationReports)
#include "tst_vantrelostationreports.moc"
