#pragma once

#include "widgets/appwebbrowser.h"

class QAction;
class TuneInResolver;

// A program web view for pages of the web: the track information page and
// each page of the Websites panel. Pictures and scripts stay off until
// enableWebFeatures(); a page that asks for a new window opens in place; a
// TuneIn station page link is looked up as a station (its streams listed,
// the chosen one played) instead of being loaded. A loaded lyrics page is
// shown as its lyrics alone, a feed as a table of its items (both as text);
// a "spotify:" link on a playlist-sharing page takes the page's track table
// into the playlist; any other link offers to open it as a radio station,
// in the view or in the desktop's browser.
class TreeBrowserView : public AppWebBrowser
{
    Q_OBJECT
public:
    explicit TreeBrowserView(QWidget *parent = nullptr);
    ~TreeBrowserView() override;

    // The fragment inside the main window's page template.
    void showHtml(const QString &fragment);
    // Status messages on, plug-ins as asked, pictures, scripts and
    // script-opened windows on.
    void enableWebFeatures(bool plugins);
    bool webFeaturesEnabled() const { return m_webFeatures; }

    // The link menu's entries by their data: 1 "Open as radio station",
    // 2 "Open as link", 3 "Open link in external browser"; null for none.
    QAction *actionByData(int data) const;
    // Whether a link plays as a stream (a playlist, "mms://", ".mp3",
    // ".ogg" or ".aac", letter case kept).
    static bool isStreamLink(const QString &link);
    // The lyrics of a lyrics page's text as a fragment: the repeated part
    // taken out, escaped, one "<br>" a line.
    static QString lyricsFragment(QString lyrics, const QString &repeated);
    // A feed as a table fragment (its title into title); false with the
    // parser's message in fragment when the feed is not well-formed.
    static bool feedFragment(const QString &feed, QString &fragment, QString &title);

    void loadStarted() override;
    void loadFinished(bool ok) override;
    void showStatusText(const QString &text) override;
    void linkClicked(const QUrl &url, bool &accept) override;
    // A link of the TuneIn site's host holding "radio" and "-s".
    static bool isTuneInStationLink(const QString &link);
    // Starts the look-up of the link's station; false when the link names
    // none or a look-up runs.
    bool playTuneInLink(const QString &link);
    TuneInResolver *tuneInResolver() const { return m_tuneIn; }

signals:
    // A link opened as a radio station.
    void signal_saveLink(QUrl url);

public slots:
    void slot_setHtml();
    void slot_setRSS();
    void slot_newWindow(QString address);

protected:
    QWebView *createWindow(QWebPage::WebWindowType type) override;

private:
    // A "spotify:" link: the sharing page's track table to the playlist.
    void importSharedTracks();
    // Ctrl held on a link: the text of an element the user names; false
    // when the user cancelled.
    bool probeElement();
    // The link menu; accept as the choice asks.
    void runLinkMenu(const QString &link, const QUrl &url, bool &accept);

    bool m_webFeatures = false;
    bool m_busyCursor = false;
    TuneInResolver *m_tuneIn;
    QList<QAction *> m_linkActions;
    QString m_pendingPage;
    QString m_pendingTitle;
};
