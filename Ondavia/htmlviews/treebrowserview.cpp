#include "htmlviews/treebrowserview.h"

#include "core/mainwindowapi.h"
#include "htmlviews/newbrowserwindow.h"
#include "htmlviews/webbrowserpage.h"
#include "settings/appsettings.h"
#include "tunereply.h"
#include "websites/tuneinresolver.h"

#include <QUrl>
#include <QWebSettings>

TreeBrowserView::TreeBrowserView(QWidget *parent)
    : AppWebBrowser(parent), m_tuneIn(new TuneInResolver(this, TuneInResolver::LinkLookUp))
{
    settings()->setAttribute(QWebSettings::AutoLoadImages, false);
    settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
}

TreeBrowserView::~TreeBrowserView() = default;

void TreeBrowserView::showHtml(const QString &fragment)
{
    QString page = WebBrowserPage::pageShell();
    page.replace(QLatin1String("{BODY}"), fragment);
    markContentFromProgram();
    setHtml(page, QUrl());
}

void TreeBrowserView::enableWebFeatures(bool plugins)
{
    enableStatusMessages();
    QWebSettings *web = settings();
    web->setAttribute(QWebSettings::PluginsEnabled, plugins);
    web->setAttribute(QWebSettings::AutoLoadImages, true);
    web->setAttribute(QWebSettings::JavascriptEnabled, true);
    web->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
    m_webFeatures = true;
}

QWebView *TreeBrowserView::createWindow(QWebPage::WebWindowType type)
{
    Q_UNUSED(type)
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(tr("Downloading") + QStringLiteral("..."), 0);
    return hiddenNewWindow([this](const QString &address) { slot_newWindow(address); });
}

void TreeBrowserView::slot_newWindow(QString address)
{
    load(QUrl(address));
}

bool TreeBrowserView::isTuneInStationLink(const QString &link)
{
    const QString host = QUrl(AppSettings::instance().GetTuneInSearchUrl().trimmed()).host();
    if (host.isEmpty())
        return false;
    return link.indexOf(host) > 0 && link.indexOf(QLatin1String("radio")) > 0 && link.indexOf(QLatin1String("-s")) > 0;
}

bool TreeBrowserView::playTuneInLink(const QString &link)
{
    QT_EXT::TuneReply::Ids ids;
    if (!QT_EXT::TuneReply::idsFromLink(link, &ids))
        return false;
    return m_tuneIn->start(ids);
}

void TreeBrowserView::linkClicked(const QUrl &url, bool &accept)
{
    const QString link = url.toString();
    if (isTuneInStationLink(link)) {
        accept = false;
        playTuneInLink(link);
        return;
    }
    AppWebBrowser::linkClicked(url, accept);
}
