#pragma once

#include "webbrowser.h"

#include <QStringList>
#include <QWebPage>

class AppBrowserPage : public QWebPage
{
    Q_OBJECT
public:
    explicit AppBrowserPage(QObject *parent) : QWebPage(parent) {}
};

// The web view of the player's script-driven pages. The page's script sees
// the view as the window object "AppBrowserEvents" (its slots as methods, the
// properties "json" and "html"); script lines asked for before the page has
// loaded wait and run, in order, one second after the load.
class AppBrowser : public QT_EXT::WebBrowser
{
    Q_OBJECT
    Q_PROPERTY(QString json READ jsonText WRITE setJsonText)
    Q_PROPERTY(QString html READ htmlText WRITE setHtmlText)
public:
    static constexpr int QueuedScriptDelayMs = 1000;

    explicit AppBrowser(QWidget *parent = nullptr);
    // A load still running ends when the page goes: its reports must not
    // reach a view half taken down.
    ~AppBrowser() override;

    void onLoadStarted() override;
    void onLoadFinished(bool ok) override;

    void runScript(const QString &script);
    bool isPageLoaded() const { return m_pageLoaded; }
    QString jsonText() const { return m_json; }
    void setJsonText(const QString &text) { m_json = text; }
    QString htmlText() const { return m_html; }
    void setHtmlText(const QString &text) { m_html = text; }
    bool isUrlSet() const { return m_urlSet; }
    void markUrlSet() { m_urlSet = true; }
    // Scripts waiting for the end of the load.
    QStringList pendingScripts() const { return m_pendingScripts; }

signals:
    void signal_NotifyServer(uint value);
    void signal_loadProgress(QString text);
    void signal_browserReady();

public slots:
    void slot_connectEvents();
    void slot_NotifyServer(uint value);
    void slot_loadProgress(int percent);
    void slot_execJavaScripts();

protected:
    bool m_showLoadProgress = true;

private:
    bool m_pageLoaded = false;
    bool m_urlSet = false;
    QString m_json;
    QString m_html;
    QStringList m_pendingScripts;
};
