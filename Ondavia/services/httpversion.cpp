#include "services/httpversion.h"

#include "httpdownloaddlg.h"
#include "messageboxes.h"
#include "settings/appsettings.h"

#include <QStringList>

VersionNumber::VersionNumber(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 2 && parts.size() != 3)
        return;
    // A part that is no decimal number reads as 0.
    major = parts.at(0).toInt(nullptr, 10);
    minor = parts.at(1).toInt(nullptr, 10);
    if (parts.size() == 3)
        patch = parts.at(2).toInt(nullptr, 10);
}

bool VersionNumber::isNewerThan(const VersionNumber &other) const
{
    if (major != other.major)
        return major > other.major;
    if (minor != other.minor)
        return minor > other.minor;
    return patch > other.patch;
}

HttpVersion::HttpVersion(QObject *parent)
    : QObject(parent)
{
    connect(&http, &QT_EXT::QHttpExt::sig_Finished, this, &HttpVersion::slot_Ready);
}

QString HttpVersion::pageUrl()
{
    const QString server = AppSettings::GetWebServerUrl();
    return server.isEmpty() ? QString() : server + QStringLiteral("ondavia/whatsnew.html");
}

void HttpVersion::check(bool interactiveCheck)
{
    interactive = interactiveCheck;
    const QString url = pageUrl();
    if (!interactive) {
        // One silent check at a time: the client keeps the last failure's
        // text, which a reply still running would otherwise carry along.
        http.abortAll();
        if (!url.isEmpty())
            http.get(url, false);
        return;
    }
    if (url.isEmpty()) {
        parseVersion(QString());
        return;
    }
    QT_EXT::HttpDownloadDlg dialog;
    dialog.setHeading(tr("Checking") + QStringLiteral("..."));
    dialog.setPostData(url, QByteArray());
    if (dialog.execDownload(true) == 1) {
        // A silent answer that came while the dialog ran does not change
        // what this one is.
        interactive = true;
        parseVersion(dialog.responseText());
    }
}

void HttpVersion::slot_Ready(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info || info->error || !info->errorText.isEmpty())
        return;
    // A silent answer, whatever check the user started meanwhile.
    interactive = false;
    parseVersion(info->text);
}

QString HttpVersion::versionText(const QString &page)
{
    static const QString heading = QStringLiteral("<h2>Version");
    int pos = page.indexOf(heading, 0, Qt::CaseInsensitive);
    // Without the heading the text is read from the start of the page.
    pos = pos < 0 ? 0 : pos + heading.size();
    while (pos < page.size() && (page.at(pos) == QLatin1Char(' ') || page.at(pos) == QLatin1Char('\t')))
        ++pos;
    const int end = page.indexOf(QStringLiteral("</h2>"), pos);
    return end < 0 ? page.mid(pos) : page.mid(pos, end - pos);
}

void HttpVersion::parseVersion(const QString &page)
{
    const QString version = page.isEmpty() ? QString() : versionText(page);
    if (!version.isEmpty()
        && VersionNumber(version).isNewerThan(VersionNumber(QString::fromLatin1(RunningVersion)))) {
        const int end = page.indexOf(QStringLiteral("</div>"));
        const QString notes = (end < 0 ? page : page.left(end)) + QStringLiteral("</div></body></html>");
        emit signal_NewVersion(version, notes, interactive);
        return;
    }
    if (interactive)
        QT_EXT::msgInformation(tr("No new version found"));
}
