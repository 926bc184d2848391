/*
 * Keeps the actions that may be placed on toolbars, the toolbars that carry them and a default
 * layout per registered toolbar, and stores the arrangement as bytes. QtToolBarManager passes its
 * calls on to the QtFullToolBarManager it creates. Reset, restore and delete go through
 * setToolBar, which changes the real toolbar and the maps of the private class together. In layout
 * lists a null action stands for a separator. Actions and default toolbars must be registered
 * before restoreState, which finds them by name, and custom toolbars need a main window.
 */
#include "qttoolbarmanager.h"
#include "logcategories.h"

#include "toolbarbase.h"

#include <QAction>
#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QMainWindow>
#include <QToolBar>
#include <QWidgetAction>

namespace QT_EXT {

namespace {

const int VersionMarker = 255;
// Marker bytes that open the two sections of a state: default toolbars first, then custom ones.
const uchar DefaultMarker = 0xFE;
const uchar CustomMarker = 0xFD;
const char CustomPrefix[] = "_Custom_Toolbar_";

// Smallest stored size of one toolbar entry (name, style, size, count) and of
// one action name: a stored count that the remaining bytes cannot hold is
// damage, never an allocation.
const qint64 MinToolBarBytes = 4 + 4 + 8 + 4;
const qint64 MinActionBytes = 4;

// An action that stands for a widget on a toolbar. Qt 5's QToolBar::addWidget
// makes a plain QWidgetAction (older Qt used a private QToolBarWidgetAction).
bool isWidgetActionClass(QAction *action)
{
    // The cast also accepts classes derived from QWidgetAction, while the class name must match
    // exactly.
    if (!action)
        return false;
    return qobject_cast<QWidgetAction *>(action)
        || qstrcmp(action->metaObject()->className(), "QToolBarWidgetAction") == 0;
}

// One toolbar entry as it was read, before anything is applied.
struct StoredToolBar
{
    QString objectName;
    // Filled for custom toolbars only; a default entry carries no title in the stored state.
    QString title;
    int style = 0;
    QSize iconSize;
    QStringList actionNames; // empty text = separator
};

// Reads with every value checked against the bytes that are left.
class StateReader
{
public:
    // The buffer refers to the caller's array without copying it, so the state must outlive the
    // reader. The const_cast is harmless to the array because the buffer is opened for reading
    // only.
    explicit StateReader(const QByteArray &state)
        : buffer(const_cast<QByteArray *>(&state))
    {
        buffer.open(QIODevice::ReadOnly);
        stream.setDevice(&buffer);
        // Must equal the version set in saveState, or the two sides could disagree on the layout
        // of streamed values.
        stream.setVersion(QDataStream::Qt_4_8);
    }

    // Reports stream errors only. A count or string length that fails its own check shows up
    // solely in the false returned by that read method.
    bool ok() const { return stream.status() == QDataStream::Ok; }
    qint64 left() const { return buffer.bytesAvailable(); }

    bool readInt(int &value)
    {
        qint32 v = 0;
        stream >> v;
        value = v;
        return ok();
    }

    bool readByte(uchar &value)
    {
        quint8 v = 0;
        stream >> v;
        value = v;
        return ok();
    }

    // Bounds a count by the bytes left: with 50 bytes left and entries of at least 20 bytes, 2 is
    // accepted and 3 refused. Negative counts are refused too.
    bool readCount(int &count, qint64 minEntryBytes)
    {
        if (!readInt(count))
            return false;
        return count >= 0 && count <= left() / minEntryBytes;
    }

    // Decodes QDataStream's QString form by hand, so that the length is checked against the
    // remaining bytes before memory is reserved: a 32-bit byte count, then UTF-16 units with the
    // high byte first.
    bool readString(QString &value)
    {
        quint32 bytes = 0;
        stream >> bytes;
        if (!ok())
            return false;
        // This length is how QDataStream marks a null QString; no text bytes follow. writeActions
        // stores separators this way.
        if (bytes == 0xFFFFFFFFu) {
            value = QString();
            return true;
        }
        // Each UTF-16 unit takes two bytes, so an odd length cannot be valid.
        if ((bytes & 1u) || qint64(bytes) > left())
            return false;
        // Reads straight from the device the stream uses, so the stream goes on right behind the
        // text.
        const QByteArray raw = buffer.read(bytes);
        if (raw.size() != int(bytes))
            return false;
        value.resize(int(bytes / 2));
        for (int i = 0; i < value.size(); ++i) {
            // "AB" is stored as length 4 and bytes 00 41 00 42, which gives the units 0x0041 and
            // 0x0042.
            const ushort unit = ushort((uchar(raw[2 * i]) << 8) | uchar(raw[2 * i + 1]));
            value[i] = QChar(unit);
        }
        return true;
    }

