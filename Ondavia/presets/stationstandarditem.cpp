#include "stationstandarditem.h"

#include <QDebug>

StationStandardItem::StationStandardItem() = default;

StationStandardItem::~StationStandardItem() = default;

bool StationStandardItem::operator<(const QStandardItem &) const
{
    qDebug() << "QStandardItem::operator<";
    return false;
}

bool StationStandardItem::operator<(const StationStandardItem &) const
{
    qDebug() << "StationStandardItem::operator<";
    return false;
}
