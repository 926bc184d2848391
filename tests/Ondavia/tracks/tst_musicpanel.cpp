// The Music panel on a recording main window: a typed artist's tracks,
// albums and similar artists, Backspace's artist radio, an album's tracks,
// the stop of running downloads, the track menus and the Options menu; the
// artist suggestions; the track-file dialog.
#include "tracks/treeartisttracksframe.h"

#include "fakemainwindow.h"
#include "fakemusicservices.h"
#include "fakestationservice.h"
#include "settingsfixture.h"
#include "tracks/albumsview.h"
#include "tracks/artistsuggester.h"
#include "widgets/tagslabel.h"
#include "tracks/tracksdlg.h"
#include "tracks/treeartisttracks.h"
#include "webserviceconfig.h"

#include "lineeditex.h"
#include "lineeditfilter.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "pictureflow.h"

#include "ui_tracksdlg.h"

#include <QListWidget>
#include <QtTest>

using TestSupport::FakeMusicServices;
using TestSupport::FakeStationService;

// Drives the Music panel, the artist suggester and the track dialog against fake services, and
// checks both what the widgets show and what reached the services or the recording main window. A
// test first builds an Environment, which loads canned replies and points the settings and the
// global service configuration at the fakes; widgets made afterwards send their requests there.
// Tests that need another reply or a missing address change it after that and before the action
// that uses it. The Environment puts the global configuration back when it goes, so one test's
// addresses do not reach the next.
Q_DECLARE_METATYPE(QSharedPointer<LastFMTracks::Album>)

namespace {

class Environment
{
public:
    // m_saved is copied before the body runs, so it holds the configuration as it was before
    // applyTo() changes it. The fakes start listening first, because their addresses are then
    // handed to the configuration and built into the cover links.
    Environment() : m_saved(BASS::WebServiceConfig::global())
    {
        ok = service.listen() && music.listen();
        service.applyTo(BASS::WebServiceConfig::global());
        BASS::WebServiceConfig::global().lastFmApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
        music.applyTo(fx.settings());
        LastFMTracks::storeAudioSearchAccounts(FakeMusicServices::accountsText());
        // "Tide" comes twice on purpose: the view shows all three rows, while adding them all to
        // the playlist is expected to give two tracks.
        answer("artist.gettoptracks", FakeMusicServices::artistTopTracksXml(
                                          QStringLiteral("Lanterns"), {"Tide", "Dusk", "Tide"}));
        // The first album has an id and the second has none, which gives albumTracksByIdOrNames()
        // both ways of asking for an album. The hyphen in "Sea-Side" would show up any splitting
        // of a joined "artist - album" title.
        QList<FakeMusicServices::Album> albums{{"Shore", "Lanterns", "al-1", music.url("/covers/1.png")},
                                               {"Sea-Side", "Lanterns", "", music.url("/covers/2.png")}};
        answer("artist.gettopalbums", FakeMusicServices::topAlbumsXml(albums));
        answer("album.getinfo", FakeMusicServices::albumInfoXml(QStringLiteral("Lanterns"), QStringLiteral("Shore"),
                                                               {"Tide", "Foam"}));
        // The names go out from "Similar 40" down to "Similar 01". The two-digit padding makes
        // alphabetical order equal to numeric order, so a list that runs from 11 to 40 shows that
        // the first 30 names were kept and then put in ascending order.
        QStringList similar;
        for (int i = 40; i > 0; --i)
            similar << QStringLiteral("Similar %1").arg(i, 2, 10, QLatin1Char('0'));
        service.answer(FakeStationService::LastFmArtistPage,
                       FakeStationService::Reply::text(200, "no commas here\n" + FakeMusicServices::similarText(similar)));
        music.setArtistRadio({{"Wave", "Lanterns"}, {"Ocean", "Sea"}});
    }
    // Runs after the frames and dialogs of a test are gone, because each test declares its
    // Environment before them.
    ~Environment() { BASS::WebServiceConfig::global() = m_saved; }

