// The artist playlist: its file lines read and written back, the saved
// playlists row, saving (as video), Clear and Save with checked tracks, the
// next track, and the readers of pasted and dropped song lists.
#include "tracks/treeartistplaylistframe.h"

#include "fakemainwindow.h"
#include "settingsfixture.h"
#include "widgets/tagslabel.h"
#include "tracks/trackimport.h"
#include "tracks/treeartisttracks.h"

#include "desktophelpers.h"
#include "inputdialogs.h"
#include "messageboxes.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QtTest>

namespace {

// A file that cannot be opened gives an empty array, so callers cannot tell a missing file from an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opened without text mode, so line ends reach the disk as given. The file is closed on return,
// before a frame reads it. QVERIFY leaves just this helper on failure: the test is marked as
// failed but its caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Names in the order of the view. The pointers are borrowed from the view and are not deleted
// here.
QStringList viewNames(TreeArtistPlaylistFrame &frame)
{
    QList<TrackInfo *> tracks;
    frame.trackView()->tracks(tracks);
    QStringList out;
    for (const TrackInfo *track : tracks)
        out << track->name();
    return out;
}

QStringList names(const TrackImport::TrackList &tracks)
{
    QStringList out;
    for (const auto &track : tracks)
        out << track->name();
    return out;
}

} // namespace

// The tests with a frame declare the settings and the main window before it. Locals are destroyed
// in reverse order, so the frame goes first, while both still exist. The import readers are also
// called directly, without a frame, so a parsing failure can be told from one in the view.
class tst_ArtistPlaylist : public QObject
{
    Q_OBJECT
private slots:
    void fileLines_data();
    void fileLines();
    void fileWrittenBackByteForByte();
    void savedRowAndOpening();
    void saveAsVideoAsksForTheFileName();
    void checkedTracksSaveAndClear();
    void nextTrackAndRepeatedOpening();
    void tableRows();
    void chartTable();
    void storeListingAndPaste();
};

// A line is "artist - title", and a bar after it marks a video. What follows the bar is the
// video's id, or "V" where none is known.
void tst_ArtistPlaylist::fileLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");   // empty: the line is skipped
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("videoId");
    QTest::newRow("plain") << "A - B" << "A - B" << false << "";
    QTest::newRow("video without id") << "A - B|V" << "A - B" << true << "";
    // The bar alone is enough to make the line a video.
    QTest::newRow("video, empty id") << "A - B|" << "A - B" << true << "";
    // The id ends at the second bar and the rest of the line is ignored.
    QTest::newRow("two bars") << "A - B|id42|x" << "A - B" << true << "id42";
    QTest::newRow("no artist") << " - B" << "" << false << "";
    // The separator is a dash with a blank on both sides, so names with a plain hyphen are not
    // cut.
    QTest::newRow("no blanks") << "A-B" << "" << false << "";
    // Files with Windows line ends leave a carriage return on the line, which must not become part
    // of the title.
    QTest::newRow("crlf") << "A - B\r" << "A - B" << false << "";
}

void tst_ArtistPlaylist::fileLines()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(bool, video);
    QFETCH(QString, videoId);
    TrackImport::TrackList tracks;
    // The second line break adds an empty line, which must not count as a track: the size below
    // stays 1.
    TrackImport::readPlaylistText(line + QStringLiteral("\n\n"), tracks);
    if (name.isEmpty()) {
        QVERIFY(tracks.isEmpty());
        return;
    }
    QCOMPARE(tracks.size(), 1);
    QCOMPARE(tracks.first()->name(), name);
    QCOMPARE(tracks.first()->isVideo(), video);
    QCOMPARE(tracks.first()->videoID(), videoId);
    // Built from the name and the video flag without a video id. The row with "id42" must give the
    // same track id, so the video id plays no part in it.
    BASS::TrackInfo plain;
    plain.setName(name, video);
    // A video's track id differs from the audio one of the same name.
    QCOMPARE(tracks.first()->trackID(), plain.trackID());
}