    // Width, then height, as QDataStream writes a QSize: the 8 bytes counted in MinToolBarBytes.
    bool readSize(QSize &size)
    {
        qint32 w = 0, h = 0;
        stream >> w >> h;
        size = QSize(w, h);
        return ok();
    }

    bool readToolBar(StoredToolBar &entry, bool custom);

    QBuffer buffer;
    QDataStream stream;
};

} // namespace

// Shared state of QtFullToolBarManager. The maps describe the same layout from several sides, so a
// change to one usually has to be repeated in the others. The pointers to actions, toolbars and
// the main window are not released by this class.
class QtFullToolBarManagerPrivate
{
public:
    // Actions in the order they were added; a category disappears together with its last action.
    QMap<QString, QList<QAction *>> categoryToActions;
    QMap<QAction *, QString> actionToCategory;
    QSet<QAction *> allActions;
    // Each registered widget action with the toolbar that holds it now, or null while it is on
    // none. The key stays for as long as the action is registered.
    QMap<QAction *, QToolBar *> widgetActions;
    QSet<QAction *> regularActions;
    // Reverse of toolBars, without separators; removeAction uses it to find the toolbars it has to
    // clear.
    QMap<QAction *, QList<QToolBar *>> actionToToolBars;
    // Current layout of default and custom toolbars, with null for a separator. Having a key here
    // is what makes a toolbar managed.
    QMap<QToolBar *, QList<QAction *>> toolBars;
    // Same order as toolBars, but with the real separator actions in place of null, so that
    // setToolBar can take them off and delete them.
    QMap<QToolBar *, QList<QAction *>> toolBarsWithSeparators;
    // Layout at the time of registration, used by the reset methods. Later edits leave it alone,
    // except that removeAction strikes out the removed action.
    QMap<QToolBar *, QList<QAction *>> defaultToolBars;
    QList<QToolBar *> customToolBars;
    QMainWindow *mainWindow = nullptr;

