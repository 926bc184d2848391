/*
 * Drives LineEditFilter with simulated keys and clicks and checks the searches and clears it
 * signals, its clear button, its hint and its accessible description. The poll test is a small
 * interpreter: each data row is a list of step strings, carried out in order, and the reported
 * search texts are compared at the end. Tests call slot_searchTimerUpdate themselves for a beat
 * instead of waiting for the timer. ListSuggestor and the completer's popup list take part only in
 * the rows that ask for them.
 */
#include "autocompleter.h"
#include "lineeditfilter.h"
#include "suggestor.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using QT_EXT::LineEditFilter;

namespace {

// A suggestion provider that answers at once, without a network.
class ListSuggestor : public QT_EXT::Suggestor
{
public:
    QStringList answer;
    // Emits from within the call and ignores the text asked for, so answer has to be filled before
    // the completer asks.
    void request(const QString &) override { emit ready(answer); }
    QString requestUrl(const QString &) override { return QString(); }
    void parseSuggestions(QStringList &, const QByteArray &) override {}
};

// Collects the first argument of each recorded emission, in the order they came.
QStringList texts(const QSignalSpy &spy)
{
    QStringList result;
    for (const auto &args : spy)
        result << args.at(0).toString();
    return result;
}

} // namespace

class TestLineEditFilter : public QObject
{
    Q_OBJECT
private slots:
    // Steps: "type <text>", "back" (Backspace), "tick" (one beat of the poll),
    // "return", "suggest <text>" (the suggestion list answers and its first
    // entry is taken), "retext <text>" (a receiver of the search sets this
    // text while the search is reported), "suggestor".
    void poll_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("searches");

