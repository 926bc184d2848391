#pragma once

#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace QT_EXT {

class JumpList;

// The taskbar's handle on the window's button: thumbnail buttons, overlay
// icon, progress. No desktop here has one, so none ever exists and every call
// that needs it does nothing.
class TaskbarList
{
public:
    virtual ~TaskbarList() = default;
    virtual void SetOverlayIcon(WId window, const QIcon &icon, const QString &description) = 0;
};

// One thumbnail button as the taskbar takes it.
struct NativeThumbButton
{
    enum Mask : unsigned { Icon = 2, Tooltip = 4, Flags = 8 };
    enum Flag : unsigned { Disabled = 1 };

    unsigned mask = 0;
    unsigned id = 0;
    QIcon icon;
    QString tip;
    unsigned flags = 0;
};

// A thumbnail button as the owner describes it.
struct ThumbButton
{
    int id = 0;
    QString iconPath;
    QString tooltip;
    bool enabled = true;
    NativeThumbButton native;
};

// Ties a top-level window to the taskbar: thumbnail buttons with tooltips
// and enabled states, the thumbnail's tooltip and clip, an overlay icon and
// a jump list. This desktop offers none of them, so init() fails and the
// calls that need the taskbar do nothing; the rest (the button records, the
// icon cache, the click routing) works as it would with one, so the owner
// builds and behaves the same everywhere.
class TaskBarWin : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxTooltip = 128;

    explicit TaskBarWin(QObject *parent = nullptr);
    ~TaskBarWin() override;

    // False: there is no taskbar to tie the window to.
    bool init(WId window);
    bool isInitialized() const { return initialized; }
    quint32 taskbarButtonCreatedMessage() const { return buttonCreatedMessage; }
    static bool hasTaskbarList() { return taskbarList() != nullptr; }
    static TaskbarList *taskbarList();

    virtual long createTaskbarList();

    void addThumbnailButtons(const QList<QSharedPointer<ThumbButton>> &buttons);
    void prepareThumbnailButton(ThumbButton &button);
    void updateThumbnailButton(int id, const QString &iconPath, const QString &tooltip);
    void updateThumbnailButtonIcon(int id, const QIcon &icon, const QString &tooltip);
    void setThumbnailButtonTooltip(int id, const QString &text);
    void setThumbnailButtonEnabled(int id, bool enabled);
    void applyThumbnailButton(const NativeThumbButton &button);

    // The button records the three update calls hand to applyThumbnailButton.
    static NativeThumbButton iconUpdate(int id, const QIcon &icon, const QString &tooltip);
    static NativeThumbButton tooltipUpdate(int id, const QString &text);
    static NativeThumbButton enabledUpdate(int id, bool enabled);

    void setThumbnailTooltip(const QString &text);
    void setThumbnailClip(WId child);
    void clipThumbnailToWindow();

    // The icon of an image file (resource paths too), made once per path;
    // a null icon when the file does not load.
    QIcon iconFromFile(const QString &path);
    int cachedIconCount() const { return iconCache.size(); }

    // Routes a click: the button id is the low 16 bits of the first
    // parameter. False, so the window's own handling goes on.
    bool handleThumbnailCommand(quintptr wParam, qintptr lParam);

    void monitorOn(QWidget *widget);
    void monitorOff(QWidget *widget);

    bool commitJumpList();
    bool addJumpListTask(const QString &path, const QString &arguments, const QString &title);
    JumpList *jumpListObject() const { return jumpList.get(); }
    int thumbnailButtonCount() const { return buttonCount; }

protected:
    virtual void onThumbnailButtonClicked(int id);

private:
    quint32 buttonCreatedMessage = 0;
    QMap<QString, QIcon> iconCache;
    WId window = 0;
    WId clipWindow = 0;
    int buttonCount = 0;
    bool initialized = false;
    std::unique_ptr<JumpList> jumpList;
};

} // namespace QT_EXT
