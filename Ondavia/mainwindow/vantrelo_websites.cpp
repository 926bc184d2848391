/*
 * Opens the weather dialog for a place, a page or address in the websites panel, and a track text
 * in the track panel. A missing websites panel, or an empty place or track text, ends the call
 * without a message, and showWebsitesPage then returns null.
 */
#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "trackinfo.h"
#include "weather/weatherdlg.h"
#include "websites/treesearchbrowserframe.h"

void Vantrelo::showWeather(const QString &place)
{
    if (place.isEmpty())
        return;
    WeatherDlg dialog(place, this);
    dialog.exec();
}

TreeSearchBrowserFrame *Vantrelo::websitesPanel() const
{
    return qobject_cast<TreeSearchBrowserFrame *>(categoryPanel(BrowserCategory::Websites));
}

QWidget *Vantrelo::showWebsitesPage(int page)
{
    TreeSearchBrowserFrame *websites = websitesPanel();
    if (!websites)
        return nullptr;
    showPanel(BrowserCategory::Websites, false);
    return websites->showPage(page);
}

void Vantrelo::openInWebsitesPanel(const QString &url)
{
    TreeSearchBrowserFrame *websites = websitesPanel();
    if (!websites)
        return;
    websites->openUrl(url);
    showPanel(BrowserCategory::Websites, false);
}

void Vantrelo::addTrackToPlaylist(const QString &track)
{
    showTrackInPlaylist(track, 0, false);
}

void Vantrelo::showTrackInPlaylist(const QString &text, int position, bool flag)
{
    if (text.isEmpty())
        return;
    // The first " - " splits the text: "A - B - C" gives artist "A" and title "B - C", the + 3
    // below skipping the separator. Without one the whole text becomes the artist and no title is
    // set.
    const int dash = text.indexOf(QStringLiteral(" - "));
    auto record = QSharedPointer<BASS::TrackInfo>::create();
    record->createUniqueID();
    record->setTrackID(record->uniqueID());
    record->setName(text, flag);
    record->setArtist(dash < 0 ? text : text.left(dash).trimmed());
    if (dash >= 0)
        record->setTitle(text.mid(dash + 3).trimmed());
    showInTrackPanel(BASS::TrackHash{{record->trackID(), record}}, position, false);
}
