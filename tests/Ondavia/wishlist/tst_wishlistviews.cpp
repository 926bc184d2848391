// The bookmark lists' models and views: what a row shows (name, icon, check
// box, italics for a played track), the order of a fill, the check marks
// that live in the records, and the views' signals for activation, the
// resting selection and the right click.
#include "settings/video.h"
#include "trackinfo.h"
#include "wishlist/treewishlistview.h"
#include "wishlist/wishlistmodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QIcon>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QtTest>

namespace {

using TrackPtr = QSharedPointer<BASS::TrackInfo>;

// Builds a track record that the test and the model can share. Tests that look at a record
// afterwards, for its check mark or its address, keep their own copy of the pointer. The video id
// only changes the icon where the video flag is set too.
TrackPtr track(const QString &name, bool video = false, const QString &videoId = QString(), bool played = false)
{
    TrackPtr t(new BASS::TrackInfo);
    t->setName(name);
    t->setVideo(video);
    t->setVideoID(videoId);
    t->setPlayed(played);
    return t;
}

// Callers pass the same id here and as the map key, so record and key agree. The title is the text
// a row shows and the value the rows are sorted by.
QSharedPointer<Video> video(const QString &id, const QString &title)
{
    DownloadVideo record;
    record.videoId = id;
    record.title = title;
    return QSharedPointer<Video>(new Video(record));
}

// QIcon has no equality operator, so an icon is rendered to pixels and the images are compared.
// Both sides of a comparison must use the same 16 by 16 size.
QImage iconImage(const QVariant &value)
{
    return value.value<QIcon>().pixmap(16, 16).toImage();
}

// Renders like iconImage() so that the two results can be compared. Resource paths are case
// sensitive, so the name must be spelled as in the resource file.
QImage resourceImage(const QString &name)
{
    return QIcon(QStringLiteral(":/Vantrelo/Resources/") + name).pixmap(16, 16).toImage();
}

// Reads the rows from top to bottom through the display role, which is the default of data(). A
// null model gives an empty list.
QStringList shownNames(const QAbstractItemModel *model)
{
    QStringList names;
    for (int row = 0; model && row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

// Asks the style where it places the check box, as the position differs between styles. The result
// is in viewport coordinates, like visualRect(), so the view must have been laid out before the
// call.
QRect checkBoxRect(QAbstractItemView *view, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    // Without this flag the style reserves no room for a check box and the rectangle comes back
    // empty.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
}

} // namespace

// QtTest runs the private slots in the order of their declaration, initTestCase() before the
// others. A slot ending in _data is no test itself: it fills the table for its namesake, which
// then runs once per row. Each test builds its own records, models and views, so none depends on
// what another left behind.
class TestWishListViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The views' signals carry raw record pointers, and QSignalSpy stores arguments as
        // QVariant, for which it must find the type by name. The name registered here has no BASS
        // namespace, so a lookup of that exact spelling finds the type.
        qRegisterMetaType<const BASS::TrackInfo *>("const TrackInfo*");
        qRegisterMetaType<const Video *>("const Video*");
    }
    void trackRowShows_data();
    void trackRowShows();
    void videoRowShows();
    void checkMarkTakesTheStateGiven();
    void clickOnCheckBoxToggles();
    void fillOrder_data();
    void fillOrder();
    void modelsPassTheModelTester();
    void lookUps();
    void fillReplacesModelAndSelection();
    void rightClickOnTrackView();
    void rightClickOnVideoView();
    void restingSelectionReportsOnce();
    void activationAndPlayIcon();
};

void TestWishListViews::trackRowShows_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("videoId");
    QTest::addColumn<bool>("played");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("italic");
    QTest::newRow("song") << false << QString() << false << "song.png" << false;
    QTest::newRow("video with id") << true << "abc123" << false << "video.png" << false;
    // For a video the id decides the icon: with one it is video.png, without one Video.ico. The
    // two names differ in case as well as in extension.
    QTest::newRow("video without id") << true << QString() << false << "Video.ico" << false;
    // Having been played changes only the font. The icon stays that of the unplayed song.
    QTest::newRow("played song") << false << QString() << true << "song.png" << true;
}

