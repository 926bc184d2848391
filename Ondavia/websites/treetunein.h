#pragma once

#include "widgets/appwebbrowser.h"
#include "htmlviews/treerefreshbrowserframe.h"

class TuneInResolver;

// The TuneIn web site in a program view. A station's play control opens a
// pop-up whose address carries "StationId": the pop-up is never shown, the
// station's streams are looked up and the chosen one plays (web-page streams
// go to the web browser when the user agrees). F5 goes back to the home page.
class TreeTuneInView : public AppWebBrowser
{
    Q_OBJECT
public:
    explicit TreeTuneInView(QWidget *parent = nullptr);
    ~TreeTuneInView() override;

    // The site's root; empty while the TuneIn site has no address.
    static QString siteUrl();
    void loadHome();
    void playStation(const QString &address);
    TuneInResolver *resolver() const { return m_resolver; }

public slots:
    void slot_newWindow(QString address);

protected:
    QWebView *createWindow(QWebPage::WebWindowType type) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TuneInResolver *m_resolver;
};

// "TuneIn": the TuneIn view with its "Show" button, which searches the site
// for the playing station (the home page while nothing plays).
class TreeTuneInFrame : public TreeRefreshBrowserFrame
{
    Q_OBJECT
public:
    explicit TreeTuneInFrame(QWidget *parent = nullptr);

    void initPanel() override;
    void refresh() override;
    void loadUrl(const QString &url);
    // The site's "/search/?query=<text>" page, the text percent-encoded.
    void search(const QString &text);
    TreeTuneInView *tuneInView() const;

public slots:
    // A TuneIn page the window asks for.
    void openUrl(QString url);
};
