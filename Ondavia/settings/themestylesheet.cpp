/*
 * Builds Qt style sheets as text and puts them on widgets. themeStyleSheet turns a kind number and
 * the dark flag into a sheet, and applyStyleSheet picks a kind by the widget's class, using the
 * same numbering, and gets the sheet from AppSettings. Both functions that set a sheet can narrow
 * it to one widget by replacing the class name in the text with "Class#objectName". This works on
 * plain text, so class names and colours in the sheets must keep the spelling that the
 * replacements look for.
 */
#include "settings/themestylesheet.h"

#include "settings/appsettings.h"

#include <QMetaObject>
#include <QWidget>

// The branch arrows of the dark tree are among the program's compiled-in
// pictures; a sheet that names them makes sure they are registered (the
// resource macro must be used outside any namespace).
static void initThemePictures()
{
    Q_INIT_RESOURCE(ondavia_icons);
}

namespace {

const char *const kHeaderGradient =
    "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #616161, stop:0.5 #505050, stop:0.6 #434343, stop:1 #656565)";

// Holds declarations without a selector, so that the list, label and header section sheets can
// each wrap them in their own and look alike.
QString headerDeclarations()
{
    return QStringLiteral("background-color: %1; color: white; padding-left: 4px; border: 1px solid #6c6c6c;")
        .arg(QLatin1String(kHeaderGradient));
}

// The light sheet names no pictures and returns before they are registered. In the dark one, %1 is
// the arrow of a closed branch and %2 that of an open one.
QString treeSheet(bool dark)
{
    if (!dark) {
        return QStringLiteral("QTreeView { background-color: lightsteelblue; color: black; } "
                              "QHeaderView::section { color: black; }");
    }
    // The comma expression makes this static true after the call, so the registration runs once,
    // on the first dark tree sheet.
    static const bool pictures = (initThemePictures(), true);
    Q_UNUSED(pictures);
    const QString closed = AppSettings::GetResourcePath(QStringLiteral("tree_closed.png"));
    const QString open = AppSettings::GetResourcePath(QStringLiteral("tree_open.png"));
    return QStringLiteral(
               "QTreeView { color: white; alternate-background-color: rgb(49,49,49); background-color: rgb(89,89,89); } "
               "QTreeView::item:selected { color: white; background-color: rgb(144,200,226); } "
               "QTreeView::item:alternate { color: white; background-color: rgb(49,49,49); } "
               "QTreeView::item:alternate:selected { color: white; background-color: rgb(144,200,226); } "
               "QTreeView::item:hover { color: white; background-color: rgb(71,71,71); } "
               "QHeaderView::section { background-color: rgb(146,146,146); color: black; font-weight: bold; "
               "padding-left: 4px; padding-top: 2px; padding-bottom: 2px; border: 1px solid lightgray; } "
               "QTreeView::branch:has-children:!has-siblings:closed, QTreeView::branch:closed:has-children:has-siblings "
               "{ border-image: none; image: url(\"%1\"); } "
               "QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:has-siblings "
               "{ border-image: none; image: url(\"%2\"); }")
        .arg(closed, open);
}

// Both themes share one template and differ in the five colours put in as %1 to %5; %6 is the
// header look, which is the same in both. The hover rule reuses the selected text colour %3, so a
// change to it shows in both states.
QString listSheet(bool dark)
{
    const QString text = dark ? QStringLiteral("rgb(229, 229, 229)") : QStringLiteral("black");
    const QString back = dark ? QStringLiteral("rgb(89, 89, 89)") : QStringLiteral("lightsteelblue");
    const QString selText = dark ? QStringLiteral("rgb(241, 241, 241)") : QStringLiteral("white");
    const QString selBack = dark ? QStringLiteral("rgb(148, 148, 148)") : QStringLiteral("#3477AF");
    const QString hoverBack = dark ? QStringLiteral("rgb(148, 148, 148)") : QStringLiteral("#358CCF");
    return QStringLiteral("QListView { color: %1; background-color: %2; } "
                          "QListView::item { color: %1; background-color: %2; } "
                          "QListView::item:selected { color: %3; background-color: %4; } "
                          "QListView::item:hover { color: %3; background-color: %5; } "
                          "QHeaderView::section { %6 }")
        .arg(text, back, selText, selBack, hoverBack, headerDeclarations());
}

QString sliderSheet()
{
    return QStringLiteral(
        "QSlider::groove:horizontal { border: 1px solid #999999; height: 4px; background: qlineargradient(spread:reflect, "
        "x1:0, y1:0.557, x2:0, y2:0, stop:0 rgba(55, 55, 55, 255), stop:1 rgba(255, 255, 255, 255)); margin: 2px 0; "
        "border-radius: 3px; } "
        "QSlider::handle:horizontal { background: qlineargradient(spread:pad, x1:1, y1:0.505, x2:1, y2:0, "
        "stop:0 rgba(44, 101, 185, 252), stop:1 rgba(255, 255, 255, 255)); border: 1px solid #5c5c5c; width: 8px; "
        "margin: -3px 0; border-radius: 4px; }");
}

// The text colour here is one that applyStyleSheet searches for, spaces included. Writing it
// another way would leave the spectrum labels with readable text in the dark theme.
const char *const kDark = "background-color: rgb(89, 89, 89); color: rgb(229, 229, 229);";

} // namespace

