#pragma once

#include <QDialog>

class LabelClick;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTextEdit;

// The program's about box: name, version, the current user, whether the copy
// is portable, the audio library's version, and a button that opens the data
// folder.
class AboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDlg(QWidget *parent = nullptr);

    static QString versionText() { return QStringLiteral("1.85"); }
    // The information text: current user, version, audio library.
    static QString informationText(const QString &userName, bool portable, const QString &libraryVersion);

    QTextEdit *textEdit() const { return m_textEdit; }
    LabelClick *iconLabel() const { return m_label; }
    QPushButton *dataFolderButton() const { return m_btOpenDataFolder; }
    QLabel *versionLabel() const { return m_labelVersion; }

public slots:
    void slot_openDataFolder();

private:
    LabelClick *m_label = nullptr;
    QLabel *m_labelName = nullptr;
    QLabel *m_labelVersion = nullptr;
    QTextEdit *m_textEdit = nullptr;
    QLabel *m_lblHelp = nullptr;
    QLabel *m_label4 = nullptr;
    QLabel *m_label2 = nullptr;
    QPushButton *m_btOpenDataFolder = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
