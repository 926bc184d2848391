/*
 * Asks for a file path, typed or picked with a file chooser, and keeps it for the caller. The
 * chooser only fills the edit field; canAccept() copies the field to m_path, so path() is empty
 * until OK has been tried.
 */
#include "dialogs/importfavsdlg.h"

#include "desktophelpers.h"
#include "settings/appsettings.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ImportFavsDlg::ImportFavsDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("ImportFavsDlgClass"));
    resize(353, 89);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_label = new QLabel(tr("File"), this);
    m_label->setObjectName(QStringLiteral("label"));
    grid->addWidget(m_label, 0, 0);
    m_teFile = new QLineEdit(this);
    m_teFile->setObjectName(QStringLiteral("teFile"));
    grid->addWidget(m_teFile, 1, 0);
    m_btBrowse = new QPushButton(tr("Browse"), this);
    m_btBrowse->setObjectName(QStringLiteral("btBrowse"));
    grid->addWidget(m_btBrowse, 1, 1);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_buttonBox, 2, 0);
    setTabOrder(m_teFile, m_btBrowse);
    setTabOrder(m_btBrowse, m_buttonBox);

    setWindowTitle(tr("Import"));
    setButtonBox(m_buttonBox, m_teFile);
    addEllipsis(m_btBrowse);
    connect(m_btBrowse, &QPushButton::clicked, this, &ImportFavsDlg::slot_Browse);
}

bool ImportFavsDlg::canAccept()
{
    // The text is taken as typed, with no test that the file exists. An empty field refuses the
    // OK.
    m_path = m_teFile->text();
    return !m_path.isEmpty();
}

void ImportFavsDlg::slot_Browse()
{
    // The chooser opens in the database folder, or in the current directory if none is set.
    QString folder = AppSettings::instance().GetDatabaseFolder();
    if (folder.isEmpty())
        folder = QDir::currentPath();
    const QString chosen = QT_EXT::getOpenFileName(this, tr("Import"), folder,
                                                   tr("XML files (*.xml);;Database Files (*.sqlite)"));
    // An empty result leaves the text typed so far untouched. A chosen path is shown with the
    // platform's separators, so on Windows "C:/a.xml" becomes "C:\a.xml".
    if (!chosen.isEmpty())
        m_teFile->setText(QDir::toNativeSeparators(chosen));
    m_teFile->setFocus();
}

