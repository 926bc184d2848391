#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QWebElement>
#include <QWebPage>
#include <QWebView>

class QLabel;
class QNetworkReply;
class QWebFrame;

namespace QT_EXT {

// The library's web view: a status label over the bottom-left corner
// (hovered links, "Loading...", "Finished"), a reduced context menu, text
// zoom with Ctrl and the wheel, optional busy cursor and load signals, link
// delegation and hand-over of downloads. initPage() installs the page once,
// on the shared network access manager (cookie jar, proxy, cache).
class WebBrowser : public QWebView
{
    Q_OBJECT
public:
    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    virtual void initPage(QWebPage *page = nullptr, bool pluginsEnabled = false, bool javascriptCanOpenWindows = false);
    virtual void onLoadStarted();
    virtual void onLoadFinished(bool ok);
    virtual void onLinkClicked(const QUrl &url, bool &accept);
    virtual void showStatusText(const QString &text);

    void setBusyCursor(bool on) { busyCursor = on; }
    void setDelegateLinks(bool on) { delegateLinks = on; }
    void setProcessEvents(bool on) { processEvents = on; }
    void enableLoadSignals() { loadSignals = true; }
    void setPluginsEnabled(bool on);
    void setUserAgent(const QString &agent);

    void openUrl(const QString &url);
    QString currentUrl() const { return url; }
    void stop();
    bool evaluateJavaScript(const QString &script);
    QWebElement documentElement();
    void blurFocusedLink();
    void showStatus(const QString &text, int timeoutMs = 0);

    bool isPageInitialized() const { return pageInitialized; }
    bool isLoaded() const { return loaded; }
    bool isLoading() const { return loading; }
    QLabel *statusBarLabel() const { return statusLabel; }

    // The file name an attachment reply offers ("" when it names none or is
    // no attachment); made safe, so that it names a file in the download
    // folder and nothing outside it. attachment is false when the reply is
    // not an attachment and must be left alone.
    static QString attachmentName(const QByteArray &contentDisposition, bool *attachment = nullptr);

signals:
    void signal_linkClicked(QUrl url);
    void signal_PageLoadStarted(WebBrowser *view);
    void signal_PageLoadFinished(WebBrowser *view);
    void signal_downloadRequested(QNetworkRequest request);
    void signal_downloadAttachment(QNetworkReply *reply, qulonglong size, QString fileName);

public slots:
    void slot_clearStatusBar();
    void slot_acceptNavigationRequest(QWebFrame *frame, QNetworkRequest request, QWebPage::NavigationType type,
                                      bool &accept);
    void slot_LoadStarted();
    void slot_LoadFinished(bool ok);
    void slot_LinkClicked(QUrl url);
    void slot_Cancel();
    void slot_StatusBarMessage(QString text);
    void slot_linkHovered(QString link, QString title, QString textContent);
    void slot_startDownload(QNetworkRequest request);
    void slot_startDownload(QNetworkReply *reply);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QLabel *statusLabel = nullptr;
    QString url;
    bool delegateLinks = false;
    bool pageInitialized = false;
    bool loaded = false;
    bool loading = false;
    bool loadSignals = false;
    bool busyCursor = false;
    bool processEvents = false;
    QWebElement nullElement;
    bool cursorPushed = false;
};

} // namespace QT_EXT
