/*
 * Edits a working copy of the colours per area, kept in m_colors and shown on the preview labels;
 * the settings are read when loading and written only by Reset. Every change goes through
 * setAreaColors, which updates the copy and its label together. Two paths lead there: the theme
 * box, which loads the stored colours or a ready-made set, and the colour buttons, which
 * slot_Color sorts by object name into pickColor. The constructor must make the labels and connect
 * the theme box before it fills the box, because the first entry added triggers the first load.
 */
#include "colorbars.h"

#include "settings/appsettings.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// One hook shared by all dialogs, empty at first. While it is empty pickColor uses QColorDialog;
// setting an empty function brings that back.
ColorBars::ColorPicker &picker()
{
    static ColorBars::ColorPicker hook;
    return hook;
}

// A set covers the four station-list areas only, so choosing one leaves the station panel, track
// bar and peak meter as they are.
struct ListSet
{
    // Matches the item data of an entry in the theme box. Sets are looked up by it, so their order
    // here is free: "Black1" is the box's index 3, carries data 4 and finds the third set.
    int data;
    QColor rows[2];      // background, foreground
    QColor alternate[2];
    QColor header[2];
    QColor names[2];
};

// The ready-made station-list sets, by their entry's data.
const QList<ListSet> &listSets()
{
    static const QList<ListSet> sets = {
        {1,
         {QColor("white"), QColor("black")},
         {QColor(255, 251, 226), QColor("black")},
         {QColor("#696960"), QColor("white")},
         {QColor("white"), QColor("green")}},
        {2,
         {QColor("white"), QColor("black")},
         {QColor("white"), QColor("black")},
         {QColor("#696960"), QColor("white")},
         {QColor("white"), QColor("lightsteelblue")}},
        {4,
         {QColor("black"), QColor("white")},
         {QColor("black"), QColor("white")},
         {QColor("#696960"), QColor("white")},
         {QColor("black"), QColor("white")}},
        {3,
         {QColor("lightsteelblue"), QColor("black")},
         {QColor("lightsteelblue"), QColor("black")},
         {QColor("#696960"), QColor("white")},
         {QColor("lightsteelblue"), QColor("black")}},
    };
    return sets;
}

ColorInfo pair(const QColor colors[2])
{
    ColorInfo info;
    info.background = colors[0];
    info.foreground = colors[1];
    return info;
}

} // namespace

void ColorBars::setColorPicker(ColorPicker hook)
{
    picker() = std::move(hook);
}

// The object name is more than a label: slot_Color and button() find the button by it, so a
// renamed button needs the same change in slot_Color's table.
QPushButton *ColorBars::addButton(const char *object, const QString &text, int x, int y)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(object));
    button->setGeometry(x, y, 151, 25);
    return button;
}

QLabel *ColorBars::addPreview(const char *object, const QString &text, int x, int y, int w, int h)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(object));
    label->setGeometry(x, y, w, h);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