// An empty result means no styling of our own: kinds 6 and 10 give it in the light theme, and so
// does a number without a case, such as 9. Kind 11 looks the same in both themes.
QString themeStyleSheet(int kind, bool dark)
{
    switch (kind) {
    case 1:
        return dark ? QStringLiteral("QWidget { %1 }").arg(QLatin1String(kDark))
                    : QStringLiteral("QWidget { background-color: lightsteelblue; color: black; }");
    case 3:
        return treeSheet(dark);
    case 4:
        return listSheet(dark);
    case 6:
        return dark ? QStringLiteral("QPushButton { %1 }").arg(QLatin1String(kDark)) : QString();
    case 7:
        return dark ? QStringLiteral("QLabel { %1 }").arg(QLatin1String(kDark))
                    : QStringLiteral("QLabel { background-color: #3477AF; color: white; }");
    case 8:
        return dark ? QStringLiteral("QFrame { %1 }").arg(QLatin1String(kDark))
                    : QStringLiteral("QFrame { background-color: lightsteelblue; color: black; }");
    case 10:
        return dark ? sliderSheet() : QString();
    case 11:
        return tabWidgetStyleSheet();
    default:
        return QString();
    }
}

QString headerLabelStyleSheet()
{
    return QStringLiteral("QLabel { %1 }").arg(headerDeclarations());
}

QString headerSectionStyleSheet()
{
    return QStringLiteral("QHeaderView::section { %1 }").arg(headerDeclarations());
}

QString toolBoxStyleSheet()
{
    return QStringLiteral("QToolBox::tab { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #E1E1E1, "
                          "stop: 0.4 #DDDDDD, stop: 0.5 #D8D8D8, stop: 1.0 #D3D3D3); border-radius: 5px; color: black; } "
                          "QToolBox::tab:selected { font: bold; color: black; }");
}

QString tabWidgetStyleSheet()
{
    return QStringLiteral(
        "::pane { border-top: 2px solid #C2C7CB; } "
        "QTabWidget::tab-bar { left: 5px; } "
        "QTabBar::tab { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #E1E1E1, stop: 0.4 #DDDDDD, "
        "stop: 0.5 #D8D8D8, stop: 1.0 #D3D3D3); border: 2px solid #C4C4C3; border-bottom-color: #C2C7CB; "
        "border-top-left-radius: 4px; border-top-right-radius: 4px; min-width: 8ex; padding: 2px; } "
        "QTabBar::tab:selected, QTabBar::tab:hover { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
        "stop: 0 #fafafa, stop: 0.4 #f4f4f4, stop: 0.5 #e7e7e7, stop: 1.0 #fafafa); } "
        "QTabBar::tab:selected { border-color: #9B9B9B; border-bottom-color: #C2C7CB; } "
        "QTabBar::tab:!selected { margin-top: 2px; }");
}