    QToolBar *findDefaultToolBar(const QString &name) const;
    QAction *findAction(const QString &name) const;
    void removeWidgetActions(const QMap<QToolBar *, QList<QAction *>> &actions);
    void writeActions(QDataStream &stream, const QList<QAction *> &actions) const;
    QList<QAction *> lookUpActions(const QStringList &names) const;
};

// Tries object names over all default toolbars before any title, the same preference saveState has
// when it picks the name to write. Null if neither matches.
QToolBar *QtFullToolBarManagerPrivate::findDefaultToolBar(const QString &name) const
{
    for (auto it = defaultToolBars.constBegin(); it != defaultToolBars.constEnd(); ++it) {
        if (it.key()->objectName() == name)
            return it.key();
    }
    qCWarning(lcWidgets, "QtToolBarManager::restoreState(): cannot find a QToolBar named '%s', trying to match using 'windowTitle' instead.",
             name.toLocal8Bit().constData());
    for (auto it = defaultToolBars.constBegin(); it != defaultToolBars.constEnd(); ++it) {
        if (it.key()->windowTitle() == name)
            return it.key();
    }
    qCWarning(lcWidgets, "QtToolBarManager::restoreState(): cannot find a QToolBar with matching 'windowTitle' (looking for '%s').",
             name.toLocal8Bit().constData());
    return nullptr;
}

// Linear search, object name before text. The set has no defined order, so with duplicate names it
// is open which action is found; names should be unique.
QAction *QtFullToolBarManagerPrivate::findAction(const QString &name) const
{
    for (QAction *action : allActions) {
        if (action->objectName() == name)
            return action;
    }
    qCWarning(lcWidgets, "QtToolBarManager::restoreState(): cannot find a QAction named '%s', trying to match using 'text' instead.",
             name.toLocal8Bit().constData());
    for (QAction *action : allActions) {
        if (action->text() == name)
            return action;
    }
    qCWarning(lcWidgets, "QtToolBarManager::restoreState(): cannot find a QAction with matching 'text' (looking for '%s').",
             name.toLocal8Bit().constData());
    return nullptr;
}

// Turns stored names into a layout list for setToolBar. Names without a match are left out and the
// rest keep their order: "open", "", "gone" with "gone" unknown gives the open action and a null.
QList<QAction *> QtFullToolBarManagerPrivate::lookUpActions(const QStringList &names) const
{
    QList<QAction *> result;
    for (const QString &name : names) {
        if (name.isEmpty()) {
            result.append(nullptr);
        } else if (QAction *action = findAction(name)) {
            result.append(action);
        }
    }
    return result;
}

// Takes widget actions off the toolbars that hold them, given as holder and actions. They stay
// registered with no holder, ready for setToolBar to place them elsewhere.
void QtFullToolBarManagerPrivate::removeWidgetActions(const QMap<QToolBar *, QList<QAction *>> &actions)
{
    for (auto it = actions.constBegin(); it != actions.constEnd(); ++it) {
        QToolBar *toolBar = it.key();
        QList<QAction *> newActions = toolBars.value(toolBar);
        QList<QAction *> newActionsWithSeparators = toolBarsWithSeparators.value(toolBar);
        for (QAction *action : it.value()) {
            // Also skips the second mention of an action listed twice, as its holder is already
            // null by then.
            if (widgetActions.value(action) != toolBar)
                continue;
            newActions.removeAll(action);
            newActionsWithSeparators.removeAll(action);
            widgetActions.insert(action, nullptr);
            actionToToolBars[action].removeAll(toolBar);
            // Qt 5 hands a widget action's widget to one toolbar at a time:
            // it reaches the new toolbar only once the old one let it go.
            toolBar->removeAction(action);
        }
        toolBars.insert(toolBar, newActions);
        toolBarsWithSeparators.insert(toolBar, newActionsWithSeparators);
    }
}

// Writes the count, separators included, then one string per entry. Text replaces a missing object
// name, matching the fallback in findAction.
void QtFullToolBarManagerPrivate::writeActions(QDataStream &stream, const QList<QAction *> &actions) const
{
    stream << qint32(actions.size());
    for (QAction *action : actions) {
        if (!action) {
            stream << QString();
            continue;
        }
        if (action->objectName().isEmpty()) {
            qCWarning(lcWidgets, "QtToolBarManager::saveState(): 'objectName' not set for QAction %p '%s', using 'text' instead",
                     static_cast<void *>(action), action->text().toLocal8Bit().constData());
            stream << action->text();
        } else {
            stream << action->objectName();
        }
    }
}

QtFullToolBarManager::QtFullToolBarManager(QObject *parent)
    : QObject(parent)
    , d(new QtFullToolBarManagerPrivate)
{
}

QtFullToolBarManager::~QtFullToolBarManager()
{
    delete d;
}

void QtFullToolBarManager::setMainWindow(QMainWindow *mainWindow)
{
    d->mainWindow = mainWindow;
}

QMainWindow *QtFullToolBarManager::mainWindow() const
{
    return d->mainWindow;
}

bool QtFullToolBarManager::hasCategory(const QString &category) const
{
    return d->categoryToActions.contains(category);
}

QStringList QtFullToolBarManager::categories() const
{
    return d->categoryToActions.keys();
}

QList<QAction *> QtFullToolBarManager::categoryActions(const QString &category) const
{
    return d->categoryToActions.value(category);
}

QString QtFullToolBarManager::actionCategory(QAction *action) const
{
    return d->actionToCategory.value(action);
}

// Null, separators and actions already known are ignored, so an action keeps the category it was
// first added with.
void QtFullToolBarManager::addAction(QAction *action, const QString &category)
{
    if (!action || action->isSeparator() || d->allActions.contains(action))
        return;
    if (isWidgetActionClass(action))
        d->widgetActions.insert(action, nullptr);
    else
        d->regularActions.insert(action);
    d->allActions.insert(action);
    d->categoryToActions[category].append(action);
    d->actionToCategory.insert(action, category);
}

// Forgets the action everywhere and takes it off its toolbars, but does not delete it.
void QtFullToolBarManager::removeAction(QAction *action)
{
    if (!d->allActions.contains(action))
        return;

    const QList<QToolBar *> toolBars = d->actionToToolBars.value(action);
    for (QToolBar *toolBar : toolBars) {
        d->toolBars[toolBar].removeAll(action);
        d->toolBarsWithSeparators[toolBar].removeAll(action);
        toolBar->removeAction(action);
    }

    // Without this, removeDefaultToolBar would put a forgotten action back on its toolbar.
    for (auto it = d->defaultToolBars.begin(); it != d->defaultToolBars.end(); ++it)
        it.value().removeAll(action);

    d->allActions.remove(action);
    d->widgetActions.remove(action);
    d->regularActions.remove(action);
    d->actionToToolBars.remove(action);

    const QString category = d->actionToCategory.take(action);
    auto cat = d->categoryToActions.find(category);
    if (cat != d->categoryToActions.end()) {
        cat.value().removeAll(action);
        if (cat.value().isEmpty())
            d->categoryToActions.erase(cat);
    }
}

QSet<QAction *> QtFullToolBarManager::actions() const
{
    return d->allActions;
}

bool QtFullToolBarManager::isWidgetAction(QAction *action) const
{
    return d->widgetActions.contains(action);
}

// Takes over a toolbar as it stands: its present content becomes both the current and the default
// layout. The actions are already on it, so only the maps are filled. A toolbar already managed is
// left unchanged.
void QtFullToolBarManager::addDefaultToolBar(QToolBar *toolBar, const QString &category)
{
    if (!toolBar || d->toolBars.contains(toolBar))
        return;

    QList<QAction *> newActionsWithSeparators;
    QList<QAction *> newActions;
    const QList<QAction *> actions = toolBar->actions();
    for (QAction *action : actions) {
        addAction(action, category);
        // addAction registers a widget action without a holder, but this one already sits on the
        // toolbar.
        if (d->widgetActions.contains(action))
            d->widgetActions.insert(action, toolBar);
        newActionsWithSeparators.append(action);
        if (action->isSeparator()) {
            newActions.append(nullptr);
        } else {
            newActions.append(action);
            d->actionToToolBars[action].append(toolBar);
        }
    }
    d->defaultToolBars.insert(toolBar, newActions);
    d->toolBars.insert(toolBar, newActions);
    d->toolBarsWithSeparators.insert(toolBar, newActionsWithSeparators);
}

// Ends management of a default toolbar and leaves it with its default content. Its default actions
// are unregistered, so they also vanish from other managed toolbars that showed them.
void QtFullToolBarManager::removeDefaultToolBar(QToolBar *toolBar)
{
    if (!d->defaultToolBars.contains(toolBar))
        return;

    // A copy is needed, since removeAction strikes the actions from the stored default list while
    // the loop runs.
    const QList<QAction *> defaultActions = d->defaultToolBars.value(toolBar);
    setToolBar(toolBar, QList<QAction *>());
    for (QAction *action : defaultActions) {
        if (action)
            removeAction(action);
    }

    d->toolBars.remove(toolBar);
    d->toolBarsWithSeparators.remove(toolBar);
    d->defaultToolBars.remove(toolBar);

    // Filled directly, not by setToolBar, because the toolbar and its actions are no longer known
    // to the manager. Separators are created anew.
    for (QAction *action : defaultActions) {
        if (action)
            toolBar->insertAction(nullptr, action);
        else
            toolBar->insertSeparator(nullptr);
    }
}

QMap<QToolBar *, QList<QAction *>> QtFullToolBarManager::defaultToolBars() const
{
    return d->defaultToolBars;
}

bool QtFullToolBarManager::isDefaultToolBar(QToolBar *toolBar) const
{
    return d->defaultToolBars.contains(toolBar);
}

// Adds an empty custom toolbar to the main window and returns it, or null when no main window is
// set.
QToolBar *QtFullToolBarManager::createToolBar(const QString &toolBarName)
{
    if (!d->mainWindow)
        return nullptr;

    auto *toolBar = new ToolBarBase(toolBarName, d->mainWindow);
    int number = 1;
    const QString prefix = QString::fromLatin1(CustomPrefix);
    QString name = QStringLiteral("%1%2").arg(prefix).arg(number);
    auto taken = [this](const QString &candidate) {
        for (auto it = d->toolBars.constBegin(); it != d->toolBars.constEnd(); ++it) {
            if (it.key()->objectName() == candidate)
                return true;
        }
        return false;
    };
    // Takes the lowest free number: with 1 and 3 in use the new name ends in 2. Default toolbars
    // are checked as well, since restoreState looks up custom entries by name among all managed
    // toolbars.
    while (taken(name))
        name = QStringLiteral("%1%2").arg(prefix).arg(++number);
    toolBar->setObjectName(name);

    d->mainWindow->addToolBar(toolBar);
    d->customToolBars.append(toolBar);
    d->toolBars.insert(toolBar, QList<QAction *>());
    d->toolBarsWithSeparators.insert(toolBar, QList<QAction *>());
    return toolBar;
}

// Only custom toolbars can be deleted; default and unknown ones are ignored. The pointer is
// invalid afterwards.
void QtFullToolBarManager::deleteToolBar(QToolBar *toolBar)
{
    if (!d->toolBars.contains(toolBar) || d->defaultToolBars.contains(toolBar))
        return;
    // Emptying first frees the widget actions and clears the reverse map, which would otherwise
    // keep a pointer to the deleted toolbar.
    setToolBar(toolBar, QList<QAction *>());
    d->customToolBars.removeAll(toolBar);
    d->toolBars.remove(toolBar);
    d->toolBarsWithSeparators.remove(toolBar);
    delete toolBar;
}

QList<QAction *> QtFullToolBarManager::actions(QToolBar *toolBar) const
{
    return d->toolBars.value(toolBar);
}

// Applied one after another, so a widget action listed for several toolbars ends up on the last
// one in key order.
void QtFullToolBarManager::setToolBars(const QMap<QToolBar *, QList<QAction *>> &actions)
{
    for (auto it = actions.constBegin(); it != actions.constEnd(); ++it)
        setToolBar(it.key(), it.value());
}

// Replaces the content of a managed toolbar: filter the list, free widget actions held elsewhere,
// strip the old content, then insert the new. The toolbar is rebuilt completely, even for a small
// change.
void QtFullToolBarManager::setToolBar(QToolBar *toolBar, const QList<QAction *> &actions)
{
    if (!toolBar || !d->toolBars.contains(toolBar))
        return;
    // Spares an unchanged toolbar the rebuild, which would delete and recreate its separators.
    if (actions == d->toolBars.value(toolBar))
        return;

    QList<QAction *> newActions;
    QMap<QToolBar *, QList<QAction *>> toRemove;
    for (QAction *action : actions) {
        // Nulls pass as often as they occur, while unknown actions and repeats are dropped: A,
        // null, A, null, X with X unknown becomes A, null, null.
        if (!action || (d->allActions.contains(action) && !newActions.contains(action)))
            newActions.append(action);
        if (action && d->widgetActions.contains(action)) {
            QToolBar *holder = d->widgetActions.value(action);
            if (holder && holder != toolBar)
                toRemove[holder].append(action);
        }
    }
    d->removeWidgetActions(toRemove);

    const QList<QAction *> oldActions = d->toolBarsWithSeparators.value(toolBar);
    for (QAction *action : oldActions) {
        // Marks the action as free; if it is also in the new list, the loop below names this
        // toolbar as holder again.
        if (d->widgetActions.contains(action) && d->widgetActions.value(action) == toolBar)
            d->widgetActions.insert(action, nullptr);
        toolBar->removeAction(action);
        // Separators belong to this one layout and are deleted. toolBarsWithSeparators still lists
        // them until the end of the method, so it must not be read in between.
        if (action->isSeparator())
            delete action;
        else
            d->actionToToolBars[action].removeAll(toolBar);
    }

    QList<QAction *> newActionsWithSeparators;
    for (QAction *action : qAsConst(newActions)) {
        if (!action) {
            // A null position appends at the end. The separator made here is kept so that the next
            // rebuild can delete it.
            newActionsWithSeparators.append(toolBar->insertSeparator(nullptr));
            continue;
        }
        if (d->widgetActions.contains(action))
            d->widgetActions.insert(action, toolBar);
        toolBar->insertAction(nullptr, action);
        newActionsWithSeparators.append(action);
        d->actionToToolBars[action].append(toolBar);
    }
    d->toolBars.insert(toolBar, newActions);
    d->toolBarsWithSeparators.insert(toolBar, newActionsWithSeparators);
}

QMap<QToolBar *, QList<QAction *>> QtFullToolBarManager::toolBarsActions() const
{
    return d->toolBars;
}

// Writes marker and version, then the default section and the custom section. Field order and
// types must match restoreState and readToolBar. Toolbars come in pointer order, which does not
// matter because restoring goes by name.
QByteArray QtFullToolBarManager::saveState(int version) const
{
    QByteArray state;
    QDataStream stream(&state, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    stream << qint32(VersionMarker) << qint32(version);

    stream << quint8(DefaultMarker);
    stream << qint32(d->defaultToolBars.size());
    for (auto it = d->defaultToolBars.constBegin(); it != d->defaultToolBars.constEnd(); ++it) {
        QToolBar *toolBar = it.key();
        if (toolBar->objectName().isEmpty()) {
            qCWarning(lcWidgets, "QtToolBarManager::saveState(): 'objectName' not set for QToolBar %p '%s', using 'windowTitle' instead",
                     static_cast<void *>(toolBar), toolBar->windowTitle().toLocal8Bit().constData());
            stream << toolBar->windowTitle();
        } else {
            stream << toolBar->objectName();
        }
        stream << qint32(toolBar->toolButtonStyle()) << toolBar->iconSize();
        d->writeActions(stream, d->toolBars.value(toolBar));
    }

    stream << quint8(CustomMarker);
    // Default toolbars are in both maps, so the difference is the number of custom ones: 5 managed
    // with 3 defaults gives 2.
    stream << qint32(d->toolBars.size() - d->defaultToolBars.size());
    for (auto it = d->toolBars.constBegin(); it != d->toolBars.constEnd(); ++it) {
        QToolBar *toolBar = it.key();
        if (d->defaultToolBars.contains(toolBar))
            continue;
        stream << toolBar->objectName() << toolBar->windowTitle();
        stream << qint32(toolBar->toolButtonStyle()) << toolBar->iconSize();
        d->writeActions(stream, it.value());
    }
    return state;
}

// Reads the fields in the order saveState writes them. On false the entry may be partly filled and
// must be dropped.
bool StateReader::readToolBar(StoredToolBar &entry, bool custom)
{
    if (!readString(entry.objectName))
        return false;
    if (custom && !readString(entry.title))
        return false;
    int count = 0;
    if (!readInt(entry.style) || !readSize(entry.iconSize) || !readCount(count, MinActionBytes))
        return false;
    for (int i = 0; i < count; ++i) {
        QString name;
        if (!readString(name))
            return false;
        entry.actionNames.append(name);
    }
    return true;
}

// Restores layout, button style and icon size. The version must equal the one given to saveState;
// a mismatch or an empty state returns false before any toolbar is touched.
bool QtFullToolBarManager::restoreState(const QByteArray &state, int version)
{
    StateReader reader(state);
    int marker = 0;
    int storedVersion = 0;
    if (!reader.readInt(marker) || !reader.readInt(storedVersion))
        return false;
    if (marker != VersionMarker || storedVersion != version)
        return false;

    // Every entry is read whole before anything is applied: a damaged or cut
    // state changes no toolbar.
    uchar byte = 0;
    if (!reader.readByte(byte) || byte != DefaultMarker)
        return false;
    int count = 0;
    if (!reader.readCount(count, MinToolBarBytes))
        return false;
    QList<StoredToolBar> defaults;
    for (int i = 0; i < count; ++i) {
        StoredToolBar entry;
        if (!reader.readToolBar(entry, false))
            return false;
        defaults.append(entry);
    }

    bool customMarkerOk = reader.readByte(byte) && byte == CustomMarker;
    QList<StoredToolBar> customs;
    if (customMarkerOk) {
        // Custom entries carry a title as well, whose length field adds 4 bytes to the minimum
        // size: 24 instead of 20.
        if (!reader.readCount(count, MinToolBarBytes + 4))
            return false;
        for (int i = 0; i < count; ++i) {
            StoredToolBar entry;
            if (!reader.readToolBar(entry, true))
                return false;
            customs.append(entry);
        }
    } else if (!reader.ok()) {
        return false; // cut before the custom marker
    }

    for (const StoredToolBar &entry : qAsConst(defaults)) {
        const QList<QAction *> actions = d->lookUpActions(entry.actionNames);
        if (QToolBar *toolBar = d->findDefaultToolBar(entry.objectName)) {
            setToolBar(toolBar, actions);
            toolBar->setToolButtonStyle(Qt::ToolButtonStyle(entry.style));
            toolBar->setIconSize(entry.iconSize);
        }
    }
    // Reached when a byte was read but is not the custom marker: the default toolbars have been
    // set, the set of custom toolbars stays as it is, and the caller gets false.
    if (!customMarkerOk)
        return false;

    // Starts with all present custom toolbars; those named in the state are taken out, and what
    // remains is deleted at the end.
    QList<QToolBar *> toDrop = d->customToolBars;
    for (const StoredToolBar &entry : qAsConst(customs)) {
        const QList<QAction *> actions = d->lookUpActions(entry.actionNames);
        QToolBar *toolBar = nullptr;
        for (auto it = d->toolBars.constBegin(); it != d->toolBars.constEnd(); ++it) {
            if (it.key()->objectName() == entry.objectName) {
                toolBar = it.key();
                break;
            }
        }
        if (toolBar) {
            toolBar->setWindowTitle(entry.title);
            toDrop.removeAll(toolBar);
        } else {
            toolBar = createToolBar(entry.title);
        }
        if (toolBar) {
            // A newly created toolbar has a generated name; the stored one replaces it so that
            // later states find the same toolbar.
            toolBar->setObjectName(entry.objectName);
            toolBar->setToolButtonStyle(Qt::ToolButtonStyle(entry.style));
            toolBar->setIconSize(entry.iconSize);
            setToolBar(toolBar, actions);
        }
    }
    for (QToolBar *toolBar : qAsConst(toDrop))
        deleteToolBar(toolBar);
    return true;
}

// Restores the default actions only; button style and icon size stay. Custom toolbars have no
// default and are ignored.
void QtFullToolBarManager::resetToolBar(QToolBar *toolBar)
{
    if (!isDefaultToolBar(toolBar))
        return;
    setToolBar(toolBar, d->defaultToolBars.value(toolBar));
}

void QtFullToolBarManager::resetAllToolBars()
{
    setToolBars(d->defaultToolBars);
    // Iterates over a copy because deleteToolBar removes entries from the member list.
    const QList<QToolBar *> customs = d->customToolBars;
    for (QToolBar *toolBar : customs)
        deleteToolBar(toolBar);
}

class QtToolBarManagerPrivate
{
public:
    QtToolBarManager *q = nullptr;
    QtFullToolBarManager *manager = nullptr;
};

QtToolBarManager::QtToolBarManager(QObject *parent)
    : QObject(parent)
    , d(new QtToolBarManagerPrivate)
{
    d->q = this;
    // Owned through the QObject parent, so the destructor deletes only the private object and
    // QObject deletes the manager afterwards.
    d->manager = new QtFullToolBarManager(this);
}

QtToolBarManager::~QtToolBarManager()
{
    delete d;
}

void QtToolBarManager::setMainWindow(QMainWindow *mainWindow)
{
    d->manager->setMainWindow(mainWindow);
}

QMainWindow *QtToolBarManager::mainWindow() const
{
    return d->manager->mainWindow();
}

void QtToolBarManager::addAction(QAction *action, const QString &category)
{
    d->manager->addAction(action, category);
}

void QtToolBarManager::removeAction(QAction *action)
{
    d->manager->removeAction(action);
}

void QtToolBarManager::addToolBar(QToolBar *toolBar, const QString &category)
{
    d->manager->addDefaultToolBar(toolBar, category);
}

void QtToolBarManager::removeToolBar(QToolBar *toolBar)
{
    d->manager->removeDefaultToolBar(toolBar);
}

QtFullToolBarManager *QtToolBarManager::fullManager() const
{
    return d->manager;
}

// Default and custom toolbars together, in pointer order rather than screen order.
QList<QToolBar *> QtToolBarManager::toolBars() const
{
    return d->manager->toolBarsActions().keys();
}

QByteArray QtToolBarManager::saveState(int version) const
{
    return d->manager->saveState(version);
}

bool QtToolBarManager::restoreState(const QByteArray &state, int version)
{
    return d->manager->restoreState(state, version);
}

} // namespace QT_EXT
