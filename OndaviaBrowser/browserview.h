#pragma once
// The browser program's web view: a page of QtWebEngine with an optional
// browser bar (buttons and the "Address" box) above it.
//
// Every navigation of the page and its frames first goes through
// acceptNavigation (signal beforeNavigate; a subclass may cancel it), and a
// page's request for a new window through createWindow (signal newWindow).
// "app:" links are never followed: they go to onAppLink. Script dialogs
// (alert, confirm, prompt) use the program's message and input boxes, with
// the page's text as it wrote it; script errors are silent; plug-ins are
// off, images on. A download the page offers goes to the desktop's web
// browser (http and https only), and the status text says so.

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <QWebEnginePage>

class QComboBox;
class QMenu;
class QToolBar;
class QWebEngineDownloadItem;
class QWebEngineView;
class BrowserBar;
class BrowserView;

// The page of a BrowserView: hands its questions to the view.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    BrowserPage(BrowserView *view, QWebEngineProfile *profile);

    // The console text that the link script sends for a caught
    // "javascript:" link, followed by the link.
    static const QString LinkMarker;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    BrowserView *m_view;
};

class BrowserView : public QWidget
{
    Q_OBJECT
public:
    explicit BrowserView(QWidget *parent = nullptr, bool showBar = false);
    ~BrowserView() override;

    QWebEnginePage *page() const;
    BrowserBar *bar() const { return m_bar; }

    void navigate(const QString &url);
    QString currentUrl() const;
    QString title() const { return m_title; }
    bool isBusy() const { return m_loading; }
    // The web view itself, whose pointer shows the busy cursor while a page
    // loads.
    QWebEngineView *webView() const { return m_web; }

    // Set on the view that receives a page's new window.
    void setNewWindowTarget(bool on) { m_newWindowTarget = on; }
    bool isNewWindowTarget() const { return m_newWindowTarget; }

    // Browser commands (the bar's buttons).
    void goBack();
    void goForward();
    void goHome();
    void refresh();
    void stop();
    void search();
    void print();
    // Text size 0 (smallest) to 4 (largest); 2 is the normal size.
    int textSize() const { return m_textSize; }
    void setTextSize(int size);
    // The next size, or the previous one; wraps within 0 to 4.
    void cycleTextSize(bool previous);
    void viewSource();
    void findText();
    void saveAs();
    void showProperties();
    // Goes back (forward) that many pages at once.
    void goBackSteps(int steps);
    void goForwardSteps(int steps);

    // The history entries a Back (Forward) menu lists, nearest first, at
    // most nine: title (or address) and address.
    QList<QPair<QString, QUrl>> historyEntries(bool back) const;

    // Decides on one navigation; false cancels it. Emits beforeNavigate,
    // and turns "app:" links into onAppLink.
    virtual bool acceptNavigation(const QUrl &url, bool isMainFrame);
    // A page asks for a new window; null refuses it.
    virtual QWebEnginePage *createWindow(QWebEnginePage::WebWindowType type);

signals:
    void beforeNavigate(const QUrl &url, bool &cancel);
    void newWindow(QWebEnginePage::WebWindowType type);
    void titleChanged(const QString &title);
    void statusText(const QString &text);
    void navigationDone(const QString &url);

protected:
    virtual void onAppLink(const QString &rest) { Q_UNUSED(rest) }

private:
    void showBusyCursor(bool busy);
    void addressEntered(const QString &text);
    // A download the page offers: handed to the desktop's web browser
    // (http and https) or refused, said on the status line.
    void handOnDownload(QWebEngineDownloadItem *download);
    void updateHistoryButtons();

    QWebEngineView *m_web = nullptr;
    BrowserBar *m_bar = nullptr;
    QString m_title;
    int m_textSize = 2;
    bool m_loading = false;
    bool m_newWindowTarget = false;
};

// The bar above the page: Back and Forward (with their history menus),
// Stop, Refresh, Home, Search, Print, Font size, View source, Find, Save,
// Properties and the about menu, then the "Address" box with the last 25
// typed addresses, newest first. Alt+D puts the focus into the address box.
class BrowserBar : public QWidget
{
    Q_OBJECT
public:
    explicit BrowserBar(BrowserView *view);

    QComboBox *addressBox() const { return m_address; }
    QAction *action(const QString &name) const;
    void setAddress(const QString &url);
    void setBackEnabled(bool on);
    void setForwardEnabled(bool on);

signals:
    void addressEntered(const QString &text);

private:
    void fillHistoryMenu(QMenu *menu, bool back);
    // An address typed or picked in the box: to the top of the list, and on.
    void takeAddress(const QString &typed);

    BrowserView *m_view;
    QToolBar *m_tools;
    QComboBox *m_address;
    QMenu *m_backMenu;
    QMenu *m_forwardMenu;
};
