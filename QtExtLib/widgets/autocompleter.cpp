/*
 * Offers suggestions in a popup list while the user types in a line edit. Each edit restarts a
 * timer; when it runs out, autoSuggest() remembers the typed text and asks the provider, whose
 * ready signal brings the list to suggestionsReady(). While the popup is open it receives the
 * keys, and eventFilter() decides which go to the list, which to the editor and which end the
 * choice. The remembered text is what a cancelled choice restores.
 */
#include "autocompleter.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include "suggestor.h"

namespace QT_EXT {

AutoCompleter::AutoCompleter(QWidget *anchorWidget, QLineEdit *edit)
    : QObject(anchorWidget)
    , anchor(anchorWidget)
    , editor(edit)
{
    // Created without a parent, as a window of its own, so the destructor has to delete it.
    popup = new QListWidget;
    popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    popup->setMouseTracking(true);
    popup->setWindowOpacity(0.9);
    popup->setWindowFlags(Qt::Popup);
    popup->setFocusPolicy(Qt::NoFocus);
    popup->setFocusProxy(anchor);
    popup->installEventFilter(this);
    connect(popup, &QListWidget::itemClicked, this, &AutoCompleter::doneCompletion);

    timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(600);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &AutoCompleter::autoSuggest);
    // textEdited comes from user edits only, so the setText() calls here never trigger a new
    // request. Starting a running timer restarts it: edits at 0 and 400 ms lead to one request at
    // 1000 ms.
    connect(editor, &QLineEdit::textEdited, timer, qOverload<>(&QTimer::start));
}

AutoCompleter::~AutoCompleter()
{
    delete popup;
}

void AutoCompleter::setSuggestor(Suggestor *provider)
{
    if (m_suggestor)
        m_suggestor->disconnect();
    m_suggestor = provider;
    if (provider)
        connect(provider, &Suggestor::ready, this, &AutoCompleter::suggestionsReady);
}

bool AutoCompleter::eventFilter(QObject *object, QEvent *event)
{
    if (object != popup)
        return false;
    // Clicks on entries go to the list's viewport, not to the popup object itself, so a press seen
    // here missed the entries and cancels the choice.
    if (event->type() == QEvent::MouseButtonPress) {
        popup->hide();
        editor->setFocus();
        editor->setText(typedText);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Escape:
        editor->setFocus();
        editor->setText(typedText);
        popup->hide();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // No entry is current until the user picks one; until then Return belongs to the editor.
        if (popup->currentItem()) {
            doneCompletion();
            return true;
        }
        editor->setFocus();
        QApplication::sendEvent(editor, event);
        popup->hide();
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Left to the list, which moves its own current entry.
        return false;
    default:
        editor->setFocus();
        // Typing goes on in the editor although the popup has the keyboard; an edit made this way
        // restarts the timer.
        QApplication::sendEvent(editor, event);
        popup->hide();
        return false;
    }
}

void AutoCompleter::doneCompletion()
{
    // Keeps a pending timeout from reopening the popup after the choice.
    timer->stop();
    popup->hide();
    editor->setFocus();
    if (QListWidgetItem *item = popup->currentItem()) {
        const QString text = item->text();
        editor->setText(text);
        emit suggestionAccepted(text);
    }
}

void AutoCompleter::preventSuggest()
{
    timer->stop();
    // Stopping the timer is not enough: an answer already on its way is dropped in
    // suggestionsReady() because of this flag.
    enabled = false;
    popup->hide();
}

void AutoCompleter::enableSuggest()
{
    enabled = true;
}

void AutoCompleter::autoSuggest()
{
    if (!enabled)
        return;
    typedText = editor->text();
    if (typedText.isEmpty()) {
        popup->hide();
        return;
    }
    if (m_suggestor)
        m_suggestor->request(typedText);
}

void AutoCompleter::currentItemChanged(QListWidgetItem *item)
{
    if (!item)
        return;
    item->setSelected(true);
    editor->setText(item->text());
    // Selects the part that was not typed, so that further typing replaces it: "ro" completed to
    // "rock" gives setSelection(2, 2), which marks "ck".
    editor->setSelection(typedText.length(), editor->text().length() - typedText.length());
}

void AutoCompleter::suggestionsReady(QStringList list)
{
    // An empty answer leaves the popup as it is, shown or hidden.
    if (!enabled || list.isEmpty())
        return;
    popup->setUpdatesEnabled(false);
    popup->clear();
    for (const QString &text : qAsConst(list))
        popup->addItem(text);
    popup->setCurrentItem(nullptr);
    popup->adjustSize();
    popup->setUpdatesEnabled(true);

    const int rowHeight = popup->sizeHintForRow(0);
    // Five entries of 16 px give a height of 84 px.
    popup->resize(anchor->width(), rowHeight * popup->count() + 4);
    popup->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    popup->show();
}

} // namespace QT_EXT
