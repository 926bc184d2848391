// Changing a shown station row in place: the page's own script functions
// (changeImageSrc, changeInnerHtml, ...) called with the row element's id,
// or elements found by id selector and given new content. Every operation
// first checks that the station is in this view.
//
// Ids reach the page percent-encoded (elementId), so an id never ends a
// script string or a selector; values are written as script strings
// (scriptString); texts of a station record, and any text handed in from
// outside, are escaped for HTML before they become element content.

#include "htmlviews/treestationview.h"

#include "htmlviews/stationviewtext.h"

#include "presets/preset.h"
#include "settings/appsettings.h"

#include <QWebElement>

namespace {

constexpr int CommentLength = 120;
constexpr int StateDownloading = 4;

} // namespace

namespace {

// name('prefix_<encoded id>','value')
QString scriptCall(const char *function, const char *prefix, const QString &stationId, const QString &value)
{
    return QLatin1String(function) + QLatin1String("('")
        + WebBrowserPage::elementId(QLatin1String(prefix), stationId) + QLatin1String("','")
        + TreeStationView::scriptString(value) + QLatin1String("')");
}

} // namespace

using StationViewText::logoAddress;
using StationViewText::recordText;

void TreeStationView::setListenImage(const QString &stationId, int state)
{
    Preset *preset = findStation(stationId);
    if (!preset || preset->state() == state)
        return;
    preset->setState(state);
    const bool stop = state == StateDownloading || preset->isActive();
    evaluateJavaScript(scriptCall("changeImageSrc", "idListenImage", stationId, stop ? m_imageStop : m_imagePlay));
}

void TreeStationView::updateLogo(const QString &stationId, bool redraw)
{
    Preset *preset = findStation(stationId);
    if (!preset)
        return;
    QString logo;
    stationLogo(*preset, logo);
    if (logo.isEmpty())
        return;
    preset->setLogo(logo);
    if (redraw)
        refresh();
    else
        evaluateJavaScript(scriptCall("changeImageSrc", "idStationLogo", stationId, logoAddress(logo)));
}

void TreeStationView::updateStreamInfo(const Preset &preset)
{
    const QString id = preset.stationId();
    if (!containsStation(id))
        return;
    QString streams = QStringLiteral("{STATION_STREAM_TYPES}");
    buildStreamsHtml(streams, preset);
    evaluateJavaScript(scriptCall("changeInnerHtml", "idStreamType", id, streams));
    QString bitrates = QStringLiteral("{STATION_BITRATES}");
    buildBitratesHtml(bitrates, preset);
    evaluateJavaScript(scriptCall("changeInnerHtml", "idBitrate", id, bitrates));
    // A title is plain text: the page takes it as it stands.
    evaluateJavaScript(scriptCall("changeElemTitle", "idListenURL", id, preset.currentUrl()));
}

void TreeStationView::updateOtherStreams(const Preset &preset)
{
    const QString id = preset.stationId();
    if (!containsStation(id))
        return;
    QString link = QStringLiteral("{OTHER_STREAMS}");
    buildOtherStreamsLink(link, &preset);
    evaluateJavaScript(scriptCall("changeInnerHtml", "idOtherStreams", id, link));
}

void TreeStationView::updateStationDetails(const Preset &preset)
{
    const QString id = preset.stationId();
    if (!containsStation(id))
        return;
    QWebElement document = documentElement();
    if (document.isNull())
        return;

    const QString country = preset.country();
    QString place = QStringLiteral(
        "<a href=\"{STATION_COUNTRY_URL}\"><img class=\"clsFlagImage\" src=\"{STATION_COUNTRY_FLAG}\"></a>"
        "<div style=\"display:inline;margin-top:0px;padding-left:3px\">{STATION_COUNTRY}</div>");
    replaceTag(place, "{STATION_COUNTRY}", recordText(country));
    replaceTag(place, "{STATION_COUNTRY_FLAG}",
               country.size() > 1 ? recordText(AppSettings::instance().GetFlagPath(country, true)) : QString());
    replaceTagWithLink(place, "{STATION_COUNTRY_URL}", QStringLiteral("cmd18"), country);

    const std::pair<const char *, QString> parts[] = {
        {"idStationName", QStringLiteral("<b>%1</b>").arg(recordText(preset.stationName()))},
        {"idStationGenre", buildGenreTagsHtml(preset)},
        {"idStationCountry", place},
        {"idStationComment", QStringLiteral("<i>%1</i>").arg(recordText(preset.shortComment(CommentLength)))},
    };
    for (const auto &part : parts) {
        QWebElement element = document.findFirst(idSelector(elementId(QLatin1String(part.first), id)));
        if (element.isNull())
            return;
        element.setInnerXml(part.second);
    }
    updateLogo(id, false);
}

void TreeStationView::updateComment(const Preset &preset, const QString &text)
{
    const QString id = preset.stationId();
    if (!containsStation(id))
        return;
    QWebElement document = documentElement();
    if (document.isNull())
        return;
    QWebElement element = document.findFirst(idSelector(elementId(QStringLiteral("idStationComment"), id)));
    if (element.isNull())
        return;
    // The text comes from a look-up or a now-playing text: never markup.
    element.setInnerXml(recordText(text.isEmpty() ? preset.shortComment(CommentLength) : text));
}

void TreeStationView::updateFavoriteMark(const QString &stationId, bool favorite)
{
    Preset *preset = findStation(stationId);
    if (!preset)
        return;
    preset->setFavorite(favorite);
    evaluateJavaScript(scriptCall("changeInnerText", "idAddToFavorites", stationId,
                                  favorite ? m_textRemoveFavorite : m_textAddFavorite));
    evaluateJavaScript(scriptCall(
        "changeInnerHtml", "idFavoritesImage", stationId,
        favorite ? QStringLiteral("<img src=\"%1\" class=\"clsFavImage\" title=\"\">").arg(m_imageFavorite) : QString()));
}

void TreeStationView::updateScheduleIcon(const QString &stationId, bool scheduled)
{
    if (!containsStation(stationId))
        return;
    QWebElement document = documentElement();
    if (document.isNull())
        return;
    QWebElement element = document.findFirst(idSelector(elementId(QStringLiteral("idScheduledImage"), stationId)));
    if (element.isNull())
        return;
    element.setInnerXml(scheduled || StationViewText::isStationScheduled(stationId) ? buildScheduledIcon(stationId) : QString());
    evaluateJavaScript(QStringLiteral("initToolTips()"));
}

void TreeStationView::scrollToStation(const QString &stationId)
{
    Preset *preset = findStation(stationId);
    if (!preset)
        return;
    if (preset->page() != currentPage()) {
        // The station is drawn on another page: narrow the list to it
        // (page 1 of the narrowed list follows shortly).
        clearFilterState(false);
        applyTextFilter(preset->stationName(), FilterName);
        return;
    }
    if (isFiltered())
        clearFilterState(true);
    evaluateJavaScript(QStringLiteral("scrollToStation('%1')")
                           .arg(scriptString(elementId(QStringLiteral("idStationLogo"), stationId))));
}
