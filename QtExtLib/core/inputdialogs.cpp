/*
 * Asks the user for a text, a list item or a number through QInputDialog, or through an installed
 * hook that answers in the dialog's place. Each input function looks at the one process-wide hook
 * first; when it is set, the arguments are packed into an InputRequest and no dialog opens.
 * ScopedInputAnswers installs such a hook and puts the previous one back when it is destroyed.
 */
#include "inputdialogs.h"

#include <QInputDialog>

namespace QT_EXT {

namespace {

InputAnswerHook &inputHook()
{
    // Built on first use and empty then, so real dialogs are shown until a hook is set.
    static InputAnswerHook hook;
    return hook;
}

} // namespace

QString inputText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                  bool *ok, QLineEdit::EchoMode echo)
{
    if (inputHook()) {
        InputRequest request;
        request.kind = InputRequest::Text;
        request.parent = parent;
        request.title = title;
        request.label = label;
        request.text = text;
        request.echo = echo;
        const InputAnswer answer = inputHook()(request);
        if (ok)
            *ok = answer.accepted;
        return answer.accepted ? answer.text : QString();
    }
    // ok may be null, so the outcome goes into a local that the return value depends on as well.
    bool accepted = false;
    const QString result = QInputDialog::getText(parent, title, label, echo, text, &accepted);
    if (ok)
        *ok = accepted;
    return accepted ? result : QString();
}

QString inputItem(QWidget *parent, const QString &title, const QString &label, const QStringList &items,
                  int current, bool editable, bool *ok)
{
    if (inputHook()) {
        InputRequest request;
        request.kind = InputRequest::Item;
        request.parent = parent;
        request.title = title;
        request.label = label;
        request.items = items;
        request.current = current;
        request.editable = editable;
        // The answered text is not compared with items, even when editable is false.
        const InputAnswer answer = inputHook()(request);
        if (ok)
            *ok = answer.accepted;
        return answer.accepted ? answer.text : QString();
    }
    bool accepted = false;
    const QString result = QInputDialog::getItem(parent, title, label, items, current, editable, &accepted);
    if (ok)
        *ok = accepted;
    return accepted ? result : QString();
}

int inputInt(QWidget *parent, const QString &title, const QString &label, int value, int minimum,
             int maximum, int step, bool *ok)
{
    if (inputHook()) {
        InputRequest request;
        request.kind = InputRequest::Int;
        request.parent = parent;
        request.title = title;
        request.label = label;
        request.value = value;
        request.minimum = minimum;
        request.maximum = maximum;
        request.step = step;
        // With a range of 1 to 10 an accepted 25 gives 10; a cancel gives value back as passed,
        // without clamping.
        const InputAnswer answer = inputHook()(request);
        if (ok)
            *ok = answer.accepted;
        // The dialog itself never gives a number outside its range.
        return answer.accepted ? qBound(minimum, answer.value, maximum) : value;
    }
    bool accepted = false;
    const int result = QInputDialog::getInt(parent, title, label, value, minimum, maximum, step, &accepted);
    if (ok)
        *ok = accepted;
    return accepted ? result : value;
}

InputAnswerHook setInputAnswerHook(InputAnswerHook hook)
{
    InputAnswerHook previous = inputHook();
    inputHook() = std::move(hook);
    return previous;
}

ScopedInputAnswers::ScopedInputAnswers()
{
    m_previous = setInputAnswerHook([this](const InputRequest &request) {
        // Recorded before answering, so cancelled dialogs are listed too. The hook captures this,
        // so it must not outlive the object.
        m_requests.append(request);
        return m_answers.isEmpty() ? InputAnswer::cancel() : m_answers.takeFirst();
    });
}

ScopedInputAnswers::~ScopedInputAnswers()
{
    // Nested scopes must end in reverse order, or the hook of a destroyed object is put back.
    setInputAnswerHook(m_previous);
}

} // namespace QT_EXT
