#pragma once

#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebElement>
#include <QWebPage>
#include <QWebView>
#include <functional>

class QLabel;
class QNetworkReply;
class QWebFrame;
class NewBrowserWindow;

// The page object of every program web view: it decides which navigation
// requests its view sees before the engine follows them (link clicks, and
// any request that points at a stream, a playlist or an artist page).
class AppWebBrowserPage : public QWebPage
{
    Q_OBJECT
public:
    explicit AppWebBrowserPage(QObject *parent = nullptr);

    // Whether a request of that type for that address goes to the view first.
    static bool isOfferedToView(const QString &url, NavigationType type);
    // The makers' artist page address ("?artist=" on the web server); pages
    // that link to artist pages use the same. Empty while the web server has
    // no address.
    static QString artistPageAddress();

signals:
    void signal_acceptNavigationRequest(QWebFrame *frame, QNetworkRequest request, QWebPage::NavigationType type,
                                        bool &accept);

public slots:
    void slot_unsupportedContent(QNetworkReply *reply);

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;
};

// The program's web view. Every HTML view derives from it: navigation
// requests reach linkClicked() (derived views take internal links and
// stream links there), what no hook takes goes out as signal_linkClicked,
// and what nobody refuses the engine loads. Status texts and load progress
// go to a status label or to the main window's status bar; Ctrl and the
// wheel zoom the text.
class AppWebBrowser : public QWebView
{
    Q_OBJECT
public:
    explicit AppWebBrowser(QWidget *parent = nullptr);
    ~AppWebBrowser() override;

    // The web engine sets itself up on its first page, first load, first
    // style sheet and first script (tens of milliseconds: its style, script
    // and media engines, its caches, the fonts). A page of its own, never
    // shown and thrown away, goes through all of that with the given HTML,
    // so the program's first real pages cost only their own work. Once.
    static void warmUpEngine(const QString &html);

    virtual void enableStatusMessages();
    virtual void loadStarted();
    virtual void loadFinished(bool ok);
    // Every request the page offers; set accept to false to take it.
    virtual void linkClicked(const QUrl &url, bool &accept);
    virtual void showStatusText(const QString &text);

    void setStatusLabel(QLabel *label) { m_statusLabel = label; }
    QLabel *statusLabel() const { return m_statusLabel; }
    void setDelegateAllLinks(bool on) { m_delegateAllLinks = on; }
    // Called right before the program puts HTML text of its own into the
    // view: that load then starts without signal_PageLoadStarted.
    void markContentFromProgram() { m_contentFromProgram = true; }
    void stopLoading();

    bool isPageLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }
    bool statusMessagesEnabled() const { return m_statusMessages; }

    void blurFocusedLink();
    QWebElement documentElement();
    // Runs the script in the shown page; false when no document is shown.
    bool evaluateJavaScript(const QString &script);

signals:
    void signal_linkClicked(QUrl url, bool &accept);
    void signal_PageLoadStarted(AppWebBrowser *view);
    void signal_PageLoadFinished(AppWebBrowser *view);
    void signal_titleChanged(QString title);

public slots:
    void slot_LoadStarted();
    void slot_LoadFinished(bool ok);
    void slot_LinkClicked(QUrl url);
    void slot_Cancel();
    void slot_StatusBarMessage(QString text);
    void slot_linkHovered(QString link, QString title, QString textContent);
    void slot_loadProgress(int progress);
    void slot_acceptNavigationRequest(QWebFrame *frame, QNetworkRequest request, QWebPage::NavigationType type,
                                      bool &accept);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    // For views that catch pages asking for a new window (call it from
    // createWindow): the first time it shows "Downloading..." and makes one
    // hidden NewBrowserWindow whose addresses go to onAddress; that window
    // is returned for this and every later request.
    NewBrowserWindow *hiddenNewWindow(std::function<void(const QString &)> onAddress);

private:
    QLabel *m_statusLabel = nullptr;
    bool m_delegateAllLinks = false;
    bool m_statusMessages = false;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_contentFromProgram = false;
    QWebElement m_emptyElement;
    QPointer<NewBrowserWindow> m_newWindow;
};
