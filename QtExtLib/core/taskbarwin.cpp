/*
 * Builds the records that describe taskbar thumbnail buttons and passes tasks on to a jump list,
 * while taskbarList() gives null and init() reports false. Each update builder fills one record
 * whose mask names the fields that count, and the public setters hand it to
 * applyThumbnailButton(). Icons read from files are shared through iconCache. The jump list exists
 * only once createTaskbarList() has run with initialized set, so that call must come before any
 * task is added.
 */
#include "taskbarwin.h"

#include "jumplist.h"

#include <QPixmap>

namespace QT_EXT {

namespace {

const char kAppId[] = "Quenvale.Vantrelo";

} // namespace

TaskBarWin::TaskBarWin(QObject *parent) : QObject(parent) {}

TaskBarWin::~TaskBarWin() = default;

TaskbarList *TaskBarWin::taskbarList()
{
    return nullptr;
}

bool TaskBarWin::init(WId w)
{
    Q_UNUSED(w);
    return false;
}

long TaskBarWin::createTaskbarList()
{
    if (!initialized)
        return 0;
    // A repeated call keeps the existing list along with the tasks already added to it.
    if (!jumpList) {
        jumpList = std::make_unique<JumpList>(true);
        jumpList->SetAppID(QString::fromLatin1(kAppId));
    }
    return 0;
}

void TaskBarWin::addThumbnailButtons(const QList<QSharedPointer<ThumbButton>> &buttons)
{
    if (!initialized || !hasTaskbarList() || !window)
        return;
    // The records are written into the caller's shared buttons, so the list must hold no null
    // pointer.
    for (const QSharedPointer<ThumbButton> &button : buttons)
        prepareThumbnailButton(*button);
    // With a taskbar the buttons would be added here, and only then counted.
}

void TaskBarWin::prepareThumbnailButton(ThumbButton &button)
{
    NativeThumbButton &n = button.native;
    // Starting from a fresh record keeps an old tooltip from surviving when the new one is null or
    // too long.
    n = NativeThumbButton();
    n.mask = NativeThumbButton::Icon | NativeThumbButton::Tooltip | NativeThumbButton::Flags;
    n.id = unsigned(button.id);
    n.icon = iconFromFile(button.iconPath);
    // Zero flags stand for an enabled button; only the disabled state has a bit.
    n.flags = button.enabled ? 0 : NativeThumbButton::Disabled;
    if (!button.tooltip.isNull() && button.tooltip.size() <= MaxTooltip)
        n.tip = button.tooltip;
}

NativeThumbButton TaskBarWin::iconUpdate(int id, const QIcon &icon, const QString &tooltip)
{
    NativeThumbButton n;
    n.id = unsigned(id);
    n.mask = NativeThumbButton::Icon;
    n.icon = icon;
    // A null or overlong tooltip leaves its mask bit unset, so the record covers the icon alone.
    if (!tooltip.isNull() && tooltip.size() <= MaxTooltip) {
        n.mask |= NativeThumbButton::Tooltip;
        n.tip = tooltip;
    }
    return n;
}

NativeThumbButton TaskBarWin::tooltipUpdate(int id, const QString &text)
{
    NativeThumbButton n;
    n.id = unsigned(id);
    n.mask = NativeThumbButton::Tooltip;
    // Here a long text is cut to the limit, whereas the icon update leaves it out altogether.
    n.tip = text.left(MaxTooltip);
    return n;
}

NativeThumbButton TaskBarWin::enabledUpdate(int id, bool enabled)
{
    NativeThumbButton n;
    n.id = unsigned(id);
    // Only the flags are marked, so the record says nothing about icon or tooltip.
    n.mask = NativeThumbButton::Flags;
    n.flags = enabled ? 0 : NativeThumbButton::Disabled;
    return n;
}

void TaskBarWin::updateThumbnailButton(int id, const QString &iconPath, const QString &tooltip)
{
    updateThumbnailButtonIcon(id, iconFromFile(iconPath), tooltip);
}

void TaskBarWin::updateThumbnailButtonIcon(int id, const QIcon &icon, const QString &tooltip)
{
    applyThumbnailButton(iconUpdate(id, icon, tooltip));
}

void TaskBarWin::setThumbnailButtonTooltip(int id, const QString &text)
{
    applyThumbnailButton(tooltipUpdate(id, text));
}

void TaskBarWin::setThumbnailButtonEnabled(int id, bool enabled)
{
    applyThumbnailButton(enabledUpdate(id, enabled));
}

void TaskBarWin::applyThumbnailButton(const NativeThumbButton &button)
{
    Q_UNUSED(button);
    if (!hasTaskbarList() || !window)
        return;
}

void TaskBarWin::setThumbnailTooltip(const QString &text)
{
    Q_UNUSED(text);
}

void TaskBarWin::setThumbnailClip(WId child)
{
    if (!hasTaskbarList() || !window)
        return;
    clipWindow = child;
}

void TaskBarWin::clipThumbnailToWindow()
{
    setThumbnailClip(window);
}

QIcon TaskBarWin::iconFromFile(const QString &path)
{
    const auto it = iconCache.constFind(path);
    // A cached icon is returned without touching the disk, so a file changed later under the same
    // path keeps its old icon.
    if (it != iconCache.constEnd())
        return it.value();
    QPixmap pixmap;
    // Failures are not cached: a file that is missing now is tried again at the next call.
    if (path.isEmpty() || !pixmap.load(path))
        return QIcon();
    const QIcon icon(pixmap);
    iconCache.insert(path, icon);
    return icon;
}

bool TaskBarWin::handleThumbnailCommand(quintptr wParam, qintptr lParam)
{
    Q_UNUSED(lParam);
    // The button id is the low 16 bits of wParam: 0x18000005 gives id 5.
    onThumbnailButtonClicked(int(wParam & 0xFFFF));
    return false;
}

void TaskBarWin::onThumbnailButtonClicked(int id)
{
    Q_UNUSED(id);
}

void TaskBarWin::monitorOn(QWidget *widget)
{
    Q_UNUSED(widget);
}

void TaskBarWin::monitorOff(QWidget *widget)
{
    Q_UNUSED(widget);
}

bool TaskBarWin::commitJumpList()
{
    // Having no jump list counts as success, since there is nothing to commit.
    return jumpList ? jumpList->CommitList() : true;
}

bool TaskBarWin::addJumpListTask(const QString &path, const QString &arguments,
                                 const QString &title)
{
    // Without a list the task is dropped, not kept for later, and false tells the caller so.
    if (!jumpList)
        return false;
    return jumpList->AddTask(path, arguments, title, path, 0);
}

} // namespace QT_EXT
