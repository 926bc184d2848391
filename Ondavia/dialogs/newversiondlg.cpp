/*
 * Offers the user a newer version, with notes handed over through setInfo(), and lets them fetch
 * it, visit the site or leave. A download is one chain: the user picks a target file, packageUrl()
 * builds the address from the settings, the package is fetched to that file, and verifyPackage()
 * compares it with the published checksum before the user is told to install it. Links in the
 * notes and the website button are passed to the desktop. Once a target is chosen the dialog ends
 * with accept(), whether or not the download worked.
 */
#include "dialogs/newversiondlg.h"

#include "desktophelpers.h"
#include "httpdownloaddlg.h"
#include "messageboxes.h"
#include "settings/appsettings.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

NewVersionDlg::NewVersionDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NewVersionDlgClass"));
    setWindowTitle(tr("New Version"));
    resize(523, 428);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setTextFormat(Qt::RichText);
    // The notes come from the web: the label follows no link by itself.
    lblInfo->setOpenExternalLinks(false);
    connect(lblInfo, &QLabel::linkActivated, this, [](const QString &link) { openNotesLink(link); });
    btWebsite = new QPushButton(tr("&Website"), this);
    btWebsite->setObjectName(QStringLiteral("btWebsite"));
    btDownload = new QPushButton(tr("&Download and Install"), this);
    btDownload->setObjectName(QStringLiteral("btDownload"));
    btCancel = new QPushButton(tr("&Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    layout->addWidget(lblInfo);
    layout->addWidget(btWebsite);
    layout->addWidget(btDownload);
    layout->addWidget(btCancel);

    connect(btDownload, &QPushButton::clicked, this, &NewVersionDlg::slot_Download);
    connect(btWebsite, &QPushButton::clicked, this, &NewVersionDlg::slot_Website);
    connect(btCancel, &QPushButton::clicked, this, &NewVersionDlg::slot_Cancel);
}

void NewVersionDlg::setInfo(const QString &version, const QString &info)
{
    // The window does not show this value: it is kept for version(), so whatever the user should
    // read about the version has to be in the info text.
    m_version = version;
    setWindowTitle(tr("New Version Found"));
    lblInfo->setText(info);
}

bool NewVersionDlg::openNotesLink(const QString &link)
{
    const QUrl url(link);
    // A relative link has an empty scheme and is refused here like any foreign one; the false
    // result is the caller's only sign that nothing was opened.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

QString NewVersionDlg::packageUrl()
{
    const QString server = AppSettings::GetWebServerUrl();
    if (server.isEmpty())
        return QString();
    QString path = AppSettings::instance().GetSetupPackagePath();
    // The server address has to bring its own trailing slash, because the two parts are simply
    // joined: a path "/files/a.deb" becomes "files/a.deb" and is appended as it is.
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    QString url = server + path;
    // The portable package differs only in its name: "ondavia_setup_x.deb" turns into
    // "ondavia_portable_setup_x.deb". A path without "ondavia_setup" stays as it was.
    if (AppSettings::instance().IsPortable())
        url.replace(QStringLiteral("ondavia_setup"), QStringLiteral("ondavia_portable_setup"));
    return url;
}

QString NewVersionDlg::checksumFromText(const QString &text)
{
    // Such a file usually reads "digest  filename", so the text is cut at the first run of blanks.
    // Lower case matters because fileChecksum() yields lower-case hex and the two are compared as
    // plain strings.
    const QString word = text.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toLower();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(word).hasMatch() ? word : QString();
}

QString NewVersionDlg::fileChecksum(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the device through to its end; a read error gives an empty result instead of the
    // digest of half a file.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool NewVersionDlg::verifyPackage(const QString &url, const QString &path)
{
    QT_EXT::HttpDownloadDlg sumDialog(this);
    sumDialog.setShowErrors(false);
    sumDialog.setUrl(url + QStringLiteral(".sha256"));
    const QString expected = sumDialog.execDownload(false) == 1
        ? checksumFromText(sumDialog.responseText()) : QString();
    // Both sides are empty when they fail, and two empty strings are equal, so the check for an
    // empty expected value is what keeps a missing checksum from passing as a match.
    return !expected.isEmpty() && expected == fileChecksum(path);
}

void NewVersionDlg::slot_Download()
{
    const QString path = QT_EXT::getSaveFileName(this, tr("Application File"),
        AppSettings::instance().GetCacheFilePath(QStringLiteral("setup.deb")),
        tr("Debian Packages (*.deb)"));
    if (path.isEmpty())
        return;
    // With no server configured this is empty, has no scheme, and therefore ends in the HTTPS
    // message below.
    const QString url = packageUrl();
    // The package is only ever fetched over HTTPS.
    if (QUrl(url).scheme().toLower() != QLatin1String("https")) {
        QT_EXT::msgCritical(tr("The package can only be downloaded over HTTPS."), url, this);
        accept();
        return;
    }
    QT_EXT::HttpDownloadDlg download(this);
    download.setDownloadFile(url, path, true, true);
    if (download.execDownload(true) == 1 && QFileInfo::exists(path)) {
        if (verifyPackage(url, path)) {
            // Installed with the package manager; this program starts nothing.
            QT_EXT::msgInformation(tr("The package was saved. Install it with your package manager."),
                                   QDir::toNativeSeparators(path), this);
            QT_EXT::openLocalFile(QFileInfo(path).absolutePath());
        } else {
            QFile::remove(path);
            QT_EXT::msgCritical(tr("The downloaded package did not match its checksum and was deleted."),
                                QDir::toNativeSeparators(path), this);
        }
    }
    accept();
}

void NewVersionDlg::slot_Website()
{
    const QString server = AppSettings::GetWebServerUrl();
    if (!server.isEmpty())
        QDesktopServices::openUrl(QUrl(server + QStringLiteral("ondavia.aspx")));
}

void NewVersionDlg::slot_Cancel()
{
    reject();
}
