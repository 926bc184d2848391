#pragma once
// Input dialogs of the program: a line of text, an item of a list, a number.
// The program asks through inputText(), inputItem() and inputInt(), never
// through QInputDialog. Tests install an answer hook instead of the dialog
// being shown; ScopedInputAnswers installs one for a scope, answers from its
// queue (then cancels) and records every dialog:
//
//     QT_EXT::ScopedInputAnswers answers;
//     answers.answerText("My list");               // the next dialog's text
//     ... the action that asks for a name ...
//     QCOMPARE(answers.last().label, QString("Name:"));

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace QT_EXT {

struct InputRequest
{
    enum Kind { Text, Item, Int };
    Kind kind = Text;
    QWidget *parent = nullptr;
    QString title;
    QString label;
    QString text;                 // Text: the proposed text
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QStringList items;            // Item
    int current = 0;
    bool editable = true;
    int value = 0;                // Int
    int minimum = 0;
    int maximum = 0;
    int step = 1;
};

struct InputAnswer
{
    bool accepted = false;
    QString text;                 // Text and Item
    int value = 0;                // Int
    static InputAnswer cancel() { return InputAnswer(); }
    static InputAnswer withText(const QString &text) { return {true, text, 0}; }
    static InputAnswer withValue(int value) { return {true, QString(), value}; }
};

using InputAnswerHook = std::function<InputAnswer(const InputRequest &)>;

// The dialogs. ok, when given, tells whether the user accepted; a cancelled
// dialog gives an empty text, or the proposed value.
QString inputText(QWidget *parent, const QString &title, const QString &label,
                  const QString &text = QString(), bool *ok = nullptr,
                  QLineEdit::EchoMode echo = QLineEdit::Normal);
QString inputItem(QWidget *parent, const QString &title, const QString &label,
                  const QStringList &items, int current = 0, bool editable = true, bool *ok = nullptr);
int inputInt(QWidget *parent, const QString &title, const QString &label, int value = 0,
             int minimum = -2147483647, int maximum = 2147483647, int step = 1, bool *ok = nullptr);

// Test hook; an empty function removes it. Returns the previous hook.
InputAnswerHook setInputAnswerHook(InputAnswerHook hook);

// Installs an input hook for its lifetime: answers come from the queue given
// with answer(), then every dialog is cancelled. Every dialog is kept in
// requests().
class ScopedInputAnswers
{
public:
    ScopedInputAnswers();
    ~ScopedInputAnswers();
    ScopedInputAnswers(const ScopedInputAnswers &) = delete;
    ScopedInputAnswers &operator=(const ScopedInputAnswers &) = delete;

    void answer(const InputAnswer &answer) { m_answers.append(answer); }
    void answerText(const QString &text) { answer(InputAnswer::withText(text)); }
    void answerValue(int value) { answer(InputAnswer::withValue(value)); }
    const QList<InputRequest> &requests() const { return m_requests; }
    int count() const { return m_requests.size(); }
    InputRequest last() const { return m_requests.isEmpty() ? InputRequest() : m_requests.last(); }

private:
    QList<InputAnswer> m_answers;
    QList<InputRequest> m_requests;
    InputAnswerHook m_previous;
};

} // namespace QT_EXT