    // Sets the reply for one Last.fm method. Tests call it, or the service directly, again for a
    // method the constructor has already answered, and count on the newer reply being used.
    void answer(const char *method, const QByteArray &body)
    {
        service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod(QString::fromLatin1(method)),
                       FakeStationService::xmlReply(body));
    }
    // Counts the requests whose "method" field is the given one. The comparison yields 0 or 1,
    // which is added to the sum. Requests to the service's other pages count only if they carry
    // that same field value.
    int lastFmHits(const QString &method) const
    {
        int hits = 0;
        for (const auto &request : service.requests())
            hits += request.field(QStringLiteral("method")) == method;
        return hits;
    }

    SettingsFixture fx;
    FakeStationService service;
    FakeMusicServices music;
    TestSupport::FakeMainWindow window;
    // Stays false unless both fakes listen. A failed QVERIFY leaves only the function it stands
    // in, so the constructor records the result here and each test checks it before going on.
    bool ok = false;

private:
    BASS::WebServiceConfig m_saved;
};

// Keeps the view's order and its repeated tracks, so a comparison also checks the order. A caller
// for whom the order does not matter sorts the result first.
QStringList viewNames(TreeArtistTracks *view)
{
    QList<TrackInfo *> tracks;
    view->tracks(tracks);
    QStringList out;
    for (const TrackInfo *track : tracks)
        out << track->name();
    return out;
}

