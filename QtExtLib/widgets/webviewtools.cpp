/*
 * Holds the stateless helpers that web views share, so that zoom, context menu and frame look-ups
 * behave alike in each. Those that take a view or page check it first and do nothing, or return a
 * null or false result, when it is absent.
 */
#include "webviewtools.h"

#include <QAction>
#include <QMenu>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include "menurunner.h"

namespace QT_EXT {

int wheelZoomSteps(int angleDelta)
{
    // Integer division in C++ rounds toward zero, as wanted for both steps.
    return (angleDelta / 8) / 15;
}

void zoomTextBySteps(QWebView *view, int steps)
{
    if (!view || steps == 0)
        return;
    // From 0.35, one step down would give 0.25 and is raised to 0.3.
    view->setTextSizeMultiplier(qMax(MinimumTextSizeMultiplier, view->textSizeMultiplier() + steps * 0.1));
}

bool showReducedContextMenu(QWebView *view, const QPoint &globalPos)
{
    if (!view || !view->page())
        return false;
    QMenu *menu = view->page()->createStandardContextMenu();
    if (!menu)
        menu = new QMenu;
    // clear() deletes only actions the menu owns; the ones added below belong to the page and
    // outlive the menu.
    menu->clear();
    for (QWebPage::WebAction action : {QWebPage::Copy, QWebPage::CopyImageToClipboard, QWebPage::Paste,
                                       QWebPage::Reload, QWebPage::Back, QWebPage::Forward}) {
        menu->addSeparator();
        if (QAction *pageAction = view->pageAction(action))
            menu->addAction(pageAction);
    }
    // The menu is deleted right after this call, so execMenu() must not return while it is open.
    execMenu(menu, globalPos);
    delete menu;
    return true;
}

QWebElement currentDocumentElement(QWebPage *page)
{
    if (!page || !page->currentFrame())
        return QWebElement();
    return page->currentFrame()->documentElement();
}

bool runScriptInCurrentFrame(QWebPage *page, const QString &script)
{
    if (!page || !page->currentFrame() || page->currentFrame()->documentElement().isNull())
        return false;
    page->currentFrame()->evaluateJavaScript(script);
    return true;
}

void blurFocusedLink(QWebPage *page)
{
    if (!page || !page->currentFrame())
        return;
    QWebFrame *frame = page->currentFrame();
    QWebElement focused = frame->findFirstElement(QStringLiteral("a:focus"));
    // The script runs on the element itself, so "this" is the focused link.
    if (!focused.isNull())
        focused.evaluateJavaScript(QStringLiteral("this.blur();"));
    frame->setFocus();
}

QString urlForLog(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

bool opensInDesktopBrowser(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

} // namespace QT_EXT