        QTest::newRow("typed text waits for the beat")
            << QStringList{"type jazz"} << QStringList{};
        QTest::newRow("typed text at the next beat, once")
            << QStringList{"type jazz", "tick", "tick"} << QStringList{"jazz"};
        QTest::newRow("typing on between beats")
            << QStringList{"type ja", "tick", "type zz", "tick"} << QStringList{"ja", "jazz"};
        // The text is "jazz" again when the second beat comes. A beat looks at the text as it then
        // stands, so the keys in between leave no trace.
        QTest::newRow("changed back before the beat")
            << QStringList{"type jazz", "tick", "type y", "back", "tick"} << QStringList{"jazz"};
        // Return reports at once but does not count as the beat's report, so the next beat still
        // finds "jazz" new and reports it again.
        QTest::newRow("return before the beat reports twice")
            << QStringList{"type jazz", "return", "tick"} << QStringList{"jazz", "jazz"};
        QTest::newRow("return repeats an unchanged text")
            << QStringList{"type jazz", "tick", "return", "tick"} << QStringList{"jazz", "jazz"};
        // An emptied box is a change like any other: the beat reports "", which lets a receiver
        // drop its filter.
        QTest::newRow("deleting everything reports empty")
            << QStringList{"type ab", "tick", "back", "back", "tick"} << QStringList{"ab", ""};
        // With a suggestor set, beats report nothing; only Return or a taken suggestion starts a
        // search.
        QTest::newRow("suggestor: typing searches nothing")
            << QStringList{"suggestor", "type jaz", "tick"} << QStringList{};
        QTest::newRow("suggestor: return searches")
            << QStringList{"suggestor", "type jaz", "tick", "return"} << QStringList{"jaz"};
        QTest::newRow("suggestor: a taken suggestion searches")
            << QStringList{"suggestor", "type jaz", "suggest jazz radio", "tick"} << QStringList{"jazz radio"};
        // The receiver puts "Jazz FM" into the box while "jazz" is being reported. The second beat
        // must not take that for typing, or a receiver that sets the text would start a search of
        // its own.
        QTest::newRow("text set by a receiver starts no search")
            << QStringList{"retext Jazz FM", "type jazz", "tick", "tick"} << QStringList{"jazz"};
    }
    void poll()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, searches);

        LineEditFilter box;
        box.resize(200, 24);
        ListSuggestor suggestor;
        QSignalSpy spy(&box, &LineEditFilter::signal_Search);
        QString retext;
        // Runs inside the emission, so the text changes before the code that reported the search
        // continues. It does nothing in rows without a "retext" step.
        connect(&box, &LineEditFilter::signal_Search, &box, [&] {
            if (!retext.isEmpty())
                box.lineEdit()->setText(retext);
        });

        int timerId = -1;
        for (const QString &step : steps) {
            // Takes everything after the first space: "suggest jazz radio" gives "jazz radio", and
            // a step without a space gives an empty text.
            const QString arg = step.section(QLatin1Char(' '), 1);
            if (step.startsWith(QLatin1String("type "))) {
                // The keys go to the frame, not to the edit inside it, so the frame has to pass
                // them on.
                QTest::keyClicks(&box, arg);
            } else if (step == QLatin1String("back")) {
                QTest::keyClick(&box, Qt::Key_Backspace);
            } else if (step == QLatin1String("tick")) {
                box.lineEdit()->slot_searchTimerUpdate();
            } else if (step == QLatin1String("return")) {
                QTest::keyClick(&box, Qt::Key_Return);
            } else if (step == QLatin1String("suggestor")) {
                box.setSuggestor(&suggestor);
            } else if (step.startsWith(QLatin1String("suggest "))) {
                // Two entries, for example "jazz radio" and "jazz radio 2", so that taking the
                // current row can be told from taking the last one.
                suggestor.answer = QStringList{arg, arg + QStringLiteral(" 2")};
                box.completer()->autoSuggest();
                QListWidget *list = box.completer()->popupList();
                QCOMPARE(list->count(), 2);
                // doneCompletion takes the list's current entry, so the row has to be chosen
                // first.
                list->setCurrentRow(0);
                box.completer()->doneCompletion();
                list->hide();
            } else if (step.startsWith(QLatin1String("retext "))) {
                retext = arg;
            }
            // The poll is a steady beat: typing never restarts it.
            if (QTimer *timer = box.lineEdit()->searchPollTimer()) {
                QVERIFY(timer->isActive());
                QVERIFY(!timer->isSingleShot());
                QCOMPARE(timer->interval(), 1500);
                // Restarting a QTimer gives it a new id. The id seen first is kept, and an equal
                // id after each later step shows that the beat went on undisturbed.
                if (timerId < 0)
                    timerId = timer->timerId();
                QCOMPARE(timer->timerId(), timerId);
            }
        }
        QCOMPARE(texts(spy), searches);
    }

    void escapeClearsQueued()
    {
        LineEditFilter box;
        QSignalSpy cleared(&box, &LineEditFilter::signal_Cleared);
        QSignalSpy searched(&box, &LineEditFilter::signal_Search);
        QTest::keyClicks(&box, "rock");
        box.lineEdit()->slot_searchTimerUpdate();
        QTest::keyClick(&box, Qt::Key_Escape);
        // The clear runs through the event loop, after the key.
        QCOMPARE(box.lineEdit()->text(), QStringLiteral("rock"));
        QCOMPARE(cleared.count(), 0);
        QTRY_COMPARE(cleared.count(), 1);
        QCOMPARE(box.lineEdit()->text(), QString());
        // The clear itself is not reported as a search; the next beat finds the text changed from
        // "rock" to "" and reports that.
        box.lineEdit()->slot_searchTimerUpdate();
        QCOMPARE(texts(searched), (QStringList{"rock", ""}));

        LineEditFilter keeps;
        keeps.disableClearOnEscape();
        QSignalSpy keptCleared(&keeps, &LineEditFilter::signal_Cleared);
        QTest::keyClicks(&keeps, "rock");
        QTest::keyClick(&keeps, Qt::Key_Escape);
        // An absence cannot be awaited with QTRY_COMPARE, which would pass at once on zero. Two
        // rounds also give a call that is queued during the first one a chance to run.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(keeps.lineEdit()->text(), QStringLiteral("rock"));
        QCOMPARE(keptCleared.count(), 0);
    }

    // Keys the edit leaves to its parents (Return, a lone Shift) must not
    // swallow the keys that follow, whether they reach the frame or the edit.
    void keysAfterAPassedUpKeyArrive()
    {
        LineEditFilter box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.lineEdit()->setFocus();
        // The first part sends its keys to the frame and the second sends them straight to the
        // edit, because a key passed up to a parent travels differently in the two cases.
        QTest::keyClicks(&box, "a");
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClicks(&box, "http://Ab_?");
        QCOMPARE(box.lineEdit()->text(), QStringLiteral("ahttp://Ab_?"));

        box.lineEdit()->clear();
        for (const QChar c : QStringLiteral("X:Y")) {
            // A lone Shift before each character, as a real keyboard sends it for "X", ":" and
            // "Y".
            QTest::keyClick(box.lineEdit(), Qt::Key_Shift);
            QTest::keyClicks(box.lineEdit(), QString(c));
        }
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        QTest::keyClicks(box.lineEdit(), "z");
        QCOMPARE(box.lineEdit()->text(), QStringLiteral("X:Yz"));
    }

    void clearButton()
    {
        LineEditFilter box;
        box.resize(200, 24);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QT_EXT::ClearButton *button = box.clearButtonWidget();
        QCOMPARE(button->toolTip(), QStringLiteral("Clear"));
        QVERIFY(!button->isVisible());
        // Blanks count as text: the button depends on the edit being empty, not on a trimmed text.
        box.lineEdit()->setText(QStringLiteral("   "));
        QVERIFY(button->isVisible());
        // The square at the right end.
        QCOMPARE(button->geometry(), QRect(200 - 24, 0, 24, 24));

        QSignalSpy cleared(&box, &LineEditFilter::signal_Cleared);
        // The click clears at once, without a turn of the event loop, whereas Escape queues its
        // clear.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(box.lineEdit()->text(), QString());
        QVERIFY(!button->isVisible());
    }

    void hintOnlyWhenEmptyAndUnfocused()
    {
        QWidget window;
        auto *box = new LineEditFilter(&window);
        // A second widget to hold the focus, so that the filter box can be without it while the
        // window is active.
        auto *other = new QLineEdit(&window);
        box->setGeometry(0, 0, 200, 24);
        other->setGeometry(0, 30, 200, 24);
        box->setHintText(QStringLiteral("Filter stations"));
        window.show();
        // A widget has the focus only in the active window, so the focus checks below need this
        // and the wait after it.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());

        QT_EXT::LineEditEx *edit = box->lineEdit();
        QVERIFY(edit->isHintShown());
        // The hint is really drawn: the same box without a hint paints differently.
        const QImage withHint = edit->grab().toImage();
        // With no hint text nothing counts as shown, even though the box is still empty and
        // unfocused.
        box->setHintText(QString());
        QVERIFY(!edit->isHintShown());
        QVERIFY(edit->grab().toImage() != withHint);
        box->setHintText(QStringLiteral("Filter stations"));

        edit->setText(QStringLiteral("x"));
        QVERIFY(!edit->isHintShown());
        edit->clear();
        QVERIFY(edit->isHintShown());

        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QVERIFY(!edit->isHintShown());
        other->setFocus();
        QTRY_VERIFY(edit->isHintShown());
    }

    void cursorMovesAnnounced()
    {
        LineEditFilter box;
        QT_EXT::LineEditEx *edit = box.lineEdit();
        // setText leaves the cursor at the end, position 3, so going to 0 is a real move. The
        // characters after the cursor at 0, 1, 2 and 1 are a, a, b and a; only the second repeats
        // the one before it.
        edit->setText(QStringLiteral("aab"));
        QStringList heard;
        for (int pos : {0, 1, 2, 1}) {
            edit->setCursorPosition(pos);
            heard << edit->accessibleDescription();
        }
        // The same character twice in a row is heard doubled, so each move is noticed.
        QCOMPARE(heard, (QStringList{"a", "aa", "b", "a"}));
        // The frame carries the same description as the edit inside it.
        QCOMPARE(box.accessibleDescription(), QStringLiteral("a"));
    }

    void roundedStyle()
    {
        LineEditFilter box;
        box.applyRoundedStyle();
        // Compared character for character, so line breaks and indentation in the style sheet
        // count too.
        QCOMPARE(box.styleSheet(), QStringLiteral("QFrame {\n     border: 1px black;\n     border-radius: 4px;\n"
                                                  "     padding: 0 2px;\n     background: white;\n    }"));
    }
};

QTEST_MAIN(TestLineEditFilter)
#include "tst_lineeditfilter.moc"
