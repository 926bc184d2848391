// Window, tree, splitter, dock, tool bar and font state, under keys derived
// from the widget's object name.
#include "settings/appsettings.h"

#include "settings.h"

#include <QDockWidget>
#include <QFont>
#include <QHeaderView>
#include <QMainWindow>
#include <QSettings>
#include <QSplitter>
#include <QTreeView>

namespace {

// A null object yields an empty name, so the key helpers below can be called without a check of
// their own.
QString objectName(const QObject *object)
{
    return object ? object->objectName() : QString();
}

QString treeKey(const QObject *object)
{
    return QStringLiteral("%1_tree").arg(objectName(object));
}

// Panes count from 1: the first pane of "main" is stored under "main_splitter1", and its
// visibility under "main_splitter_visible1".
QString paneSizeKey(const QObject *object, int n)
{
    return QStringLiteral("%1_splitter%2").arg(objectName(object)).arg(n);
}

QString paneVisibleKey(const QObject *object, int n)
{
    return QStringLiteral("%1_splitter_visible%2").arg(objectName(object)).arg(n);
}

} // namespace

void AppSettings::RestoreWindowGeometry(QWidget *widget)
{
    QT_EXT::Settings::restoreWindowGeometry(widget);
}

void AppSettings::SaveWindowGeometry(QWidget *widget)
{
    QT_EXT::Settings::saveWindowGeometry(widget);
}

// Only hands back the stored bytes; applying them to the tree's header is left to the caller.
QByteArray AppSettings::RestoreTreeState(const QObject *object) const
{
    return readValue(treeKey(object)).toByteArray();
}

void AppSettings::SaveTreeState(QTreeView *tree)
{
    // The header's state covers its columns, such as widths, order and sorting, but not which rows
    // are expanded.
    if (tree)
        writeValue(treeKey(tree), tree->header()->saveState());
}

void AppSettings::RemoveTreeState(const QObject *object)
{
    QSettings().remove(treeKey(object));
}

void AppSettings::restoreWindowState(QMainWindow *window, const QString &key, int version)
{
    if (!window)
        return;
    // The layout is touched only when something was stored, so a first start keeps the one the
    // window was built with.
    const QVariant stored = readValue(key);
    // Qt refuses a state saved under another version number and leaves the window unchanged.
    if (stored.isValid())
        window->restoreState(stored.toByteArray(), version);
}

void AppSettings::saveWindowState(QMainWindow *window, const QString &key, int version)
{
    if (window)
        writeValue(key, window->saveState(version));
}

void AppSettings::RestoreMainWindowState(QMainWindow *window)
{
    // The version must match the one in SaveMainWindowState; raising both makes Qt ignore layouts
    // saved earlier. The key is the bare object name, as it is for splitters in SaveDockState, so
    // the two kinds need different names.
    restoreWindowState(window, objectName(window), 1);
}

void AppSettings::SaveMainWindowState(QMainWindow *window)
{
    saveWindowState(window, objectName(window), 1);
}

void AppSettings::RestoreDockState(QSplitter *splitter)
{
    // An unnamed splitter has no key of its own, so it is neither restored nor saved.
    if (!splitter || splitter->objectName().isEmpty())
        return;
    const QVariant stored = readValue(splitter->objectName());
    if (stored.isValid())
        splitter->restoreState(stored.toByteArray());
}

void AppSettings::SaveDockState(QSplitter *splitter)
{
    if (!splitter || splitter->objectName().isEmpty())
        return;
    writeValue(splitter->objectName(), splitter->saveState());
}

void AppSettings::RestoreDockFloating(QDockWidget *dock)
{
    if (!dock)
        return;
    QSettings settings;
    // The value ends up under "<object name>/floating". The group needs no explicit end because
    // the settings object goes away with the method.
    settings.beginGroup(dock->objectName());
    dock->setFloating(settings.value(QStringLiteral("floating"), false).toBool());
}

void AppSettings::SaveDockFloating(QDockWidget *dock)
{
    if (!dock)
        return;
    QSettings settings;
    settings.beginGroup(dock->objectName());
    settings.setValue(QStringLiteral("floating"), dock->isFloating());
}

// On entry the sizes give the number of panes and their default widths; on return they are ready
// for the splitter. The panes list is rebuilt with the stored width and visibility. For sizes
// {200, 400} with 350 stored for a hidden second pane, sizes becomes {200, 0} while the pane keeps
// 350.
void AppSettings::RestoreSplitter(const QObject *object, QList<int> &sizes, QList<SplitterPane> &panes,
                                  bool defaultVisible)
{
    panes.clear();
    QSettings settings;
    for (int i = 0; i < sizes.size(); ++i) {
        const int n = i + 1;
        SplitterPane pane;
        pane.size = settings.value(paneSizeKey(object, n), sizes.at(i)).toInt();
        pane.visible = settings.value(paneVisibleKey(object, n), defaultVisible).toBool();
        // Zero collapses the hidden pane; its real width survives in the panes list for when it is
        // shown again.
        sizes[i] = pane.visible ? pane.size : 0;
        panes.append(pane);
    }
}

void AppSettings::SaveSplitter(QSplitter *splitter, const QList<SplitterPane> &panes)
{
    if (!splitter)
        return;
    QSettings settings;
    // Without a panes list the splitter's live sizes are stored and the visibility keys are left
    // untouched.
    if (panes.isEmpty()) {
        const QList<int> sizes = splitter->sizes();
        for (int i = 0; i < sizes.size(); ++i)
            settings.setValue(paneSizeKey(splitter, i + 1), sizes.at(i));
        return;
    }
    for (int i = 0; i < panes.size(); ++i) {
        // The width comes from the list, not from the splitter, where a collapsed pane would
        // report 0 and lose its width.
        settings.setValue(paneSizeKey(splitter, i + 1), panes.at(i).size);
        settings.setValue(paneVisibleKey(splitter, i + 1), panes.at(i).visible);
    }
}

void AppSettings::SaveSplitter(QSplitter *splitter)
{
    SaveSplitter(splitter, {});
}

// Tries the font stored for this kind first. Kind 1 then falls back to the application font, with
// the result of that look-up ignored; the other kinds get Segoe UI, in 8 points for kind 4 and 9
// for the rest.
void AppSettings::GetFont(QFont &font, int kind) const
{
    if (QT_EXT::fontFromSetting(font, QStringLiteral("%1%2").arg(QStringLiteral("Fonts")).arg(kind)))
        return;
    if (kind == 1) {
        GetAppFont(font);
        return;
    }
    font.setFamily(QStringLiteral("Segoe UI"));
    font.setPointSize(kind == 4 ? 8 : 9);
}

void AppSettings::SetFont(const QFont &font, int kind)
{
    // The font is stored in QFont's own text form, under a key such as "Fonts1" that GetFont
    // builds in the same way.
    writeValue(QStringLiteral("%1%2").arg(QStringLiteral("Fonts")).arg(kind), font.toString());
}

bool AppSettings::GetAppFont(QFont &font) const
{
    return QT_EXT::fontFromSetting(font, QStringLiteral("AppFont"));
}

void AppSettings::SetAppFont(const QFont &font)
{
    writeValue(QStringLiteral("AppFont"), font.toString());
}

void AppSettings::ClearAppFont()
{
    writeValue(QStringLiteral("AppFont"), QVariant());
}

bool AppSettings::GetLyricsFont(QFont &font) const
{
    return QT_EXT::fontFromSetting(font, QStringLiteral("LyricsFont"));
}

void AppSettings::SetLyricsFont(const QFont &font)
{
    writeValue(QStringLiteral("LyricsFont"), font.toString());
}
