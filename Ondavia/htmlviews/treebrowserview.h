#pragma once

#include "htmlviews/appwebbrowser.h"

class TuneInResolver;

// A program web view for pages of the web: the track information page and
// each page of the Websites panel. Pictures and scripts stay off until
// enableWebFeatures(); a page that asks for a new window opens in place; a
// TuneIn station page link is looked up as a station (its streams listed,
// the chosen one played) instead of being loaded.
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

    void linkClicked(const QUrl &url, bool &accept) override;
    // A link of the TuneIn site's host holding "radio" and "-s".
    static bool isTuneInStationLink(const QString &link);
    // Starts the look-up of the link's station; false when the link names
    // none or a look-up runs.
    bool playTuneInLink(const QString &link);
    TuneInResolver *tuneInResolver() const { return m_tuneIn; }

public slots:
    void slot_newWindow(QString address);

protected:
    QWebView *createWindow(QWebPage::WebWindowType type) override;

private:
    bool m_webFeatures = false;
    TuneInResolver *m_tuneIn;
};
