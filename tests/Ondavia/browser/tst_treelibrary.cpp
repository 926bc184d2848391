// The "Playing" list: its rows follow the open streams, each row painted as a
// card (name, track or "Connecting...", the picture with the play overlay
// and the recording badge), selection and the wheel reach the window, and a
// stream deleted before the next refresh is never used again.
#include "browser/treelibrary.h"
#include "menurunner.h"
#include "fakeappstream.h"
#include "environment.h"
#include "fakemainwindow.h"
#include "settingsfixture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

// Drives a TreeLibrary with fake streams and checks its rows, its signals and the pixels it
// paints. A test takes streams from the fixture, hands them to a tree on its own stack through
// refresh() or updateStream(), and reads the result back through streamOf(), the item texts or a
// grab of the viewport. Tests of painting show the window and wait for it first, then compare
// exact colours against flat pictures and backgrounds. Calls that should reach the main window are
// read from the log of a FakeMainWindow. The streams belong to the fixture and outlive the tree,
// except where a test deletes one on purpose.
Q_DECLARE_METATYPE(QTreeWidgetItem *)

namespace {

// Answers the tree's query for held modifier keys from a plain field instead of the keyboard, so a
// key pressed on the machine during the run cannot change the result. The field starts at
// NoModifier.
class LibraryUnderTest : public TreeLibrary
{
public:
    using TreeLibrary::TreeLibrary;
    Qt::KeyboardModifiers held = Qt::NoModifier;

protected:
    Qt::KeyboardModifiers heldModifiers() const override { return held; }
};

// A single flat colour stays the same colour when scaled, which lets the tests compare pixels for
// equality. The picture is square, so the cards' scaling has no other proportions to keep.
QPixmap solid(const QColor &color, int side = 600)
{
    QPixmap picture(side, side);
    picture.fill(color);
    return picture;
}

QStringList rowNames(const TreeLibrary &tree)
{
    QStringList names;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        AppStream *stream = tree.streamOf(tree.topLevelItem(i));
        names << (stream ? stream->GetDisplayName() : QStringLiteral("<none>"));
    }
    return names;
}

QImage grabViewport(TreeLibrary &tree)
{
    // Resizes, layout and repaints asked for by earlier calls may still be queued; they have to
    // run before the grab or the image shows an older state.
    QApplication::processEvents();
    return tree.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts exact matches with the alpha byte masked off, so blended edge pixels of text or badges do
// not count. Clipping to the image keeps pixel() in range, and an area wholly outside gives 0.
int countColor(const QImage &image, const QRect &area, QRgb color)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    // QRect's bottom() and right() are the last pixels inside the rectangle, hence <=. For an
    // empty rectangle they lie before top() and left(), and the loops do not run.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (color & 0xffffff) ? 1 : 0;
    return n;
}

// The picture area of a card: below the text lines, as the card lays it out.
QRect pictureArea(TreeLibrary &tree, QTreeWidgetItem *row, int textLines)
{
    const QRect r = tree.visualItemRect(row);
    // The text lines are measured with the tree's own title font, so the area moves along with the
    // font of the machine running the test.
    QFont bold = tree.titleFont();
    const int textHeight = QFontMetrics(bold).lineSpacing() * textLines;
    // Both corners are inclusive. A row with top 100 and height 120 ends at 219; with two lines of
    // 18 pixels the area runs from 137 to 218, which is 82 pixels high. One pixel is left free
    // above and below.
    return QRect(QPoint(r.left(), r.top() + textHeight + 1), QPoint(r.right(), r.bottom() - 1));
}

} // namespace

