/*
 * Wraps the designer form of the login: the caller may fill in the fields first, runs the dialog,
 * and reads them back through the getters once it was accepted. Nothing is checked or stored here,
 * so an empty name or password comes back as it is.
 */
#include "services/lastfm_logindlg.h"

#include "ui_lastfm_logindlg.h"

LastFM_LoginDlg::LastFM_LoginDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::LastFM_LoginDlgClass>())
{
    ui->setupUi(this);
    setWindowTitle(tr("Login"));
    const QString heading =
        QStringLiteral("<style>background-color: white;</style>"
                       "<div align=\"center\"><b>%1 %2</b><br><br>%3<img src=\"%4/lastfm_logo.jpg\"></div>")
            .arg(tr("Welcome to"), QStringLiteral("Ondavia"), tr("Enter your login for LastFM"),
                 QStringLiteral("qrc:/Vantrelo/Resources/"));
    ui->lblHeading->setText(heading);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &LastFM_LoginDlg::slot_Accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &LastFM_LoginDlg::slot_Reject);
}

// Defined here, where the form's class is complete: the header only declares it, and the
// unique_ptr needs the full type to delete it.
LastFM_LoginDlg::~LastFM_LoginDlg() = default;

QString LastFM_LoginDlg::userName() const
{
    return ui->teUserName->text();
}

void LastFM_LoginDlg::setUserName(const QString &name)
{
    ui->teUserName->setText(name);
}

QString LastFM_LoginDlg::password() const
{
    return ui->tePassword->text();
}

void LastFM_LoginDlg::setPassword(const QString &password)
{
    ui->tePassword->setText(password);
}

bool LastFM_LoginDlg::savePassword() const
{
    return ui->chkSavePassword->isChecked();
}

void LastFM_LoginDlg::slot_Accept()
{
    accept();
}

void LastFM_LoginDlg::slot_Reject()
{
    reject();
}