QStringList listTexts(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Takes the user's way in, text and the Return key in the artist box, where other tests call
// showArtist() directly.
void typeArtist(TreeArtistTracksFrame &frame, const QString &artist)
{
    QT_EXT::LineEditEx *edit = frame.artistBox()->lineEdit();
    edit->setFocus();
    edit->setText(artist);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// Each test has its own Environment and widgets, so the tests can run alone or in another order.
class tst_MusicPanel : public QObject
{
    Q_OBJECT
private slots:
    void typedArtistShowsTracksAlbumsAndSimilarArtists();
    void backspaceLoadsTheArtistRadioOnce();
    void albumTracksByIdOrNames();
    void searchWhileDownloadingStops();
    void trackMenu();
    void optionsMenu();
    void artistSuggestions();
    void trackFileDialog();
    void trackSearchDialog();
    void trackSearchWithoutCoverServerNamesIt();
    void failuresAreSaidInThePanel();
};

void tst_MusicPanel::typedArtistShowsTracksAlbumsAndSimilarArtists()
{
    Environment env;
    QVERIFY(env.ok);
    TreeArtistTracksFrame frame;
    frame.resize(800, 600);
    frame.show();
    typeArtist(frame, QStringLiteral("Lanterns"));
    AlbumsView *albums = frame.albumsView();
    // Compared without waiting: the top tracks must be in the view when the key press returns. The
    // albums and the similar artists come later and are polled for.
    QCOMPARE(viewNames(albums->topTracksView()), (QStringList{"Lanterns - Tide", "Lanterns - Dusk", "Lanterns - Tide"}));
    QCOMPARE(albums->pageTitle(), QStringLiteral("Top tracks"));
    QTRY_COMPARE(albums->coverFlow()->slideCount(), 2);
    QCOMPARE(albums->coverFlow()->slideSize(), QSize(76, 76));
    QCOMPARE(albums->coverFlow()->slideText(1), QStringLiteral("Sea-Side"));
    QCOMPARE(albums->albumsTitle(), QStringLiteral("Albums (Lanterns)"));
    // After the albums, 30 of the 40 similar artists, in the list's order.
    QTRY_COMPARE(albums->similarList()->count(), 30);
    QStringList similar = listTexts(albums->similarList());
    QCOMPARE(similar.first(), QStringLiteral("Similar 11"));
    QCOMPARE(similar.last(), QStringLiteral("Similar 40"));
    QVERIFY(env.service.requestsTo(FakeStationService::LastFmArtistPage).last().target.endsWith("/artist/Lanterns/similar.txt"));
    // The saved row holds the artist once.
    typeArtist(frame, QStringLiteral("Lanterns"));
    QCOMPARE(frame.savedArtists()->tags().size(), 1);
    // Two searches for the same artist have been made, but only one album request has gone out at
    // this point.
    QCOMPARE(env.lastFmHits(QStringLiteral("artist.gettopalbums")), 1);
    QTRY_COMPARE(listTexts(albums->similarList()), similar);
    // A similar artist: its own tracks, the list stays for the next pick.
    env.answer("artist.gettoptracks", FakeMusicServices::artistTopTracksXml(QStringLiteral("Similar 20"), {"Other"}));
    // Row 5 of a list that starts at "Similar 11" is "Similar 16". Its text is copied before the
    // activation, so the later comparisons do not depend on the item outliving the search.
    QListWidgetItem *pick = albums->similarList()->item(5);
    const QString picked = pick->text();
    frame.slot_similarTrackActivated(pick);
    QCOMPARE(frame.currentArtist(), picked);
    QCOMPARE(frame.artistBox()->lineEdit()->text(), picked);
    QCOMPARE(listTexts(albums->similarList()), similar);
    // Three searches have been started by now, but the similar artists' page has been asked for
    // only twice.
    QCOMPARE(env.service.requestsTo(FakeStationService::LastFmArtistPage).size(), 2);
    QTRY_VERIFY(!frame.isDownloading());
    // The window must have been told of the work at some point, and the last thing it hears once
    // the downloads end must be false, or it would go on looking busy.
    QVERIFY(env.window.calls("setWorking").contains(QVariantList{true}));
    QCOMPARE(env.window.calls("setWorking").last(), QVariantList{false});
}

void tst_MusicPanel::backspaceLoadsTheArtistRadioOnce()
{
    Environment env;
    QVERIFY(env.ok);
    TreeArtistTracksFrame frame;
    frame.show();
    // Backspace before any artist has been shown leaves the panel on the top tracks page.
    QTest::keyClick(&frame, Qt::Key_Backspace);
    QCOMPARE(frame.pageState(), int(TreeArtistTracksFrame::TopTracksPage));
    frame.showArtist(QStringLiteral("Lanterns"));
    AlbumsView *albums = frame.albumsView();
    QTest::keyClick(&frame, Qt::Key_Backspace);
    QVERIFY(albums->isPlaylistShown());
    QCOMPARE(albums->pageTitle(), QStringLiteral("Playlist"));
    // The two names are sorted before the comparison, so the test does not fix the order in which
    // the radio lists its tracks. The fake takes title and artist, and the view shows them as
    // "artist - title".
    QStringList radio = viewNames(albums->playlistView());
    radio.sort();
    QCOMPARE(radio, (QStringList{"Lanterns - Wave", "Sea - Ocean"}));
    // Each further Backspace switches between the playlist and the top tracks. The playlist is
    // shown twice in this test with one request in all, so the second showing uses the tracks
    // already loaded.
    QTest::keyClick(&frame, Qt::Key_Backspace);
    QVERIFY(!albums->isPlaylistShown());
    QCOMPARE(albums->pageTitle(), QStringLiteral("Top tracks"));
    QTest::keyClick(&frame, Qt::Key_Backspace);
    QVERIFY(albums->isPlaylistShown());
    QCOMPARE(env.music.requestsTo("/api/v4/playlist/static").size(), 1);
}

void tst_MusicPanel::albumTracksByIdOrNames()
{
    Environment env;
    QVERIFY(env.ok);
    TreeArtistTracksFrame frame;
    frame.showArtist(QStringLiteral("Lanterns"));
    QT_EXT::PictureFlow *flow = frame.albumsView()->coverFlow();
    QTRY_COMPARE(flow->slideCount(), 2);
    // The clicks below must come after all downloads have ended: a search made during a download
    // only stops it, as searchWhileDownloadingStops() shows. The checks also read the newest
    // request, which a late download could otherwise be.
    QTRY_VERIFY(!frame.isDownloading());
    frame.slot_albumClicked(0);
    // An album with an id is asked for by that id. Its tracks then replace the artist's top tracks
    // in the same view, and the page title changes to "artist - album".
    QCOMPARE(env.service.requests().last().field(QStringLiteral("mbid")), QStringLiteral("al-1"));
    QCOMPARE(viewNames(frame.albumsView()->topTracksView()), (QStringList{"Lanterns - Tide", "Lanterns - Foam"}));
    QCOMPARE(frame.albumsView()->pageTitle(), QStringLiteral("Lanterns - Shore"));
    // No id: the album's own artist and name, "-" and all.
    frame.slot_albumClicked(1);
    QCOMPARE(env.service.requests().last().field(QStringLiteral("artist")), QStringLiteral("Lanterns"));
    QCOMPARE(env.service.requests().last().field(QStringLiteral("album")), QStringLiteral("Sea-Side"));
    QCOMPARE(frame.albumTitle(), QStringLiteral("Lanterns - Sea-Side"));
    // The next artist search titles its tracks with the page's own title.
    frame.showArtist(QStringLiteral("Lanterns"));
    QCOMPARE(frame.albumsView()->pageTitle(), QStringLiteral("Top tracks"));
    QVERIFY(frame.albumTitle().isEmpty());
}

void tst_MusicPanel::searchWhileDownloadingStops()
{
    Environment env;
    QVERIFY(env.ok);
    // The three-second delay keeps the album request open, so the frame is still downloading when
    // searchAlbum() is called. With a quick reply the call could start a real search and the test
    // would check nothing.
    env.service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("artist.gettopalbums"),
                       FakeStationService::delayed(FakeStationService::xmlReply(
                                                       FakeMusicServices::topAlbumsXml({})), 3000));
    TreeArtistTracksFrame frame;
    frame.showArtist(QStringLiteral("Lanterns"));
    QVERIFY(frame.isDownloading());
    QVERIFY(frame.albumsClient()->isBusy());
    LastFMTracks::Album album;
    album.mbid = QStringLiteral("al-1");
    frame.searchAlbum(album);
    // The click stopped the downloads and asked for nothing.
    QVERIFY(!frame.isDownloading());
    QVERIFY(!frame.albumsClient()->isBusy());
    // Zero requests show that the click was used up by the stop. The user has to click again to
    // get the album.
    QCOMPARE(env.lastFmHits(QStringLiteral("album.getinfo")), 0);
    QCOMPARE(env.window.calls("clearStatusMessage").isEmpty(), false);
}

void tst_MusicPanel::trackMenu()
{
    Environment env;
    QVERIFY(env.ok);
    TreeArtistTracksFrame frame;
    frame.showArtist(QStringLiteral("Lanterns"));
    TreeArtistTracks *view = frame.albumsView()->topTracksView();
    QCOMPARE(viewNames(view).size(), 3);
    // The bookmarked record gets a name and nothing else, so the row named "Lanterns - Dusk" is
    // recognised only because trackID() gives both the same id.
    BASS::TrackInfo bookmarked;
    bookmarked.setName(QStringLiteral("Lanterns - Dusk"));
    env.window.trackWishes.insert(bookmarked.trackID(), QSharedPointer<BASS::TrackInfo>::create(bookmarked));
    QT_EXT::ScopedMenuPicks picks;
    // No row under the mouse: no menu.
    view->slot_trackContextMenu(nullptr);
    QCOMPARE(picks.count(), 0);
    // Row 1 is the bookmarked "Dusk". Its entry is disabled, so picking it must add nothing to the
    // wish list.
    picks.pick({"Bookmark"});
    view->slot_trackContextMenu(view->trackAt(1));
    QVERIFY(!QT_EXT::findMenuEntry(picks.last().entries, {"Bookmark"})->enabled);
    QVERIFY(env.window.calls("addTrackToWishList").isEmpty());
    // Checked tracks win over the row under the mouse.
    view->trackAt(0)->setChecked(true);
    view->trackAt(1)->setChecked(true);
    picks.pick({"Add to playlist"});
    view->slot_trackContextMenu(view->trackAt(2));
    // Rows 0 and 1 are "Tide" and "Dusk", and row 2 under the mouse is not added on its own
    // account. The recorded names run "Dusk", "Tide", so do not expect row order here.
    QCOMPARE(env.window.calls("showInTrackPanel").last(),
             (QVariantList{QStringList{"Lanterns - Dusk", "Lanterns - Tide"}, 0, false}));
    // The check marks are cleared once the tracks have been handed over. Otherwise they would also
    // decide what the next menu works on.
    QVERIFY(!view->trackAt(0)->isChecked());
    // Two equal rows as video: one track.
    picks.pick({"Add all to playlist as video"});
    view->slot_trackContextMenu(view->trackAt(0));
    const QVariantList call = env.window.calls("showInTrackPanel").last();
    QCOMPARE(call.at(0).toStringList(), (QStringList{"Lanterns - Dusk", "Lanterns - Tide"}));
    QCOMPARE(call.at(2), QVariant(true));
    // The flag in the call is not enough: each track handed to the panel must itself be marked as
    // video.
    for (const auto &track : env.window.lastTrackPanelTracks)
        QVERIFY(track->isVideo());
    // The row under the mouse alone into the bookmarks.
    picks.pick({"Bookmark"});
    view->slot_trackContextMenu(view->trackAt(2));
    // The whole call list is compared, so this also proves that the disabled entry picked earlier
    // left no call behind.
    QCOMPARE(env.window.calls("addTrackToWishList"), (QList<QVariantList>{{"Lanterns - Tide"}}));
    // A double click plays the row on demand.
    frame.slot_trackActivated(view->trackAt(1));
    QCOMPARE(env.window.calls("playOnDemand").last(), (QVariantList{"Lanterns - Dusk", 0}));
}

void tst_MusicPanel::optionsMenu()
{
    Environment env;
    QVERIFY(env.ok);
    TreeArtistTracksFrame frame;
    frame.showArtist(QStringLiteral("Lanterns"));
    // Stands in for the user at the menu: the entry is chosen before the button is clicked, so the
    // click returns without anyone having to close a menu.
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({"Add checked to playlist"});
    frame.optionsButton()->click();
    // Nothing checked: the playlist is shown, nothing is added.
    QCOMPARE(env.window.calls("showInTrackPanel").last(), (QVariantList{QStringList{}, 0, false}));
    picks.pick({"Add all to playlist"});
    frame.optionsButton()->click();
    // The three rows "Tide", "Dusk", "Tide" arrive as two tracks, as from the row's own menu.
    QCOMPARE(env.window.calls("showInTrackPanel").last(),
             (QVariantList{QStringList{"Lanterns - Dusk", "Lanterns - Tide"}, 0, false}));
    QCOMPARE(picks.requests().first().entries.size(), 7);
    picks.pick({"Clear tags"});
    frame.optionsButton()->click();
    QVERIFY(frame.savedArtists()->tags().isEmpty());
}

void tst_MusicPanel::artistSuggestions()
{
    Environment env;
    QVERIFY(env.ok);
    ArtistSugguster suggester;
    // The name is percent-encoded: the space becomes %20 and the apostrophe %27, so "Guns 'n" is
    // sent as Guns%20%27n.
    QCOMPARE(suggester.requestUrl(QStringLiteral("Guns 'n")),
             env.music.baseUrl() + QStringLiteral("/api/v4/artist/suggest?api_key=QM6UPSUIRT5BNPQVE&name=Guns%20%27n"
                                                  "&results=10&format=xml"));
    env.music.setSuggestions({"Lanterns", "Lantern Bay", "Lanterna"});
    // The spy is connected before the first request, so an early ready signal could not be missed.
    QSignalSpy ready(&suggester, &QT_EXT::Suggestor::ready);
    // Two requests in quick succession, as while typing, lead to a single call to the service and
    // one list of suggestions.
    suggester.request(QStringLiteral("La"));
    suggester.request(QStringLiteral("Lan"));
    QVERIFY(ready.wait(5000));
    QCOMPARE(ready.first().first().toStringList(), (QStringList{"Lanterns", "Lantern Bay", "Lanterna"}));
    QCOMPARE(env.music.requestsTo("/api/v4/artist/suggest").size(), 1);
    QStringList cut;
    // The reply breaks off inside the third artist. The names read before the break are kept, so
    // "A" and "B" come out and the unfinished entry adds nothing.
    suggester.parseSuggestions(cut, "<r><artist><name>A</name><id>1</id></artist><artist><name>B</name><id>2</id>"
                                    "</artist><artist><na");
    QCOMPARE(cut, (QStringList{"A", "B"}));
}

void tst_MusicPanel::trackFileDialog()
{
    Environment env;
    QVERIFY(env.ok);
    // The lengths are in seconds and cover both formats: 187 is 3 minutes 7 seconds, shown as
    // 03:07, and 3723 is 1 hour 2 minutes 3 seconds, shown as 01:02:03. The hours appear only when
    // there are some.
    env.music.setFiles({{"Lanterns", "Tide", "http://x/1.mp3", 187}, {"Lanterns", "Long", "http://x/2.mp3", 3723}});
    LastFMTracks client;
    client.searchTrackFiles(QStringLiteral("Lanterns Tide"), false);
    // With true the dialog is a chooser for files already found: it takes them from the client,
    // and the artist field and the Play button are hidden.
    TracksDlg dialog(nullptr, true);
    dialog.fillTrackFiles(client);
    Ui::TracksDlgClass *form = dialog.form();
    QCOMPARE(form->lbTracks->count(), 2);
    QCOMPARE(form->lbTracks->item(0)->text(), QStringLiteral("Lanterns - Tide - 03:07"));
    QCOMPARE(form->lbTracks->item(1)->text(), QStringLiteral("Lanterns - Long - 01:02:03"));
    QVERIFY(form->teArtist->isHidden());
    QVERIFY(form->btPlay->isHidden());
    // Activating a row accepts the dialog, and chosenFile() then gives the file behind that row.
    // The signal is emitted directly, so the dialog needs neither to be shown nor to run its own
    // loop.
    emit form->lbTracks->itemActivated(form->lbTracks->item(1));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosenFile()->url, QStringLiteral("http://x/2.mp3"));
}

