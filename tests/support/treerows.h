#pragma once

// The first-column texts of a tree's top rows, in the order the user sees
// them.

#include <QStringList>
#include <QTreeWidget>

namespace TestSupport {

inline QStringList rowNames(const QTreeWidget &tree)
{
    QStringList names;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        names << tree.topLevelItem(i)->text(0);
    return names;
}

inline QStringList rowNames(const QTreeWidget *tree)
{
    return rowNames(*tree);
}

} // namespace TestSupport
