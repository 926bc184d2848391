// Drawing a page of the HTML station list: the page head, the column
// headers, one block per station and the page end with the paging links,
// and the small fragments a row is made of.

#include "htmlviews/treestationview.h"

#include "presets/preset.h"

void TreeStationView::showPage(int, bool) {}

void TreeStationView::buildStationRow(QString &, Preset &, int) {}

QString TreeStationView::buildGenresHtml(const Preset &)
{
    return QString();
}

QString TreeStationView::buildGenreTagsHtml(const Preset &)
{
    return QString();
}

void TreeStationView::buildClearFilterLink(QString &) {}

void TreeStationView::buildBitratesHtml(QString &, const Preset &) {}

void TreeStationView::buildStreamsHtml(QString &, const Preset &) {}

QString TreeStationView::pageRangeTitle(const Preset &, const Preset &)
{
    return QString();
}

void TreeStationView::buildHeader(QString &, const QString &, int, int) {}

void TreeStationView::buildColumnHeaders(QString &) {}

QString TreeStationView::buildScheduledIcon(const QString &)
{
    return QString();
}

void TreeStationView::buildPageTemplate(QString &) {}

void TreeStationView::buildPageEnd(QString &) {}

void TreeStationView::buildCacheLink(QString &, const QString &, const QString &) {}

void TreeStationView::pageEndHook(QString &) {}

void TreeStationView::fillRowExtras(Preset &, QString &) {}

void TreeStationView::pageDoneHook(QString &) {}

void TreeStationView::buildExtraColumnHeaders(QString &) {}

void TreeStationView::extraColumnText(const Preset &, QString &) {}

void TreeStationView::extraColumnValue(int, QString &) {}

void TreeStationView::buildExtraColumns(const Preset &, QString &, int &) {}

void TreeStationView::buildOtherStreamsLink(QString &, const Preset *) {}
