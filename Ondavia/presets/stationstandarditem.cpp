/*
 * Answers less-than between station items with false after a debug message, so sorting by item
 * comparison treats station rows as equal.
 */
#include "stationstandarditem.h"
#include "logcategories.h"

#include <QDebug>

StationStandardItem::StationStandardItem() = default;

StationStandardItem::~StationStandardItem() = default;

bool StationStandardItem::operator<(const QStandardItem &) const
{
    qCDebug(lcStations) << "QStandardItem::operator<";
    return false;
}

bool StationStandardItem::operator<(const StationStandardItem &) const
{
    qCDebug(lcStations) << "StationStandardItem::operator<";
    return false;
}
