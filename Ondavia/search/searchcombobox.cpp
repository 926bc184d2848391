/*
 * Ties an editable combo box to its own line edit so that picking a history item and pasting both
 * end in signal_Go. setHistory and slot_indexChanged share the filling flag, which keeps index
 * changes caused by a refill silent. Ctrl+Down is caught in two places, keyPressEvent for the box
 * and eventFilter for the edit, and both raise signal_Menu.
 */
#include "search/searchcombobox.h"

#include "settings/appsettings.h"
#include "widgets/qlineeditex.h"
#include "widgets/scopedflag.h"

#include <QKeyEvent>
#include <QStandardItemModel>

SearchComboBox::SearchComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    m_edit = new QLineEditEx;
    setLineEdit(m_edit);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEditEx::signal_Go, this, &SearchComboBox::slot_PasteAndGo);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { slot_indexChanged(itemText(index)); });
    QFont font = m_edit->font();
    AppSettings::instance().GetFont(font, 2);
    m_edit->setFont(font);
}

void SearchComboBox::setHistory(const SavedSearchList &list)
{
    // Raised before clear(), because clearing, the first addItem and setCurrentIndex(-1) can each
    // change the current index and would otherwise emit signal_Go.
    ScopedFlag fill(&filling, true);
    clear();
    for (const SearchHistoryPtr &entry : list) {
        // Case counts: "Jazz" and "jazz" both get an item, a second "Jazz" is skipped.
        if (!entry || findText(entry->text(), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
            continue;
        // The item data is the record's address as a number; it does not keep the record alive.
        addItem(entry->text(), QVariant::fromValue<quint64>(reinterpret_cast<quintptr>(entry.data())));
    }
    m_edit->clear();
    model()->sort(0, Qt::AscendingOrder);
    setCurrentIndex(-1);
    m_edit->clear();
}

void SearchComboBox::setHintText(const QString &text)
{
    m_edit->setHintText(text);
}

bool SearchComboBox::isTextEmpty() const
{
    return m_edit->text().isEmpty();
}

QString SearchComboBox::editText() const
{
    return m_edit->text();
}

void SearchComboBox::slot_indexChanged(const QString &)
{
    if (!filling)
        emit signal_Go();
}

void SearchComboBox::slot_DeselectText()
{
    m_edit->deselect();
}

void SearchComboBox::slot_PasteAndGo()
{
    // Cleared first so that the clipboard text replaces the old text instead of being inserted at
    // the cursor.
    m_edit->clear();
    m_edit->paste();
    emit signal_Go();
}

namespace {

bool isMenuKey(const QKeyEvent *event)
{
    // The modifiers must equal Ctrl exactly, so Ctrl+Shift+Down does not match.
    return event->key() == Qt::Key_Down && event->modifiers() == Qt::ControlModifier;
}

} // namespace

void SearchComboBox::keyPressEvent(QKeyEvent *event)
{
    if (isMenuKey(event)) {
        emit signal_Menu();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool SearchComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress && isMenuKey(static_cast<QKeyEvent *>(event))) {
        emit signal_Menu();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void SearchComboBox::contextMenuEvent(QContextMenuEvent *event)
{
    QComboBox::contextMenuEvent(event);
}

void SearchComboBox::showPopup()
{
    QComboBox::showPopup();
}

void SearchComboBox::hidePopup()
{
    // Closing the list must not select the text just chosen.
    m_edit->skipNextSelectAll();
    QComboBox::hidePopup();
}