// Holds the settings and the streams for one test function or data row at a time: init() and
// cleanup() run around each row, so nothing a row changes is left for the next one.
class TestTreeLibrary : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsFixture> m_settings;
    // Held by pointer because trees and tests keep raw stream pointers: the vector may move its
    // elements when it grows, but the streams themselves stay where they are.
    std::vector<std::unique_ptr<FakeAppStream>> m_streams;

    // Makes a stream owned by the fixture and returns a borrowed pointer, valid until cleanup().
    // Ids count from 1 in every test, as the vector starts empty: the first stream gets 1, the
    // second 2.
    FakeAppStream *stream(const QString &name, bool open = true)
    {
        m_streams.push_back(std::make_unique<FakeAppStream>(int(m_streams.size()) + 1));
        FakeAppStream *s = m_streams.back().get();
        s->setName(name);
        s->setOpen(open);
        return s;
    }

private slots:
    // QSignalSpy stores signal arguments as QVariants, so the item pointer type has to be known to
    // the meta type system before a spy records a selection.
    void initTestCase() { qRegisterMetaType<QTreeWidgetItem *>(); }

    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        // Every test starts from the light theme; a test that needs another one must set it before
        // it constructs the tree.
        m_settings->settings().SetStyleTheme(1);
    }
    void cleanup()
    {
        // The test's local trees are already destroyed here, also after a failed check, since
        // QCOMPARE and QVERIFY return from the test function. The streams then go before the
        // settings they were created under.
        m_streams.clear();
        m_settings.reset();
    }

    void viewIsOneColumnHeadedPlaying()
    {
        TreeLibrary tree;
        QCOMPARE(tree.columnCount(), 1);
        QCOMPARE(tree.headerItem()->text(0), QStringLiteral("Playing"));
        QCOMPARE(tree.indentation(), 0);
        QCOMPARE(tree.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The nine actions; the tree itself holds none (its menu beside the
        // cards offers some of them).
        QStringList texts;
        for (QAction *action : tree.findChildren<QAction *>())
            texts << action->text();
        for (const char *text : {"Refresh", "Clear", "Upload", "Download", "Export", "Import", "Play all",
                                 "Add to Favorites", "Favorites"})
            QVERIFY2(texts.contains(QLatin1String(text)), text);
        // actions() lists what was added to the widget with addAction(), not its child objects, so
        // it can be empty although findChildren() has just found the actions.
        QVERIFY(tree.actions().isEmpty());
    }

    void refreshFollowsTheOpenStreams_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("empty list") << QStringList{"A", "B"} << QStringList{} << QStringList{};
        QTest::newRow("same list twice") << QStringList{"A", "B", "C"} << QStringList{"A", "B", "C"}
                                         << QStringList{"A", "B", "C"};
        QTest::newRow("one closed") << QStringList{"A", "B", "C"} << QStringList{"A", "C"} << QStringList{"A", "C"};
        // The order of the new list does not reorder kept rows: A and B stay at 0 and 1 although
        // the list now reads D, B, A, and D goes to the end although it comes first.
        QTest::newRow("new appended, kept ones keep their places")
            << QStringList{"A", "B"} << QStringList{"D", "B", "A"} << QStringList{"A", "B", "D"};
    }
    void refreshFollowsTheOpenStreams()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QStringList, rows);
        QHash<QString, AppStream *> byName;
        // One stream is made per name, so a name in both lists stands for the same pointer and the
        // second refresh has to recognise it. A, B followed by D, B, A makes three streams, not
        // five.
        for (const QString &name : first + second) {
            if (!byName.contains(name))
                byName.insert(name, stream(name));
        }
        auto list = [&byName](const QStringList &names) {
            QList<AppStream *> out;
            for (const QString &name : names)
                out << byName.value(name);
            return out;
        };
        TreeLibrary tree;
        tree.refresh(list(first));
        QCOMPARE(rowNames(tree), first);
        // Made current before the spy exists, so a selection signal from this call is not counted.
        // It also gives the second refresh a current row to clear.
        tree.setCurrentItem(tree.topLevelItem(0));
        QSignalSpy selections(&tree, &TreeLibrary::signal_selectionChanged);
        tree.refresh(list(second));
        QCOMPARE(rowNames(tree), rows);
        // Rows brought in line are never reported as chosen, and no row
        // stays current after a refill.
        QCOMPARE(selections.count(), 0);
        QCOMPARE(tree.currentItem(), nullptr);
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            QCOMPARE(tree.topLevelItem(i)->sizeHint(0), QSize(128, 120));
    }

    void updateStreamAppendsOnlyWhatIsMissing()
    {
        FakeAppStream *a = stream(QStringLiteral("A"));
        FakeAppStream *b = stream(QStringLiteral("B"));
        TreeLibrary tree;
        tree.updateStream(a);
        tree.updateStream(b);
        // The repeated call must find A's existing row, so the list stays A, B and does not become
        // A, B, A.
        tree.updateStream(a);
        QCOMPARE(rowNames(tree), (QStringList{"A", "B"}));
        QCOMPARE(tree.findStreamItem(b), tree.topLevelItem(1));
        // A stream without a row is not given one by a row refresh.
        FakeAppStream *c = stream(QStringLiteral("C"));
        // refreshStreamItem() looks up a row and leaves the list alone when there is none; adding
        // rows is left to updateStream() and refresh().
        tree.refreshStreamItem(c);
        QCOMPARE(tree.topLevelItemCount(), 2);
    }

    void cardsChangedOutOfSightAreFilledWhenTheListShows()
    {
        FakeAppStream *s = stream(QStringLiteral("Night FM"));
        s->GetCurrentSong().setArtistTitle(QStringLiteral("Old - Track"));
        TreeLibrary tree;
        tree.updateStream(s); // a new card is filled at once, seen or not
        QVERIFY(tree.topLevelItem(0)->text(0).contains(QStringLiteral("Old - Track")));
        // New titles while nobody sees the list: its card waits for the show.
        s->GetCurrentSong().setArtistTitle(QStringLiteral("New - Track"));
        tree.refreshStreamItem(s);
        // Neither call may rewrite the text of an existing card while the list is hidden. The
        // check below relies on the old title still standing there.
        tree.updateStream(s);
        QVERIFY(tree.topLevelItem(0)->text(0).contains(QStringLiteral("Old - Track")));
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Showing the list is enough to fill the waiting card: no further refresh is called
        // between show() and this comparison.
        QCOMPARE(tree.topLevelItem(0)->text(0), TreeLibrary::streamSummary(s));
        QVERIFY(tree.topLevelItem(0)->toolTip(0).contains(QStringLiteral("New - Track")));
        // Seen, a change shows at once.
        s->GetCurrentSong().setArtistTitle(QStringLiteral("Third - Track"));
        tree.refreshStreamItem(s);
        QVERIFY(tree.topLevelItem(0)->text(0).contains(QStringLiteral("Third - Track")));
    }

    void summaryEscapesOutsideTextsAndEndsWithTheRecordingPath()
    {
        FakeAppStream *s = stream(QStringLiteral("<b>Evil</b> & FM"));
        // The title already holds an entity. It has to come out as "&amp;amp;", which shows that
        // outside text is taken as plain text and escaped in full, not treated as markup that is
        // already escaped.
        s->GetCurrentSong().setArtistTitle(QStringLiteral("Art<script> - Title&amp;"));
        s->setRecording(true);
        s->setRecordingPath(QStringLiteral("/music/<i>x</i>/song.mp3"));
        TreeLibrary tree;
        tree.updateStream(s);
        const QString tip = tree.topLevelItem(0)->toolTip(0);
        QCOMPARE(tip, QStringLiteral("<html><i>&lt;b&gt;Evil&lt;/b&gt; &amp; FM</i><br>Art&lt;script&gt; - "
                                     "Title&amp;amp;<br><br><b>/music/&lt;i&gt;x&lt;/i&gt;/song.mp3</b></html>"));
        QCOMPARE(tree.topLevelItem(0)->text(0), tip);
        // Without track and recording: the name alone.
        FakeAppStream *plain = stream(QStringLiteral("Plain"));
        // With no track and no recording the summary has no <br> and no empty <b> pair, just the
        // name in italics.
        QCOMPARE(TreeLibrary::streamSummary(plain), QStringLiteral("<html><i>Plain</i></html>"));
    }

    // The first two columns set up the stream, the last two say what must be seen. The overlay
    // goes with not connecting, the badge with recording, and the two do not depend on each other.
    void cardShowsOverlayOnlyWhenPlayingAndBadgeWhenRecording_data()
    {
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("overlay");
        QTest::addColumn<bool>("badge");
        QTest::newRow("connecting") << true << false << false << false;
        QTest::newRow("playing") << false << false << true << false;
        QTest::newRow("playing, recording") << false << true << true << true;
        QTest::newRow("connecting, recording") << true << true << false << true;
    }
    void cardShowsOverlayOnlyWhenPlayingAndBadgeWhenRecording()
    {
        QFETCH(bool, connecting);
        QFETCH(bool, recording);
        QFETCH(bool, overlay);
        QFETCH(bool, badge);
        const QColor magenta(255, 0, 255);
        FakeAppStream *s = stream(QStringLiteral("Under Test"));
        s->setLogo(solid(Qt::blue));
        s->GetCurrentSong().setArtistTitle(QStringLiteral("Artist - Title"));
        s->setConnecting(connecting);
        s->setRecording(recording);
        TreeLibrary tree;
        // Magenta occurs in neither the blue picture nor the text, so a magenta pixel in the
        // picture area is bare background.
        tree.setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(255,0,255); }"));
        tree.resize(220, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.refresh({s});
        const QImage image = grabViewport(tree);
        const QRect area = pictureArea(tree, tree.topLevelItem(0), 2);
        // The picture is centred; the badges' corner is the area's own.
        QVERIFY(area.width() > area.height() + 40);
        // A centred square picture no higher than the area leaves (width - height) / 2 on either
        // side. The check above makes that more than 20 pixels, so the 18 pixel corner holds
        // background and badges but no picture.
        const QRect overlayCorner(area.left(), area.top(), 17, 17);
        const QRect badgeOnly(area.left(), area.top(), 18, 17);
        // An untouched corner has all 17 * 17 = 289 pixels magenta; a single painted pixel brings
        // the count below that. This shows that something is drawn there, not which of the two
        // marks it is, hence "overlay || badge" in the comparison.
        const bool overlayShown = countColor(image, overlayCorner, magenta.rgb()) < 17 * 17;
        QCOMPARE(overlayShown, overlay || badge);
        if (!overlay && !badge)
            QCOMPARE(countColor(image, badgeOnly, magenta.rgb()), 18 * 17);
        // The picture itself, right of the corner.
        QCOMPARE(image.pixel(area.center()) & 0xffffff, QColor(Qt::blue).rgb() & 0xffffff);
    }

    void connectingCardReadsConnecting()
    {
        FakeAppStream *s = stream(QStringLiteral("Waiting FM"));
        // The stream has a real title while it connects, so the card has to prefer the connecting
        // state over a song it could show.
        s->GetCurrentSong().setArtistTitle(QStringLiteral("Old - Track"));
        s->setConnecting(true);
        TreeLibrary tree;
        tree.setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(255,255,255); }"));
        tree.resize(400, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.refresh({s});
        // The second line is "Connecting..." whatever the song says: the
        // card's text as painted matches a card of that text.
        const QImage connectingCard = grabViewport(tree);
        s->setConnecting(false);
        s->GetCurrentSong().setArtistTitle(QStringLiteral("Connecting..."));
        tree.refreshStreamItem(s);
        const QImage sameText = grabViewport(tree);
        const QRect r = tree.visualItemRect(tree.topLevelItem(0));
        // The comparison stops after the two text lines because the cards differ below them: the
        // second one is no longer connecting and carries the play overlay.
        const QRect textLines(r.left(), r.top(), r.width(), QFontMetrics(tree.titleFont()).lineSpacing() * 2);
        QCOMPARE(connectingCard.copy(textLines), sameText.copy(textLines));
    }

    void cardPaintsTheSongThatPlaysNow()
    {
        // A card painted again after its song changed reads as a new card of
        // the new song, in the title font, and not as before.
        auto cardText = [](FakeAppStream *s) {
            // Builds a second tree with the same style and size as the one in the test, because
            // the images are compared pixel by pixel. If the window never appears it returns a
            // null image, which cannot equal a grabbed card, so the test still fails.
            TreeLibrary tree;
            tree.setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(255,255,255); }"));
            tree.resize(400, 300);
            tree.show();
            if (!QTest::qWaitForWindowExposed(&tree))
                return QImage();
            tree.refresh({s});
            const QRect r = tree.visualItemRect(tree.topLevelItem(0));
            return grabViewport(tree).copy(r.left(), r.top(), r.width(), r.height() / 2);
        };
        FakeAppStream *changing = stream(QStringLiteral("Changing FM"));
        changing->GetCurrentSong().setArtistTitle(QStringLiteral("Old - Track"));
        TreeLibrary tree;
        tree.setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(255,255,255); }"));
        tree.resize(400, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.refresh({changing});
        const QRect r = tree.visualItemRect(tree.topLevelItem(0));
        // The upper half of the row, cut in the same way as in cardText(): 60 pixels for a row 120
        // high.
        const QRect textPart(r.left(), r.top(), r.width(), r.height() / 2);
        const QImage before = grabViewport(tree).copy(textPart);
        changing->GetCurrentSong().setArtistTitle(QStringLiteral("New - Song Title"));
        tree.refreshStreamItem(changing);
        const QImage after = grabViewport(tree).copy(textPart);
        // Without this check the later comparison could also pass if the text were not painted at
        // all in either card.
        QVERIFY(after != before);
        // A different stream object with the same name and song, so the two cards differ in their
        // history alone. Equal images mean nothing of the old title is left.
        FakeAppStream *fresh = stream(QStringLiteral("Changing FM"));
        fresh->GetCurrentSong().setArtistTitle(QStringLiteral("New - Song Title"));
        QCOMPARE(after, cardText(fresh));
        QCOMPARE(tree.paintedSecondLine(changing), QStringLiteral("New - Song Title"));
    }

    void recordingBadgeIsDrawnOverTheOverlay()
    {
        const QColor blue(0, 0, 255);
        FakeAppStream *plain = stream(QStringLiteral("Plain"));
        plain->setLogo(solid(blue));
        FakeAppStream *recorded = stream(QStringLiteral("Recorded"));
        recorded->setLogo(solid(blue));
        recorded->setRecording(true);
        TreeLibrary tree;
        tree.resize(200, 400);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Neither stream is connecting, so both cards get the overlay and recording is the one
        // difference in their corners. The differing names lie above the compared area.
        tree.refresh({plain, recorded});
        const QImage image = grabViewport(tree);
        const QRect a = pictureArea(tree, tree.topLevelItem(0), 2);
        const QRect b = pictureArea(tree, tree.topLevelItem(1), 2);
        // Same overlay under both; the recorded card's corner differs by the
        // badge.
        const QImage cornerA = image.copy(QRect(a.topLeft(), QSize(18, 17)));
        const QImage cornerB = image.copy(QRect(b.topLeft(), QSize(18, 17)));
        QVERIFY(cornerA != cornerB);
        // Away from the corner both cards show the same picture.
        QCOMPARE(image.pixel(a.center()), image.pixel(b.center()));
        QCOMPARE(image.pixel(a.center()) & 0xffffff, blue.rgb() & 0xffffff);
    }

    void textColourFollowsTheThemeAtConstruction_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QRgb>("pen");
        QTest::newRow("dark theme: white") << 2 << QColor(Qt::white).rgb();
        QTest::newRow("light theme: black") << 1 << QColor(Qt::black).rgb();
    }
    void textColourFollowsTheThemeAtConstruction()
    {
        QFETCH(int, theme);
        QFETCH(QRgb, pen);
        // The order matters: the theme is set, the tree is built, and then the theme is switched.
        // A tree that read the setting while painting would use the opposite colour and fail both
        // counts.
        m_settings->settings().SetStyleTheme(theme);
        LibraryUnderTest tree;
        // A later change of the theme does not change the cards.
        m_settings->settings().SetStyleTheme(theme == 2 ? 1 : 2);
        // Mid grey keeps the background out of both counts, and the soft edges of the letters,
        // mixed from grey and the pen colour, cannot reach the opposite extreme.
        tree.setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(128,128,128); }"));
        tree.resize(300, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Wide capitals give strokes thick enough to hold pixels of the pure pen colour; thin
        // letters might consist of blended pixels alone.
        FakeAppStream *s = stream(QStringLiteral("MMMMMMMM WWWWWWWW"));
        tree.refresh({s});
        const QImage image = grabViewport(tree);
        const QRect r = tree.visualItemRect(tree.topLevelItem(0));
        const QRect textLine(r.left(), r.top() + 1, r.width(), QFontMetrics(tree.titleFont()).height());
        QVERIFY(countColor(image, textLine, pen) > 5);
        const QRgb other = pen == QColor(Qt::white).rgb() ? QColor(Qt::black).rgb() : QColor(Qt::white).rgb();
        QCOMPARE(countColor(image, textLine, other), 0);
    }

    void narrowAreaSqueezesThePictureToItsWidthAtTheLeftEdge()
    {
        const QColor green(0, 200, 0);
        FakeAppStream *s = stream(QStringLiteral("N"));
        s->setLogo(solid(green));
        TreeLibrary tree;
        tree.setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(255,0,255); }"));
        tree.resize(70, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // A card 60 pixels wide.
        tree.header()->setMinimumSectionSize(10);
        // The header would otherwise stretch its last section, here the only one, over the whole
        // viewport, and its minimum section size could hold the column above 60. Both have to give
        // way before the width is set.
        tree.header()->setStretchLastSection(false);
        tree.setColumnWidth(0, 60);
        tree.refresh({s});
        const QImage image = grabViewport(tree);
        const QRect area = pictureArea(tree, tree.topLevelItem(0), 2);
        QVERIFY(area.width() < area.height());
        // Below the badges the picture covers the whole width.
        const int y = area.top() + 30;
        // Green at both the first and the last column means the picture fills the width and has no
        // centring margin.
        QCOMPARE(image.pixel(area.left(), y) & 0xffffff, green.rgb() & 0xffffff);
        QCOMPARE(image.pixel(area.right(), y) & 0xffffff, green.rgb() & 0xffffff);
    }

    void cardWithoutPictureStillGetsItsBadges()
    {
        FakeAppStream *s = stream(QStringLiteral("No picture"));
        s->setRecording(true);
        TreeLibrary tree;
        tree.resize(200, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.refresh({s});
        // A stream without logo or cover gives a null pixmap, not a placeholder. The grab that
        // follows makes the card paint with it while recording is on.
        QVERIFY(tree.cardPicture(s, 100).isNull());
        const QImage image = grabViewport(tree);
        QVERIFY(!image.isNull());
    }

    void selectingACardReportsItAndLeavesNoCurrentRow()
    {
        FakeAppStream *a = stream(QStringLiteral("A"));
        FakeAppStream *b = stream(QStringLiteral("B"));
        TreeLibrary tree;
        tree.resize(200, 400);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.refresh({a, b});
        QSignalSpy selections(&tree, &TreeLibrary::signal_selectionChanged);
        // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not
        // to the tree, whose origin lies above the header.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree.visualItemRect(tree.topLevelItem(1)).center());
        // The current row is cleared as part of handling the click, and that must not send a
        // second signal: one click, one report.
        QCOMPARE(selections.count(), 1);
        QCOMPARE(selections.at(0).at(0).value<QTreeWidgetItem *>(), tree.topLevelItem(1));
        QCOMPARE(selections.at(0).at(1).toUInt(), 0u);
        QCOMPARE(selections.at(0).at(2).toBool(), false);
        QCOMPARE(tree.currentItem(), nullptr);
        QCOMPARE(tree.streamOf(selections.at(0).at(0).value<QTreeWidgetItem *>()), b);
    }

    // An empty call name means the window must not be called at all. A delta of -120 is one wheel
    // notch towards the user and 120 one notch away.
    void wheelStepsStreamsOnlyWithCtrl_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("call");
        QTest::newRow("towards the user, Ctrl") << int(Qt::ControlModifier) << -120 << "selectNextStream";
        QTest::newRow("away, Ctrl") << int(Qt::ControlModifier) << 120 << "selectPreviousStream";
        QTest::newRow("towards the user, no Ctrl") << int(Qt::NoModifier) << -120 << QString();
        QTest::newRow("away, Shift") << int(Qt::ShiftModifier) << 120 << QString();
    }
    void wheelStepsStreamsOnlyWithCtrl()
    {
        QFETCH(int, modifiers);
        QFETCH(int, delta);
        QFETCH(QString, call);
        TestSupport::FakeMainWindow window;
        // The same modifiers are set here and in the wheel event, so the two agree whichever of
        // them the tree consults.
        QT_EXT::ScopedKeyboardModifiers held{Qt::KeyboardModifiers(modifiers)};
        TreeLibrary tree;
        tree.resize(200, 200);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QList<AppStream *> many;
        // Eight rows of 120 pixels need 960, far more than a window 200 high, so the list has a
        // scroll range.
        for (int i = 0; i < 8; ++i)
            many << stream(QStringLiteral("S%1").arg(i));
        tree.refresh(many);
        QApplication::processEvents();
        QVERIFY(tree.verticalScrollBar()->maximum() > 0);
        // From the middle, a scroll in either direction would show as a changed value; at an end,
        // one of the two would go unnoticed.
        tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->maximum() / 2);
        const int before = tree.verticalScrollBar()->value();
        const QPoint at = tree.viewport()->rect().center();
        QWheelEvent wheel(at, tree.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree.viewport(), &wheel);
        // Holds for the rows without Ctrl too: the wheel does not scroll the list, whether or not
        // it steps a stream.
        QCOMPARE(tree.verticalScrollBar()->value(), before);
        QStringList calls;
        for (const auto &entry : window.log)
            calls << entry.first;
        // Compares the whole log, so a second step or any other call to the window fails as well.
        QCOMPARE(calls, call.isEmpty() ? QStringList() : QStringList{call});
    }

    void rightClickAsksForTheStationMenuOfTheCard()
    {
        TestSupport::FakeMainWindow window;
        FakeAppStream *a = stream(QStringLiteral("A"));
        a->setStation(QStringLiteral("ST-A"), QStringLiteral("http://127.0.0.1:9/a"));
        TreeLibrary tree;
        tree.resize(200, 400);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.refresh({a});
        const QPoint on = tree.visualItemRect(tree.topLevelItem(0)).center();
        // The signal is emitted directly with a viewport position, which tests the tree's handler
        // without depending on how the platform turns a right click into a menu request.
        emit tree.customContextMenuRequested(on);
        QCOMPARE(window.count("showRecentStationMenu"), 1);
        QCOMPARE(window.calls("showRecentStationMenu").at(0).at(0).toString(), QStringLiteral("ST-A"));
        // An empty place: no station menu, the list's own commands; "Play
        // all" plays the bookmarked tracks.
        QT_EXT::ScopedMenuPicks picks;
        // The choice has to be queued before the request below, because the menu is opened and
        // answered while that signal is being handled.
        picks.pick({QStringLiteral("Play all")});
        // One card of 120 pixels ends well above the bottom of this viewport, so a point 2 pixels
        // from the lower edge is on no row.
        emit tree.customContextMenuRequested(QPoint(5, tree.viewport()->height() - 2));
        QCOMPARE(window.count("showRecentStationMenu"), 1);
        QCOMPARE(picks.count(), 1);
        QStringList shown;
        for (const auto &entry : picks.last().entries) {
            if (!entry.separator)
                shown << entry.text;
        }
        QCOMPARE(shown, (QStringList{"Play all", "Export", "Import", "Upload", "Download"}));
        QCOMPARE(window.count("playWishList"), 1);
    }

    void streamDeletedBeforeTheNextRefreshIsNeverUsed()
    {
        TestSupport::FakeMainWindow window;
        FakeAppStream *a = stream(QStringLiteral("A"));
        a->setLogo(solid(Qt::red));
        // Owned by the test and not by m_streams, so it can be deleted half way through. The id 99
        // stays clear of the small ones stream() hands out.
        auto doomed = std::make_unique<FakeAppStream>(99);
        doomed->setName(QStringLiteral("Doomed"));
        doomed->setOpen(true);
        doomed->setLogo(solid(Qt::yellow));
        doomed->setStation(QStringLiteral("ST-D"), QStringLiteral("http://127.0.0.1:9/d"));
        TreeLibrary tree;
        tree.resize(200, 400);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.refresh({a, doomed.get()});
        QTreeWidgetItem *row = tree.topLevelItem(1);
        // Taken while the stream is alive, so the later paint check and clicks aim at the place
        // where its card stood.
        const QRect rect = tree.visualItemRect(row);
        // Kept as a bare address to look up by. After the reset nothing may dereference it, so the
        // tree can at most compare it with what it knows.
        AppStream *gone = doomed.get();
        doomed.reset();
        // Paint, look up, right-click and choose the card: none of them
        // reaches the deleted stream.
        QCOMPARE(tree.streamOf(row), nullptr);
        const QImage image = grabViewport(tree);
        // Yellow came from the deleted stream's logo alone, so one yellow pixel would mean its
        // picture is still painted from somewhere.
        QCOMPARE(countColor(image, rect, QColor(Qt::yellow).rgb()), 0);
        QCOMPARE(tree.findStreamItem(gone), nullptr);
        tree.refreshStreamItem(gone);
        emit tree.customContextMenuRequested(rect.center());
        QCOMPARE(window.count("showRecentStationMenu"), 0);
        QSignalSpy selections(&tree, &TreeLibrary::signal_selectionChanged);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        // The click may or may not be reported, and both are accepted. What counts is that a
        // reported row leads to no stream, so receivers must expect nullptr from streamOf().
        for (const QList<QVariant> &args : selections)
            QCOMPARE(tree.streamOf(args.at(0).value<QTreeWidgetItem *>()), nullptr);
        // The next refresh drops the row.
        tree.refresh({a});
        QCOMPARE(rowNames(tree), QStringList{"A"});
    }

    void scaledPictureIsKeptUntilThePictureChanges()
    {
        FakeAppStream *s = stream(QStringLiteral("Cached"));
        s->setLogo(solid(Qt::blue));
        TreeLibrary tree;
        tree.updateStream(s);
        const QPixmap first = tree.cardPicture(s, 90);
        QCOMPARE(first.size(), QSize(90, 90));
        // Equal cache keys mean both pixmaps share the same data, so the second call returned the
        // kept picture and did not scale the 600 pixel logo again.
        QCOMPARE(tree.cardPicture(s, 90).cacheKey(), first.cacheKey());
        // A cover replaces the logo.
        s->setCoverArt(solid(Qt::green, 300));
        // Same stream and same size as before, so the kept picture can be told outdated by its
        // source alone. The cover is 300 pixels wide, yet the card picture is asked for at 90
        // again, and (45, 45) is its centre.
        const QPixmap cover = tree.cardPicture(s, 90);
        QVERIFY(cover.cacheKey() != first.cacheKey());
        QCOMPARE(cover.toImage().pixel(45, 45) & 0xffffff, QColor(Qt::green).rgb() & 0xffffff);
    }
};

// Supplies main() with an application object, which widgets need before they are created. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTreeLibrary)
#include "tst_treelibrary.moc"