void tst_ArtistPlaylist::fileWrittenBackByteForByte()
{
    SettingsFixture fx;
    TestSupport::FakeMainWindow window;
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    const QString folder = fx.settings().GetPlaylistsFolder();
    const QString path = folder + QStringLiteral("/Road.txt");
    // The expected result of saving: plain line feeds, no line for the text that is no track, and
    // "V" kept where the video has no id. The accented letter is two bytes in UTF-8.
    const QByteArray bytes = "Lanterns - Tide\nCaf\xc3\xa9 Noir - Dusk|vid7\nLanterns - Foam|V\n";
    writeFile(path, "Lanterns - Tide\r\nCaf\xc3\xa9 Noir - Dusk|vid7\r\nnot a track\r\nLanterns - Foam|V\r\n");
    TreeArtistPlaylistFrame frame;
    frame.loadPlaylist(path);
    QCOMPARE(viewNames(frame), (QStringList{"Lanterns - Tide", QString::fromUtf8("Caf\xc3\xa9 Noir - Dusk"), "Lanterns - Foam"}));
    QCOMPARE(frame.headerText(), QStringLiteral("Playlist (Road)"));
    // The remembered file is written without a question.
    QT_EXT::ScopedFileDialogAnswers files;
    // The file dialog answers are set up before this call, so a dialog would be counted. The path
    // comes from loadPlaylist().
    frame.slot_Save();
    QCOMPARE(files.count(), 0);
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(boxes.last().text, QDir::toNativeSeparators(path) + QStringLiteral(" saved"));
}

void tst_ArtistPlaylist::savedRowAndOpening()
{
    SettingsFixture fx;
    TestSupport::FakeMainWindow window;
    const QString folder = fx.settings().GetPlaylistsFolder();
    // The name holds a dot of its own. The saved playlists row must cut the last suffix and
    // nothing more, so the entry reads "my.list".
    writeFile(folder + QStringLiteral("/my.list.txt"), "A - B\n");
    writeFile(folder + QStringLiteral("/road_trip.txt"), "C - D\n");
    // Has another suffix, so it must not appear in the row.
    writeFile(folder + QStringLiteral("/notes.doc"), "E - F\n");
    TreeArtistPlaylistFrame frame;
    QStringList row;
    for (const auto &entry : frame.savedPlaylists()->tags())
        row << entry->text();
    // Sorted because the order of the entries is not what is tested.
    row.sort();
    QCOMPARE(row, (QStringList{"my.list", "road_trip"}));
    // A link's entry and a menu choice both open the whole name.
    frame.slot_tagsLinkClicked(TagsLabel::linkBase() + QStringLiteral("_my.list"));
    QCOMPARE(viewNames(frame), QStringList{"A - B"});
    frame.slot_tagsItemSelected(QStringLiteral("road_trip"));
    // Opening a second playlist adds its tracks after those in the view and takes over the
    // playlist name.
    QCOMPARE(viewNames(frame), (QStringList{"A - B", "C - D"}));
    QCOMPARE(frame.playlistName(), QStringLiteral("road_trip"));
    // An entry removed in the configure dialog: asked, then trashed.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // The answer has to be queued before the deletion asks for it.
    boxes.answer(QT_EXT::MsgYes);
    frame.slot_tagsItemDeleted(QStringLiteral("my.list"));
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Delete playlist ")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/my.list.txt")));
}

