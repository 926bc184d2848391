// The Music and Playlist pages of the real window on a real X server,
// driven with the pointer and the keys (xdotool): "Music" in the category
// list, "Lanterns" typed and Return show the loopback top tracks, album
// slides and similar artists; Backspace the artist radio; Options, "Add all
// to playlist" fills "Playlist", which is saved to a file; a pasted chart
// fragment adds its rows once; "Play" in a row's menu plays it on demand. The
// window's track dialog finds an album's track and its file, which plays
// on the no-sound device from a loopback MP3.
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "fakehttpserver.h"
#include "fakemusicservices.h"
#include "fakestationservice.h"
#include "messageboxes.h"
#include "desktophelpers.h"
#include "pictureflow.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "tracks/albumsview.h"
#include "tracks/tracksdlg.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treeartisttracks.h"
#include "tracks/treeartisttracksframe.h"
#include "webserviceconfig.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include "lineeditex.h"
#include "lineeditfilter.h"
#include "ui_tracksdlg.h"

#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeMusicServices;
using TestSupport::FakeStationService;
using TestSupport::MenuPicker;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

// Drives two paths through the real window against loopback services, with xdotool sending input
// to whatever has the focus, so each step waits for the state the next one needs. The first test
// goes from artist search through album and radio to the playlist, its saved file, a paste and the
// on-demand notice. The second runs the track dialog twice through a scripted runner, picks a
// found file and follows its stream to the end. The audio is prepared once, while servers,
// settings and scripted replies are rebuilt for each test.
QListWidgetItem *rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return list->item(row);
    }
    return nullptr;
}

// Takes a new snapshot at every call, in the view's order. The waiting macros evaluate it again on
// each try, so they see rows that arrive late.
QStringList viewNames(TreeArtistTracks *view)
{
    QList<TrackInfo *> tracks;
    view->tracks(tracks);
    QStringList out;
    for (const TrackInfo *track : tracks)
        out << track->name();
    return out;
}

} // namespace

class TestVantreloMusicEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void artistTracksToPlaylistAndFile();
    void trackDialogPlaysAFoundFile();

private:
    // Filled once in initTestCase() and served as tide.mp3 by every init().
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    std::unique_ptr<FakeMusicServices> m_music;
    // Holds the shared configuration by value between init() and cleanup().
    BASS::WebServiceConfig m_savedConfig;
};

void TestVantreloMusicEndToEnd::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
}

void TestVantreloMusicEndToEnd::init()
{
    // Taken before any set-up, so cleanup() restores the state from before this test.
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetDownloadCoverArt(false);
    m_service = std::make_unique<FakeStationService>();
    QVERIFY(m_service->listen());
    settings.SetStationServiceUrl(m_service->baseUrl());
    settings.SetLastFMServiceUrl(m_service->baseUrl() + QStringLiteral("lastfm"));
    settings.SetLastFMApiKey(QStringLiteral("0123456789abcdef0123456789abcdef"));
    m_music = std::make_unique<FakeMusicServices>();
    m_music->server().setOwnThread(true); // the sound engine reads the song while the test waits
    m_music->serveFile(QStringLiteral("tide.mp3"), m_audio);
    // Each pair is title, then artist: the first one is listed as "Lanterns - Wave".
    m_music->setArtistRadio({{"Wave", "Lanterns"}, {"Ocean", "Sea"}});
    m_music->setFiles({{"Lanterns", "Tide", QString(), 187}});
    m_music->setAlbumsHtml("Shore<br>");
    m_music->setTracksHtml("<b>1</b> Tide - Lanterns</a>");
    QVERIFY(m_music->listen());
    // Replaces the entry set before listen(), this time with the address under which the server
    // offers tide.mp3. The second test compares the stream's address with it.
    m_music->setFiles({{"Lanterns", "Tide", m_music->url("/audio/tide.mp3"), 187}});
    m_music->applyTo(settings);
    LastFMTracks::storeAudioSearchAccounts(FakeMusicServices::accountsText());

    // Answers by method name alone and without delay; the tests wait on the widgets, not on the
    // requests.
    auto answer = [this](const char *method, const QByteArray &body) {
        m_service->answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod(QString::fromLatin1(method)),
                          FakeStationService::xmlReply(body));
    };
    answer("artist.gettoptracks", FakeMusicServices::artistTopTracksXml(QStringLiteral("Lanterns"), {"Tide", "Dusk"}));
    answer("artist.gettopalbums", FakeMusicServices::topAlbumsXml(
                                      {{"Shore", "Lanterns", "al-1", m_music->url("/covers/1.png")},
                                       {"Night", "Lanterns", "al-2", m_music->url("/covers/2.png")}}));
    answer("album.getinfo", FakeMusicServices::albumInfoXml(QStringLiteral("Lanterns"), QStringLiteral("Shore"),
                                                           {"Tide", "Foam"}));
    m_service->answer(FakeStationService::LastFmArtistPage,
                      FakeStationService::Reply::text(200, FakeMusicServices::similarText({"Sea", "Coal", "Amber"})));
}

