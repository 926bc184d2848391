// The browser's base tree and its row record: records reached only through
// the tree's own role-32 values, the header menu, column signals that start
// once the header state is in place, silent column moves, and hover mode.
#include "browser/treebase.h"
#include "presets/treeitem.h"

#include "fakemainwindow.h"
#include "iconmenu.h"
#include "menurunner.h"
#include "settingsfixture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

namespace {

// Row types made up for these tests. They must not be 0, for which addItem makes no record, and
// must differ from TreeItem::PagingRow, whose rows behave differently.
constexpr int StationRow = 2;
constexpr int GroupRow = 3;

// A tree with the hooks of TreeBase filled in just far enough to watch them: it names the columns,
// counts the requests for more rows and notes the rows whose icon strip is being prepared.
class ProbeTree : public TreeBase
{
public:
    using TreeBase::TreeBase;
    int moreCalls = 0;
    QList<QTreeWidgetItem *> prepared;
    // The column numbers used in the tests follow from this order: Name 0, Genre 1, Location 2,
    // Bitrate 3.
    void setupColumns() override { setHeaderLabels({"Name", "Genre", "Location", "Bitrate"}); }
    void showMore() override { ++moreCalls; }
    void prepareIconMenu(QTreeWidgetItem *row, QT_EXT::IconMenu *) override { prepared.append(row); }
};

// Delivers the event at once and without the system's pointer, so the result does not depend on
// where the real mouse is. The last argument is the state after the event, which is why a release
// passes no buttons.
void mouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A move with no button held, which is what hovering looks like to the tree. The position is in
// the viewport's coordinates, as visualItemRect gives them.
void moveTo(TreeBase &tree, const QPoint &pos)
{
    mouse(tree.viewport(), QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

// The strips take their pictures by file path, so one is written to disk. It is 32 pixels wide and
// high, larger than the 16 asked for later, so that the scaling can be checked.
QString writePicture(const QTemporaryDir &dir, const QString &name, const QColor &colour)
{
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(colour);
    const QString path = dir.filePath(name);
    picture.save(path, "PNG");
    return path;
}

// A strip that is missing or has no toolbar counts as not shown, so callers need no checks of
// their own.
bool stripShown(QT_EXT::IconMenu *strip)
{
    return strip && strip->toolbar() && strip->toolbar()->isVisible();
}

// The leftmost column of the row's band where a clearly blue pixel sits, or -1.
int firstBlueColumn(const QImage &image, const QRect &band)
{
    // Columns are the outer loop, so the first hit is also the leftmost one, whatever its height
    // in the band.
    for (int x = band.left(); x <= band.right(); ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // White fails on red and green, and black fails on blue. Softened edges of blue
            // letters pass once they are dark enough.
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                return x;
        }
    }
    return -1;
}

} // namespace

class TestTreeBase : public QObject
{
    Q_OBJECT
private slots:
    void treeItemKeepsOneTitle()
    {
        TreeItem item(7);
        QCOMPARE(item.type(), 7);
        QVERIFY(!item.hasTitle());
        // Without a title the pointer is null and not an empty string, so callers have to check
        // before they read it.
        QVERIFY(item.title() == nullptr);
        QCOMPARE(item.payload(), qint64(0));
        // Too large for 32 bits, so a payload cut down on the way would not compare equal.
        item.setPayload(Q_INT64_C(0x1234567890));
        QCOMPARE(item.payload(), Q_INT64_C(0x1234567890));

        item.setTitle(QStringLiteral("More results"));
        const QString *first = item.title();
        item.setTitle(QStringLiteral("Next 50 stations"));
        QVERIFY(item.hasTitle());
        // The second title is written into the same string. A pointer taken earlier stays valid
        // and shows the new text.
        QCOMPARE(item.title(), first);
        QCOMPARE(*item.title(), QStringLiteral("Next 50 stations"));

        QVERIFY(!item.isLoaded());
        item.setLoaded(true);
        QVERIFY(item.isLoaded());
    }