// The first matching row decides, so the order of the table matters. The list and tree rows stand
// before QFrame because those views inherit it, and QWidget comes last because it matches any
// widget.
void applyStyleSheet(QWidget *widget)
{
    if (!widget)
        return;
    // inherits is the class tested on the widget, className the one written in the sheet. They
    // differ for QTreeWidget, whose rules are written for QTreeView; a type selector in Qt also
    // matches subclasses.
    struct Choice {
        const char *inherits;
        int kind;
        const char *className;
    };
    static const Choice choices[] = {
        {"QListView", 4, "QListView"},   {"QListWidget", 4, "QListView"}, {"QTreeView", 3, "QTreeView"},
        {"QTreeWidget", 3, "QTreeView"}, {"QFrame", 8, "QFrame"},         {"QLabel", 7, "QLabel"},
        {"QPushButton", 6, "QPushButton"}, {"QStatusBar", 9, "QStatusBar"}, {"QSlider", 10, "QSlider"},
        {"QTabWidget", 11, "QTabWidget"}, {"QWidget", 1, "QWidget"},
    };
    const Choice *choice = nullptr;
    for (const Choice &c : choices) {
        if (widget->inherits(c.inherits)) {
            choice = &c;
            break;
        }
    }
    if (!choice)
        return;
    QString sheet = AppSettings::instance().GetStyleSheet(choice->kind, 0);
    const QString name = widget->objectName();
    // Without an object name there is nothing to narrow the rules to, so they also reach child
    // widgets of the class they name.
    if (name.isEmpty()) {
        widget->setStyleSheet(sheet);
        return;
    }
    static const QStringList special{"MainInfoPanel", "frameInfo", "StationPanelLogo", "lblInfo",
                                     "lblStreamType", "lblSpectrum1", "lblSpectrum2", "lblTrack"};
    // Each mention of the class gets the name: for a button called btnPlay, "QPushButton { ... }"
    // becomes "QPushButton#btnPlay { ... }", and its children are left out.
    if (!special.contains(name)) {
        const QString className = QLatin1String(choice->className);
        sheet.replace(className, QStringLiteral("%1#%2").arg(className, name));
        widget->setStyleSheet(sheet);
        return;
    }
    // The special widgets get other colours and no narrowing. With the light kind 8 sheet, the
    // background becomes #3477AF and black text becomes white. The two spectrum labels get text in
    // the colour of their background instead: #3477AF on #3477AF in the light sheet, rgb(89, 89,
    // 89) on the same grey in the dark one, so their text does not show.
    sheet.replace(QLatin1String("lightsteelblue"), QLatin1String("#3477AF"));
    if (name == QLatin1String("lblSpectrum1") || name == QLatin1String("lblSpectrum2")) {
        sheet.replace(QLatin1String("rgb(229, 229, 229)"), QLatin1String("rgb(89, 89, 89)"));
        // This has to stay apart from the white replacement below, which would make the text of
        // the spectrum labels visible.
        sheet.replace(QLatin1String("black"), QLatin1String("#3477AF"));
    } else {
        sheet.replace(QLatin1String("black"), QLatin1String("white"));
    }
    widget->setStyleSheet(sheet);
}

// Narrowing looks for the widget's own class name, not that of a base class. A QLabel called
// lblTitle turns "QLabel { ... }" into "QLabel#lblTitle { ... }", while a subclass whose name is
// not in the sheet gets the text unchanged. Without an object name the sheet is also set as it
// came.
void setScopedStyleSheet(QWidget *widget, const QString &sheet, bool narrow)
{
    if (!widget)
        return;
    QString text = sheet;
    const QString name = widget->objectName();
    if (narrow && !name.isEmpty()) {
        const QString className = QLatin1String(widget->metaObject()->className());
        text.replace(className, QStringLiteral("%1#%2").arg(className, name));
    }
    widget->setStyleSheet(text);
}
