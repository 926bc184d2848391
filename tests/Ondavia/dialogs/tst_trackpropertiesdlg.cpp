// The track properties dialog: the name edits it stores, the cover search it
// sends for the typed name, the results shown in its cover flow from the
// loopback web host, and the picked cover that OK stores and Cancel drops.
#include "dialogs/trackpropertiesdlg.h"

#include "fakehttpserver.h"
#include "googleimages.h"
#include "labelex.h"
#include "messageboxes.h"
#include "pictureflow.h"
#include "settingsfixture.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using QT_EXT::GoogleImages;
using TestSupport::FakeHttpServer;

namespace {

// With no file given, the record gets a null QString, so it starts without a cover address.
BASS::TrackInfo track(const QString &artist, const QString &title, const QString &file = QString())
{
    BASS::TrackInfo info;
    info.setArtist(artist);
    info.setTitle(title);
    info.setFile(file);
    return info;
}

// The box is looked up by its object name, and callers use the result without a null check.
// Renaming buttonBox in the dialog, or dropping its OK or Cancel button, breaks every test that
// clicks through here.
QPushButton *button(TrackPropertiesDlg &dlg, QDialogButtonBox::StandardButton which)
{
    auto *box = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    return box ? box->button(which) : nullptr;
}

} // namespace

// Each test gets its own web server, while one settings fixture serves the whole class. A test
// first sets the routes it needs, then creates a dialog and searches, because the answer is taken
// from the route in force when the request arrives.
class TestTrackPropertiesDlg : public QObject
{
    Q_OBJECT

    // The queries the search service received, decoded.
    QStringList searches() const
    {
        QStringList queries;
        for (const FakeHttpServer::Request &r : server->requests()) {
            // The server also records thumbnail and picture requests, so the path picks out the
            // searches. Full decoding turns the escapes back into characters, which lets a row
            // compare with plain text such as "AC/DC & Co - Who?".
            if (r.path == FakeHttpServer::imageSearchPath())
                queries << r.urlQuery().queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        }
        return queries;
    }

    // Three results: a cover, one whose pictures are gone, one that is no picture.
    void threeResults()
    {
        // The number in the query tells the results apart, and thumb or full tells which of a
        // result's two addresses was used. Counts by path take both together.
        server->imageSearchRoute({{"/picture.png?thumb=0", "/picture.png?full=0", "First cover"},
                                  {"/missing.png?thumb=1", "/missing.png?full=1", "Gone <b>cover</b>"},
                                  {"/not-a-picture.png?thumb=2", "/not-a-picture.png?full=2", "Not one"}});
    }

    // Types the name, clicks the search button, waits for the slides.
    bool searchFor(TrackPropertiesDlg &dlg, const QString &artist, const QString &title, int slides)
    {
        dlg.artistEdit()->setText(artist);
        dlg.titleEdit()->setText(title);
        QTest::mouseClick(dlg.searchButton(), Qt::LeftButton);
        // The wait runs the event loop for up to 5 seconds and ends as soon as the count matches.
        // A repeated search should therefore expect another count than the one already in the
        // flow, or the wait could end on the old slides; the repeats below go from 3 to 1.
        return QTest::qWaitFor([&] { return dlg.coverFlow()->slideCount() == slides; }, 5000);
    }

private slots:
    void initTestCase() { settings = std::make_unique<SettingsFixture>(); }
    void cleanupTestCase() { settings.reset(); }

    void init()
    {
        // A new server per test starts its request counts at zero, so a count such as 1 refers to
        // this test alone.
        server.reset(new FakeHttpServer);
        QVERIFY(server->listen());
        server->pictureRoutes();
        // The service address is set by a static call and not on a dialog, so it outlives a test
        // and must be pointed at each new server before anything searches.
        GoogleImages::setServiceUrl(server->baseUrl());
    }
    void cleanup() { server.reset(); }