void tst_MusicPanel::trackSearchDialog()
{
    Environment env;
    QVERIFY(env.ok);
    // Splitting at "<br>" gives "A", "B", an empty piece and "C". The empty piece is dropped,
    // which leaves three albums with "C" at index 2.
    env.music.setAlbumsHtml("A<br>B<br><br>C");
    // Each row ends at "</a>" and starts with a bold number that is not shown. The blank or tab
    // after the number is trimmed, and the third row is left out because of the "<br>" inside it,
    // so two tracks remain.
    env.music.setTracksHtml("<b>1</b> Tide - Lanterns</a><b>2</b>\tFoam</a><b>3</b> bad<br>row</a>");
    TracksDlg dialog(nullptr, false);
    Ui::TracksDlgClass *form = dialog.form();
    // The artist typed, then the Search button.
    form->teArtist->setText(QStringLiteral("Lanterns"));
    form->btSearch->click();
    QTRY_COMPARE(form->cbAlbums->count(), 3);
    QCOMPARE(form->cbAlbums->itemText(2), QStringLiteral("C"));
    QTRY_COMPARE(form->lbTracks->count(), 2);
    // Filling the album box asked for the first album's tracks once.
    QCOMPARE(env.music.requestsTo("/cover_tracks.php").size(), 1);
    QCOMPARE(QUrlQuery(QString::fromLatin1(env.music.requestsTo("/cover_tracks.php").first().query))
                 .queryItemValue(QStringLiteral("album")),
             QStringLiteral("A"));
    QCOMPARE(form->lbTracks->item(0)->text(), QStringLiteral("Tide - Lanterns"));
    QCOMPARE(form->lbTracks->item(1)->text(), QStringLiteral("Foam"));
    // A reply that begins with "<br>" names no album.
    env.music.setAlbumsHtml("<br>A<br>");
    TracksDlg empty(nullptr, false);
    empty.search(QStringLiteral("Lanterns"), QString());
    // With no album to ask tracks for, the track list holds a single row that says so, and the
    // album box stays empty.
    QTRY_COMPARE(empty.form()->lbTracks->count(), 1);
    QTRY_COMPARE(empty.form()->lbTracks->item(0)->text(), QStringLiteral("Nothing found"));
    QCOMPARE(empty.form()->cbAlbums->count(), 0);
}

