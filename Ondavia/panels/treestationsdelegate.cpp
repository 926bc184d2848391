/*
 * Draws station cells in a tree view, column by column. paint() finds the station behind an index,
 * lets the base class draw the selection or hover background, then sends the cell by column id to
 * paintTextCell() or paintBadge(), or back to the base class. The painter's pen set in paint()
 * carries over into paintTextCell(), so the two have to be changed together. Logos are loaded from
 * within painting through ensureLogo(), which remembers failures in mutable members because
 * painting is const.
 */
#include "treestationsdelegate.h"

#include "drawbadge.h"
#include "presets/preset.h"
#include "panels/stationsmodel.h"
#include "settings/appsettings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QTextOption>

// The theme is read once here, so a later change of the setting does not reach a delegate that
// already exists.
TreeStationsDelegate::TreeStationsDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_theme(AppSettings::instance().GetStyleTheme())
{
}

TreeStationsDelegate::~TreeStationsDelegate() = default;

QSize TreeStationsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

void TreeStationsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    // Cells never draw a focus frame.
    cell.state &= ~QStyle::State_HasFocus;
    const QColor commentColor = m_theme == 2 ? QColor(159, 220, 223, 255) : QColor(Qt::blue);
    // An enabled cell takes the Active colours even when its window is not the active one; the
    // Inactive group is not used.
    const QPalette::ColorGroup group = (cell.state & QStyle::State_Enabled) ? QPalette::Active
                                                                            : QPalette::Disabled;
    // Pen, brush, font and render hints changed below belong to the view's painter. Each way out
    // of this method needs its own restore(), the early return for rows without a station
    // included.
    painter->save();
    auto *model = qobject_cast<StationsModel *>(const_cast<QAbstractItemModel *>(index.model()));
    // Another kind of model fails the cast and ends up, like an index without a station, in the
    // standard painting below.
    Preset *station = model ? model->presetFromIndex(index) : nullptr;
    if (!station) {
        QStyledItemDelegate::paint(painter, cell, index);
        painter->restore();
        return;
    }
    painter->setPen(cell.palette.color(group, QPalette::Text));
    painter->setBrush(cell.palette.brush(group, QPalette::Window));
    const bool selected = cell.state & QStyle::State_Selected;
    if (selected || (cell.state & QStyle::State_MouseOver)) {
        // Only the selection or hover background.
        const bool hidden = model->isTextHidden();
        // The flag sits in the model, not in this call. It is put back to its earlier value before
        // the switch, because the cell's text is read from the same model through index.data()
        // further down.
        model->setTextHidden(true);
        QStyledItemDelegate::paint(painter, cell, index);
        model->setTextHidden(hidden);
        if (selected && m_classicWindows)
            painter->setPen(cell.palette.color(group, QPalette::HighlightedText));
    }
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // The switch works on the model's column id, not on the index's column number, so the cases do
    // not depend on the position of a column.
    const int columnId = model->columnAt(index.column());
    switch (columnId) {
    case StationsModel::ColumnName:
    case StationsModel::ColumnLocation:
    case StationsModel::ColumnMeta:
        paintTextCell(painter, cell, index, *station, columnId, commentColor);
        break;
    case StationsModel::ColumnBitrate:
    case StationsModel::ColumnStreamTypes:
    case StationsModel::ColumnPlayed:
        paintBadge(painter, cell, index, *station, columnId);
        break;
    default:
        // For a selected or hovered cell this is the second base-class pass: the first ran with
        // the text hidden, this one paints the cell with the model's usual text setting.
        QStyledItemDelegate::paint(painter, cell, index);
        break;
    }
    painter->restore();
}

// Takes the station non-const because loadLogo() works on the station itself. Example: location
// "a.png" fails and is stored under the station's id; the next paint finds the same location and
// returns false without loading. Once the location is "b.png" the comparison fails and one new
// attempt is made.
bool TreeStationsDelegate::ensureLogo(Preset &station) const
{
    if (station.hasLogoPixmap())
        return true;
    // A logo that is not there stays missing until its location changes;
    // the disk is not asked again on every paint.
    const QString key = station.stationId();
    const auto missing = m_missingLogos.constFind(key);
    if (missing != m_missingLogos.constEnd() && *missing == station.logoLocation())
        return false;
    // Counted before the outcome is known, so successful loads are included.
    ++m_logoLoads;
    station.loadLogo();
    if (station.hasLogoPixmap()) {
        // Drops an entry left over from an earlier location that failed.
        m_missingLogos.remove(key);
        return true;
    }
    m_missingLogos.insert(key, station.logoLocation());
    return false;
}