void TestWishListViews::trackRowShows()
{
    QFETCH(bool, video);
    QFETCH(QString, videoId);
    QFETCH(bool, played);
    QFETCH(QString, icon);
    QFETCH(bool, italic);
    // The explicit size of 11 lets the check below tell that the italic font is derived from the
    // one given to the model and is not a default font.
    QFont font(QStringLiteral("Sans"), 11);
    WishListModel model(nullptr, font);
    model.setTracks(WishListModel::TrackList{track(QStringLiteral("Alpha - First Song"), video, videoId, played)},
                    false);
    const QModelIndex index = model.index(0, 0);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), QStringLiteral("Alpha - First Song"));
    QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("Alpha - First Song"));
    QCOMPARE(iconImage(index.data(Qt::DecorationRole)), resourceImage(icon));
    QCOMPARE(index.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    const QVariant fontValue = index.data(Qt::FontRole);
    // An unplayed track gives an invalid variant, not a plain font, so the view keeps drawing the
    // row in its own font.
    QCOMPARE(fontValue.isValid(), italic);
    if (italic) {
        QVERIFY(fontValue.value<QFont>().italic());
        QCOMPARE(fontValue.value<QFont>().pointSize(), 11);
    }
    // The row can be selected and checked but not edited, which is why the edit role below has no
    // value either. The invalid index stands for the root of the list and has neither flags nor
    // data.
    QCOMPARE(model.flags(index), Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    QVERIFY(!index.data(Qt::EditRole).isValid());
}

void TestWishListViews::videoRowShows()
{
    // The model is given a pointer to this map, so the map is declared first and outlives it.
    const WishListVideosModel::VideoMap videos{{QStringLiteral("v1"), video(QStringLiteral("v1"), QStringLiteral("Some Clip"))}};
    WishListVideosModel model(nullptr, QFont(), &videos);
    // The mark is set after the model was built. The row still has to show it, so the model must
    // read the state from the record on every call and keep no state of its own.
    videos.first()->setChecked(true);
    const QModelIndex index = model.index(0, 0);
    QCOMPARE(index.data().toString(), QStringLiteral("Some Clip"));
    QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("Some Clip"));
    QCOMPARE(iconImage(index.data(Qt::DecorationRole)), resourceImage(QStringLiteral("video.png")));
    QCOMPARE(index.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Videos never show in italics.
    QVERIFY(!index.data(Qt::FontRole).isValid());
    // The track side of a video model is empty.
    QCOMPARE(model.trackAt(0), nullptr);
}

void TestWishListViews::checkMarkTakesTheStateGiven()
{
    const TrackPtr song = track(QStringLiteral("Alpha - First Song"));
    WishListModel model(nullptr, QFont());
    model.setTracks(WishListModel::TrackList{song}, false);
    // Counts the change notices, without which a view would not repaint the row.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex index = model.index(0, 0);
    // Unchecked given to an unchecked row leaves it unchecked; checked checks.
    QVERIFY(model.setData(index, Qt::Unchecked, Qt::CheckStateRole));
    // A model that merely flipped the mark on each write would have checked the song here.
    QVERIFY(!song->isChecked());
    QVERIFY(model.setData(index, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(song->isChecked());
    // Both writes are announced, even the first one, which left the state as it was.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toModelIndex(), index);
    // Another role, or no row, changes nothing.
    QVERIFY(!model.setData(index, QStringLiteral("x"), Qt::EditRole));
    // The model has one row, so row 5 does not exist. The write must be refused, and the song
    // checked above stays checked.
    QVERIFY(!model.setData(model.index(5, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(song->isChecked());

    // The video model follows the same rule: the state written is the state stored, in both
    // directions.
    const WishListVideosModel::VideoMap videos{{QStringLiteral("v1"), video(QStringLiteral("v1"), QStringLiteral("Clip"))}};
    WishListVideosModel videoModel(nullptr, QFont(), &videos);
    QVERIFY(videoModel.setData(videoModel.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(videos.first()->isChecked());
    QVERIFY(videoModel.setData(videoModel.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!videos.first()->isChecked());
}

void TestWishListViews::clickOnCheckBoxToggles()
{
    const TrackPtr song = track(QStringLiteral("Alpha - First Song"));
    TreeWishListView view(nullptr, false);
    view.resize(300, 200);
    view.setTracks(TreeWishListView::TrackList{song}, false);
    view.show();
    // The check box has a usable position only once the window is shown and the rows are laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint box = checkBoxRect(&view, view.model()->index(0, 0)).center();
    // The model stores the state it is given, so the opposite state has to be worked out on the
    // view's side. The first click therefore checks the song and the second, on the same spot,
    // unchecks it.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, box);
    QVERIFY(song->isChecked());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, box);
    QVERIFY(!song->isChecked());
}

void TestWishListViews::fillOrder_data()
{
    QTest::addColumn<bool>("sort");
    QTest::addColumn<QStringList>("expected");
    // A case-sensitive sort would put Beta and Zulu before alpha and gamma, because capitals come
    // first in character order. The expected list mixes the cases, so it catches that.
    QTest::newRow("sorted, case ignored") << true
                                          << QStringList{"alpha - one", "Beta - Two", "gamma", "Zulu - Last"};
    QTest::newRow("as given") << false << QStringList{"Zulu - Last", "alpha - one", "gamma", "Beta - Two"};
}

void TestWishListViews::fillOrder()
{
    QFETCH(bool, sort);
    QFETCH(QStringList, expected);
    WishListModel::TrackList list;
    for (const QString &name : {"Zulu - Last", "alpha - one", "gamma", "Beta - Two"})
        list << track(name);
    WishListModel model(nullptr, QFont());
    model.setTracks(list, sort);
    QCOMPARE(shownNames(&model), expected);

    // Videos are always sorted by title.
    WishListVideosModel::VideoMap videos;
    // Keys a, b, c belong to zebra, Apple, mango, so neither the order of the keys nor that of
    // insertion gives the expected list.
    videos.insert(QStringLiteral("a"), video(QStringLiteral("a"), QStringLiteral("zebra")));
    videos.insert(QStringLiteral("b"), video(QStringLiteral("b"), QStringLiteral("Apple")));
    videos.insert(QStringLiteral("c"), video(QStringLiteral("c"), QStringLiteral("mango")));
    WishListVideosModel videoModel(nullptr, QFont(), &videos);
    QCOMPARE(shownNames(&videoModel), (QStringList{"Apple", "mango", "zebra"}));
}

void TestWishListViews::modelsPassTheModelTester()
{
    // One track of each icon kind: a song, a video with an id and a video without one.
    WishListModel::TrackList list{track(QStringLiteral("A - 1")), track(QStringLiteral("B - 2"), true, "x"),
                                  track(QStringLiteral("C - 3"), true)};
    WishListModel listModel(nullptr, QFont());
    listModel.setTracks(list, false);
    // The tester checks the model when it is created and again whenever the model signals a
    // change. QtTest mode turns a broken rule into a test failure.
    QAbstractItemModelTester listTester(&listModel, QAbstractItemModelTester::FailureReportingMode::QtTest);

    WishListModel::TrackHash hash;
    for (const auto &t : list)
        hash.insert(t->trackID(), t);
    WishListModel hashModel(nullptr, QFont());
    // A hash has no order of its own to keep, so this fill sorts.
    hashModel.setTracks(hash, true);
    QAbstractItemModelTester hashTester(&hashModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The tester is already attached, so these calls also check the signals the model sends for a
    // change of all rows, of one row and for a refresh.
    hashModel.setAllChecked(true);
    hashModel.setData(hashModel.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    hashModel.refresh();

    WishListVideosModel::VideoMap videos{{QStringLiteral("v1"), video(QStringLiteral("v1"), QStringLiteral("One"))},
                                         {QStringLiteral("v2"), video(QStringLiteral("v2"), QStringLiteral("Two"))}};
    WishListVideosModel videoModel(nullptr, QFont(), &videos);
    QAbstractItemModelTester videoTester(&videoModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    videoModel.setAllChecked(true);
    videoModel.uncheckAll();
    // A flat list: nothing under a row.
    QCOMPARE(videoModel.rowCount(videoModel.index(0, 0)), 0);
    QCOMPARE(listModel.parent(listModel.index(1, 0)), QModelIndex());
}

void TestWishListViews::lookUps()
{
    const TrackPtr first = track(QStringLiteral("Same - Name"));
    const TrackPtr second = track(QStringLiteral("Other - Name"));
    // Two different records now share one id. A search for the second one must stop at the first
    // row with that id, row 1, although the record itself sits in row 2.
    second->setTrackID(first->trackID());
    const TrackPtr checked = track(QStringLiteral("Checked - One"));
    checked->setChecked(true);
    TreeWishListView view(nullptr, false);
    // Before the first fill the view has to answer look-ups with nothing instead of failing.
    QVERIFY(view.isEmpty());
    QCOMPARE(view.trackAt(0), nullptr);
    QVERIFY(!view.indexOfTrack(first.data()).isValid());
    view.setTracks(TreeWishListView::TrackList{checked, first, second}, false);
    QVERIFY(!view.isEmpty());
    QCOMPARE(view.indexOfTrack(second.data()).row(), 1);   // the first row with that id
    QVERIFY(!view.indexOfTrack(nullptr).isValid());
    QCOMPARE(view.trackAt(-1), nullptr);
    QCOMPARE(view.trackAt(3), nullptr);
    QCOMPARE(view.trackAt(2), second.data());
    QList<BASS::TrackInfo *> out;
    view.checkedTracks(out);
    QCOMPARE(out, (QList<BASS::TrackInfo *>{checked.data()}));
    view.setAllChecked(true);
    // The list is emptied before each reuse, so the sizes hold whether a call appends to it or
    // replaces its content.
    out.clear();
    view.checkedTracks(out);
    QCOMPARE(out.size(), 3);
    view.uncheckAll();
    out.clear();
    view.checkedTracks(out);
    QVERIFY(out.isEmpty());
    out.clear();
    view.tracks(out);
    QCOMPARE(out.size(), 3);

    // The video view's inherited track side finds nothing.
    TreeWishListVideoView videos(nullptr, false);
    QVERIFY(videos.isEmpty());
    videos.setVideos({{QStringLiteral("v1"), video(QStringLiteral("v1"), QStringLiteral("Clip"))}});
    QVERIFY(!videos.isEmpty());
    QCOMPARE(videos.trackAt(0), nullptr);
    out.clear();
    // The qualified name forces the base class version, even if the video view declares a function
    // of the same name.
    videos.TreeWishListView::tracks(out);
    QVERIFY(out.isEmpty());
    QCOMPARE(videos.videoAt(0)->title(), QStringLiteral("Clip"));
    videos.setVideos({});
    QVERIFY(videos.isEmpty());
}

void TestWishListViews::fillReplacesModelAndSelection()
{
    const TrackPtr song = track(QStringLiteral("Alpha - First Song"));
    song->setChecked(true);
    TreeWishListView view(nullptr, false);
    view.setTracks(TreeWishListView::TrackList{song, track(QStringLiteral("Beta - Two"))}, true);
    // A QPointer turns null when its object is deleted. The checks follow the fill with no turn of
    // the event loop between, so a deleteLater() would come too late for them. The selection model
    // needs its own watch because setModel() does not delete the old one.
    QPointer<QAbstractItemModel> oldModel = view.model();
    QPointer<QItemSelectionModel> oldSelection = view.selectionModel();
    view.setCurrentIndex(view.model()->index(1, 0));
    view.setTracks(TreeWishListView::TrackList{song}, true);
    // The old model and its selection are gone; the view shows the new one.
    QVERIFY(oldModel.isNull());
    QVERIFY(oldSelection.isNull());
    QCOMPARE(view.model(), static_cast<QAbstractItemModel *>(view.trackModel()));
    QCOMPARE(view.selectionModel()->model(), view.model());
    QCOMPARE(shownNames(view.model()), QStringList{"Alpha - First Song"});
    // The current row does not survive a fill; the check mark does.
    QVERIFY(!view.currentIndex().isValid());
    QCOMPARE(view.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // An empty fill must clear the row left from the previous one. Naming the type selects the
    // overload that takes a hash.
    view.setTracks(TreeWishListView::TrackHash(), true);
    QVERIFY(view.isEmpty());
}

void TestWishListViews::rightClickOnTrackView()
{
    const TrackPtr song = track(QStringLiteral("Alpha - First Song"));
    TreeWishListView view(nullptr, false);
    // The height leaves free space under the single row, so the second click position lies on no
    // row.
    view.resize(300, 300);
    view.setTracks(TreeWishListView::TrackList{song}, false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy menu(&view, &TreeWishListView::signal_trackContextMenu);
    const QPoint onRow = view.visualRect(view.model()->index(0, 0)).center();
    const QPoint below(10, view.viewport()->height() - 5);
    for (const QPoint &pos : {onRow, below}) {
        // The event is built by hand in viewport coordinates and sent synchronously, so the spy
        // holds the signal as soon as sendEvent() returns.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view.viewport(), &event);
    }
    QCOMPARE(menu.count(), 2);
    QCOMPARE(menu.at(0).at(0).value<const TrackInfo *>(), song.data());
    // A click below the rows is reported too, with a null track. Receivers of this signal must
    // therefore expect null.
    QCOMPARE(menu.at(1).at(0).value<const TrackInfo *>(), nullptr);
}

void TestWishListViews::rightClickOnVideoView()
{
    TreeWishListVideoView view(nullptr, false);
    view.resize(300, 300);
    // Sorted by title, Apple is row 0 and Banana row 1. The click lands on Apple while Banana is
    // current, which tells the two apart.
    view.setVideos({{QStringLiteral("a"), video(QStringLiteral("a"), QStringLiteral("Apple"))},
                    {QStringLiteral("b"), video(QStringLiteral("b"), QStringLiteral("Banana"))}});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy menu(&view, &TreeWishListVideoView::signal_videoContextMenu);
    const QPoint onFirst = view.visualRect(view.model()->index(0, 0)).center();
    auto rightClick = [&](const QPoint &pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view.viewport(), &event);
    };
    // No current row: nothing; the next click, with a current row, is the
    // only one reported, for the current row and not the one under the mouse.
    view.selectionModel()->clearCurrentIndex();
    // The current row was cleared first because a view that receives the focus may pick one by
    // itself.
    rightClick(onFirst);
    view.setCurrentIndex(view.model()->index(1, 0));
    rightClick(onFirst);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.at(0).at(0).value<const Video *>()->title(), QStringLiteral("Banana"));
}

void TestWishListViews::restingSelectionReportsOnce()
{
    TreeWishListView view(nullptr, false);
    view.setTracks(TreeWishListView::TrackList{track(QStringLiteral("A - 1")), track(QStringLiteral("B - 2")),
                                               track(QStringLiteral("C - 3"))},
                   false);
    QSignalSpy selected(&view, &TreeWishListView::signal_trackSelected);
    QTimer *delay = view.selectionDelayTimer();
    // Three changes in a row, with no event loop between them, so the timer cannot fire before the
    // checks.
    for (int row : {0, 1, 2})
        view.setCurrentIndex(view.model()->index(row, 0));
    // Still waiting for the selection to rest.
    QVERIFY(delay->isActive());
    QCOMPARE(delay->interval(), 500);
    QCOMPARE(selected.count(), 0);
    // Calling the slot directly saves the wait of 500 ms. It must also stop the timer, or the same
    // selection would be reported a second time. Only the last row, C - 3, is reported.
    view.slot_timerSelChanged();
    QVERIFY(!delay->isActive());
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<const TrackInfo *>()->name(), QStringLiteral("C - 3"));

    TreeWishListVideoView videos(nullptr, false);
    videos.setVideos({{QStringLiteral("a"), video(QStringLiteral("a"), QStringLiteral("Apple"))},
                      {QStringLiteral("b"), video(QStringLiteral("b"), QStringLiteral("Banana"))}});
    QSignalSpy videoSelected(&videos, &TreeWishListVideoView::signal_videoSelected);
    // The same for videos: two quick changes give one signal, for the row current when the slot
    // runs.
    videos.setCurrentIndex(videos.model()->index(0, 0));
    videos.setCurrentIndex(videos.model()->index(1, 0));
    videos.slot_timerSelChanged();
    QCOMPARE(videoSelected.count(), 1);
    QCOMPARE(videoSelected.at(0).at(0).value<const Video *>()->title(), QStringLiteral("Banana"));
}

void TestWishListViews::activationAndPlayIcon()
{
    const TrackPtr song = track(QStringLiteral("Alpha - First Song"));
    TreeWishListView plain(nullptr, false);
    TreeWishListView withIcon(nullptr, true);
    // The second constructor argument decides whether the view gets the play icon. The items are
    // found as child objects of the icon menu.
    QCOMPARE(plain.iconMenu()->findChildren<QT_EXT::IconMenuItem *>().size(), 0);
    const auto items = withIcon.iconMenu()->findChildren<QT_EXT::IconMenuItem *>();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->action, withIcon.playAction());
    QCOMPARE(items.first()->x, 20);
    QVERIFY(!items.first()->image.isNull());

    withIcon.setTracks(TreeWishListView::TrackList{song}, false);
    QSignalSpy activated(&withIcon, &TreeWishListView::signal_trackActivated);
    // The signal is emitted by hand because the gesture that activates a row, a single or a double
    // click, depends on the platform. This also spares showing the window.
    emit withIcon.activated(withIcon.model()->index(0, 0));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).value<const TrackInfo *>(), song.data());
}

// Widgets need a QApplication, which this macro creates. The moc output is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestWishListViews)
#include "tst_wishlistviews.moc"
