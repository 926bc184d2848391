/*
 * Runs ComboBoxEx, SpinBoxEx and MessageBoxEx against a fake speech engine and checks the
 * accessible names, descriptions, spoken texts and announcements they produce. Each test gets a
 * new engine from init(); it is installed globally through TextToSpeech, and what the widgets say
 * lands in its spoken list. The feedback switch is global too: the speech tests count on it being
 * off at the start, which cleanup() sees to. The message box tests wait on real timers.
 */
#include "comboboxex.h"
#include "fakespeechengine.h"
#include "messageboxes.h"
#include "messageboxex.h"
#include "spinboxex.h"
#include "texttospeech.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace QT_EXT;
using TestSupport::FakeSpeechEngine;

class TestInputWidgets : public QObject
{
    Q_OBJECT

    FakeSpeechEngine *voice = nullptr;

    // Sending the event directly reaches the widget at once, with no window shown or activated, so
    // the tests do not depend on the desktop's focus.
    static void focusIn(QWidget *w)
    {
        QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w, &event);
    }

private slots:
    void init()
    {
        voice = new FakeSpeechEngine;
        TextToSpeech::setEngine(voice);
    }
    void cleanup()
    {
        setSpeechFeedbackEnabled(false);
        // Detached before the delete, so TextToSpeech is not left with a pointer to a freed
        // engine.
        TextToSpeech::setEngine(nullptr);
        delete voice;
    }

    void comboNameFollowsEntry()
    {
        ComboBoxEx combo;
        combo.addItems({"Low", "High"});
        QCOMPARE(combo.accessibleName(), QString("Low"));
        combo.setCurrentIndex(1);
        QCOMPARE(combo.accessibleName(), QString("High"));

        ComboBoxEx editable;
        editable.setEditable(true);
        editable.addItems({"a", "b"});
        editable.setCurrentIndex(1);
        QCOMPARE(editable.lineEdit()->accessibleName(), QString("b"));
        QCOMPARE(editable.accessibleName(), QString("b"));
    }

    void comboSpeaksOnFocusOnlyWhenSwitchedOn()
    {
        ComboBoxEx combo;
        combo.addItems({"Shut down", "Sleep"});
        combo.setAccessibleName("Action");
        focusIn(&combo);
        QVERIFY(voice->spoken.isEmpty());

        setSpeechFeedbackEnabled(true);
        QVERIFY(useSpokenFeedback());
        focusIn(&combo);
        QCOMPARE(voice->spoken, QStringList{"Action"});
        voice->finishCurrent(); // the entry was queued behind the name
        QCOMPARE(voice->spoken, (QStringList{"Action", "Shut down"}));

        voice->spoken.clear();
        // Ends "Shut down" as well. With an utterance still running, anything the empty combo said
        // would wait in the queue and the empty list below would prove nothing.
        voice->finishCurrent();
        ComboBoxEx empty;
        focusIn(&empty);
        QVERIFY(voice->spoken.isEmpty());
    }

    void spinSpeaksItsValue()
    {
        SpinBoxEx spin;
        spin.setRange(0, 100);
        spin.setValue(5);
        QVERIFY(voice->spoken.isEmpty());
        QVERIFY(spin.accessibleDescription().isEmpty());
        setSpeechFeedbackEnabled(true);
        // The value has to differ from the 5 above, since a spin box reports only a real change.
        spin.setValue(42);
        QCOMPARE(voice->spoken, QStringList{"42"});
        QCOMPARE(spin.accessibleDescription(), QString("42"));
    }

    void enterFinishesEditing()
    {
        SpinBoxEx spin;
        QSignalSpy own(&spin, &SpinBoxEx::signal_editingFinished);
        QSignalSpy inherited(&spin, &QAbstractSpinBox::editingFinished);
        QTest::keyClick(&spin, Qt::Key_Return);
        QCOMPARE(own.count(), 0);
        QCOMPARE(inherited.count(), 1);

        // From here on both Enter keys raise the widget's own signal and no longer the inherited
        // one, whose count stays at the 1 from before.
        spin.setEnterFinishesEditing(true);
        QTest::keyClick(&spin, Qt::Key_Enter);
        QTest::keyClick(&spin, Qt::Key_Return);
        QCOMPARE(own.count(), 2);
        QCOMPARE(inherited.count(), 1);
        // Other keys still reach the base class: Up steps from the default 0 to 1.
        QTest::keyClick(&spin, Qt::Key_Up);
        QCOMPARE(spin.value(), 1);
    }

    void boxAnnouncesAfterOneSecond()
    {
        MessageBoxEx box(nullptr, true);
        box.setStandardButtons(QMessageBox::Ok);
        box.setWindowTitle("Ondavia");
        box.setText("one<br><b>two</b>");
        box.show();
        QCOMPARE(box.windowTitle(), QString("Ondavia"));
        QTRY_COMPARE_WITH_TIMEOUT(box.windowTitle(), QString("Ondavia - one two"), 3000);
        // The line break becomes a blank in the title but stays a line break in the tool tip; the
        // bold tags vanish from both.
        QCOMPARE(box.button(QMessageBox::Ok)->toolTip(), QString("one\ntwo"));
    }

    void boxAnnouncesTheDefaultButtonFirst()
    {
        MessageBoxEx box(nullptr, true);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setText("Sure?");
        box.show();
        QTRY_COMPARE_WITH_TIMEOUT(box.button(QMessageBox::No)->toolTip(), QString("Sure?"), 3000);
        QVERIFY(box.button(QMessageBox::Yes)->toolTip().isEmpty());
    }

    void boxIsNotAnnounced_data()
    {
        QTest::addColumn<bool>("announce");
        QTest::addColumn<bool>("closeEarly");
        QTest::addColumn<int>("buttons");
        QTest::newRow("announce off") << false << false << int(QMessageBox::Ok);
        QTest::newRow("closed within a second") << true << true << int(QMessageBox::Ok);
        // Neither of these buttons is picked to carry the text, so the box stays quiet although
        // announcing is on.
        QTest::newRow("no default, Ok or Yes") << true << false << int(QMessageBox::No | QMessageBox::Cancel);
    }
    void boxIsNotAnnounced()
    {
        QFETCH(bool, announce);
        QFETCH(bool, closeEarly);
        QFETCH(int, buttons);
        MessageBoxEx box(nullptr, false);
        box.setAnnounce(announce);
        box.setStandardButtons(QMessageBox::StandardButtons(buttons));
        box.setWindowTitle("T");
        box.setText("x");
        box.show();
        // A second's beat started after the box's own runs out after it.
        bool over = false;
        QTimer::singleShot(1000, Qt::PreciseTimer, &box, [&over] { over = true; });
        if (closeEarly) {
            QTest::qWait(200);
            // Hidden at about 200 ms, well before the second is up; the wait below then shows that
            // the pending announcement was dropped.
            box.hide();
        }
        QTRY_VERIFY_WITH_TIMEOUT(over, 5000);
        QCOMPARE(box.windowTitle(), QString("T"));
        for (QAbstractButton *b : box.buttons())
            QVERIFY(b->toolTip().isEmpty());
    }
};

QTEST_MAIN(TestInputWidgets)
#include "tst_inputwidgets.moc"