ColorBars::ColorBars(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ColorBars"));
    resize(340, 536);
    setMinimumSize(300, 415);
    setMaximumSize(340, 600);

    auto *heading = new QLabel(tr("Main"), this);
    heading->setObjectName(QStringLiteral("lblHeading_2"));
    heading->setGeometry(0, 0, 300, 20);
    heading->setAlignment(Qt::AlignCenter);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    const QString background = tr("Background") + QStringLiteral("...");
    const QString text = tr("Text") + QStringLiteral("...");
    QPushButton *dashboardBg = addButton("btDashboardColorBg", background, 180, 24);
    // TrackBar gets no label and no button. Its colours are still loaded and handed out by
    // colors().
    m_previews[Dashboard] = addPreview("lblDashboard", tr("Station Panel"), 10, 30, 151, 41);
    QPushButton *dashboardFg = addButton("btDashboardColorFg", text, 180, 50);
    m_previews[PeakMeter] = addPreview("lblPeakmeterColors", tr("Peakmeter"), 10, 80, 151, 41);
    // The peak meter uses all three parts: the back colour is Background, the top gradient
    // Foreground and the bottom gradient Extra.
    QPushButton *peakBack = addButton("btPeakmeterBackColor", background, 180, 84);
    QPushButton *peakTop = addButton("btPeakmeterTopGradient", tr("Top Gradient..."), 180, 114);
    QPushButton *peakBottom = addButton("btPeakmeterBottomGradient", tr("Bottom Gradient..."), 180, 140);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setGeometry(0, 210, 331, 16);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *listHeading = new QLabel(tr("Station List"), this);
    listHeading->setObjectName(QStringLiteral("lblHeading"));
    listHeading->setGeometry(0, 220, 300, 16);
    listHeading->setAlignment(Qt::AlignCenter);
    listHeading->setFont(bold);
    m_cbThemes = new QComboBox(this);
    m_cbThemes->setObjectName(QStringLiteral("cbThemes"));
    m_cbThemes->setGeometry(10, 242, 321, 22);
    QPushButton *listBg = addButton("btStationListColorBg", background, 180, 270);
    m_previews[StationList] = addPreview("lblStationList", tr("Station List"), 10, 272, 151, 51);
    QPushButton *listFg = addButton("btStationListColorFg", text, 180, 296);
    QPushButton *altBg = addButton("btStationListAltColorBg", background, 180, 330);
    m_previews[StationListAlt] = addPreview("lblStationListAlt", tr("Station List Alternate Row"), 10, 333, 151, 51);
    QPushButton *altFg = addButton("btStationListAltColorFg", text, 180, 356);
    QPushButton *headerBg = addButton("btStationListHeaderColorBg", background, 180, 389);
    m_previews[StationListHeader] = addPreview("lblStationListHeader", tr("Station List Header"), 10, 392, 151, 51);
    QPushButton *headerFg = addButton("btStationListHeaderColorFg", text, 180, 416);
    QPushButton *nameFg = addButton("btStationListNameColorFg", text, 180, 450);
    m_previews[StationListName] = addPreview("lblStationListName", tr("Station List Name"), 10, 452, 151, 20);
    auto *line2 = new QFrame(this);
    line2->setObjectName(QStringLiteral("line_2"));
    line2->setGeometry(0, 480, 331, 16);
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Sunken);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setGeometry(10, 500, 160, 25);
    m_btReset = new QPushButton(tr("Reset"), this);
    m_btReset->setObjectName(QStringLiteral("btReset"));
    m_btReset->setGeometry(250, 500, 75, 25);
    // Keeps Reset from becoming the default button that Enter presses, as it writes to the
    // settings at once.
    m_btReset->setAutoDefault(false);

    QWidget *order[] = {dashboardBg, dashboardFg, peakBack, peakTop, peakBottom, m_cbThemes, listBg, listFg,
                        altBg, altFg, headerBg, headerFg, nameFg, m_buttonBox, m_btReset};
    // Each call links one pair of neighbours, so the 15 entries take 14 calls and the array order
    // is the Tab order.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);

    // 1.
    setWindowTitle(tr("Colors"));
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // 2.
    for (QPushButton *button : {dashboardBg, dashboardFg, peakBack, peakTop, peakBottom, listBg, listFg, altBg,
                                altFg, headerBg, headerFg, nameFg})
        connect(button, &QPushButton::clicked, this, &ColorBars::slot_Color);
    // 3.
    connect(m_btReset, &QPushButton::clicked, this, &ColorBars::slot_Reset);
    // Has to come before the first addItem below: an empty box selects its first entry on
    // insertion, and that signal does the initial loadColors.
    connect(m_cbThemes, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ColorBars::slot_ThemesIndexChanged);
    // 4. Filling selects "User Defined", which loads the colours.
    m_cbThemes->addItem(tr("User Defined"), 0);
    m_cbThemes->addItem(QStringLiteral("White1"), 1);
    m_cbThemes->addItem(QStringLiteral("White2"), 2);
    m_cbThemes->addItem(QStringLiteral("Black1"), 4);
    m_cbThemes->addItem(QStringLiteral("LightSteelBlue"), 3);
    m_cbThemes->setCurrentIndex(0);
    // 5.
    m_previews[StationListName]->hide();
    // The name area is only hidden: it is still loaded, set by the themes and returned by
    // colors().
    nameFg->hide();
}

QLabel *ColorBars::preview(int area) const
{
    return m_previews.value(area);
}

QPushButton *ColorBars::button(const char *object) const
{
    return findChild<QPushButton *>(QLatin1String(object));
}

// Once the constructor has loaded the seven areas, false comes back only for a number outside
// Area. pickColor takes its starting colours from here too.
bool ColorBars::colors(int area, ColorInfo &out) const
{
    if (!m_colors.contains(area))
        return false;
    const ColorInfo &stored = m_colors[area];
    out.background = stored.background;
    out.foreground = stored.foreground;
    out.extra = stored.extra;
    return true;
}

// Replaces the colours of all seven areas with the stored ones, which drops picks made in the
// dialog. A new area needs a row here, or colors() reports false for it.
void ColorBars::loadColors()
{
    const struct {
        int area;
        void (AppSettings::*read)(ColorInfo &) const;
    } areas[] = {
        {Dashboard, &AppSettings::GetDashboardColors},
        {TrackBar, &AppSettings::GetTrackBarColors},
        {StationList, &AppSettings::GetStationListColors},
        {StationListAlt, &AppSettings::GetStationListAltColors},
        {StationListHeader, &AppSettings::GetStationListHeaderColors},
        {StationListName, &AppSettings::GetStationListNameColors},
        {PeakMeter, &AppSettings::GetPeakMeterColors},
    };
    const AppSettings &settings = AppSettings::instance();
    for (const auto &entry : areas) {
        // A new object per area, so a field its getter leaves alone does not carry over from the
        // area before.
        ColorInfo colors;
        (settings.*entry.read)(colors);
        setAreaColors(entry.area, colors);
    }
}

