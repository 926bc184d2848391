/*
 * Answers for a station row from its shared station record, or from texts stored on the row when
 * it has no record, and compares such rows for sorting in a tree widget. The setters fill the
 * stored texts at any time, but a record takes precedence over them in the accessors that know
 * both sources. The source tests and the row comparison are built on these accessors, so they
 * follow the same choice. Values without a stored text, such as play count and dates, fall back to
 * zero, false or an unset value.
 */
#include "treestationitem.h"
#include "logcategories.h"

#include "preset.h"

#include <QDebug>
#include <QTreeWidget>

TreeStationItem::TreeStationItem(int type)
    : TreeItem(type)
{
}

TreeStationItem::~TreeStationItem() = default;

void TreeStationItem::store(std::unique_ptr<QString> &member, const QString &text)
{
    // The string is allocated once and overwritten afterwards, so unused texts cost one null
    // pointer each.
    if (!member)
        member = std::make_unique<QString>(text);
    else
        *member = text;
}

void TreeStationItem::setGroupName(const QString &name) { store(m_name, name); }
void TreeStationItem::setGroupKey(const QString &country) { store(m_country, country); }
void TreeStationItem::setStateText(const QString &text) { store(m_state, text); }
void TreeStationItem::setGenreText(const QString &text) { store(m_genre, text); }
void TreeStationItem::setCommentText(const QString &text) { store(m_comment, text); }
void TreeStationItem::setLogoText(const QString &text) { store(m_logo, text); }
void TreeStationItem::setUrlText(const QString &text) { store(m_url, text); }
void TreeStationItem::setWebsiteText(const QString &text) { store(m_website, text); }
void TreeStationItem::setOptionsText(const QString &text) { store(m_options, text); }
void TreeStationItem::setCustomTagText(const QString &text) { store(m_customTag, text); }
void TreeStationItem::setDirectoryText(const QString &text) { store(m_directoryText, text); }
QString TreeStationItem::optionsText() const { return textOf(m_options); }

QMap<int, QTreeWidgetItem *> &TreeStationItem::childMap()
{
    // The map stays at the same address until the item is destroyed, so callers may keep the
    // reference. It holds plain row pointers and does not delete the rows.
    if (!m_childMap)
        m_childMap = std::make_unique<QMap<int, QTreeWidgetItem *>>();
    return *m_childMap;
}

QMap<QString, QTreeWidgetItem *> &TreeStationItem::childMap2()
{
    if (!m_childMap2)
        m_childMap2 = std::make_unique<QMap<QString, QTreeWidgetItem *>>();
    return *m_childMap2;
}

QString TreeStationItem::name() const { return m_preset ? m_preset->stationName() : textOf(m_name); }
QString TreeStationItem::country() const { return m_preset ? m_preset->country() : textOf(m_country); }
QString TreeStationItem::countryState() const { return m_preset ? m_preset->countryState() : textOf(m_state); }
QString TreeStationItem::genre() const { return m_preset ? m_preset->genre() : textOf(m_genre); }
QString TreeStationItem::tags() const { return m_preset ? m_preset->tags() : textOf(m_tags); }
QString TreeStationItem::comment() const { return m_preset ? m_preset->comment() : textOf(m_comment); }
QString TreeStationItem::logo() const { return m_preset ? m_preset->logoPath(false) : textOf(m_logo); }
QString TreeStationItem::website() const { return m_preset ? m_preset->website() : textOf(m_website); }
QString TreeStationItem::customTag() const { return m_preset ? m_preset->customTag() : textOf(m_customTag); }
QString TreeStationItem::listenUrl() const { return m_preset ? m_preset->currentListenUrl() : textOf(m_url); }

QString TreeStationItem::streamUrl() const
{
    // The URL text of a row without a record is returned whole; the cut at the bar applies to
    // record URLs.
    if (!m_preset)
        return textOf(m_url);
    QString url = m_preset->currentUrl();
    // Index 0 means the current URL. An index at or beyond the stream count also keeps it, so a
    // stale index cannot read past the list.
    if (m_streamIndex > 0 && m_streamIndex < m_preset->streamCount())
        url = m_preset->streams().at(m_streamIndex)->url();
    // For example, "abc|def" gives "abc", and a URL without a bar is returned unchanged.
    const int bar = url.indexOf(QLatin1Char('|'));
    return bar >= 0 ? url.left(bar) : url;
}

QString TreeStationItem::stationId() const { return m_preset ? m_preset->stationId() : QString(); }
QString TreeStationItem::bitrateText() const { return m_preset ? m_preset->bitrateText() : QString(); }

int TreeStationItem::bitrateNumber() const
{
    // "128 kbps" has its space at 3, so "128" is read and gives 128. A text without a space is
    // read whole, and one that is no number gives 0, as does a row without a record.
    const QString text = bitrateText();
    const int space = text.indexOf(QLatin1Char(' '));
    bool ok = false;
    const int value = (space > 0 ? text.left(space) : text).toInt(&ok, 10);
    return ok ? value : 0;
}