void tst_ArtistPlaylist::saveAsVideoAsksForTheFileName()
{
    SettingsFixture fx;
    TestSupport::FakeMainWindow window;
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    const QString folder = fx.settings().GetPlaylistsFolder();
    writeFile(folder + QStringLiteral("/Rock.txt"), "A - B\nC - D\n");
    TreeArtistPlaylistFrame frame;
    frame.loadPlaylist(folder + QStringLiteral("/Rock.txt"));
    QT_EXT::ScopedInputAnswers answers;
    // Queued before the save, which asks for a name as soon as it runs.
    answers.answerText(QStringLiteral("Live"));
    frame.slot_SaveAsVideo();
    QCOMPARE(answers.last().title, QStringLiteral("Playlist"));
    QCOMPARE(answers.last().label, QStringLiteral("Name:"));
    // The suggestion is the open playlist's name with "_video" before the suffix.
    QCOMPARE(answers.last().text, QStringLiteral("Rock_video.txt"));
    // The answer is a file name in the same folder, with ".txt" added.
    QCOMPARE(readFile(folder + QStringLiteral("/Live.txt")), QByteArray("A - B|V\nC - D|V\n"));
    // The playlist it came from keeps its audio lines.
    QCOMPARE(readFile(folder + QStringLiteral("/Rock.txt")), QByteArray("A - B\nC - D\n"));
    QCOMPARE(frame.playlistName(), QStringLiteral("Live"));
    QCOMPARE(viewNames(frame), (QStringList{"A - B", "C - D"}));
    // The tracks in the view become videos too, under the same names.
    QVERIFY(frame.trackView()->trackAt(0)->isVideo());
    // A typed path cannot leave the folder.
    frame.slot_Remove();
    frame.loadPlaylist(folder + QStringLiteral("/Rock.txt"));
    // This name would put the file one level above the playlists folder.
    answers.answerText(QStringLiteral("../escape"));
    frame.slot_SaveAsVideo();
    QVERIFY(!QFile::exists(folder + QStringLiteral("/../escape.txt")));
    // The remembered path matters as well as the missing file, because slot_Save() writes there
    // later without a question.
    QCOMPARE(QFileInfo(frame.playlistPath()).absolutePath(), QFileInfo(folder).absoluteFilePath());
}

// With checked tracks, Save and Clear work on those; with none checked, they work on the whole
// list.
void tst_ArtistPlaylist::checkedTracksSaveAndClear()
{
    SettingsFixture fx;
    TestSupport::FakeMainWindow window;
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    const QString path = fx.settings().GetPlaylistsFolder() + QStringLiteral("/Five.txt");
    writeFile(path, "A - 1\nA - 2\nA - 3\nA - 4\nA - 5\n");
    TreeArtistPlaylistFrame frame;
    frame.loadPlaylist(path);
    // Positions count from 0, so 1 and 3 are "A - 2" and "A - 4".
    frame.trackView()->trackAt(1)->setChecked(true);
    frame.trackView()->trackAt(3)->setChecked(true);
    frame.slot_Save();
    // The opened file itself is replaced: its five lines become the two checked ones.
    QCOMPARE(readFile(path), QByteArray("A - 2\nA - 4\n"));
    frame.slot_Remove();
    QCOMPARE(viewNames(frame), (QStringList{"A - 1", "A - 3", "A - 5"}));
    // Three tracks are left, so the playlist stays open under its path.
    QCOMPARE(frame.playlistPath(), path);
    // The checked tracks went with the first call, so this one empties the view and also resets
    // the header and the path.
    frame.slot_Remove();
    QVERIFY(viewNames(frame).isEmpty());
    QCOMPARE(frame.headerText(), QStringLiteral("Playlist"));
    QVERIFY(frame.playlistPath().isEmpty());
}

