// The panels' small frames: the information frame's clicks and wheel turns,
// the title bar with and without its icon (a long title cut with an
// ellipsis), the button whose caption takes lines, and the library's top
// bar.

#include "widgets/infopanel.h"
#include "widgets/librarytoppanel.h"
#include "widgets/panelheader.h"
#include "widgets/spectrumpanel.h"
#include "widgets/wrappingbutton.h"
#include "ui_librarytoppanel.h"

#include "fakemainwindow.h"
#include "lineeditfilter.h"
#include "settingsfixture.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

using TestSupport::FakeMainWindow;

namespace {

// Sends one vertical wheel step straight to the widget. sendEvent() delivers it before returning
// and leaves ownership with the caller, so the event can live on the stack and the caller may
// check the result on its next line. Only the angle delta is filled in; the pixel delta stays
// null.
void wheel(QWidget *w, int delta)
{
    QWheelEvent event(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// One flat colour over all 8x8 pixels, so reading any single pixel back tells which pixmap a label
// holds.
QPixmap square(Qt::GlobalColor colour)
{
    QPixmap p(8, 8);
    p.fill(colour);
    return p;
}

} // namespace

// Qt Test runs each private slot as a test, except init(), cleanup() and the _data() slots, which
// supply the rows for the slot of the same name. The tests share nothing but the settings fixture,
// and that is rebuilt for every test function and every data row, so they may run alone or in any
// order.
class TestPanelHeaders : public QObject
{
    Q_OBJECT

private:
    // Lives from init() to cleanup(). The widgets are locals of the test functions, so they are
    // gone before the fixture is released.
    std::unique_ptr<SettingsFixture> settings;

private slots:
    void init() { settings.reset(new SettingsFixture); }
    // Qt Test calls this after a failed test too, so one test's settings don't reach the next.
    void cleanup() { settings.reset(); }

    void infoPanelReportsClicksAndWheel()
    {
        InfoPanel panel;
        panel.resize(200, 50);
        panel.show();
        QCOMPARE(panel.objectName(), QString("InfoPanel"));
        // Both of its bases answer.
        QCOMPARE(qobject_cast<InfoPanel *>(static_cast<QObject *>(&panel)), &panel);
        QVERIFY(dynamic_cast<SpectrumPanel *>(&panel));

        // The clicks are spied on because their argument matters: the position arrives in global
        // coordinates, so local (10, 12) is compared after mapToGlobal(). For the wheel only the
        // number of signals counts, and plain counters do.
        QSignalSpy left(&panel, &InfoPanel::signal_mouseButtonLeft);
        QSignalSpy right(&panel, &InfoPanel::signal_mouseButtonRight);
        int up = 0;
        int down = 0;
        connect(&panel, &InfoPanel::signal_mouseWheelUp, this, [&up] { ++up; });
        connect(&panel, &InfoPanel::signal_mouseWheelDown, this, [&down] { ++down; });

        QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
        QCOMPARE(left.count(), 1);
        QCOMPARE(left.at(0).at(0).toPoint(), panel.mapToGlobal(QPoint(10, 12)));
        QTest::mouseClick(&panel, Qt::RightButton, Qt::NoModifier, QPoint(3, 4));
        QCOMPARE(right.count(), 1);
        QCOMPARE(right.at(0).at(0).toPoint(), panel.mapToGlobal(QPoint(3, 4)));
        // A middle button is nobody's.
        QTest::mouseClick(&panel, Qt::MiddleButton, Qt::NoModifier, QPoint(3, 4));
        // One left and one right click make 2; a third signal would have come from the middle
        // button.
        QCOMPARE(left.count() + right.count(), 2);

        // Towards the user "up"; a delta of 0 and away "down".
        wheel(&panel, -120);
        wheel(&panel, 0);
        wheel(&panel, 120);
        QCOMPARE(up, 1);
        QCOMPARE(down, 2);
    }

    // The two-point QRect includes both corners, so the icon is 18 wide and 17 high and shares
    // column 17 with the text, which is 183 wide. The empty icon rectangle of the second row is
    // never compared, as that row has no icon label.
    void headerLayout_data()
    {
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QRect>("text");
        // Edges inclusive: the icon from x 0 to 17, the text from 17 to the right edge.
        QTest::newRow("with icon") << true << QRect(QPoint(0, 0), QPoint(17, 16)) << QRect(QPoint(17, 0), QPoint(199, 16));
        QTest::newRow("without") << false << QRect() << QRect(0, 0, 200, 17);
    }
    void headerLayout()
    {
        QFETCH(bool, withIcon);
        QFETCH(QRect, icon);
        QFETCH(QRect, text);
        PanelHeader header;
        header.setText("Favorites");
        if (withIcon)
            header.setIcon(square(Qt::red));
        // The header's height sets where the text begins: 17 high puts it at x 17, and the 20 high
        // header of headerIconLaidOutAtOnceAndKept() puts it at x 20.
        header.resize(200, 17);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QCOMPARE(header.text(), QString("Favorites"));
        QCOMPARE(header.textLabel()->geometry(), text);
        QCOMPARE(bool(header.iconLabel()), withIcon);
        if (withIcon)
            QCOMPARE(header.iconLabel()->geometry(), icon);
    }

    // A plain text wider than the header ends in an ellipsis and is whole in
    // the tool tip and in text(); a wider header shows it whole again.
    void headerCutsALongTextVisibly()
    {
        PanelHeader header;
        const QString name = QStringLiteral("A Station With A Very Long Name Indeed - And Its Long Song Title");
        header.setText(name);
        header.resize(120, 17);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QLabel *label = header.textLabel();
        QCOMPARE(header.text(), name);
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        // The size hint counts the label's margins and padding as well as the text, so the
        // shortened text has to fit with them included.
        QVERIFY(label->sizeHint().width() <= label->width());
        QCOMPARE(label->toolTip(), name);
        // The full name must survive the cut, since widening restores it from what setText() was
        // given. The tool tip goes once nothing is hidden.
        header.resize(1000, 17);
        QCOMPARE(label->text(), name);
        QVERIFY(label->toolTip().isEmpty());
        // Markup is shown as it is.
        header.resize(60, 17);
        // Unlike the plain name above, this text stays whole even at 60 pixels: no ellipsis is put
        // into markup.
        header.setText(QStringLiteral("<b>Bold and rather long heading</b>"));
        QCOMPARE(label->text(), QStringLiteral("<b>Bold and rather long heading</b>"));
    }

    // A caption breaks at spaces (a word wider than the line at a
    // character), keeps its own breaks, and no drawn line is wider than the
    // room; text() stays the caption.
    void wrappingButtonBreaksItsCaption_data()
    {
        // Each caption holds exactly one break of its own, which the line count in the test relies
        // on. A doubled ampersand is Qt's way of writing a literal one in a button's text, so
        // "AC&&DC" is drawn as "AC&DC".
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::newRow("fits") << "Lyrics for\nQueen - Innuendo" << 400;
        QTest::newRow("at spaces") << "Lyrics for\nTalk Artist Of The Morning - The Long Title" << 150;
        QTest::newRow("a long word") << "Tracks for\nSupercalifragilisticexpialidocious" << 110;
        QTest::newRow("doubled ampersands") << "Tracks for\nAC&&DC && Friends && Others" << 120;
    }
    void wrappingButtonBreaksItsCaption()
    {
        QFETCH(QString, caption);
        QFETCH(int, width);
        WrappingButton button(QIcon(), caption);
        button.setMinimumHeight(48);
        button.resize(width, 48);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QCOMPARE(button.text(), caption);
        const QString shown = button.shownText();
        QString joined = shown;
        // A wrap may replace a space or split a word, so newlines and spaces are removed from both
        // sides: "Tracks for\nSuper" and "Tracks\nfor\nSu\nper" both become "TracksforSuper". What
        // remains proves that no character was lost, doubled or moved. remove() edits in place,
        // hence the copy, as the shown text is needed again below.
        QCOMPARE(joined.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
                 QString(caption).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')));
        // The caption's first line must come through unbroken and end at the caption's own
        // newline.
        QVERIFY(shown.startsWith(caption.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n')));
        const QStringList lines = shown.split(QLatin1Char('\n'));
        for (QString line : lines) {
            // Measured as drawn: a doubled ampersand takes the width of one.
            line.replace(QStringLiteral("&&"), QStringLiteral("&"));
            QVERIFY2(button.fontMetrics().horizontalAdvance(line) <= button.textWidth(), qPrintable(line));
        }
        // With one break in the caption, more than two shown lines means that wrapping added some.
        // Only then must the height at this width exceed the height at 1000; a caption that
        // already fits has no reason to grow.
        if (lines.size() > caption.count(QLatin1Char('\n')) + 1)
            QVERIFY(button.heightForWidth(width) > button.heightForWidth(1000));
        // The minimum height set above is a floor for the computed height.
        QVERIFY(button.heightForWidth(width) >= 48);
    }

    void headerIconLaidOutAtOnceAndKept()
    {
        PanelHeader header;
        header.resize(120, 20);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        header.setIcon(square(Qt::red));
        // At once, without a resize.
        QCOMPARE(header.iconLabel()->geometry(), QRect(QPoint(0, 0), QPoint(20, 19)));
        QCOMPARE(header.textLabel()->x(), 20);
        QLabel *first = header.iconLabel();
        // A second icon changes nothing: the label object is the same and its pixmap is still red,
        // so the first icon set is the one that stays.
        header.setIcon(square(Qt::blue));
        QCOMPARE(header.iconLabel(), first);
        QCOMPARE(first->pixmap(Qt::ReturnByValue).toImage().pixelColor(2, 2), QColor(Qt::red));
    }

    void headerLooks()
    {
        PanelHeader header;
        header.setAlignment(Qt::AlignCenter);
        QCOMPARE(header.textLabel()->alignment(), Qt::Alignment(Qt::AlignCenter));
        const QString sheet = header.styleSheet();
        QVERIFY(sheet.startsWith("QLabel {"));
        // The placeholder has to be replaced by the real gradient before the sheet is applied.
        QVERIFY(!sheet.contains("{GRADIENT}"));
        QVERIFY(sheet.contains("background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,"));
        QVERIFY(sheet.contains("stop:0 #616161, stop: 0.5 #505050,"));
        QVERIFY(sheet.contains("stop: 0.6 #434343, stop:1 #656565);;"));
        QVERIFY(sheet.contains("color: white;"));
        QVERIFY(sheet.contains("padding-left: 4px;"));
        QVERIFY(sheet.contains("border: 1px solid #6c6c6c;"));
        // Drawn: the label's top is the gradient's dark grey, its text white.
        header.setText("Genres");
        header.resize(100, 17);
        const QImage shot = header.grab().toImage();
        // Row 2 lies just below the 1 pixel border, near the gradient's first stop, 0x61 or 97.
        // Since the colour already darkens towards the second stop, any red from 86 to 108 passes,
        // but the three channels must be equal.
        const QColor top = shot.pixelColor(50, 2);
        QVERIFY2(qAbs(top.red() - 0x61) < 12 && top.red() == top.green() && top.green() == top.blue(),
                 qPrintable(top.name()));
    }

    void libraryBarForm()
    {
        LibraryTopPanel bar;
        Ui::LibraryTopPanel *ui = bar.form();
        // Checked before the bar is shown, so these are the form's own numbers; libraryBarResize()
        // takes them as its starting point.
        QCOMPARE(bar.size(), QSize(179, 22));
        QCOMPARE(ui->teSearch->geometry(), QRect(24, 2, 121, 20));
        QCOMPARE(ui->btSearch->geometry(), QRect(149, 2, 31, 22));
        QCOMPARE(ui->btBack->geometry(), QRect(0, 2, 24, 22));
        QCOMPARE(ui->teSearch->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(ui->teSearch->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QVERIFY(ui->btSearch->autoRaise());
        QVERIFY(ui->btBack->autoRaise());
        QVERIFY(!ui->btBack->icon().pixmap(16, 16).isNull());
        QVERIFY(!ui->btSearch->icon().pixmap(16, 16).isNull());
        QVERIFY(!ui->teSearch->lineEdit()->autoSearch());
        QVERIFY(ui->teSearch->styleSheet().contains("background: white;"));

        // Tab goes back button, search box, search button.
        bar.show();
        // Active, not merely exposed: keyboard focus is only given in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&bar));
        ui->btBack->setFocus();
        QTRY_VERIFY(ui->btBack->hasFocus());
        // The key goes to whichever widget really has the focus, because the search box contains a
        // line edit of its own that may hold it in the box's place.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(ui->teSearch->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(ui->btSearch->hasFocus());
    }

    // Extra width goes to the search box and moves the search button; extra height goes to the
    // buttons. From 179x22, 100 more pixels give 121 + 100 = 221 and 149 + 100 = 249, 20 fewer
    // give 101 and 129, and 8 more in height give 22 + 8 = 30.
    void libraryBarResize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("searchWidth");
        QTest::addColumn<int>("buttonX");
        QTest::addColumn<int>("buttonHeight");
        QTest::newRow("wider") << QSize(279, 22) << 221 << 249 << 22;
        QTest::newRow("taller") << QSize(179, 30) << 121 << 149 << 30;
        QTest::newRow("narrower") << QSize(159, 22) << 101 << 129 << 22;
    }
    void libraryBarResize()
    {
        QFETCH(QSize, size);
        QFETCH(int, searchWidth);
        QFETCH(int, buttonX);
        QFETCH(int, buttonHeight);
        LibraryTopPanel bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.resize(size);
        QTRY_COMPARE(bar.form()->teSearch->width(), searchWidth);
        QCOMPARE(bar.form()->teSearch->x(), 24);
        QCOMPARE(bar.form()->btSearch->geometry(), QRect(buttonX, 2, 31, buttonHeight));
        QCOMPARE(bar.form()->btBack->geometry(), QRect(0, 2, 24, buttonHeight));
        // Back to where it was: everything as the form had it.
        bar.resize(179, 22);
        // Returning to the first size must give the first geometry exactly, so no error may build
        // up from one resize to the next.
        QTRY_COMPARE(bar.form()->teSearch->width(), 121);
        QCOMPARE(bar.form()->btSearch->geometry(), QRect(149, 2, 31, 22));
    }

    void librarySearches()
    {
        // Created before the bar and so destroyed after it: the recorder is there for as long as
        // the bar can call the window.
        FakeMainWindow window;
        LibraryTopPanel bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QT_EXT::LineEditFilter *box = bar.form()->teSearch;
        box->setFocus();
        // The blanks around the word are deliberate: the text must reach the window untrimmed.
        // Typing alone asks for nothing.
        QTest::keyClicks(box, "  jazz ");
        QCOMPARE(window.count("playText"), 0);
        // Return and a click on the button hand the text to the window's
        // entry, which opens addresses and searches anything else.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(window.calls("playText"), (QList<QVariantList>{{"  jazz ", "", true}}));
        QTest::mouseClick(bar.form()->btSearch, Qt::LeftButton);
        // calls() returns everything recorded so far, so the click adds a second, identical entry
        // to the one from Return.
        QCOMPARE(window.calls("playText"), (QList<QVariantList>{{"  jazz ", "", true}, {"  jazz ", "", true}}));
        QCOMPARE(window.count("searchText"), 0);

        // A plain search of a text from elsewhere; nothing for no text.
        bar.slot_SearchText(QString());
        QCOMPARE(window.count("searchText"), 0);
        bar.slot_SearchText("rock");
        QCOMPARE(window.calls("searchText").last(), QVariantList{"rock"});

        QTest::mouseClick(bar.form()->btBack, Qt::LeftButton);
        QCOMPARE(window.count("panelBack"), 1);
    }
};

// Creates the QApplication that widgets and pixmaps need before any test runs. The moc include
// after it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestPanelHeaders)
#include "tst_panelheaders.moc"
