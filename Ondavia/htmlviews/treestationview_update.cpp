// Changes to a shown page of the HTML station list, made in place through
// the page's script functions and its document element.

#include "htmlviews/treestationview.h"

#include "presets/preset.h"

void TreeStationView::setListenImage(const QString &, int) {}

void TreeStationView::updateLogo(const QString &, bool) {}

void TreeStationView::updateStreamInfo(const Preset &) {}

void TreeStationView::updateOtherStreams(const Preset &) {}

void TreeStationView::updateStationDetails(const Preset &) {}

void TreeStationView::updateComment(const Preset &, const QString &) {}

void TreeStationView::updateFavoriteMark(const QString &, bool) {}

void TreeStationView::updateScheduleIcon(const QString &, bool) {}

void TreeStationView::scrollToStation(const QString &) {}

QString TreeStationView::scriptString(const QString &text)
{
    return text;
}
