/*
 * Decides by its scheme whether a link may leave the program. openOnDesktop() asks mayHandOn()
 * first and calls the opener only on a yes; a refusal is reported inside mayHandOn(), so callers
 * need no message of their own.
 */
#include "htmlviews/pagelinks.h"

#include "core/mainwindowapi.h"

#include "desktophelpers.h"

#include <QCoreApplication>
#include <QUrl>

namespace PageLinks {

bool mayHandOn(const QString &link)
{
    const QUrl url(link, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A mail address has no host, but a web address without one is refused.
    if (url.isValid()
        && (scheme == QLatin1String("mailto")
            || ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())))
        return true;
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(QCoreApplication::translate("PageLinks", "Link not opened: only web and mail "
                                                                           "addresses go to other programs (%1)")
                                      .arg(url.scheme().isEmpty() ? link.left(40) : url.scheme() + QLatin1Char(':')),
                                  10000);
    return false;
}

bool openOnDesktop(const QString &link)
{
    if (!mayHandOn(link))
        return false;
    QT_EXT::openUrl(link);
    return true;
}

} // namespace PageLinks
