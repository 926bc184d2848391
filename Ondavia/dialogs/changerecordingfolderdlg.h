#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QDialogButtonBox;

// "Recording Folders": the audio and video recordings folders, shown and
// changed. Proposing defaults, it shows (and makes) the default folders, as
// when a recording cannot use the folder set.
class ChangeRecordingFolderDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ChangeRecordingFolderDlg(bool proposeDefaults, QWidget *parent = nullptr);

    QLineEdit *musicFolderEdit() const { return teMusicFolder; }
    QLineEdit *videoFolderEdit() const { return teVideoFolder; }
    QDialogButtonBox *buttons() const { return buttonBox; }

public slots:
    void slot_BrowseMusicFolder();
    void slot_BrowseVideoFolder();
    void slot_OpenMusicFolder();
    void slot_OpenVideoFolder();
    void slot_Accepted();

private:
    void browse(QLineEdit *edit, const QString &caption);

    bool m_proposeDefaults = false;
    QLabel *lblMusicFolder = nullptr;
    QLineEdit *teMusicFolder = nullptr;
    QPushButton *btBrowseMusicFolder = nullptr;
    QPushButton *btOpenMusicFolder = nullptr;
    QLabel *lblVideoFolder = nullptr;
    QLineEdit *teVideoFolder = nullptr;
    QPushButton *btBrowseVideoFolder = nullptr;
    QPushButton *btOpenVideoFolder = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