void TreeStationsDelegate::paintTextCell(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index, Preset &station, int columnId,
                                         const QColor &commentColor) const
{
    const QVariant fontValue = index.data(Qt::FontRole);
    const QFont font = fontValue.isValid() ? qvariant_cast<QFont>(fontValue) : option.font;
    QFont commentFont(font);
    commentFont.setItalic(true);
    // The comment is italic and never bold, even when the row's own font is bold. Its width
    // therefore has to be measured with metrics of its own further down.
    commentFont.setBold(false);
    const QFontMetrics metrics(font);

    QTextOption textOption;
    textOption.setWrapMode(QTextOption::NoWrap);
    const Qt::Alignment alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    textOption.setAlignment(alignment);
    const QString text = index.data(Qt::DisplayRole).toString();

    QSize iconSize(14, 14);
    if (columnId == StationsModel::ColumnName)
        iconSize = index.data(StationsModel::DecorationSizeRole).toSize();
    else if (columnId == StationsModel::ColumnLocation)
        iconSize = QSize(16, 14);
    painter->setFont(font);

    const QRect cell = option.rect;
    // Only a value of exactly AlignVCenter centres the icon; with a further flag set it starts at
    // the cell's top. Example: a cell with top 100 and height 30 and an icon 14 high give 100 +
    // (30 - 14) / 2 = 108, and the location column then adds 4 for 112.
    int iconTop = alignment == Qt::AlignVCenter ? cell.top() + (cell.height() - iconSize.height()) / 2
                                                : cell.top();
    if (columnId == StationsModel::ColumnLocation)
        iconTop += 4;
    const QRect iconRect(cell.left() + 2, iconTop, iconSize.width(), iconSize.height());
    QRect textRect(cell);
    // QRect::right() is left + width - 1. With the cell at 0 and an icon 16 wide, the icon covers
    // 2 to 17 and the text starts at 21. setLeft() keeps the right edge, so the rectangle gets
    // narrower and the text is elided to what remains.
    textRect.setLeft(iconRect.right() + 4);
    textRect.setTop(cell.top() + 2);

    bool logoDrawn = false;
    // The unchecked cast relies on paint(), which comes here only after qobject_cast has found a
    // StationsModel behind the same index.
    const auto *model = static_cast<const StationsModel *>(index.model());
    // ensureLogo() stands last so that the disk is touched only for the name column and only while
    // logos are switched on.
    if (columnId == StationsModel::ColumnName && model->showLogos() && ensureLogo(station)) {
        // The logo is scaled into a rectangle 4 pixels lower in height than the icon's, leaving 2
        // free at the top and bottom.
        painter->drawPixmap(iconRect.adjusted(0, 2, 0, -2), station.logoPixmap());
        logoDrawn = true;
    }
    if (!logoDrawn) {
        const QVariant decoration = index.data(Qt::DecorationRole);
        if (decoration.canConvert<QIcon>()) {
            const QIcon icon = qvariant_cast<QIcon>(decoration);
            if (!icon.isNull())
                painter->drawPixmap(iconRect, icon.pixmap(iconSize, QIcon::Normal, QIcon::Off));
        }
    }
    painter->drawText(textRect, metrics.elidedText(text, Qt::ElideRight, textRect.width()), textOption);

    if (columnId == StationsModel::ColumnName && station.hasComment()) {
        painter->save();
        QRect commentRect(cell);
        // With an icon 16 wide and the cell at 0 the comment starts at 24, three pixels to the
        // right of the name.
        commentRect.setLeft(cell.left() + iconSize.width() + 8);
        const bool selected = option.state & QStyle::State_Selected;
        // A selected row without the classic look keeps the pen that paint() chose, so the comment
        // has the same colour as the name there.
        if (!selected)
            painter->setPen(commentColor);
        else if (m_classicWindows)
            painter->setPen(option.palette.color(QPalette::Active, QPalette::HighlightedText));
        painter->setFont(commentFont);
        QTextOption commentOption;
        commentOption.setWrapMode(QTextOption::NoWrap);
        commentOption.setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        const QFontMetrics commentMetrics(commentFont);
        painter->drawText(commentRect,
                          commentMetrics.elidedText(station.comment(), Qt::ElideRight, commentRect.width()),
                          commentOption);
        painter->restore();
    }
}

void TreeStationsDelegate::paintBadge(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index, const Preset &station, int columnId) const
{
    // The badge holds plain pointers to the option and the painter; both outlive it because
    // drawBadge() is called before this method returns.
    QT_EXT::BadgeInfo badge;
    badge.option = &option;
    badge.painter = painter;
    badge.text = index.data(Qt::DisplayRole).toString();
    switch (columnId) {
    case StationsModel::ColumnBitrate:
        station.bitrateColors(badge.background, badge.textColor);
        // A station with a comment has its badge at the top of the row, others have it centred
        // vertically. The other two badge columns follow the same rule so that the badges of a row
        // line up.
        badge.alignment = station.hasComment() ? Qt::Alignment(Qt::AlignTop) : (Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case StationsModel::ColumnStreamTypes:
        station.streamTypeColors(badge.background, badge.textColor);
        // Types without colours of their own get a neutral one.
        if (!badge.background.isValid())
            badge.background = QColor(QStringLiteral("Gray"));
        badge.alignment = station.hasComment() ? Qt::Alignment(Qt::AlignTop) : (Qt::AlignLeft | Qt::AlignVCenter);
        break;
    // Reached for ColumnPlayed only, since paint() sends just three column ids here.
    default:
        station.playedColors(badge.background, badge.textColor);
        badge.alignment = station.hasComment() ? (Qt::AlignLeft | Qt::AlignTop) : (Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    QT_EXT::drawBadge(badge);
}