void tst_ArtistPlaylist::nextTrackAndRepeatedOpening()
{
    SettingsFixture fx;
    TestSupport::FakeMainWindow window;
    const QString path = fx.settings().GetPlaylistsFolder() + QStringLiteral("/Three.txt");
    writeFile(path, "A - 1\nA - 2\nA - 3\n");
    TreeArtistPlaylistFrame frame;
    frame.loadPlaylist(path);
    // Opening the same file twice adds nothing, because its tracks are in the view and not yet
    // played.
    frame.loadPlaylist(path);
    QCOMPARE(viewNames(frame).size(), 3);
    QCOMPARE(frame.nextTrack(false)->name(), QStringLiteral("A - 1"));
    frame.trackView()->trackAt(0)->setPlayed(true);
    // With true the track found becomes the current one. The shared pointer also keeps the track
    // alive when its raw pointer is passed to removeTracks() below.
    QSharedPointer<TrackInfo> next = frame.nextTrack(true);
    QCOMPARE(next->name(), QStringLiteral("A - 2"));
    QCOMPARE(frame.currentTrack(), next);
    // A played track comes again as a new unplayed copy; others do not.
    frame.loadPlaylist(path);
    // "A - 1" was played and is added once more at the end, while 2 and 3 are still waiting and
    // are not repeated.
    QCOMPARE(viewNames(frame), (QStringList{"A - 1", "A - 2", "A - 3", "A - 1"}));
    // Removing the current track: the next is searched from the top.
    frame.removeTracks({next.data()});
    // The list is now A - 1 (played), A - 3, A - 1 (new). The search from the top passes over the
    // played one and finds A - 3.
    QCOMPARE(frame.nextTrack(true)->name(), QStringLiteral("A - 3"));
    QCOMPARE(frame.nextTrack(true)->name(), QStringLiteral("A - 1"));
    // The end of the list gives null and clears the current track; the search does not wrap.
    QVERIFY(!frame.nextTrack(true));
    QVERIFY(!frame.currentTrack());
    // Without a current track the search starts at the top again. A - 3 is found once more because
    // nextTrack() does not mark tracks as played.
    QCOMPARE(frame.nextTrack(false)->name(), QStringLiteral("A - 3"));
    // Activating a row plays it on demand and makes it current.
    emit frame.trackView()->activated(frame.trackView()->model()->index(2, 0));
    // Row 2 is the new copy of "A - 1". The window receives artist and title as two values.
    QCOMPARE(window.calls("playTrackOnDemand"), (QList<QVariantList>{{"A", "1"}}));
}

void tst_ArtistPlaylist::tableRows()
{
    TrackImport::TrackList tracks;
    // Title and artist are the last two columns of rows with two to four columns. The heading, the
    // row with five columns and the line without tabs give nothing. The title is cut at " - " and
    // the artist at the semicolon, so the first song becomes "Lanterns - Tide".
    TrackImport::readTable(QStringLiteral("Title\tArtist\n"
                                          "Tide - Live; remix\tLanterns; guests\n"
                                          "1\tDusk\tLanterns\n"
                                          "1\t2\tFoam\tLanterns\n"
                                          "1\t2\t3\tFive\tLanterns\n"
                                          "no tabs here\n"),
                         tracks);
    QCOMPARE(names(tracks), (QStringList{"Lanterns - Tide", "Lanterns - Dusk", "Lanterns - Foam"}));
    SettingsFixture fx;
    TestSupport::FakeMainWindow window;
    TreeArtistPlaylistFrame frame;
    // Dropped text with tabs is a table; without, playlist lines.
    QCOMPARE(frame.addTracksFromText(QStringLiteral("Tide\tLanterns\nDusk\tLanterns\n")), 2);
    // The result counts the tracks read, not those added: "Lanterns - Tide" is already in the
    // view, so 2 is returned and one row is added.
    QCOMPARE(frame.addTracksFromText(QStringLiteral("Lanterns - Tide\nSea - Salt\n")), 2);
    QCOMPARE(viewNames(frame), (QStringList{"Lanterns - Tide", "Lanterns - Dusk", "Sea - Salt"}));
}

