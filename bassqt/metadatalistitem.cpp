/*
 * Constructs and assigns a rule's text and type, leaving the QObject part out of each copy.
 */
#include "metadatalistitem.h"

namespace BASS {

MetaDataListItem::MetaDataListItem(QObject *parent)
    : QObject(parent)
{
}

MetaDataListItem::MetaDataListItem(const QString &text, const QString &type, QObject *parent)
    : QObject(parent)
    , m_text(text)
    , m_type(type)
{
}

// QObject cannot be copied, so the copy starts without a parent and its creator must manage its
// lifetime.
MetaDataListItem::MetaDataListItem(const MetaDataListItem &other)
    : QObject(nullptr)
    , m_text(other.m_text)
    , m_type(other.m_type)
{
}

MetaDataListItem &MetaDataListItem::operator=(const MetaDataListItem &other)
{
    m_text = other.m_text;
    m_type = other.m_type;
    return *this;
}

MetaDataListItem::~MetaDataListItem() = default;

} // namespace BASS