// Without the cover server's address the dialog's one row says which
// address is missing and where it is set.
void tst_MusicPanel::trackSearchWithoutCoverServerNamesIt()
{
    Environment env;
    QVERIFY(env.ok);
    // The Environment has already stored the fake's address, so it is emptied afterwards and
    // before the search that needs it.
    env.fx.settings().SetCoverServerUrl(QString());
    TracksDlg dialog(nullptr, false);
    Ui::TracksDlgClass *form = dialog.form();
    dialog.search(QStringLiteral("Lanterns"), QString());
    // Checked without waiting: the row is there when search() returns, because no request is sent.
    // The main window is told of the missing address as well.
    QCOMPARE(form->lbTracks->count(), 1);
    const QString row = form->lbTracks->item(0)->text();
    QVERIFY2(row.contains(QStringLiteral("(CoverServerUrl) is not set")) && row.contains(QStringLiteral("Services")),
             qPrintable(row));
    QCOMPARE(env.music.requestsTo("/cover_albums.php").size(), 0);
    QVERIFY(!env.window.calls("showMissingServiceAddress").isEmpty());
}

// A service that does not answer, or has no address, is said where the
// albums go, naming the address; no box comes up.
void tst_MusicPanel::failuresAreSaidInThePanel()
{
    Environment env;
    QVERIFY(env.ok);
    // Replaces the constructor's good replies with a status 500 for both methods, so neither the
    // tracks nor the albums arrive.
    for (const char *method : {"artist.gettoptracks", "artist.gettopalbums"})
        env.service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod(QString::fromLatin1(method)),
                           FakeStationService::Reply::text(500, "down"));
    // Would answer a message box with OK and count it. A box that came up by mistake then shows in
    // the count at the end and does not block the test.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    TreeArtistTracksFrame frame;
    frame.show();
    AlbumsView *albums = frame.albumsView();
    // Before any search the pane says what to do.
    QVERIFY(albums->noticeText().contains(QStringLiteral("artist")));
    typeArtist(frame, QStringLiteral("Lanterns"));
    QTRY_VERIFY(!frame.isDownloading());
    // The notice has two forms. An address that is set but fails is named with its value after a
    // colon, while a missing one is named alone with "is not set", as the next check expects.
    QVERIFY2(albums->noticeText().contains(QStringLiteral("(LastFMServiceUrl: "))
                 && albums->noticeText().contains(QStringLiteral("could not be reached")),
             qPrintable(albums->noticeText()));
    // The artist radio without the recommendation service's address.
    env.fx.settings().SetRecommendationServiceUrl(QString());
    QTest::keyClick(&frame, Qt::Key_Backspace);
    QVERIFY2(albums->noticeText().contains(QStringLiteral("(RecommendationServiceUrl) is not set")),
             qPrintable(albums->noticeText()));
    QCOMPARE(boxes.count(), 0);
}

QTEST_MAIN(tst_MusicPanel)
#include "tst_musicpanel.moc"
