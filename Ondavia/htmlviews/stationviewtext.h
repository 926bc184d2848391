#pragma once

// Small helpers shared by the station list's page and its live updates.

#include <QString>

namespace StationViewText {

// A text of a station record (or any outside text) as page content: escaped
// for HTML, its braces written as character references, so it never forms
// one of the templates' tags.
QString recordText(const QString &text);

// Where a logo goes into an img element: a local path becomes a file
// address, anything naming its scheme stays.
QString logoAddress(const QString &logo);

// Whether the station has a schedule, and the schedules' summary (the
// program's own HTML).
bool isStationScheduled(const QString &stationId);
QString stationSchedulesHtml(const QString &stationId);

} // namespace StationViewText
