#pragma once

#include "toolbarbase.h"

#include <QPointer>
#include <QSharedPointer>
#include <QToolButton>

class MainWindowApi;
class Preset;
class QDrag;

// A toolbar of the window: its context menu lists every toolbar of the
// window (checked while shown; choosing one shows or hides it) and ends
// with the entry that opens the toolbar dialog. Station drags are accepted
// over it, but the drop itself is the window's (it finds the toolbar under
// the drop position).
class AppToolBar : public QT_EXT::ToolBarBase
{
    Q_OBJECT
public:
    explicit AppToolBar(QWidget *parent = nullptr);

    void showContextMenu(const QPoint &globalPos) override;

    // The toolbar menu for any toolbar of the window (the toolbars the
    // manager makes use it too).
    static void runToolbarMenu(QWidget *parent, const QPoint &globalPos);
    // The window a widget belongs to, as the toolbars, their buttons and
    // dialogs reach it: its top-level window when that is the program's
    // window, else the installed one.
    static MainWindowApi *windowOf(const QWidget *widget);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// The window's main toolbar ("mainToolBar"). Once the window asks, a
// command's label under its icon takes two lines when it has two words or
// more (also a command added or renamed later), so that the toolbar fits
// the window's first-start width without its overflow button.
class ToolBarApp : public AppToolBar
{
    Q_OBJECT
public:
    explicit ToolBarApp(QWidget *parent = nullptr) : AppToolBar(parent) {}

    void putLabelsOnTwoLines();
    // The label split at the space nearest its middle; a label of one word
    // or of two lines already stays as it is.
    static QString twoLineLabel(const QString &text);

protected:
    void actionEvent(QActionEvent *event) override;

private:
    void putOnTwoLines(QAction *action);
    bool m_twoLineLabels = false;
};

// A station on a toolbar: a click plays it, a right press opens its menu,
// three moves with a button held drag it away (the drag carries
// "StationButton|" and the station id). The button shares its station
// record with the toolbar presets list, so the record lives as long as
// either holds it.
class AppToolBarButton : public QToolButton
{
    Q_OBJECT
public:
    explicit AppToolBarButton(QWidget *parent = nullptr);

    void setPreset(const QSharedPointer<Preset> &preset) { m_preset = preset; }
    Preset *preset() const { return m_preset.data(); }
    QSharedPointer<Preset> presetRecord() const { return m_preset; }

    // The toolbar action that shows the button; it goes with the button
    // when a drag takes the button away.
    void setStationAction(QAction *action) { m_action = action; }

    bool isPressed() const { return m_isPressed; }
    int moveCount() const { return m_moveCount; }

public slots:
    void slot_startDrag();
    void slot_Pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Runs the drag and returns what the target did with it.
    virtual Qt::DropAction execDrag(QDrag *drag);

private:
    MainWindowApi *mainWindow() const;

    QSharedPointer<Preset> m_preset;
    QPointer<QAction> m_action;
    bool m_isPressed = false;
    int m_moveCount = 0;
};
