#pragma once

#include "settings/searchhistory.h"

#include <QComboBox>

class QLineEditEx;

// The editable box of the search dialog: its list offers the saved searches
// of a list (each item names its record), its line edit is the program's
// paste-and-go edit. Picking an item, or paste-and-go, emits signal_Go;
// Ctrl+Down emits signal_Menu; refilling the list emits nothing.
class SearchComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit SearchComboBox(QWidget *parent = nullptr);

    // Refills the list from the saved searches: one item per distinct text
    // (the first record of it), sorted, none selected, the edit emptied.
    void setHistory(const SavedSearchList &list);
    void setHintText(const QString &text);
    bool isTextEmpty() const;
    QString editText() const;
    QLineEditEx *edit() const { return m_edit; }

signals:
    void signal_Go();
    void signal_Menu();

public slots:
    void slot_indexChanged(const QString &text);
    void slot_DeselectText();
    void slot_PasteAndGo();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Ctrl+Down typed into the line edit, which would take it for itself.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

public:
    void showPopup() override;
    void hidePopup() override;

private:
    QLineEditEx *m_edit = nullptr;
    bool filling = false;
};
