/*
 * Keeps a tree row's title in a string allocated on first use.
 */
#include "presets/treeitem.h"

#include <QString>

TreeItem::TreeItem(int type)
    : m_type(type)
{
}

TreeItem::~TreeItem() = default;

void TreeItem::setTitle(const QString &text)
{
    // Assigning into the existing string keeps pointers from title() valid.
    if (!m_title)
        m_title = std::make_unique<QString>(text);
    else
        *m_title = text;
}
