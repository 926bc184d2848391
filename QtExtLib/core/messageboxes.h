#pragma once
// The program's message boxes. Every notice, question and error goes through
// these functions; the parent and the title come from process-wide values that
// the main window sets once.
//
// Tests: a process-wide answer hook replaces the box. While a hook is set no
// box is shown; the hook gets what would have been shown and returns the
// button value (QMessageBox::StandardButton). ScopedMessageBoxAnswers installs
// one for a scope and records every box. The test suites install a default
// hook that fails the running test for any box it did not answer.

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace QT_EXT {

enum MessageBoxButton {
    MsgOk = 0x400,
    MsgYes = 0x4000,
    MsgNo = 0x10000,
    MsgCancel = 0x400000,
};

struct MessageBoxRequest
{
    enum Kind { Information, Question, QuestionYesNo, Warning, Critical, TimedQuestion };
    Kind kind = Information;
    QString text;              // as the box would show it (tags stripped in the native form)
    QString informativeText;
    QString title;
    QWidget *parent = nullptr;
    int buttons = MsgOk;       // or-ed button values
    int defaultButton = 0;     // 0: the box's own default
    int timeoutMs = 0;         // timed question only
    bool native = false;       // the plain-text form
    bool announce = false;
};

using MessageBoxAnswerHook = std::function<int(const MessageBoxRequest &)>;

// Configuration.
QWidget *mainWidget(QWidget *widget = nullptr);
void setMainWidget(QWidget *widget);
QString &messageBoxTitle();
void setMessageBoxTitle(const QString &title);
bool useNativeMessageBoxes();
void setUseNativeMessageBoxes(bool on);
void setAnnounceMessageBoxes(bool on);
bool announceMessageBoxes();
bool useSpokenFeedback();
void setUseSpokenFeedback(bool on);
// The same switch under the names the widget library uses.
bool speechFeedbackEnabled();
void setSpeechFeedbackEnabled(bool on);

// The boxes. An empty informative text is not shown; no parent means the main widget.
void msgInformation(const QString &text, const QString &informativeText = QString(), QWidget *parent = nullptr);
int msgQuestion(const QString &text, const QString &informativeText = QString(), QWidget *parent = nullptr);
// `defaultButton`: the button Return presses (0: the box's own, Yes).
int msgQuestionYesNo(const QString &text, const QString &informativeText = QString(), QWidget *parent = nullptr,
                     int defaultButton = 0);
void msgWarning(const QString &text, const QString &informativeText = QString(), QWidget *parent = nullptr);
void msgCritical(const QString &text, const QString &informativeText = QString(), QWidget *parent = nullptr);
void msgError(const QString &text, const QString &informativeText = QString(), QWidget *parent = nullptr);
void msgLastError(const QString &text, const QString &informativeText = QString(), QWidget *parent = nullptr);
// The same box with a reason the caller has (a file's errorString()), shown once.
void msgErrorReason(const QString &text, const QString &reason, QWidget *parent = nullptr);
// Answers itself with the default button after the time-out (0 means 5000 ms),
// unless the default button is not among its buttons.
int msgTimedQuestion(QWidget *parent, const QString &text, int timeoutMs = 0, int defaultButton = MsgYes,
                     bool withCancel = false);

// Text helpers the boxes use.
void lastErrorString(QString &text);
void stripHtml(QString &text);

// Test answer hook; an empty function removes it. Returns the previous hook.
MessageBoxAnswerHook setMessageBoxAnswerHook(MessageBoxAnswerHook hook);
MessageBoxAnswerHook messageBoxAnswerHook();

// Installs an answer hook for its lifetime: answers come from the queue given
// with answer(), then from the fallback (the box's refusal: Cancel, else No,
// else Ok, when no fallback is set). Every box is kept in requests().
class ScopedMessageBoxAnswers
{
public:
    ScopedMessageBoxAnswers();
    explicit ScopedMessageBoxAnswers(int fallback);
    ~ScopedMessageBoxAnswers();
    ScopedMessageBoxAnswers(const ScopedMessageBoxAnswers &) = delete;
    ScopedMessageBoxAnswers &operator=(const ScopedMessageBoxAnswers &) = delete;

    void answer(int button) { m_answers.append(button); }
    const QList<MessageBoxRequest> &requests() const { return m_requests; }
    int count() const { return m_requests.size(); }
    MessageBoxRequest last() const { return m_requests.isEmpty() ? MessageBoxRequest() : m_requests.last(); }
    void clear() { m_requests.clear(); }

private:
    int respond(const MessageBoxRequest &request);
    QList<int> m_answers;
    QList<MessageBoxRequest> m_requests;
    int m_fallback = 0;
    MessageBoxAnswerHook m_previous;
};

} // namespace QT_EXT