void tst_ArtistPlaylist::chartTable()
{
    // Covers an upper-case attribute name, character entities, a line break inside a title, a
    // repeated song and an entry without an artist.
    const QString html = QStringLiteral(
        "<table><tr><td CLASS=artistCol><a href=\"/a\">Salt &amp; Sea</a></td><td class=songCol>Don&#39;t\nGo</td></tr>"
        "<tr><td class=artistCol><a href=\"/b\">Lanterns</a></td><td class=songCol>Tide</td></tr>"
        "<tr><td class=artistCol><a href=\"/c\">Lanterns</a></td><td class=songCol>Tide</td></tr>"
        "<tr><td class=artistCol><a href=\"/d\"></a></td><td class=songCol>Never</td></tr>"
        "<tr><td class=artistCol><a href=\"/e\">After</a></td><td class=songCol>End</td></tr></table>");
    TrackImport::TrackHash tracks;
    TrackImport::readChartHtml(html, tracks);
    QStringList found;
    for (const auto &track : tracks)
        found << track->name();
    // The tracks come from a hash, whose order is not defined.
    found.sort();
    // The line break is dropped without a blank, which gives "Don'tGo", and the repeated song
    // counts once. The empty artist ends the reading, so "After - End" is missing although it is
    // complete.
    QCOMPARE(found, (QStringList{"Lanterns - Tide", "Salt & Sea - Don'tGo"}));
    SettingsFixture fx;
    TestSupport::FakeMainWindow window;
    TreeArtistPlaylistFrame frame;
    QCOMPARE(frame.addTracksFromHtml(html), 2);
    // The second call reads the same two tracks and returns 2 again, but the view does not grow.
    QCOMPARE(frame.addTracksFromHtml(html), 2);
    QCOMPARE(viewNames(frame).size(), 2);
}

void tst_ArtistPlaylist::storeListingAndPaste()
{
    TrackImport::TrackList tracks;
    // The columns are number, artist, title, time and "Buy". The first title begins with "Buy"
    // too, so the word alone must not be taken for the end of an entry.
    TrackImport::readStoreListing(
        QStringLiteral("1\tLanterns\tBuy Me a Rose\t3:07\tBuy\n2\tSea\tSalt\t2:00\tBuy\n"), tracks);
    QCOMPARE(names(tracks), (QStringList{"Lanterns - Buy Me a Rose", "Sea - Salt"}));
    tracks.clear();
    // "Buy" at the end of a line is not enough without the other columns.
    TrackImport::readStoreListing(QStringLiteral("Hello Buy\nWorld Buy"), tracks);
    QVERIFY(tracks.isEmpty());

    SettingsFixture fx;
    TestSupport::FakeMainWindow window;
    TreeArtistPlaylistFrame frame;
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    QAction paste;
    // slot_Action() tells what to do from the action's data, so a bare QAction can stand for the
    // menu entry.
    paste.setData(TreeArtistPlaylistFrame::Paste);
    QApplication::clipboard()->clear();
    frame.slot_Action(&paste);
    QCOMPARE(boxes.last().text, QStringLiteral("No valid tracks found"));
    // Not deleted here: the clipboard takes ownership in setMimeData().
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<td class=artistCol><a href=\"x\">Chart</a><td class=songCol>Top</td>"));
    data->setText(QStringLiteral("Lanterns - Tide\nLanterns - Tide\n\nSea - Salt"));
    QApplication::clipboard()->setMimeData(data);
    frame.slot_Action(&paste);
    // Both forms on the clipboard are used, the HTML chart before the plain text. The repeated
    // line and the blank one add nothing.
    QCOMPARE(viewNames(frame), (QStringList{"Chart - Top", "Lanterns - Tide", "Sea - Salt"}));
    // Copy: the tracks' names, one a line.
    QAction copy;
    copy.setData(TreeArtistPlaylistFrame::Copy);
    frame.slot_Action(&copy);
    // Every name ends with a line feed, the last one included.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Chart - Top\nLanterns - Tide\nSea - Salt\n"));
}

QTEST_MAIN(tst_ArtistPlaylist)
#include "tst_artistplaylist.moc"
