#pragma once
// The browser of the main window. It catches the links a directory page is
// about to follow (see linkcatching.h): a TuneIn play link or station page
// starts the TuneIn look-up, a stream or playlist goes to the main program
// (signal_station, "||||" and the address), an Octoshape link is refused on
// the status line, and the page stays where it was. Everything else browses. A page's new windows go to one hidden
// companion view, which opens nothing itself.

#include "browserview.h"
#include "linkcatching.h"
#include "streamitem.h"

#include <QPointer>

class QLabel;
class TuneInLookup;

// Receives the new windows of the main browser. It loads nothing: an
// http(s) address on the TuneIn directory's host or a sub-domain goes to the
// desktop's web browser, every other address is dropped.
class HiddenBrowserView : public BrowserView
{
    Q_OBJECT
public:
    explicit HiddenBrowserView(QWidget *parent);
    bool acceptNavigation(const QUrl &url, bool isMainFrame) override;
};

class AppBrowser : public BrowserView
{
    Q_OBJECT
public:
    explicit AppBrowser(QWidget *parent = nullptr);
    ~AppBrowser() override;

    // The label that shows the page's status texts (not owned).
    void setStatusLine(QLabel *label);
    void showStatus(const QString &text);
    HiddenBrowserView *hiddenView() const { return m_hidden; }
    TuneInLookup *tuneInLookup() const { return m_tuneIn; }

    // A stream or playlist address as a station of its own.
    void sendStreamUrl(const QString &url);

    bool acceptNavigation(const QUrl &url, bool isMainFrame) override;
    QWebEnginePage *createWindow(QWebEnginePage::WebWindowType type) override;

signals:
    void signal_station(const StreamItem &item);

private:
    QPointer<QLabel> m_statusLine;
    QPointer<HiddenBrowserView> m_hidden;
    TuneInLookup *m_tuneIn;
};
