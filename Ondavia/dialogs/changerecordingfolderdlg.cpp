/*
 * Lays out two folder fields by hand, fills them from the settings and writes them back when OK is
 * pressed. The constructor builds and connects the controls first and reads the settings last.
 * Both browse buttons share browse(), which changes a field's text and nothing else, so a picked
 * folder reaches the settings only through slot_Accepted. The Open buttons work on the stored
 * folders instead and end the dialog as Cancel does.
 */
#include "dialogs/changerecordingfolderdlg.h"

#include "desktophelpers.h"
#include "settings/appsettings.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// proposeDefaults only picks which getters fill the fields; OK stores what the fields hold in
// either mode.
ChangeRecordingFolderDlg::ChangeRecordingFolderDlg(bool proposeDefaults, QWidget *parent)
    : QDialog(parent)
    , m_proposeDefaults(proposeDefaults)
{
    setObjectName(QStringLiteral("ChangeRecordingFolderDlgClass"));
    resize(541, 175);
    // Set before the children are made, so they inherit the 9 points and makeLabel only adds bold.
    QFont small = font();
    small.setPointSize(9);
    setFont(small);
    setWindowTitle(tr("Recording Folders"));

    auto *gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);

    auto makeLabel = [this](const QString &name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        return label;
    };
    auto makeButton = [this](const QString &name, const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        return button;
    };
    lblMusicFolder = makeLabel(QStringLiteral("lblMusicFolder"), tr("Music Folder"));
    teMusicFolder = new QLineEdit(this);
    teMusicFolder->setObjectName(QStringLiteral("teMusicFolder"));
    btBrowseMusicFolder = makeButton(QStringLiteral("btBrowseMusicFolder"), tr("..."));
    btBrowseMusicFolder->setMaximumSize(24, 24);
    btOpenMusicFolder = makeButton(QStringLiteral("btOpenMusicFolder"), tr("Open"));
    btOpenMusicFolder->setMaximumWidth(140);
    lblVideoFolder = makeLabel(QStringLiteral("lblVideoFolder"), tr("Video Folder"));
    teVideoFolder = new QLineEdit(this);
    teVideoFolder->setObjectName(QStringLiteral("teVideoFolder"));
    btBrowseVideoFolder = makeButton(QStringLiteral("btBrowseVideoFolder"), tr("..."));
    btBrowseVideoFolder->setMaximumSize(24, 24);
    btOpenVideoFolder = makeButton(QStringLiteral("btOpenVideoFolder"), tr("Open"));
    btOpenVideoFolder->setMaximumWidth(140);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    gridLayout->addWidget(lblMusicFolder, 0, 0);
    gridLayout->addWidget(teMusicFolder, 1, 0);
    gridLayout->addWidget(btBrowseMusicFolder, 1, 1);
    gridLayout->addWidget(btOpenMusicFolder, 1, 2);
    gridLayout->addWidget(lblVideoFolder, 2, 0);
    gridLayout->addWidget(teVideoFolder, 3, 0);
    gridLayout->addWidget(btBrowseVideoFolder, 3, 1);
    gridLayout->addWidget(btOpenVideoFolder, 3, 2);
    gridLayout->addWidget(buttonBox, 5, 0);

    connect(btBrowseMusicFolder, &QPushButton::clicked, this, &ChangeRecordingFolderDlg::slot_BrowseMusicFolder);
    connect(btBrowseVideoFolder, &QPushButton::clicked, this, &ChangeRecordingFolderDlg::slot_BrowseVideoFolder);
    connect(btOpenMusicFolder, &QPushButton::clicked, this, &ChangeRecordingFolderDlg::slot_OpenMusicFolder);
    connect(btOpenVideoFolder, &QPushButton::clicked, this, &ChangeRecordingFolderDlg::slot_OpenVideoFolder);
    // OK goes to slot_Accepted and not straight to accept(), as the folders have to be stored
    // before the dialog closes.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &ChangeRecordingFolderDlg::slot_Accepted);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    AppSettings &settings = AppSettings::instance();
    const QString music = m_proposeDefaults ? settings.GetDefaultMusicFolder(true) : settings.GetMusicRecordingsFolder();
    const QString video = m_proposeDefaults ? settings.GetDefaultVideoFolder(true) : settings.GetVideoRecordingsFolder();
    // Shown with the platform's separators: on Windows "C:/Music" appears as "C:\Music", elsewhere
    // the path is unchanged. OK passes the text on in this form.
    teMusicFolder->setText(QDir::toNativeSeparators(music));
    teVideoFolder->setText(QDir::toNativeSeparators(video));
}

// The folder dialog opens at the path now in the field. A cancelled dialog returns an empty
// string, and the field then keeps its text.
void ChangeRecordingFolderDlg::browse(QLineEdit *edit, const QString &caption)
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, caption, edit->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks | QFileDialog::DontUseNativeDialog);
    if (!folder.isEmpty())
        edit->setText(QDir::toNativeSeparators(folder));
    edit->setFocus();
}

void ChangeRecordingFolderDlg::slot_BrowseMusicFolder()
{
    browse(teMusicFolder, tr("Recording Folder"));
}

void ChangeRecordingFolderDlg::slot_BrowseVideoFolder()
{
    browse(teVideoFolder, tr("Video Folder"));
}

// Opens the folder held in the settings, not the text in the field. reject() then closes the
// dialog, so edits made in either field are dropped.
void ChangeRecordingFolderDlg::slot_OpenMusicFolder()
{
    QT_EXT::openLocalFile(AppSettings::instance().GetMusicRecordingsFolder());
    reject();
}

void ChangeRecordingFolderDlg::slot_OpenVideoFolder()
{
    QT_EXT::openLocalFile(AppSettings::instance().GetVideoRecordingsFolder());
    reject();
}

// An empty field means no change: its stored folder stays while the other field is still written.
// With music empty and video "D:\Clips", only the video folder is set. The dialog ends accepted
// even with both fields empty.
void ChangeRecordingFolderDlg::slot_Accepted()
{
    const QString music = teMusicFolder->text();
    const QString video = teVideoFolder->text();
    AppSettings &settings = AppSettings::instance();
    if (!music.isEmpty())
        settings.SetMusicRecordingsFolder(music);
    if (!video.isEmpty())
        settings.SetVideoRecordingsFolder(video);
    accept();
}
