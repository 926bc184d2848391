#pragma once

#include "qtbassobject.h"

#include <QtGlobal>

#include <memory>

class QString;

// The record behind a row of a browser tree (TreeBase): the row's type, a
// 64-bit value the tree keeps with the row and an optional title. Type 1 is
// the paging row (the row offering more results); every other type belongs
// to the tree that made the row. The station trees use the subclass
// TreeStationItem, which adds the station's data.
class TreeItem : public QT_BASS::Object
{
public:
    // The type of the row that offers the next page of results.
    static constexpr int PagingRow = 1;

    explicit TreeItem(int type);
    ~TreeItem() override;

    TreeItem(const TreeItem &) = delete;
    TreeItem &operator=(const TreeItem &) = delete;

    int type() const { return m_type; }

    qint64 payload() const { return m_payload; }
    void setPayload(qint64 value) { m_payload = value; }

    // The title string is made by the first setTitle and lives as long as
    // the record; title() is null until then.
    void setTitle(const QString &text);
    const QString *title() const { return m_title.get(); }
    bool hasTitle() const { return m_title != nullptr; }

private:
    int m_type;
    qint64 m_payload = 0;
    std::unique_ptr<QString> m_title;
};
