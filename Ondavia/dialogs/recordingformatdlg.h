#pragma once

#include "basedialog.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Edits what shapes the names of recordings: the file-name format with its
// placeholders, the date format of "%Date%" and the folder option. The
// caller loads the three values, runs the dialog and stores them when it is
// accepted; the dialog itself stores nothing.
class RecordingFormatDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit RecordingFormatDlg(QWidget *parent = nullptr);

    void setFormat(const QString &format);
    QString format() const;
    // An empty text counts as "dd.MMM.yyyy"; a text that is no entry leaves
    // the selection as it is.
    void setDateFormat(const QString &format);
    QString dateFormat() const;
    // Empty or "{FOLDER_STATION_NAME}": the station's name; "{FOLDER_NONE}":
    // no folder; anything else: that custom folder.
    void setFolderFormat(const QString &format);
    QString folderFormat() const;

    // OK only with a format.
    bool canAccept() override;

    // The preview of the format: today's date and time, "Station Name" for
    // the station.
    QString testText() const;

    QLabel *helpLabel() const { return m_lblHelp; }
    QLineEdit *formatEdit() const { return m_teFormat; }
    QComboBox *dateFormatsBox() const { return m_cbDateFormats; }
    QComboBox *folderTypesBox() const { return m_cbFolderTypes; }
    QLineEdit *folderEdit() const { return m_teFolder; }
    QPushButton *testButton() const { return m_btTest; }
    QDialogButtonBox *buttons() const { return m_buttonBox; }

public slots:
    void slot_helpLinkActivated(const QString &link);
    void slot_Test();
    void slot_folderTypesIndexChanged(int index);

private:
    QLabel *m_lblHelp = nullptr;
    QLabel *m_lblFormat = nullptr;
    QLineEdit *m_teFormat = nullptr;
    QPushButton *m_btTest = nullptr;
    QLabel *m_lblDateFormat = nullptr;
    QComboBox *m_cbDateFormats = nullptr;
    QLabel *m_lblFolderType = nullptr;
    QComboBox *m_cbFolderTypes = nullptr;
    QLineEdit *m_teFolder = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
