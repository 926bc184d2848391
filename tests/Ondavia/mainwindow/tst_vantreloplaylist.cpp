// The Playlist page of the real window: a playlist opened with "Open...",
// a song pasted from a row's menu, then Save -> "As Video...". A cancelled
// name dialog and a file that cannot be written keep every row as it was
// (the failure said in a box); with rows checked, only those are written and
// read back as videos, and the rows not checked stay.
#include "categories/treetabsframe.h"
#include "settingsfixture.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treeartisttracks.h"
#include "windowplaytesthelpers.h"

#include "desktophelpers.h"
#include "inputdialogs.h"
#include "menurunner.h"
#include "messageboxes.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace WindowPlayTest;

namespace {

// Takes the rows from tracks() and not from the model, so one compare covers name, order and kind.
// A row turned into a video reads "A - Two [video]", any other just "A - Two". The TrackInfo
// pointers are only read here and not deleted.
QStringList rowNames(TreeArtistTracks *view)
{
    QList<TrackInfo *> tracks;
    view->tracks(tracks);
    QStringList out;
    for (const TrackInfo *track : qAsConst(tracks))
        out << track->name() + (track->isVideo() ? QStringLiteral(" [video]") : QString());
    return out;
}

// Chooses a category with a real mouse click. The text must match exactly, and false means that
// there is no tab list or no item with that title.
bool clickCategory(Vantrelo &window, const QString &title)
{
    TreeListTabs *list = window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
    for (int i = 0; list && i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (item->text() != title)
            continue;
        // The item's rectangle is taken in viewport coordinates, so an item scrolled out of view
        // would put the click outside the list.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
        return true;
    }
    return false;
}

// The pick is registered before the event is sent, because the menu opens while sendEvent() is
// still running. A missing entry gives false, as does a pick count other than one.
bool pickFromRowMenu(TreeArtistTracks *view, int row, const QString &entry)
{
    const QPoint pos = view->visualRect(view->model()->index(row, 0)).center();
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({entry});
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(view->viewport(), &event);
    return picks.count() == 1 && picks.missed().isEmpty();
}

// Space on a row toggles its check box, as the user checks it.
void checkRow(TreeArtistTracks *view, int row)
{
    // The key acts on the current row of the view, so focus and current index come first. Being a
    // toggle, a second call for the same row would uncheck it again.
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Space);
}