// The one place that writes m_colors, so the copy and the label cannot drift apart. An area
// without a label is stored just the same.
void ColorBars::setAreaColors(int area, const ColorInfo &colors)
{
    m_colors[area] = colors;
    if (QLabel *label = m_previews.value(area))
        colors.applyStyleSheet(label);
}

// Changes one part of the area's colours, then stores the whole result for each area in storedFor.
// After "White1", picking red with the Station List text button stores white and red for the rows
// and for the alternate rows, whose background was (255, 251, 226) until then.
void ColorBars::pickColor(int area, Part part, std::initializer_list<int> storedFor)
{
    ColorInfo info;
    colors(area, info);
    QColor &target = part == Foreground ? info.foreground : part == Background ? info.background : info.extra;
    const QColor chosen = picker() ? picker()(target) : QColorDialog::getColor(target);
    // A cancelled picker gives an invalid colour; the area and its label then stay as they were.
    if (!chosen.isValid())
        return;
    target = chosen;
    for (int each : storedFor)
        setAreaColors(each, info);
}

// sender() is null when the slot is called directly; the name is then empty, matches no row and
// nothing happens.
void ColorBars::slot_Color()
{
    const QString name = sender() ? sender()->objectName() : QString();
    const struct {
        const char *object;
        void (ColorBars::*slot)();
    } buttons[] = {
        {"btDashboardColorFg", &ColorBars::slot_dashboardColorFG},
        {"btDashboardColorBg", &ColorBars::slot_dashboardColorBG},
        {"btStationListColorFg", &ColorBars::slot_StationListColorFG},
        {"btStationListColorBg", &ColorBars::slot_StationListColorBG},
        {"btStationListAltColorFg", &ColorBars::slot_StationListAltColorFG},
        {"btStationListAltColorBg", &ColorBars::slot_StationListAltColorBG},
        {"btStationListHeaderColorFg", &ColorBars::slot_StationListHeaderColorFG},
        {"btStationListHeaderColorBg", &ColorBars::slot_StationListHeaderColorBG},
        {"btStationListNameColorFg", &ColorBars::slot_StationListNameColorFG},
        {"btPeakmeterBackColor", &ColorBars::slot_PeakmeterBackColor},
        {"btPeakmeterTopGradient", &ColorBars::slot_PeakmeterTopGradient},
        {"btPeakmeterBottomGradient", &ColorBars::slot_PeakmeterBottomGradient},
    };
    for (const auto &entry : buttons) {
        if (name == QLatin1String(entry.object)) {
            (this->*entry.slot)();
            return;
        }
    }
}

void ColorBars::slot_dashboardColorFG() { pickColor(Dashboard, Foreground, {Dashboard}); }
void ColorBars::slot_dashboardColorBG() { pickColor(Dashboard, Background, {Dashboard}); }
// Both row slots pass the alternate area along, so plain and alternate rows change together; the
// alternate slots below can then set those rows apart.
void ColorBars::slot_StationListColorFG() { pickColor(StationList, Foreground, {StationList, StationListAlt}); }
void ColorBars::slot_StationListColorBG() { pickColor(StationList, Background, {StationList, StationListAlt}); }
void ColorBars::slot_StationListAltColorFG() { pickColor(StationListAlt, Foreground, {StationListAlt}); }
void ColorBars::slot_StationListAltColorBG() { pickColor(StationListAlt, Background, {StationListAlt}); }
void ColorBars::slot_StationListHeaderColorFG() { pickColor(StationListHeader, Foreground, {StationListHeader}); }
void ColorBars::slot_StationListHeaderColorBG() { pickColor(StationListHeader, Background, {StationListHeader}); }
void ColorBars::slot_StationListNameColorFG() { pickColor(StationListName, Foreground, {StationListName}); }
void ColorBars::slot_PeakmeterBackColor() { pickColor(PeakMeter, Background, {PeakMeter}); }
void ColorBars::slot_PeakmeterTopGradient() { pickColor(PeakMeter, Foreground, {PeakMeter}); }
void ColorBars::slot_PeakmeterBottomGradient() { pickColor(PeakMeter, Extra, {PeakMeter}); }

// The index is -1 when the box has no selection. Going back to "User Defined" reloads the stored
// colours and so discards a set or picks made in the dialog.
void ColorBars::slot_ThemesIndexChanged(int index)
{
    if (index < 0)
        return;
    const int data = m_cbThemes->itemData(index).toInt();
    if (data == 0) {
        loadColors();
        return;
    }
    for (const ListSet &set : listSets()) {
        if (set.data != data)
            continue;
        setAreaColors(StationList, pair(set.rows));
        setAreaColors(StationListAlt, pair(set.alternate));
        setAreaColors(StationListHeader, pair(set.header));
        setAreaColors(StationListName, pair(set.names));
        return;
    }
}

// Takes effect in the settings at once, so Cancel does not undo it; isReset() lets the caller
// know. ResetColors has to run before loadColors, which reads the settings afresh.
void ColorBars::slot_Reset()
{
    AppSettings::instance().ResetColors();
    m_reset = true;
    loadColors();
    m_buttonBox->setFocus();
}