    void recordsAreOnlyTheTreesOwn()
    {
        // Made before the trees and therefore destroyed after them. A tree saves its header state
        // when it goes, and the settings must still be there at that moment.
        SettingsFixture fx;
        ProbeTree tree;
        ProbeTree other;
        tree.setupTree();
        // A null parent makes a top-level row, and the nonzero type gives it a record.
        QTreeWidgetItem *row = tree.addItem(nullptr, 0, QStringLiteral("Radio One"), StationRow, nullptr, false);
        TreeItem *record = tree.treeItem(row);
        QVERIFY(record);
        QCOMPARE(record->type(), StationRow);
        QCOMPARE(tree.ownedItemCount(), 1);
        // The row itself holds the record's address as a plain number in role 32. treeItem turns
        // it back into a record, but only if the tree made it.
        QCOMPARE(row->data(0, Qt::UserRole).toULongLong(), qulonglong(quintptr(record)));

        // Type 0 makes a row without a record.
        QTreeWidgetItem *plain = tree.addItem(nullptr, 0, QStringLiteral("Plain"), 0, nullptr, false);
        QVERIFY(!tree.treeItem(plain));
        QCOMPARE(tree.ownedItemCount(), 1);

        // Role-32 values the tree did not make: a number, another tree's
        // record, text, zero.
        QTreeWidgetItem *foreignRow = other.addItem(nullptr, 0, QStringLiteral("Elsewhere"), StationRow, nullptr, false);
        // A number from a row cannot simply be cast to a pointer: following one of these would
        // read memory that is no record, or one that belongs to another tree. The lookup has to
        // answer null for all four.
        const QVariant foreignValues[] = {QVariant::fromValue<qulonglong>(0xdeadbeefULL),
                                          foreignRow->data(0, Qt::UserRole), QVariant(QStringLiteral("abc")),
                                          QVariant::fromValue<qulonglong>(0)};
        for (const QVariant &value : foreignValues) {
            QTreeWidgetItem *stray = tree.addTextItem(QStringLiteral("Stray"));
            stray->setData(0, Qt::UserRole, value);
            QVERIFY2(!tree.treeItem(stray), qPrintable(value.toString()));
        }
        QVERIFY(!tree.treeItem(nullptr));
        // The same value is good in the tree that made it, so the refusal above depends on the
        // owner and not on the value.
        QVERIFY(other.treeItem(foreignRow));

        // A record can sit in another column; treeItem reads column 0.
        QTreeWidgetItem *second = tree.addItem(nullptr, 2, QStringLiteral("Spain"), GroupRow, nullptr, true);
        QVERIFY(!tree.treeItem(second));
        QVERIFY(tree.treeItemAt(second, 2));
        QCOMPARE(second->childCount(), 1);

        QSignalSpy removed(&tree, &TreeBase::signal_RemoveAll);
        // Clearing announces itself once and gives up the records together with the rows, so the
        // owned count returns to 0.
        tree.clearTree();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(tree.topLevelItemCount(), 0);
        QCOMPARE(tree.ownedItemCount(), 0);
    }

