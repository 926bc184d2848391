#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class AppWebBrowser;
class QNetworkReply;

// What a web page of a panel shows when its outside service cannot give the
// page: the notice text as the view's whole page, in place of a blank page
// or a "Loading..." that never ends. The watch follows the view's loads and,
// when the page itself does not come (no answer, an HTTP error), shows why
// with the address to change: the settings key the owner names for the
// address, or the address alone for one of the user's own sites.
class PageLoadNotice : public QObject
{
    Q_OBJECT
public:
    // `keyOf` names the settings key the address comes from; an empty key
    // for an address that is no setting.
    PageLoadNotice(AppWebBrowser *view, std::function<QString(const QUrl &)> keyOf);

    // Shows the plain text as the view's page.
    static void show(AppWebBrowser *view, const QString &text);

    // The notice shown for the last failed page; empty once a page loaded.
    QString failure() const { return m_failure; }

private:
    void onReplyFinished(QNetworkReply *reply);
    void onLoadFinished(bool ok);

    QPointer<AppWebBrowser> m_view;
    std::function<QString(const QUrl &)> m_keyOf;
    QUrl m_failedUrl;
    QString m_error;
    QString m_failure;
    bool m_noticeShown = false;
};
