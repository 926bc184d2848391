#pragma once

#include "basedialog.h"

#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Import": asks for the file to import (a station list, a station
// database, a preset or schedule file); the window decides from the path
// what to do with it.
class ImportFavsDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit ImportFavsDlg(QWidget *parent = nullptr);

    QString path() const { return m_path; }
    QLineEdit *fileEdit() const { return m_teFile; }
    QPushButton *browseButton() const { return m_btBrowse; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

    // OK only with a path typed or chosen.
    bool canAccept() override;

public slots:
    void slot_Browse();

private:
    QLabel *m_label = nullptr;
    QLineEdit *m_teFile = nullptr;
    QPushButton *m_btBrowse = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QString m_path;
};