void TestVantreloMusicEndToEnd::cleanup()
{
    // The tests' windows are locals and already gone, so nothing on screen still uses the servers
    // when they are destroyed.
    m_music.reset();
    m_service.reset();
    m_settings.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
}

void TestVantreloMusicEndToEnd::artistTracksToPlaylistAndFile()
{
    // Ok is the standing answer for message boxes; the video notice gets its own answer further
    // down.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    QT_EXT::ScopedFileDialogAnswers files;
    ProgramWindow window;
    QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
    window.slot_selectFavs();

    // ---- "Music" in the category list, "Lanterns" typed, Return
    TreeListTabs *categories = window.treeTabsFrame()->listTabs();
    QListWidgetItem *musicRow = rowOf(categories, QStringLiteral("Music"));
    QVERIFY(musicRow);
    categories->scrollToItem(musicRow);
    // The pointer needs a spot that is really on screen, hence the scrolling first. The row's
    // rectangle is in viewport coordinates, so the viewport is the widget passed.
    QVERIFY(XdoTool::clickAt(categories->viewport(), categories->visualItemRect(musicRow).center()));
    QTRY_VERIFY_WITH_TIMEOUT(window.musicPanel() && window.musicPanel()->isVisible(), 5000);
    TreeArtistTracksFrame *music = window.musicPanel();
    QLineEdit *artistEdit = music->artistBox()->lineEdit();
    QVERIFY(XdoTool::clickAt(artistEdit, artistEdit->rect().center()));
    // Typed keys go to the focused widget, so typing before the edit has the focus would lose the
    // name. On failure the message gives the class that holds the focus instead.
    QTRY_VERIFY2_WITH_TIMEOUT(artistEdit->hasFocus(),
                              QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none",
                              5000);
    QVERIFY(XdoTool::run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"),
                          QStringLiteral("Lanterns")}));
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")}));
    AlbumsView *albums = music->albumsView();
    QTRY_COMPARE_WITH_TIMEOUT(viewNames(albums->topTracksView()), (QStringList{"Lanterns - Tide", "Lanterns - Dusk"}),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(albums->coverFlow()->slideCount(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(albums->similarList()->count(), 3, 10000);
    // The reply lists Sea, Coal, Amber. Finding Amber at row 0 shows that the list does not keep
    // the reply's order.
    QCOMPARE(albums->similarList()->item(0)->text(), QStringLiteral("Amber"));

    // ---- the centre album slide activated: its tracks under its title
    QTRY_VERIFY_WITH_TIMEOUT(!music->isDownloading(), 10000);
    QT_EXT::PictureFlow *flow = albums->coverFlow();
    // The click puts the pointer's choice and the keyboard on the cover flow, and the Return that
    // follows is meant for it.
    QVERIFY(XdoTool::clickAt(flow, flow->rect().center()));
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(albums->pageTitle(), QStringLiteral("Lanterns - Shore"), 10000);
    // "Tide" stands in both lists, so "Foam" in the place of "Dusk" is what tells the album's
    // tracks from the top tracks.
    QTRY_COMPARE_WITH_TIMEOUT(viewNames(albums->topTracksView()), (QStringList{"Lanterns - Tide", "Lanterns - Foam"}),
                              10000);

    // ---- Backspace: the artist radio
    TreeArtistTracks *top = albums->topTracksView();
    // Backspace must reach the track view, so a row is clicked and the focus awaited before the
    // key is sent.
    QVERIFY(XdoTool::clickAt(top->viewport(), top->visualRect(top->model()->index(0, 0)).center()));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(top), 5000);
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("BackSpace")}));
    QTRY_VERIFY_WITH_TIMEOUT(albums->isPlaylistShown(), 5000);
    // The radio fills a view of its own, playlistView(), with the two tracks scripted in init();
    // the album's rows were in topTracksView().
    QTRY_COMPARE_WITH_TIMEOUT(viewNames(albums->playlistView()).size(), 2, 10000);

    // ---- Options, "Add all to playlist": the Playlist page lists them
    {
        // The picker has to exist before the click that opens the menu. Its block ends its life
        // before the next picker is made, and the wait for the popup to go keeps the next real
        // click from landing on an open menu.
        MenuPicker pick(QStringLiteral("Add all to playlist"));
        QPushButton *options = music->optionsButton();
        QVERIFY(XdoTool::clickAt(options, options->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked && !QApplication::activePopupWidget(), 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(window.playlistPanel() && window.playlistPanel()->isVisible(), 5000);
    TreeArtistPlaylistFrame *playlist = window.playlistPanel();
    QStringList listed = viewNames(playlist->trackView());
    // Sorted because only the set of tracks matters here, not the order in which they were added.
    listed.sort();
    QCOMPARE(listed, (QStringList{"Lanterns - Wave", "Sea - Ocean"}));

    // ---- Save: asked for a file, which gets the playlist's lines
    const QString path = m_settings->settings().GetPlaylistsFolder() + QStringLiteral("/Lanterns.txt");
    // The answer is set before the click, since the file dialog asks for it while the click is
    // being handled.
    files.answer(path);
    auto *save = playlist->findChild<QToolButton *>(QStringLiteral("btSave"));
    QVERIFY(save);
    QVERIFY(XdoTool::clickAt(save, QPoint(8, save->height() / 2)));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 5000);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Built from the view's present order and not from the sorted list above, one name and a line
    // feed per row, the last row included.
    QByteArray expected;
    for (const QString &name : viewNames(playlist->trackView()))
        expected += name.toUtf8() + "\n";
    QCOMPARE(saved.readAll(), expected);
    // The title takes the file's name without folder and suffix: Lanterns.txt gives "Lanterns".
    QCOMPARE(playlist->headerText(), QStringLiteral("Playlist (Lanterns)"));
    QCOMPARE(files.last().caption, QStringLiteral("Save"));

    // ---- a pasted chart fragment adds its rows once
    auto *data = new QMimeData;
    // Two identical rows in the fragment must become one: the two tracks already listed plus one
    // make the three awaited below.
    data->setHtml(QStringLiteral("<td class=artistCol><a href=\"x\">Coal</a><td class=songCol>Ember</td>"
                                 "<td class=artistCol><a href=\"y\">Coal</a><td class=songCol>Ember</td>"));
    data->setText(QStringLiteral("Coal\tEmber"));
    QApplication::clipboard()->setMimeData(data);
    TreeArtistTracks *rows = playlist->trackView();
    {
        MenuPicker pick(QStringLiteral("Paste"));
        const QRect last = rows->visualRect(rows->model()->index(rows->model()->rowCount() - 1, 0));
        // Right-clicks the empty space under the rows. With two rows 20 pixels high the last
        // centre is at y 29, and 40 more gives 69, below the last row's end at 39.
        QVERIFY(XdoTool::clickAt(rows->viewport(), last.center() + QPoint(0, last.height() * 2), 1, 3));
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked && !QApplication::activePopupWidget(), 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(viewNames(rows).size(), 3, 5000);
    QCOMPARE(viewNames(rows).last(), QStringLiteral("Coal - Ember"));

    // ---- "Play" in a row's menu plays it on demand (the video notice asked)
    boxes.answer(QT_EXT::MsgNo);
    {
        MenuPicker pick(QStringLiteral("Play"));
        // The rectangle is asked for again after the paste, so the click goes by the present
        // layout.
        const QRect first = rows->visualRect(rows->model()->index(0, 0));
        QVERIFY(XdoTool::clickAt(rows->viewport(), first.center(), 1, 3));
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked && !QApplication::activePopupWidget(), 10000);
    }
    // Joins the texts of all boxes asked so far. It serves both the condition and the failure
    // message, which thus shows what was asked instead.
    auto shown = [&boxes] {
        QStringList texts;
        for (const QT_EXT::MessageBoxRequest &box : boxes.requests())
            texts << box.text;
        return texts.join(QStringLiteral(" | "));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(shown().contains(QStringLiteral("Only YouTube videos")),
                              qPrintable(shown() + QStringLiteral(" asked: %1").arg(m_settings->settings().GetVideoYouTubeMessShown())),
                              5000);
}

void TestVantreloMusicEndToEnd::trackDialogPlaysAFoundFile()
{
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    // Replaces the single album from init() with two, which is the count the search below waits
    // for.
    m_music->setAlbumsHtml("Shore<br>Night<br>");
    ProgramWindow window;
    window.move(0, 0);
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAction *open = window.findChild<QAction *>(QStringLiteral("actionTracks"));
    QVERIFY(open);

    // Each opening of View -> Tracks... is a dialog of its own for one run:
    // the runner below is the user in front of it.
    QList<TracksDlg *> dialogs;
    // Set anew before each opening. The runner holds it by reference and so calls the script that
    // is current when the dialog appears.
    std::function<void(TracksDlg *)> user;
    // Takes the place of the dialog's own run: show it modal, let the script act, close it if the
    // script left it open, and hand back its result. A dialog of another type is turned down at
    // once.
    window.setDialogRunner([&](QDialog &shown) {
        auto *dialog = qobject_cast<TracksDlg *>(&shown);
        if (!dialog)
            return int(QDialog::Rejected);
        // Later checks read only the list's size and never follow these pointers, as a dialog need
        // not outlive its run.
        dialogs << dialog;
        shown.setModal(true);
        shown.show();
        user(dialog);
        if (shown.isVisible())
            shown.reject();
        return shown.result();
    });
    // The steps both openings share. A failed check in here returns from this lambda only, not
    // from the script that called it.
    auto searchArtist = [&](TracksDlg *dialog, const QString &artist) {
        Ui::TracksDlgClass *form = dialog->form();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
        dialog->activateWindow();
        QVERIFY(form->btSearch->isVisible());
        QVERIFY(XdoTool::clickAt(form->teArtist, form->teArtist->rect().center()));
        // The artist is typed only once the field has the focus, or the keys would go elsewhere.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(form->teArtist), 5000);
        QVERIFY(XdoTool::run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), artist}));
        QVERIFY(XdoTool::clickAt(form->btSearch, form->btSearch->rect().center()));
        QTRY_COMPARE_WITH_TIMEOUT(form->cbAlbums->count(), 2, 10000);
        // item(0) is null while the list is empty, so the count is tested first and an empty text
        // compared until then. This dialog puts the title before the artist, unlike the music
        // page.
        QTRY_COMPARE_WITH_TIMEOUT(form->lbTracks->count() > 0 ? form->lbTracks->item(0)->text() : QString(),
                                  QStringLiteral("Tide - Lanterns"), 10000);
    };

    // ---- a first artist, and the dialog closed
    user = [&](TracksDlg *dialog) { searchArtist(dialog, QStringLiteral("Coal")); };
    open->trigger();
    // The runner has finished when trigger() returns, so the counts can be compared without a
    // wait. This script chooses no track, and the runner rejects its dialog.
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(m_music->requestsTo("/cover_albums.php").size(), 1);

    // ---- a second artist in the next opening, whose found file plays
    bool chose = false;
    // Counts the timer's tries on a filled second dialog; ticks that find none are not counted.
    int attempts = 0;
    QTimer choose;
    choose.setInterval(250);
    user = [&](TracksDlg *dialog) {
        searchArtist(dialog, QStringLiteral("Lanterns"));
        Ui::TracksDlgClass *form = dialog->form();
        // The found files open in a second dialog: its row is chosen with
        // the mouse and Return from a timer (the dialog runs its own loop);
        // one that never takes it is closed, so the check below fails
        // instead of waiting in the dialog's loop for ever.
        connect(&choose, &QTimer::timeout, this, [&, dialog] {
            auto *files = qobject_cast<TracksDlg *>(QApplication::activeModalWidget());
            // Waits for the next tick while no track dialog is modal, while it is still the
            // searching one, or while the found files are not listed yet.
            if (!files || files == dialog || files->form()->lbTracks->count() == 0)
                return;
            // The first 40 tries click the row and the 41st closes the dialog: at 250 ms a tick
            // that is about ten seconds, inside the 15 seconds waited below.
            if (++attempts > 40) {
                files->reject();
                return;
            }
            // Tells only that a found file was tried. That the choice was taken shows in the
            // searching dialog closing, so the wait below asks for both.
            chose = true;
            files->activateWindow();
            QListWidget *list = files->form()->lbTracks;
            // The results are not checked because the timer keeps firing: a click or key that did
            // not take effect is repeated at the next tick.
            XdoTool::clickAt(list->viewport(), list->visualItemRect(list->item(0)).center());
            XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")});
        });
        // Must run before Return is sent, since the code below may not get its turn again until
        // the second dialog's loop ends.
        choose.start();
        QVERIFY(XdoTool::clickAt(form->lbTracks->viewport(),
                                 form->lbTracks->visualItemRect(form->lbTracks->item(0)).center()));
        // Return acts on the current row, so the click must have made row 0 current first.
        QTRY_COMPARE_WITH_TIMEOUT(form->lbTracks->currentRow(), 0, 5000);
        QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")}));
        // On failure the message tells whether a file was ever tried and how many searches were
        // signed or refused, which separates a search problem from one in the dialogs.
        QTRY_VERIFY2_WITH_TIMEOUT(chose && !dialog->isVisible(),
                                  qPrintable(QStringLiteral("chose %1, searches %2/%3")
                                                 .arg(chose)
                                                 .arg(m_music->signedSearches())
                                                 .arg(m_music->refusedSearches())),
                                  15000);
        choose.stop();
    };
    open->trigger();
    QCOMPARE(dialogs.size(), 2);
    QVERIFY(chose);
    const auto albums = m_music->requestsTo("/cover_albums.php");
    // One album search for each opening: the second dialog asked again, and for its own artist,
    // instead of showing the first one's result.
    QCOMPARE(albums.size(), 2);
    QVERIFY(albums.last().query.contains("Lanterns"));

    // ---- the file plays once, as a station of one track with its title
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream(), 10000);
    AppStream *stream = window.currentStream();
    QTRY_VERIFY_WITH_TIMEOUT(stream->GetPlayState() == AppStream::PlayStatePlaying, 20000);
    // This is the address given to setFiles() in init(), which ties the playing stream to the file
    // that the search returned.
    QCOMPARE(stream->GetConnectURL(), m_music->url("/audio/tide.mp3"));
    QVERIFY(stream->isTrackFile());
    QCOMPARE(stream->GetStation().name(), QStringLiteral("Lanterns"));
    QCOMPARE(stream->GetCurrentSong().artistTitle(), QStringLiteral("Lanterns - Tide"));
    // Two openings but one signed search, as only the second had a track chosen.
    QCOMPARE(m_music->signedSearches(), 1);
    // At its end it stops and is not connected again.
    QTRY_VERIFY_WITH_TIMEOUT(!stream->isOpen(), 20000);
    // Delivers events already queued by the stream's end, so that a reconnect they would set off
    // shows in the checks below.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.pendingReconnects(), 0);
    QVERIFY(!stream->isConnectThreadRunning());
    // A single request over the whole run confirms that the song was neither fetched twice nor
    // started again.
    QCOMPARE(m_music->server().requestCount("/audio/tide.mp3"), 1);
}

QTEST_MAIN(TestVantreloMusicEndToEnd)
#include "tst_vantrelomusicendtoend.moc"