int TreeStationItem::playCount() const { return m_preset ? m_preset->played() : 0; }
QDateTime TreeStationItem::dateAdded() const { return m_preset ? m_preset->dateAdded() : QDateTime(); }
QDateTime TreeStationItem::lastPlayed() const { return m_preset ? m_preset->lastPlayed() : QDateTime(); }
bool TreeStationItem::hasMetadata() const { return m_preset && m_preset->hasMetadata(); }
bool TreeStationItem::usesLastUrl() const { return m_preset && m_preset->useLastUrl(); }
bool TreeStationItem::isFavorite() const { return m_preset && m_preset->isFavorite(); }

void TreeStationItem::setFavorite(bool on)
{
    if (m_preset)
        m_preset->setFavorite(on);
}

bool TreeStationItem::isExternal() const { return m_preset ? m_preset->isExternal() : hasDirectoryText(); }
// This and the two URL tests below are false without a record, whatever texts the row holds. False
// here therefore does not prove that there is a comment.
bool TreeStationItem::commentIsEmpty() const { return m_preset && m_preset->comment().isEmpty(); }
bool TreeStationItem::hasListenUrl() const { return m_preset && !listenUrl().isEmpty(); }
bool TreeStationItem::hasWebsite() const { return m_preset && !website().isEmpty(); }
QString TreeStationItem::directoryText() const { return textOf(m_directoryText); }
bool TreeStationItem::hasDirectoryText() const { return m_directoryText && !m_directoryText->isEmpty(); }

bool TreeStationItem::isLastFM() const
{
    // Only the Last.fm scheme counts here, not the site's address.
    const QLatin1String scheme("lastfm://");
    return streamUrl().contains(scheme) || listenUrl().contains(scheme);
}

bool TreeStationItem::isLive365() const
{
    return Preset::isLive365Url(streamUrl()) || Preset::isLive365Url(listenUrl());
}

bool TreeStationItem::isShoutcast() const
{
    return Preset::isShoutcastUrl(streamUrl()) || Preset::isShoutcastUrl(listenUrl());
}

bool TreeStationItem::isActive() const
{
    // State 3 is not active, so a range test from 1 to 4 would be wrong.
    return m_rowState == 1 || m_rowState == 2 || m_rowState == 4;
}

// ---- tree-widget rows -------------------------------------------------------------

StationTreeWidgetItem::StationTreeWidgetItem(QTreeWidget *tree, TreeStationItem *item)
    : QTreeWidgetItem(tree)
    , m_item(item)
{
}

StationTreeWidgetItem::StationTreeWidgetItem(QTreeWidgetItem *parent, TreeStationItem *item)
    : QTreeWidgetItem(parent)
    , m_item(item)
{
}

StationTreeWidgetItem::~StationTreeWidgetItem()
{
    qCDebug(lcStations) << "~StationTreeWidgetItem()";
}

namespace {

// Unset times sort first.
bool earlier(const QDateTime &a, const QDateTime &b)
{
    // True only for an unset a against a set b. Two unset times are not earlier than each other,
    // as a sort needs.
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && b.isValid();
    return a < b;
}

int rankedBitrate(int bitrate)
{
    // Values above 999 are scaled down, so 128000 ranks level with 128, while 320 stays 320.
    return bitrate > 999 ? bitrate / 1000 : bitrate;
}

} // namespace

bool StationTreeWidgetItem::operator<(const QTreeWidgetItem &other) const
{
    // A tree can also hold plain rows, which have no station item; those are compared by the base
    // class.
    const auto *row = dynamic_cast<const StationTreeWidgetItem *>(&other);
    if (!row) {
        qCDebug(lcStations) << "StationTreeWidgetItem::operator< bad cast " << "the other row is no station row";
        return QTreeWidgetItem::operator<(other);
    }
    // setStationItem accepts null, so both pointers are tested before they are used.
    if (!m_item || !row->m_item)
        return QTreeWidgetItem::operator<(other);
    // With a paging row on either side the answer is false before any column is read.
    if (m_item->type() == 1 || row->m_item->type() == 1)
        return false;
    const TreeStationItem &a = *m_item;
    const TreeStationItem &b = *row->m_item;
    // A row outside a tree has no sort column and is compared by name.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    switch (column) {
    case 0:
        return QString::localeAwareCompare(a.name(), b.name()) < 0;
    case 1:
        // Compared as numbers, since as texts "128" would come before "64".
        return rankedBitrate(a.bitrateNumber()) < rankedBitrate(b.bitrateNumber());
    case 3:
        return QString::localeAwareCompare(a.country(), b.country()) < 0;
    case 4:
        // Ascending puts rows without metadata first; rows that agree are equal.
        return !a.hasMetadata() && b.hasMetadata();
    case 5:
        return QString::localeAwareCompare(a.genre(), b.genre()) < 0;
    case 6:
        return earlier(a.lastPlayed(), b.lastPlayed());
    case 7:
        return earlier(a.dateAdded(), b.dateAdded());
    default:
        // Columns without an order of their own, such as 2, compare the cell contents.
        return QTreeWidgetItem::operator<(other);
    }
}