// A file that is missing or cannot be opened gives the same empty array as an empty file, so a
// check for absence needs QFile::exists() instead.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestVantreloPlaylist : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    void initTestCase() { prepareWindowPlaying(); }

    void init()
    {
        // init() and cleanup() run around every data row, so each row starts on settings of its
        // own and no file saved by one row is there for the next.
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
    }

    void cleanup() { m_settings.reset(); }

    void saveAsVideoKeepsWhatWasNotWritten_data()
    {
        QTest::addColumn<QString>("answer");     // the name typed, empty: cancelled
        QTest::addColumn<bool>("blocked");       // "Live.txt" is a folder: the write fails
        // Row indexes in the list of three, after the paste: 1 and 2 are "A - Two" and "B -
        // Three".
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("written"); // "Live.txt" after it

        const QStringList asBefore{"A - One", "A - Two", "B - Three"};
        QTest::newRow("name dialog cancelled") << QString() << false << QList<int>{} << asBefore << QByteArray();
        // Rows are checked here as well, so a failed write must leave checked rows unconverted
        // too.
        QTest::newRow("file cannot be written") << QStringLiteral("Live") << true << QList<int>{1, 2} << asBefore
                                                << QByteArray();
        QTest::newRow("two of three checked")
            << QStringLiteral("Live") << false << QList<int>{1, 2}
            << QStringList{"A - One", "A - Two [video]", "B - Three [video]"}
            << QByteArray("A - Two|V\nB - Three|V\n");
        // With no row checked the whole list is written, so all three rows become videos.
        QTest::newRow("none checked") << QStringLiteral("Live") << false << QList<int>{}
                                      << QStringList{"A - One [video]", "A - Two [video]", "B - Three [video]"}
                                      << QByteArray("A - One|V\nA - Two|V\nB - Three|V\n");
    }

    void saveAsVideoKeepsWhatWasNotWritten()
    {
        QFETCH(QString, answer);
        QFETCH(bool, blocked);
        QFETCH(QList<int>, checked);
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, written);

        const QString folder = m_settings->settings().GetPlaylistsFolder();
        QVERIFY(QDir().mkpath(folder));
        const QString rock = QDir(folder).filePath(QStringLiteral("Rock.txt"));
        const QString live = QDir(folder).filePath(QStringLiteral("Live.txt"));
        {
            // The inner block closes the file, so both lines are on disk before the window opens
            // it.
            QFile file(rock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("A - One\nA - Two\n");
        }
        if (blocked)
            QVERIFY(QDir().mkpath(live));

        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgOk)};
        ProgramWindow window;
        window.resize(1100, 750);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        QVERIFY(clickCategory(window, QStringLiteral("Playlist")));
        TreeArtistPlaylistFrame *playlist = window.playlistPanel();
        QVERIFY(playlist && playlist->isVisible());
        TreeArtistTracks *view = playlist->trackView();

        // "Open..." the saved playlist, then paste a song that is not in it.
        QT_EXT::ScopedFileDialogAnswers files;
        // The answer is queued before the click, since the file dialog is asked for while the
        // click is being handled.
        files.answer(rock);
        QTest::mouseClick(playlist->findChild<QPushButton *>(QStringLiteral("btOpen")), Qt::LeftButton);
        QCOMPARE(rowNames(view), (QStringList{"A - One", "A - Two"}));
        QApplication::clipboard()->setText(QStringLiteral("B - Three"));
        QVERIFY(pickFromRowMenu(view, 0, QStringLiteral("Paste")));
        QCOMPARE(rowNames(view), (QStringList{"A - One", "A - Two", "B - Three"}));
        for (int row : qAsConst(checked))
            checkRow(view, row);
        // Makes sure the key presses really checked the rows; otherwise "two of three checked"
        // would silently become the "none checked" case.
        QList<TrackInfo *> marked;
        view->checkedTracks(marked);
        QCOMPARE(marked.size(), checked.size());

        // Without a queued text the name dialog counts as cancelled, which is how the row with the
        // empty answer works.
        QT_EXT::ScopedInputAnswers names;
        if (!answer.isEmpty())
            names.answerText(answer);
        boxes.clear();
        QVERIFY(pickFromButtonMenu(playlist->findChild<QToolButton *>(QStringLiteral("btSave")),
                                   {QStringLiteral("As Video...")}));
        QCOMPARE(names.count(), 1);
        // The suggested name comes from the opened playlist: Rock.txt gives Rock_video.txt. The
        // typed "Live" replaces it and ends up as Live.txt.
        QCOMPARE(names.last().text, QStringLiteral("Rock_video.txt"));

        QCOMPARE(rowNames(view), rows);
        // The opened playlist keeps its two lines in every case: neither the pasted song nor the
        // video save reaches Rock.txt.
        QCOMPARE(readFile(rock), QByteArray("A - One\nA - Two\n"));
        if (blocked) {
            // The failure is said, naming the file.
            QCOMPARE(boxes.count(), 1);
            QVERIFY2(boxes.last().text.contains(QDir::toNativeSeparators(live)), qPrintable(boxes.last().text));
            // Its reason once: the file's own, after "Reason: ".
            QFile folderAsFile(live);
            // Fails in the same place as the save did, which yields the system's own error text to
            // look for in the box.
            QVERIFY(!folderAsFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
            // Both parts of the box are joined, so a reason repeated across text and informative
            // text would count as two.
            const QString shown = boxes.last().text + QLatin1Char('\n') + boxes.last().informativeText;
            QCOMPARE(shown.count(QStringLiteral("Reason: ")), 1);
            QCOMPARE(shown.count(folderAsFile.errorString()), 1);
            QCOMPARE(playlist->playlistPath(), rock);
        } else if (written.isEmpty()) {
            QCOMPARE(boxes.count(), 0);
            // Neither the typed name nor the suggested one may have been created.
            QVERIFY(!QFile::exists(live));
            QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("Rock_video.txt"))));
            QCOMPARE(playlist->playlistPath(), rock);
        } else {
            QCOMPARE(readFile(live), written);
            // After a successful save the panel belongs to the new file, even when an unchecked
            // row such as "A - One" was not written to it.
            QCOMPARE(playlist->playlistPath(), live);
            QCOMPARE(boxes.last().text, QDir::toNativeSeparators(live) + QStringLiteral(" saved"));
        }
    }
};

QTEST_MAIN(TestVantreloPlaylist)
#include "tst_vantreloplaylist.moc"
