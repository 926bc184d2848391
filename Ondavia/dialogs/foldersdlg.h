#pragma once

#include "basedialog.h"

#include <QList>
#include <QMap>
#include <QStringList>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// "Folders": renames favourite folders. Each row keeps the name it had when
// the dialog was filled; folderChanges() lists former and new names.
class FoldersDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit FoldersDlg(QWidget *parent = nullptr);
    ~FoldersDlg() override;

    void setFolders(const QStringList &names);
    // Former name -> present name of every row that was changed.
    QMap<QString, QString> folderChanges() const;

    bool canAccept() override;

    QListWidget *list() const { return m_list; }
    QLineEdit *edit() const { return m_edit; }
    QPushButton *updateButton() const { return m_update; }

public slots:
    void slot_textChanged(const QString &text);
    void slot_Update();

private:
    QListWidget *m_list = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_update = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QList<QListWidgetItem *> m_changed;
};
