/*
 * Drives a ScrollingLabel mostly by calling tick() by hand and reading offset(), so its motion can
 * be checked step by step without waiting for a timer. The tests set text, width and visibility,
 * which together decide whether the label scrolls, and then check when the offset advances, stays
 * or returns to 0.
 */
#include "scrollinglabel.h"

#include <QFontMetrics>
#include <QTest>

using QT_EXT::ScrollingLabel;

class TestScrollingLabel : public QObject
{
    Q_OBJECT
private slots:
    void fitsOrScrolls()
    {
        ScrollingLabel label;
        label.show();
        label.setText("Now playing: a title long enough");
        const int w = QFontMetrics(label.font()).boundingRect(label.text()).width();
        QVERIFY(w > 20);

        label.resize(w, 20);
        QVERIFY(!label.isScrolling());

        // A text exactly as wide as the label fits; one pixel less starts the motion.
        label.resize(w - 1, 20);
        QVERIFY(label.isScrolling());
        QCOMPARE(label.offset(), 0);
        // With a text width of 100, ticks 1 to 109 give offsets 1 to 109, and tick 110 wraps to 0.
        for (int i = 1; i < w + 10; ++i) {
            label.tick();
            QCOMPARE(label.offset(), i);
        }
        label.tick();
        QCOMPARE(label.offset(), 0); // period: text width + 10 ticks

        label.resize(w + 30, 20);
        QVERIFY(!label.isScrolling());
        QCOMPARE(label.offset(), 0);
    }

    void pauseKeepsTheOffset()
    {
        ScrollingLabel label;
        label.show();
        label.setText("A long running ticker text");
        label.resize(10, 20);
        QVERIFY(label.isScrolling());
        label.tick();
        label.tick();
        label.pause();
        // A tick while paused is ignored, yet the label still counts as scrolling.
        label.tick();
        QCOMPARE(label.offset(), 2);
        QVERIFY(label.isScrolling());
        label.resume();
        label.tick();
        QCOMPARE(label.offset(), 3);

        label.hide();
        QVERIFY(!label.isScrolling());
        QCOMPARE(label.offset(), 0);

        // Shown again, the text moves again.
        label.show();
        QVERIFY(label.isScrolling());
        // No tick() here: QTRY_VERIFY runs the event loop, so the label has to move the text by
        // itself.
        QTRY_VERIFY(label.offset() > 0);
    }

    // A label that cannot be seen keeps no timer for its motion, and the
    // same text set again leaves a moving text where it is.
    void hiddenLabelStandsAndSameTextKeepsItsPlace()
    {
        QWidget window;
        auto *label = new ScrollingLabel(&window);
        label->resize(10, 20);
        label->setText("A long running ticker text");
        QVERIFY(!label->isScrolling());

        window.show();
        QVERIFY(label->isScrolling());
        label->tick();
        label->tick();
        label->setText("A long running ticker text");
        QCOMPARE(label->offset(), 2);
        label->setText("Another long running ticker text");
        QCOMPARE(label->offset(), 0);
        QVERIFY(label->isScrolling());

        window.hide();
        const QString third = QStringLiteral("A third long running ticker text");
        // A text set while hidden must be measured by the time the label is shown, or it would
        // scroll by the old width.
        label->setText(third);
        QVERIFY(!label->isScrolling());
        window.show();
        QVERIFY(label->isScrolling());
        QCOMPARE(label->textWidth(), QFontMetrics(label->font()).boundingRect(third).width());
    }

    void textAndHint()
    {
        ScrollingLabel label;
        label.setText("x");
        QCOMPARE(label.text(), QStringLiteral("x"));
        label.clear();
        QCOMPARE(label.text(), QString());
        // An empty label asks for no width but still for the height of its font.
        QCOMPARE(label.sizeHint(), QSize(0, QFontMetrics(label.font()).height()));
        QCOMPARE(label.alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QVERIFY(label.testAttribute(Qt::WA_StyledBackground));
    }
};

QTEST_MAIN(TestScrollingLabel)
#include "tst_scrollinglabel.moc"
