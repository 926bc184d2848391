/*
 * Qt Test cases for the message box functions, which work in two ways. Some tests install a
 * ScopedMessageBoxAnswers, which answers in place of a box and records each request for
 * inspection. Others let the real modal box open and click it from a timer through answerNextBox,
 * since the call under test blocks until the box closes. For those, init sets the installed answer
 * hook aside by test name and cleanup puts it back. Main widget, title and the native setting are
 * process-wide, so the test that expects no parent and no title has to run first.
 */
#include "messageboxes.h"
#include "messageboxex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace QT_EXT;

namespace {

// Runs `check` on the modal box once it is up, then clicks `button` on it.
void answerNextBox(QMessageBox::StandardButton button, std::function<void(QMessageBox *)> check = {})
{
    // Has to be called before the blocking message box call. The closure refers to itself so that
    // it can retry, and the shared pointer keeps it reachable after this function has returned.
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // No modal widget, or one that is not a message box, gives null here, and the look is
        // repeated 10 ms later.
        if (!box || !box->isVisible()) {
            QTimer::singleShot(10, *attempt);
            return;
        }
        // The check runs before the click, while the box is still open and its properties can be
        // read.
        if (check)
            check(box);
        // button() returns null when the box lacks that button. Closing it with the button's code
        // still ends the box's event loop, so the test cannot hang.
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->done(button);
    };
    // A zero timer fires as soon as an event loop runs, which here is the loop the modal box
    // starts for itself.
    QTimer::singleShot(0, *attempt);
}

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    // The suites' guard answers every box; the tests of the real boxes
    // put it aside and answer the boxes themselves.
    void init()
    {
        // The prefixes are a contract: a new test that opens a real box needs one of these names,
        // or the suite's hook answers before any box appears.
        const QByteArray name = QTest::currentTestFunction();
        if (name.startsWith("real") || name.startsWith("timed") || name.startsWith("beforeTheMainWindow"))
            m_guard = setMessageBoxAnswerHook({});
    }
    void cleanup()
    {
        // Set only if init put a hook aside. Qt Test calls cleanup after a failed test too, so the
        // hook returns in that case as well.
        if (m_guard) {
            setMessageBoxAnswerHook(m_guard);
            m_guard = {};
        }
    }

    // Must run first: the process-wide parent and title are still unset.
    void beforeTheMainWindowThereIsNoParentNorTitle()
    {
        ScopedMessageBoxAnswers answers;
        msgInformation("hello");
        QCOMPARE(answers.count(), 1);
        QCOMPARE(answers.last().parent, static_cast<QWidget *>(nullptr));
        QVERIFY(answers.last().title.isEmpty());

        // The real box then leaves its window title unset.
        setMessageBoxAnswerHook({});
        // Starts non-empty, so the final check also proves that the box came up and was read.
        QString title = "unset";
        answerNextBox(QMessageBox::Ok, [&](QMessageBox *box) { title = box->windowTitle(); });
        msgWarning("w");
        QVERIFY(title.isEmpty());
    }

    void defaultsComeFromTheMainWidget()
    {
        QWidget main, other;
        setMessageBoxTitle("Ondavia");
        setMainWidget(&main);
        QCOMPARE(mainWidget(), &main);
        QCOMPARE(mainWidget(nullptr), &main); // a null widget does not clear it

        ScopedMessageBoxAnswers answers;
        msgCritical("text only");
        QCOMPARE(answers.last().parent, &main);
        QCOMPARE(answers.last().title, QString("Ondavia"));
        QCOMPARE(answers.last().kind, MessageBoxRequest::Critical);
        // msgError reports the same kind as msgCritical, and a parent passed in takes precedence
        // over the main widget.
        msgError("err", "more", &other);
        QCOMPARE(answers.last().parent, &other);
        QCOMPARE(answers.last().kind, MessageBoxRequest::Critical);
        QCOMPARE(answers.last().informativeText, QString("more"));
    }

    void questionResultsAndRefusal_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("yesNoCancel");
        QTest::addColumn<int>("yesNo");
        // Zero stands for no queued answer. The refusal then has to be a button the question
        // offers: Cancel with three buttons, No with two.
        QTest::newRow("none queued: refusal") << 0 << int(MsgCancel) << int(MsgNo);
        // The literals are the values of QMessageBox::Yes and QMessageBox::No, so a changed
        // enumerator would be noticed.
        QTest::newRow("yes") << int(MsgYes) << 0x4000 << 0x4000;
        QTest::newRow("no") << int(MsgNo) << 0x10000 << 0x10000;
    }
    void questionResultsAndRefusal()
    {
        QFETCH(int, answer);
        QFETCH(int, yesNoCancel);
        QFETCH(int, yesNo);
        ScopedMessageBoxAnswers answers;
        if (answer) {
            // Queued twice because the two questions below use up one answer each.
            answers.answer(answer);
            answers.answer(answer);
        }
        QCOMPARE(msgQuestion("q?"), yesNoCancel);
        QCOMPARE(answers.last().buttons, int(MsgYes | MsgNo | MsgCancel));
        QCOMPARE(msgQuestionYesNo("q?"), yesNo);
        QCOMPARE(answers.last().buttons, int(MsgYes | MsgNo));
    }

    void scopedHooksNest()
    {
        ScopedMessageBoxAnswers outer(MsgYes);
        {
            ScopedMessageBoxAnswers inner;
            QCOMPARE(msgQuestion("inner"), int(MsgCancel));
        }
        QCOMPARE(msgQuestion("outer"), int(MsgYes));
        // The inner question is not counted here: the inner object took it and handed the hook
        // back when its scope ended.
        QCOMPARE(outer.count(), 1);
    }

    void realQtBox()
    {
        QWidget main;
        setMainWidget(&main);
        setMessageBoxTitle("Title");
        // A failing check inside the lambda returns from the lambda alone, after which the box is
        // still clicked. This flag shows that the checks were reached and ran to the end.
        bool checked = false;
        answerNextBox(QMessageBox::No, [&](QMessageBox *box) {
            QVERIFY(qobject_cast<MessageBoxEx *>(box));
            QCOMPARE(box->parentWidget(), &main);
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            QCOMPARE(box->icon(), QMessageBox::Question);
            QCOMPARE(int(box->standardButtons()), int(MsgYes | MsgNo | MsgCancel));
            QCOMPARE(box->text(), QString("Delete <b>it</b>?"));
            QCOMPARE(box->informativeText(), QString("details"));
            QCOMPARE(box->windowTitle(), QString("Title"));
            checked = true;
        });
        QCOMPARE(msgQuestion("Delete <b>it</b>?", "details"), 0x10000);
        QVERIFY(checked);

        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerNextBox(QMessageBox::Ok, [&](QMessageBox *box) {
            icon = box->icon();
            QVERIFY(box->informativeText().isEmpty());
        });
        msgInformation("info");
        QCOMPARE(icon, QMessageBox::Information);
    }

    void nativeFormStripsTags_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        const QString stripped = "one\ntwo";
        const QString raw = "one<br><b>two</b>";
        QTest::newRow("information") << int(MessageBoxRequest::Information) << stripped;
        QTest::newRow("question") << int(MessageBoxRequest::Question) << stripped;
        QTest::newRow("yes/no keeps tags") << int(MessageBoxRequest::QuestionYesNo) << raw;
        QTest::newRow("warning") << int(MessageBoxRequest::Warning) << stripped;
        QTest::newRow("critical") << int(MessageBoxRequest::Critical) << stripped;
        QTest::newRow("timed") << int(MessageBoxRequest::TimedQuestion) << stripped;
    }
    void nativeFormStripsTags()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        const QString text = "one<br><b>two</b>";
        setUseNativeMessageBoxes(true);
        ScopedMessageBoxAnswers answers;
        switch (kind) {
        case MessageBoxRequest::Information: msgInformation(text, "info"); break;
        case MessageBoxRequest::Question: msgQuestion(text, "info"); break;
        case MessageBoxRequest::QuestionYesNo: msgQuestionYesNo(text, "info"); break;
        case MessageBoxRequest::Warning: msgWarning(text, "info"); break;
        case MessageBoxRequest::Critical: msgCritical(text, "info"); break;
        default: msgTimedQuestion(nullptr, text, 100, MsgNo, false); break;
        }
        // Reset before the first check, since a failing QCOMPARE returns at once and would leave
        // native boxes on for later tests.
        setUseNativeMessageBoxes(false);
        QCOMPARE(answers.count(), 1);
        QVERIFY(answers.last().native);
        QCOMPARE(answers.last().text, shown);
        QVERIFY(answers.last().informativeText.isEmpty());
        if (kind == MessageBoxRequest::TimedQuestion) {
            // The plain form always has Cancel and never answers itself.
            QCOMPARE(answers.last().buttons, int(MsgYes | MsgNo | MsgCancel));
            QCOMPARE(answers.last().timeoutMs, 0);
            QCOMPARE(answers.last().defaultButton, int(MsgNo));
        }
    }

    void realNativeBoxIsPlainText()
    {
        setUseNativeMessageBoxes(true);
        Qt::TextFormat format = Qt::RichText;
        QString text;
        answerNextBox(QMessageBox::Yes, [&](QMessageBox *box) {
            format = box->textFormat();
            text = box->text();
        });
        const int result = msgQuestion("a<br><i>b</i>");
        setUseNativeMessageBoxes(false);
        QCOMPARE(result, int(MsgYes));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(text, QString("a\nb"));
    }

    void lastErrorAddsTheReason()
    {
        ScopedMessageBoxAnswers answers;
        // The missing directory makes open fail with ENOENT in errno. The expected reason relies
        // on that value, so nothing that changes errno may come between this call and
        // msgLastError.
        const int fd = ::open("/nonexistent/dir/file", O_RDONLY);
        QCOMPARE(fd, -1);
        msgLastError("Could not open");
        QCOMPARE(answers.last().kind, MessageBoxRequest::Critical);
        QCOMPARE(answers.last().text, "Could not open\n\nReason: " + qt_error_string(ENOENT));
    }

    void timedQuestionAnswersItself()
    {
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(msgTimedQuestion(nullptr, "Shut down?", 200, MsgNo, true), int(MsgNo));
        // The bounds are wide around the 200 ms wait: the lower allows for an early timer, the
        // upper for a slow machine.
        QVERIFY(timer.elapsed() >= 150);
        QVERIFY(timer.elapsed() < 2500);

        // The user still can answer first.
        answerNextBox(QMessageBox::Yes);
        // The click gives Yes while the default is No, so the result tells the user's answer from
        // the timeout's.
        QCOMPARE(msgTimedQuestion(nullptr, "Shut down?", 3000, MsgNo, false), int(MsgYes));
    }

    void timedQuestionWithZeroWaitsFiveSeconds()
    {
        QElapsedTimer timer;
        timer.start();
        // Zero selects the default wait of 5000 ms. Five percent early is 4750, and the bound
        // leaves another 50.
        QCOMPARE(msgTimedQuestion(nullptr, "Go?", 0, MsgYes, false), int(MsgYes));
        // Qt coarse timers may fire up to 5% early.
        QVERIFY2(timer.elapsed() >= 4700, qPrintable(QString::number(timer.elapsed())));
    }

    void timedQuestionWithAbsentDefaultWaitsForTheUser()
    {
        bool stillOpen = false;
        QTimer::singleShot(600, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            stillOpen = box && box->isVisible();
            QVERIFY(box);
            QCOMPARE(box->buttons().size(), 2);
            box->button(QMessageBox::Yes)->click();
        });
        // Cancel is the default but not one of the two buttons, so the 100 ms timeout finds
        // nothing to press. The box is therefore still open when the timer looks at 600 ms and
        // clicks Yes.
        QCOMPARE(msgTimedQuestion(nullptr, "Go?", 100, MsgCancel, false), int(MsgYes));
        QVERIFY(stillOpen);
    }

    void stripHtml_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("line breaks") << "a<br>b</br>c" << "a\nb\nc";
        QTest::newRow("bold") << "one<br><b>two</b>" << "one\ntwo";
        // The line break match is case-sensitive. BR falls under the general tag removal and
        // leaves no newline.
        QTest::newRow("upper-case break is removed") << "a<BR>b" << "ab";
        QTest::newRow("entities stay") << "fish &amp; chips" << "fish &amp; chips";
        QTest::newRow("attributes") << "<a href=\"x\">link</a>" << "link";
        QTest::newRow("lone bracket stays") << "1 < 2" << "1 < 2";
        QTest::newRow("empty") << "" << "";
    }
    void stripHtml()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        // The qualifier is needed: inside this class the plain name means the test method, which
        // hides the function. The string is changed in place.
        QT_EXT::stripHtml(in);
        QCOMPARE(in, out);
    }

private:
    // Holds the suite's hook while a real-box test runs and is empty otherwise.
    MessageBoxAnswerHook m_guard;
};

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
