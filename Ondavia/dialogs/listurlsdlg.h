#pragma once

#include "basedialog.h"

class QDialogButtonBox;
class QListWidget;

// "Streams": a list of entries, each a text with a stream-type icon and a
// hidden data text; the caller reads the data of the entry chosen.
class ListURLsDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT

public:
    explicit ListURLsDlg(QWidget *parent = nullptr);

    // Appends an entry; entries keep the order they were added in.
    void addEntry(const QString &text, const QString &data, const QString &typeName);
    // The data of the current entry; empty without one.
    QString selectedData() const;

    QListWidget *list() const { return m_list; }
    QDialogButtonBox *buttons() const { return m_buttonBox; }

private:
    QListWidget *m_list = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