    void searchQuery_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("query");   // empty: nothing is searched
        // An empty title must leave no separator behind: the query is "Dire Straits", not "Dire
        // Straits - ".
        QTest::newRow("artist alone") << "Dire Straits" << "" << "Dire Straits";
        QTest::newRow("artist and title") << "A" << "B" << "A - B";
        // Unencoded, the ampersand would end the q value after "AC/DC " and the rest would be read
        // as another query item.
        QTest::newRow("characters of a query") << "AC/DC & Co" << "Who?" << "AC/DC & Co - Who?";
        QTest::newRow("no artist") << "" << "B" << "";
    }
    void searchQuery()
    {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, query);
        threeResults();
        TrackPropertiesDlg dlg(nullptr, true);
        // The record's name differs from the typed one, so a query built from the record instead
        // of the edits would fail the comparison.
        dlg.setTrack(track(QStringLiteral("Old"), QStringLiteral("Name")));
        dlg.show();
        // hasFocus() below can only be true in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));

        // In the row without an artist no slides come, so this call uses up its whole 5 seconds
        // before it returns false.
        const bool found = searchFor(dlg, artist, title, 3);
        if (query.isEmpty()) {
            QVERIFY(!found);
            QCOMPARE(dlg.statusLabel()->text(), QStringLiteral("You must enter all relevant information."));
            QVERIFY(dlg.artistEdit()->hasFocus());
            // A search that does go out afterwards is the first one the service sees.
            QVERIFY(searchFor(dlg, QStringLiteral("Marker"), QString(), 3));
            QCOMPARE(searches(), QStringList{"Marker"});
            return;
        }
        QVERIFY(found);
        QCOMPARE(searches(), QStringList{query});
        // The last request is the search only while no thumbnail request has reached the server,
        // so nothing that runs the event loop should come between the wait and this line.
        QCOMPARE(server->lastRequest().urlQuery().queryItemValue(QStringLiteral("imgsz")), QStringLiteral("small"));
    }

    void resultsBecomeSlides()
    {
        threeResults();
        TrackPropertiesDlg dlg(nullptr, true);
        dlg.show();
        QVERIFY(searchFor(dlg, QStringLiteral("Artist"), QStringLiteral("Song"), 3));
        QT_EXT::PictureFlow *flow = dlg.coverFlow();
        QCOMPARE(dlg.statusLabel()->text(), QString());
        // Plain captions, the result number as data, the thumbnails fetched.
        QCOMPARE(flow->slideText(0), QStringLiteral("First cover"));
        QCOMPARE(flow->slideText(1), QStringLiteral("Gone <b>cover</b>"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(flow->dataFromIndex(i).toInt(), i);
        // Thumbnails arrive after the slides exist, so the counts and sizes below are only settled
        // once nothing is pending.
        QTRY_COMPARE(flow->pendingRequestCount(), 0);
        // One request per path also shows that the full picture was not fetched, since it shares
        // the path with its thumbnail, and that a failed thumbnail was not asked for again.
        QCOMPARE(server->requestCount("/picture.png"), 1);
        QCOMPARE(server->requestCount("/missing.png"), 1);
        QCOMPARE(server->requestCount("/not-a-picture.png"), 1);
        QCOMPARE(server->lastRequest().urlQuery().hasQueryItem(QStringLiteral("thumb")), true);
        QCOMPARE(flow->slide(0).size(), QSize(16, 16));

        // A second search, made while the flow stood on a later slide,
        // starts from an empty flow at its first slide, and loads it.
        flow->setCenterIndex(2);
        server->imageSearchRoute({{"/picture.png?thumb=9", "/picture.png?full=9", "Only"}});
        QVERIFY(searchFor(dlg, QStringLiteral("Other"), QString(), 1));
        QCOMPARE(flow->slideText(0), QStringLiteral("Only"));
        QCOMPARE(flow->centerIndex(), 0);
        QTRY_COMPARE(flow->pendingRequestCount(), 0);
        // The count runs on from the first search: one thumbnail then and one now make 2.
        QCOMPARE(server->requestCount("/picture.png"), 2);
        QCOMPARE(flow->slide(0).size(), QSize(16, 16));
    }

    void failedSearchShowsTheError()
    {
        server->route("GET", FakeHttpServer::imageSearchPath(), FakeHttpServer::Reply::text(500, "down"));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        TrackPropertiesDlg dlg(nullptr, true);
        dlg.show();
        dlg.artistEdit()->setText(QStringLiteral("Artist"));
        QTest::mouseClick(dlg.searchButton(), Qt::LeftButton);
        // No wait is needed here: the click itself sets the text, and the answer can only be
        // handled once the event loop runs in the next line.
        QCOMPARE(dlg.statusLabel()->text(), QStringLiteral("Searching..."));
        QTRY_VERIFY(dlg.statusLabel()->text() != QStringLiteral("Searching..."));
        QVERIFY(!dlg.statusLabel()->text().isEmpty());
        // Plain text keeps any markup in an error message visible as characters instead of having
        // it rendered.
        QCOMPARE(dlg.statusLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dlg.coverFlow()->slideCount(), 0);
    }

    // Return on a slide picks its result; OK stores the full picture's
    // address, Cancel leaves the record as it was given.
    void pickedCover_data()
    {
        QTest::addColumn<int>("slide");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("file");   // path on the server; empty: the old file
        QTest::addColumn<QString>("status");
        QTest::newRow("first, OK") << 0 << true << "/picture.png?full=0" << "Loading...";
        QTest::newRow("first, Cancel") << 0 << false << "" << "Loading...";
        // The star stands for any text that is neither empty nor "Loading...". OK still stores the
        // address here, because what is kept is the address and not the loaded picture.
        QTest::newRow("a picture that does not load, OK") << 1 << true << "/missing.png?full=1" << "*";
    }
    void pickedCover()
    {
        QFETCH(int, slide);
        QFETCH(bool, ok);
        QFETCH(QString, file);
        QFETCH(QString, status);
        threeResults();
        const QString oldFile = QStringLiteral("/nowhere/old-cover.jpg");
        TrackPropertiesDlg dlg(nullptr, true);
        dlg.setTrack(track(QStringLiteral("Artist"), QStringLiteral("Song"), oldFile));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QVERIFY(searchFor(dlg, QStringLiteral("Artist"), QStringLiteral("Song"), 3));

        // The spy starts after setTrack and the search, so a signal raised for the old cover is
        // not in its list and first() belongs to the pick.
        QSignalSpy loaded(dlg.coverLabel(), &QT_EXT::LabelEx::signal_setImageFinished);
        // Return acts on the slide in the centre, so the wanted one is moved there first.
        dlg.coverFlow()->setCenterIndex(slide);
        dlg.coverFlow()->setFocus();
        QTest::keyClick(dlg.coverFlow(), Qt::Key_Return);
        QVERIFY(loaded.wait(5000));
        // Only slides 0 and 1 are covered; a row for slide 2 would need its address added here.
        const QString full = server->url(slide == 0 ? "/picture.png?full=0" : "/missing.png?full=1").toString();
        QCOMPARE(loaded.first().at(0).toString(), full);
        if (status == "*")
            QVERIFY(!dlg.statusLabel()->text().isEmpty() && dlg.statusLabel()->text() != "Loading...");
        else
            QCOMPARE(dlg.statusLabel()->text(), status);

        QTest::mouseClick(button(dlg, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(dlg.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // In the Cancel row file is empty, so the old path is expected even though a cover was
        // picked and loaded before the click.
        QCOMPARE(dlg.trackInfo().file(), file.isEmpty() ? oldFile : server->url(file).toString());
        QCOMPARE(dlg.trackInfo().name(), QStringLiteral("Artist - Song"));
    }

    // A pick outlives the search it came from: its address was copied.
    void pickKeptAcrossANewSearch()
    {
        threeResults();
        TrackPropertiesDlg dlg(nullptr, true);
        dlg.setTrack(track(QStringLiteral("Artist"), QStringLiteral("Song")));
        dlg.show();
        QVERIFY(searchFor(dlg, QStringLiteral("Artist"), QString(), 3));
        // The argument is the result number a slide carries as its data. Calling the slot directly
        // avoids the need for focus and a key press.
        dlg.slot_centerIndexActivated(0);
        server->imageSearchRoute({{"/picture.png?thumb=7", "/picture.png?full=7", "Later"}});
        QVERIFY(searchFor(dlg, QStringLiteral("Artist"), QStringLiteral("Song"), 1));
        // Data no longer held by the search: nothing happens.
        dlg.slot_centerIndexActivated(5);
        // The address ends in full=0 from the first search; full=7 would mean that the pick was
        // looked up again in the new results.
        QCOMPARE(dlg.chosenImageUrl(), server->url("/picture.png?full=0").toString());
        // The record is read straight afterwards with no click on OK, so this call itself has to
        // write the pick into it.
        QVERIFY(dlg.canAccept());
        QCOMPARE(dlg.trackInfo().file(), server->url("/picture.png?full=0").toString());
    }

    void nameEdits_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("storedArtist");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<bool>("touched");
        // The edits equal the record, so nothing is written and the id stays empty.
        QTest::newRow("unchanged") << "A" << "B" << "A" << "B" << false;
        QTest::newRow("changed") << "C" << "D" << "C" << "D" << true;
        QTest::newRow("empty title") << "A" << "" << "A" << "" << true;
        // The parts are joined to "X - Y - Z" and read back as artist X and title Y, so the typed
        // Z is not in the stored record.
        QTest::newRow("separator in the artist") << "X - Y" << "Z" << "X" << "Y" << true;
    }
    void nameEdits()
    {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, storedArtist);
        QFETCH(QString, storedTitle);
        QFETCH(bool, touched);
        TrackPropertiesDlg dlg(nullptr, false);
        dlg.setTrack(track(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("/covers/a.jpg")));
        QCOMPARE(dlg.artistEdit()->text(), QStringLiteral("A"));
        QCOMPARE(dlg.titleEdit()->text(), QStringLiteral("B"));
        dlg.artistEdit()->setText(artist);
        dlg.titleEdit()->setText(title);
        // OK through the dialog's own run.
        QTimer::singleShot(0, &dlg, [&dlg] { QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton); });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(dlg.trackInfo().artist(), storedArtist);
        QCOMPARE(dlg.trackInfo().title(), storedTitle);
        // A stored name gives a record without an id its id from the name.
        QCOMPARE(dlg.trackInfo().trackID().isEmpty(), !touched);
        QCOMPARE(dlg.trackInfo().file(), QStringLiteral("/covers/a.jpg"));
    }

    void withAndWithoutCoverArt()
    {
        TrackPropertiesDlg audio(nullptr, true);
        audio.show();
        QCOMPARE(audio.windowTitle(), QStringLiteral("Properties"));
        QVERIFY(audio.coverFlow()->isVisible());
        QVERIFY(audio.searchButton()->isVisible());
        QVERIFY(audio.coverLabel()->isVisible());
        QCOMPARE(audio.coverLabel()->text(), QString());
        QCOMPARE(audio.statusLabel()->text(), QString());

        // Without cover art the accessors still return widgets; they are hidden, not absent.
        TrackPropertiesDlg video(nullptr, false);
        video.show();
        QVERIFY(!video.coverFlow()->isVisible());
        QVERIFY(!video.searchButton()->isVisible());
        QVERIFY(!video.coverLabel()->isVisible());
        QVERIFY(video.artistEdit()->isVisible());
        QVERIFY(video.titleEdit()->isVisible());
        QVERIFY(video.statusLabel()->isVisible());
        QVERIFY(button(video, QDialogButtonBox::Ok)->isVisible());
        QVERIFY(button(video, QDialogButtonBox::Cancel)->isVisible());
    }

    // The record's cover is shown, from the web or from a file.
    void recordCoverIsShown()
    {
        TrackPropertiesDlg web(nullptr, true);
        // The spy must exist before setTrack, which starts the load.
        QSignalSpy finished(web.coverLabel(), &QT_EXT::LabelEx::signal_setImageFinished);
        web.setTrack(track(QStringLiteral("A"), QStringLiteral("B"), server->url("/picture.png?cover").toString()));
        QVERIFY(finished.wait(5000));
        QCOMPARE(web.coverLabel()->pixmap(Qt::ReturnByValue).size(), QSize(16, 16));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cover.png"));
        // The size differs from the 16 by 16 web picture and is not square, so swapped sides or a
        // scaled picture would show.
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path));
        TrackPropertiesDlg local(nullptr, true);
        local.setTrack(track(QStringLiteral("A"), QStringLiteral("B"), path));
        // There is no wait, so a cover from a file has to be in the label by the time setTrack
        // returns.
        QCOMPARE(local.coverLabel()->pixmap(Qt::ReturnByValue).size(), QSize(30, 20));
    }

private:
    std::unique_ptr<SettingsFixture> settings;
    // Set only between init() and cleanup(); searches() and threeResults() use it without a check.
    QScopedPointer<FakeHttpServer> server;
};

QTEST_MAIN(TestTrackPropertiesDlg)
#include "tst_trackpropertiesdlg.moc"
