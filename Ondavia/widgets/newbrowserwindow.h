#pragma once

#include <QString>
#include <QWebPage>
#include <QWebView>

class QNetworkReply;

// The page of a hidden new window: it loads nothing but "about:blank" and
// reports every other address it was asked to load.
class NewWindowBrowserPage : public QWebPage
{
    Q_OBJECT
public:
    explicit NewWindowBrowserPage(QObject *parent = nullptr);

signals:
    void signal_newWindow(QString url);

public slots:
    void slot_unsupportedContent(QNetworkReply *reply);

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;
};

// A web view that stands in for a window a page asks for; it is kept at
// zero size and never shown (see AppWebBrowser::hiddenNewWindow).
class NewBrowserWindow : public QWebView
{
    Q_OBJECT
public:
    explicit NewBrowserWindow(QWidget *parent = nullptr);

    NewWindowBrowserPage *windowPage() const { return m_page; }

private:
    NewWindowBrowserPage *m_page;
};
