#pragma once

#include <QStandardItem>

// The item of a station row in the grouped station model. It holds no text of
// its own: the model answers for it from the station record in its data.
// Station rows are put in order by the model's own sort, never by comparing
// items, so no item is less than another.
class StationStandardItem : public QStandardItem
{
public:
    StationStandardItem();
    ~StationStandardItem() override;

    bool operator<(const QStandardItem &other) const override;
    bool operator<(const StationStandardItem &other) const;
};
