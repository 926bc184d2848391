/*
 * Drives two line edit widgets with real focus changes, key strokes and a context menu event in a
 * shown window, and checks what they select, show and signal. Qt Test calls init() before each
 * test function and data row, so each starts with a fresh window that holds only a plain second
 * edit, the place the focus goes when it leaves the widget under test. A test first adds its
 * widget to the window, then calls showWindow(), and only then moves the focus, because hasFocus()
 * needs an active window. cleanup() deletes the window and its children with it.
 */
#include "widgets/lineeditlabel.h"
#include "widgets/qlineeditex.h"

#include "menurunner.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

class TestAppLineEdits : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        window = new QWidget;
        other = new QLineEdit(window);
        // Placed at y 40, clear of the tested widgets, which take y 0 to 24.
        other->setGeometry(0, 40, 200, 24);
        window->resize(300, 100);
    }
    void cleanup() { delete window; }

    void focusSelectsWholeTextLater()
    {
        auto *edit = new QLineEditEx(window);
        edit->setGeometry(0, 0, 200, 24);
        edit->setText(QStringLiteral("Radio Paradise"));
        showWindow();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // Starting without focus and selection means that the selection found later can only come
        // from the setFocus() below.
        QTRY_VERIFY(!edit->hasSelectedText());

        // Not at once: the click that gave the focus must not undo it. The
        // focus of the active window moves at once, and the selection can
        // only come from the event loop, which has not run before the check.
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        QVERIFY(!edit->hasSelectedText());
        QTRY_COMPARE(edit->selectedText(), QStringLiteral("Radio Paradise"));

        // The edit's step comes a moment after a focus change: a beat longer
        // than that moment, started after the change, runs out after it.
        auto stepHasRun = [edit] {
            // Shared, because the timer can still fire after qWaitFor() has given up at 5000 ms;
            // its lambda then needs a flag that outlives this call.
            auto over = std::make_shared<bool>(false);
            // A coarse timer may fire up to 5% early, about 142 ms here. The edit as context drops
            // the timer if the edit is deleted first.
            QTimer::singleShot(150, Qt::PreciseTimer, edit, [over] { *over = true; });
            return QTest::qWaitFor([over] { return *over; }, 5000);
        };
        other->setFocus();
        QTRY_VERIFY(!edit->hasSelectedText());
        QVERIFY(stepHasRun()); // the step after leaving has run

        // The combo box closing its list: the next focus change selects nothing.
        edit->skipNextSelectAll();
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        // The selection comes late, so a check right after setFocus() would pass even without the
        // skip. Only after this wait does a missing selection prove anything.
        QVERIFY(stepHasRun());
        QVERIFY(!edit->hasSelectedText());
        // The skip was used up by the last focus change, so leaving and coming back selects the
        // text again.
        other->setFocus();
        edit->setFocus();
        QTRY_COMPARE(edit->selectedText(), QStringLiteral("Radio Paradise"));
    }

    void hintAndPasteAndGo()
    {
        auto *edit = new QLineEditEx(window);
        edit->setGeometry(0, 0, 200, 24);
        edit->setHintText(QStringLiteral("Search stations"));
        showWindow();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QVERIFY(edit->isHintShown());
        // Both pictures are taken without focus and with no text, so they differ only if the hint
        // is really painted, which isHintShown() alone would not prove.
        const QImage withHint = edit->grab().toImage();
        edit->setHintText(QString());
        QVERIFY(edit->grab().toImage() != withHint);
        edit->setHintText(QStringLiteral("Search stations"));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(!edit->isHintShown());

        QApplication::clipboard()->setText(QStringLiteral("http://radio.example/stream"));
        // The old text shows that the paste replaces the content; a plain insert would leave "old"
        // in front of the address.
        edit->setText(QStringLiteral("old"));
        QSignalSpy go(edit, &QLineEditEx::signal_Go);
        edit->slot_PasteAndGo();
        QCOMPARE(edit->text(), QStringLiteral("http://radio.example/stream"));
        QCOMPARE(go.count(), 1);
    }

    void labelHidesOnKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("hides");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Up") << int(Qt::Key_Up) << true;
        QTest::newRow("Down") << int(Qt::Key_Down) << true;
        QTest::newRow("Left") << int(Qt::Key_Left) << false;
        QTest::newRow("letter") << int(Qt::Key_B) << false;
    }
    void labelHidesOnKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, hides);
        auto *box = new LineEditLabel(window);
        box->setGeometry(0, 0, 200, 24);
        showWindow();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // The keys go to the box, not to its inner edit; returnHidesAndSearches() shows that text
        // typed this way becomes the search text.
        QTest::keyClicks(box, "jazz");
        // Created after the typing, so it counts only what the tested key causes.
        QSignalSpy hidden(box, &LineEditLabel::signal_Hidden);
        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(box->isVisible(), !hides);
        QCOMPARE(hidden.count(), hides ? 1 : 0);
    }

    void escapeHidesAndClears()
    {
        auto *box = new LineEditLabel(window);
        box->setGeometry(0, 0, 200, 24);
        showWindow();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, "jazz");
        QSignalSpy hidden(box, &LineEditLabel::signal_Hidden);
        QSignalSpy cleared(box, &LineEditLabel::signal_Cleared);
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!box->isVisible());
        QCOMPARE(hidden.count(), 1);
        // Waited for, unlike signal_Hidden above: the clearing may be signalled later, from the
        // event loop.
        QTRY_COMPARE(cleared.count(), 1);
        QCOMPARE(box->lineEdit()->text(), QString());
    }

    void returnHidesAndSearches()
    {
        auto *box = new LineEditLabel(window);
        box->setGeometry(0, 0, 200, 24);
        showWindow();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, "jazz");
        QSignalSpy searched(box, &LineEditLabel::signal_Search);
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!box->isVisible());
        QCOMPARE(searched.count(), 1);
        QCOMPARE(searched.first().at(0).toString(), QStringLiteral("jazz"));
    }

    void contextMenuKeepsLabel()
    {
        auto *box = new LineEditLabel(window);
        box->setGeometry(0, 0, 200, 24);
        showWindow();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());

        QT_EXT::ScopedMenuPicks picks;
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box->lineEdit(), &menuEvent);
        QCOMPARE(picks.count(), 1);

        QSignalSpy hidden(box, &LineEditLabel::signal_Hidden);
        // The menu took the focus: the box stays.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QVERIFY(box->isVisible());
        // The menu excuses one loss of focus only. Coming back and leaving again hides the box.
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QVERIFY(!box->isVisible());
        // Hiding through lost focus sends no signal_Hidden, in contrast to the keys in
        // labelHidesOnKeys().
        QCOMPARE(hidden.count(), 0);
    }

private:
    void showWindow()
    {
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    QWidget *window = nullptr;
    // Owned by the window, so the pointer is valid only until cleanup().
    QLineEdit *other = nullptr;
};

QTEST_MAIN(TestAppLineEdits)
#include "tst_applineedits.moc"