    void textsLoseTheirAmpersands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The character is removed and nothing takes its place, so the spaces on both sides remain
        // and stand together.
        QTest::newRow("one") << "Rock & Roll" << "Rock  Roll";
        // A doubled ampersand is not read as an escaped one: all three are dropped.
        QTest::newRow("doubled") << "&&Jazz&" << "Jazz";
        QTest::newRow("none") << "Classic FM" << "Classic FM";
        QTest::newRow("empty") << "" << "";
    }
    void textsLoseTheirAmpersands()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        SettingsFixture fx;
        ProbeTree tree;
        // Type 0 is enough here, as the text is cleaned without a record. Column 1 shows that this
        // is not a matter of the first column alone.
        QTreeWidgetItem *row = tree.addItem(nullptr, 1, text, 0, nullptr, false);
        QCOMPARE(row->text(1), shown);
    }

    void columnSignalsStartOnceTheHeaderIsRestored()
    {
        SettingsFixture fx;
        ProbeTree tree;
        tree.setObjectName(QStringLiteral("stationsTree"));
        tree.setupTree();
        QSignalSpy resized(&tree, &TreeBase::signal_columnResized);
        QSignalSpy moved(&tree, &TreeBase::signal_columnMoved);
        QHeaderView *h = tree.header();
        // A stretching last column changes its width whenever another one does, and that would add
        // reports to the counts below.
        h->setStretchLastSection(false);

        // Before the header counts as restored, size changes and moves are part of building it up
        // and must not be reported. The new width does hold, though: it is the 120 reported as the
        // old one below.
        h->resizeSection(1, 120);
        h->moveSection(1, 2);
        QCOMPARE(resized.count() + moved.count(), 0);

        // From here on changes are reported.
        tree.setHeaderRestored();
        h->resizeSection(1, 140);
        QCOMPARE(resized.count(), 1);
        QCOMPARE(resized.first().at(0).value<QTreeWidget *>(), static_cast<QTreeWidget *>(&tree));
        // The arguments are the tree, the column, the old width and the new width: column 1 going
        // from 120 to 140.
        QCOMPARE(resized.first().at(1).toInt(), 1);
        QCOMPARE(resized.first().at(2).toInt(), 120);
        QCOMPARE(resized.first().at(3).toInt(), 140);
        // moveSection counts by position on screen. Genre was moved to position 2 above, so it is
        // the same column that moves on to 3.
        h->moveSection(2, 3);
        QCOMPARE(moved.count(), 1);

        // The main window copies one tree's change to the others silently.
        tree.resizeColumnSilently(2, 90);
        tree.moveColumnSilently(0, 3, 1);
        QCOMPARE(h->sectionSize(2), 90);
        // Both silent calls took effect without a report. If they did report, trees copying each
        // other's columns would set one another off without end.
        QCOMPARE(resized.count(), 1);
        QCOMPARE(moved.count(), 1);
        // ... and the next user change is reported again.
        h->resizeSection(2, 95);
        QCOMPARE(resized.count(), 2);
    }

    void headerMenuOffersTheColumnsButTheFirst()
    {
        SettingsFixture fx;
        ProbeTree tree;
        tree.setObjectName(QStringLiteral("menuTree"));
        tree.setupTree();
        // Takes the place of the user: it keeps the entries and position of each menu opened and
        // chooses the entry named by pick, so nothing waits for a click.
        QT_EXT::ScopedMenuPicks picks;

        // Off: no menu at all.
        tree.execHeaderMenu(QPoint(10, 10));
        QCOMPARE(picks.count(), 0);

        tree.setHeaderMenuEnabled(true);
        QSignalSpy visibility(&tree, &TreeBase::columnVisibilityChanged);
        // The choice has to be set before the menu opens, because execHeaderMenu deals with it
        // before returning.
        picks.pick({"Location"});
        tree.execHeaderMenu(QPoint(10, 10));
        QCOMPARE(picks.count(), 1);
        QStringList texts;
        for (const QT_EXT::MenuEntry &entry : picks.last().entries)
            texts << (entry.separator ? QStringLiteral("-") : entry.text);
        // Name is missing on purpose: the first column cannot be switched off, so a tree always
        // keeps one visible column.
        QCOMPARE(texts, (QStringList{"Genre", "Location", "Bitrate", "-", "Expand last column"}));
        // The entries are kept as they were when the menu opened. Location was still visible then,
        // so it is checked although the next line finds it hidden.
        QVERIFY(picks.last().entries.at(1).checked);
        QVERIFY(tree.isColumnHidden(2));
        QCOMPARE(visibility.count(), 1);
        QCOMPARE(visibility.first().at(1).toInt(), 2);
        // Hiding a column stores the header state right away, without waiting for the tree to be
        // destroyed.
        QVERIFY(!AppSettings::instance().RestoreTreeState(&tree).isEmpty());
        QVERIFY(!tree.expandLastColumnEntry());

        // Hiding a hidden column changes nothing and says nothing.
        tree.setColumnHidden(2, true);
        QCOMPARE(visibility.count(), 1);

        // The column entry now shows it unchecked; choosing it shows it again.
        picks.pick({"Location"});
        tree.execHeaderMenu(QPoint(10, 10));
        QVERIFY(!picks.last().entries.at(1).checked);
        QVERIFY(!tree.isColumnHidden(2));
        // Hidden once and shown once makes 2. The repeated hiding in between added nothing.
        QCOMPARE(visibility.count(), 2);

        // The station trees end the menu with "Reset columns".
        tree.setResetColumnsEntry(true);
        tree.execHeaderMenu(QPoint(10, 10));
        QCOMPARE(picks.last().entries.last().text, QStringLiteral("Reset columns"));

        // The header's right click opens it at the mapped point.
        emit tree.header()->customContextMenuRequested(QPoint(3, 4));
        // Three menus were opened by direct calls since the entry was enabled, and this signal
        // opens the fourth.
        QCOMPARE(picks.count(), 4);
        QCOMPARE(picks.last().pos, tree.header()->mapToGlobal(QPoint(3, 4)));
        tree.setHeaderMenuEnabled(false);
        emit tree.header()->customContextMenuRequested(QPoint(3, 4));
        // Switching the menu off again stops the right click as well, so the count stays at 4.
        QCOMPARE(picks.count(), 4);
    }

    void headerStateRestoresOrLeavesTheHeaderAlone()
    {
        SettingsFixture fx;
        QByteArray saved;
        {
            // This tree lives for the block alone, because its destructor does the saving that the
            // test needs.
            ProbeTree tree;
            tree.setObjectName(QStringLiteral("savedTree"));
            tree.setupTree();
            tree.header()->resizeSection(1, 77);
        }
        // The tree saved its header when it went.
        QObject named;
        // The state is looked up by object name, so a plain object with the same name is enough to
        // read it back.
        named.setObjectName(QStringLiteral("savedTree"));
        saved = AppSettings::instance().RestoreTreeState(&named);
        QVERIFY(!saved.isEmpty());

        ProbeTree tree;
        tree.setObjectName(QStringLiteral("savedTree"));
        tree.setupTree();
        QHeaderView *h = tree.header();
        // Set before restoring. The saved state has its own value for this option, and bringing it
        // back would undo what the tree has chosen.
        h->setSectionsMovable(false);
        const int before = h->sectionSize(1);
        // Empty and unreadable data are both refused with false, and the column keeps the width it
        // had.
        QVERIFY(!tree.restoreHeaderState(QByteArray()));
        QCOMPARE(h->sectionSize(1), before);
        QVERIFY(!tree.restoreHeaderState(QByteArray("not a header state")));
        QCOMPARE(h->sectionSize(1), before);

        QVERIFY(tree.restoreHeaderState(saved));
        // 77 is the width the first tree had when it was destroyed.
        QCOMPARE(h->sectionSize(1), 77);
        // Options are the tree's, not the saved state's.
        QVERIFY(!h->sectionsMovable());
        QCOMPARE(h->minimumSectionSize(), 20);
    }

    void pagingRowClickAsksForMore_data()
    {
        QTest::addColumn<bool>("hover");
        // The click has to work in both modes, since hover mode brings its own handling of the
        // mouse.
        QTest::newRow("plain") << false;
        QTest::newRow("hover mode") << true;
    }
    void pagingRowClickAsksForMore()
    {
        QFETCH(bool, hover);
        SettingsFixture fx;
        ProbeTree tree;
        tree.setupTree();
        tree.setHoverMenus(hover);
        tree.addItem(nullptr, 0, QStringLiteral("Station"), StationRow, nullptr, false);
        QTreeWidgetItem *paging = tree.addItem(nullptr, 0, QStringLiteral("More"), TreeItem::PagingRow, nullptr, false);
        // The tree has to be told which row is the paging row before a click on it can ask for
        // more.
        tree.setPagingItem(paging);
        tree.resize(400, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        const QPoint onPaging = tree.visualItemRect(paging).center();
        const QPoint onStation = tree.visualItemRect(tree.topLevelItem(0)).center();

        // Three clicks that must do nothing: right and middle on the paging row, left on an
        // ordinary one. Their count is checked together afterwards.
        mouse(tree.viewport(), QEvent::MouseButtonPress, onPaging, Qt::RightButton, Qt::RightButton);
        mouse(tree.viewport(), QEvent::MouseButtonRelease, onPaging, Qt::RightButton, Qt::NoButton);
        mouse(tree.viewport(), QEvent::MouseButtonPress, onPaging, Qt::MiddleButton, Qt::MiddleButton);
        mouse(tree.viewport(), QEvent::MouseButtonRelease, onPaging, Qt::MiddleButton, Qt::NoButton);
        mouse(tree.viewport(), QEvent::MouseButtonPress, onStation, Qt::LeftButton, Qt::LeftButton);
        mouse(tree.viewport(), QEvent::MouseButtonRelease, onStation, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(tree.moreCalls, 0);
        mouse(tree.viewport(), QEvent::MouseButtonPress, onPaging, Qt::LeftButton, Qt::LeftButton);
        mouse(tree.viewport(), QEvent::MouseButtonRelease, onPaging, Qt::LeftButton, Qt::NoButton);
        // Press and release together make one request. A second one would load a page too many.
        QCOMPARE(tree.moreCalls, 1);
    }

    void hoverStripFollowsRowsWithAStrip()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        QTemporaryDir dir;
        ProbeTree tree;
        tree.setupTree();
        QAction play(QStringLiteral("Play"));
        QAction open(QStringLiteral("Open"));
        QVERIFY(!tree.hasHoverMenus());
        // Adding the first strip is what turns hover mode on: hasHoverMenus was false above and is
        // true after these calls.
        tree.addIconMenuImageSimple(&play, QSize(16, 16), StationRow, writePicture(dir, "play.png", Qt::green),
                                    QStringLiteral("Play"));
        tree.addIconMenuImageSimple(&open, QSize(16, 16), TreeItem::PagingRow,
                                    writePicture(dir, "more.png", Qt::red), QStringLiteral("More"));
        QVERIFY(tree.hasHoverMenus());
        QT_EXT::IconMenu *stationStrip = tree.iconMenuForType(StationRow);
        QT_EXT::IconMenu *pagingStrip = tree.iconMenuForType(TreeItem::PagingRow);
        // Strips belong to row types and not to rows, so these two types must have one each.
        QVERIFY(stationStrip && pagingStrip && stationStrip != pagingStrip);
        // The file holds 32 by 32 pixels, so the picture was scaled to the size asked for.
        QCOMPARE(stationStrip->itemAt(0)->image.size(), QSize(16, 16));

        QTreeWidgetItem *station = tree.addItem(nullptr, 0, QStringLiteral("Radio One"), StationRow, nullptr, false);
        QTreeWidgetItem *group = tree.addItem(nullptr, 0, QStringLiteral("Spain"), GroupRow, nullptr, false);
        QTreeWidgetItem *stray = tree.addTextItem(QStringLiteral("Stray"));
        // Eight bytes past a real record: a plausible address that is still not one the tree made.
        // A check for a likely range would let it pass, so the lookup has to be exact.
        stray->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(quintptr(tree.treeItem(station)) + 8));
        QTreeWidgetItem *paging = tree.addItem(nullptr, 0, QStringLiteral("More"), TreeItem::PagingRow, nullptr, false);
        tree.resize(400, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        auto centre = [&](QTreeWidgetItem *row) { return tree.visualItemRect(row).center(); };

        moveTo(tree, centre(station));
        QVERIFY(stripShown(stationStrip));
        // The hook ran once and for this row, which gives a derived tree the chance to adjust the
        // strip to it.
        QCOMPARE(tree.prepared, QList<QTreeWidgetItem *>{station});
        QCOMPARE(tree.actionItem(), station);
        // The strip sits on the row, in the tree's coordinates.
        QCOMPARE(stationStrip->toolbar()->y(), tree.visualItemRect(station).top() + tree.header()->height());

        // The paging row: its own strip and the hand cursor.
        moveTo(tree, centre(paging));
        QVERIFY(stripShown(pagingStrip));
        QVERIFY(!stripShown(stationStrip));
        QVERIFY(tree.isHandCursorShown());
        QCOMPARE(tree.viewport()->cursor().shape(), Qt::PointingHandCursor);

        // A row whose type has no strip, a row with a foreign role-32 value,
        // and the empty space below the rows: no strip, the arrow back.
        for (const QPoint &pos : {centre(group), centre(stray), QPoint(50, 290)}) {
            // Goes back to the paging row each time, so there is a strip and a hand to be taken
            // away by the next move.
            moveTo(tree, centre(paging));
            moveTo(tree, pos);
            QVERIFY(!stripShown(stationStrip));
            QVERIFY(!stripShown(pagingStrip));
            QVERIFY(!tree.isHandCursorShown());
            QCOMPARE(tree.viewport()->cursor().shape(), Qt::ArrowCursor);
            QVERIFY(!tree.hoveredItem());
        }

        // A wheel turn hides the strip.
        moveTo(tree, centre(station));
        QVERIFY(stripShown(stationStrip));
        // One notch of the wheel, 120 units, towards the user. Scrolling moves the rows under a
        // strip that would otherwise stay where it was, over the wrong row.
        QWheelEvent wheel(QPointF(centre(station)), QPointF(tree.viewport()->mapToGlobal(centre(station))), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree.viewport(), &wheel);
        QVERIFY(!stripShown(stationStrip));
        QVERIFY(!tree.hoveredItem());

        // Clearing the tree forgets the rows it pointed at.
        tree.clearTree();
        // clearTree deletes the rows, so a pointer kept past this point would lead to freed
        // memory. Both must be null.
        QVERIFY(!tree.actionItem());
        QVERIFY(!tree.hoveredItem());
    }

    void truncatedCellTextGoesToTheStatusBar()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        QTemporaryDir dir;
        ProbeTree tree;
        tree.setupTree();
        QAction play(QStringLiteral("Play"));
        tree.addIconMenuImageSimple(&play, QSize(16, 16), StationRow, writePicture(dir, "play.png", Qt::green),
                                    QStringLiteral("Play"));
        const QString longName = QStringLiteral("A station name far too long for a column eighty pixels wide");
        QTreeWidgetItem *longRow = tree.addItem(nullptr, 0, longName, StationRow, nullptr, false);
        QTreeWidgetItem *shortRow = tree.addItem(nullptr, 0, QStringLiteral("FM"), StationRow, nullptr, false);
        // Keeps the columns at the widths set here, so that the first one is really 80 pixels
        // wide.
        tree.header()->setStretchLastSection(false);
        tree.header()->resizeSection(0, 80);
        tree.resize(400, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));

        moveTo(tree, QPoint(20, tree.visualItemRect(shortRow).center().y()));
        // "FM" fits into the column and can be read in the tree, so nothing is sent to the window.
        QCOMPARE(window.count("showStatusMessage"), 0);
        moveTo(tree, QPoint(20, tree.visualItemRect(longRow).center().y()));
        // The whole text is sent, not the shortened one that the cell shows, with 2000 as the
        // second argument.
        QCOMPARE(window.calls("showStatusMessage"), (QList<QVariantList>{{longName, 2000}}));

        tree.setStatusTips(false);
        // Passing over the short row first makes the tree see the long row as newly entered.
        // Without that, a missing message could just mean that the pointer had not changed rows.
        moveTo(tree, QPoint(20, tree.visualItemRect(shortRow).center().y()));
        moveTo(tree, QPoint(20, tree.visualItemRect(longRow).center().y()));
        QCOMPARE(window.count("showStatusMessage"), 1);
    }

    void pagingTitleIsOneBoldBlueLine()
    {
        SettingsFixture fx;
        QTemporaryDir dir;
        ProbeTree tree;
        tree.setupTree();
        // Fixed colours, so that blue in the picture can come from the title alone and not from
        // the desktop's palette.
        tree.setStyleSheet(QStringLiteral("QTreeView { background: white; color: black; }"));
        // The row's own text is empty and the title sits in its record, so blue letters in this
        // row can have no other source.
        QTreeWidgetItem *titled = tree.addItem(nullptr, 0, QString(), TreeItem::PagingRow, nullptr, false);
        tree.treeItem(titled)->setTitle(QStringLiteral("Show the next 50 stations"));
        QTreeWidgetItem *untitled = tree.addItem(nullptr, 0, QStringLiteral("More"), TreeItem::PagingRow, nullptr, false);
        tree.resize(400, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));

        auto blueAt = [&](QTreeWidgetItem *row) {
            const QImage image = tree.viewport()->grab().toImage();
            // On a scaled display the grabbed picture has more pixels than the widget has units.
            // The band is multiplied by this ratio before pixels are read.
            const qreal ratio = image.devicePixelRatio();
            QRect band = tree.visualItemRect(row);
            // The row's rectangle starts after the tree's indentation. The band is widened to the
            // full viewport, so a title drawn too far left is found as well.
            band.setLeft(0);
            band.setRight(tree.viewport()->width() - 1);
            return firstBlueColumn(image, QRect(band.topLeft() * ratio, band.bottomRight() * ratio));
        };
        // Without hover mode the title is not drawn.
        QCOMPARE(blueAt(titled), -1);
        tree.setHoverMenus(true);
        const int x = blueAt(titled);
        // A letter seldom begins exactly at its starting point, so three pixels to the right of
        // the indent are allowed. Nothing may appear to the left of it.
        QVERIFY2(x >= TreeBase::PagingTitleIndent && x <= TreeBase::PagingTitleIndent + 3, qPrintable(QString::number(x)));
        // A paging row without a title is drawn like any row.
        QCOMPARE(blueAt(untitled), -1);
    }

    void collapsingOtherBranches()
    {
        SettingsFixture fx;
        ProbeTree tree;
        // The last argument gives both rows a child, so there is a branch to open and close.
        QTreeWidgetItem *a = tree.addItem(nullptr, 0, QStringLiteral("A"), GroupRow, nullptr, true);
        QTreeWidgetItem *b = tree.addItem(nullptr, 0, QStringLiteral("B"), GroupRow, nullptr, true);
        a->setExpanded(true);
        b->setExpanded(true);
        // No branch recorded: nothing happens.
        tree.collapseOtherBranches(b);
        QVERIFY(a->isExpanded() && b->isExpanded());
        // Works on the top level directly and needs no recorded branch, unlike the call above. The
        // row passed in stays open.
        tree.collapseOtherTopLevelItems(b);
        QVERIFY(!a->isExpanded());
        QVERIFY(b->isExpanded());

        QCOMPARE(tree.takeItem(nullptr), -1);
        // The result is the position the row had at the top level: B stood after A, so 1. For
        // null, or a row no longer in the tree, it is -1.
        QCOMPARE(tree.takeItem(b), 1);
        QCOMPARE(tree.topLevelItemCount(), 1);
        QCOMPARE(tree.takeItem(b), -1);
        // A row taken out is no longer the tree's to delete, so the caller has to do it.
        delete b;
    }
};

QTEST_MAIN(TestTreeBase)
#include "tst_treebase.moc"
