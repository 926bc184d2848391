/*
 * Declares two QObject classes that manage toolbars: a full register for editing which actions
 * each toolbar holds, and a smaller one for the application. Both take the main window, actions
 * with a category, and toolbars with a category, and both save to and restore from a QByteArray.
 * Each class holds its state behind its own private pointer. The smaller class reaches a full
 * register through fullManager().
 */
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

class QAction;
class QMainWindow;
class QToolBar;

namespace QT_EXT {

// Forward declarations are enough because this header uses these classes just through pointers and
// a friend line.
class QtFullToolBarManagerPrivate;
class QtToolBarManagerPrivate;
class QtToolBarDialog;

// The register of a main window's toolbars and of the actions that may be put
// on them; everything the customisation dialog needs.
class QtFullToolBarManager : public QObject
{
    Q_OBJECT
public:
    explicit QtFullToolBarManager(QObject *parent = nullptr);
    ~QtFullToolBarManager() override;

    void setMainWindow(QMainWindow *mainWindow);
    QMainWindow *mainWindow() const;

    bool hasCategory(const QString &category) const;
    QStringList categories() const;
    QList<QAction *> categoryActions(const QString &category) const;
    QString actionCategory(QAction *action) const;

    void addAction(QAction *action, const QString &category);
    void removeAction(QAction *action);
    // A QSet has no order; the overload that takes a toolbar returns a list, which can express the
    // order of the buttons.
    QSet<QAction *> actions() const;
    bool isWidgetAction(QAction *action) const;

    void addDefaultToolBar(QToolBar *toolBar, const QString &category);
    void removeDefaultToolBar(QToolBar *toolBar);
    QMap<QToolBar *, QList<QAction *>> defaultToolBars() const;
    bool isDefaultToolBar(QToolBar *toolBar) const;

    QToolBar *createToolBar(const QString &toolBarName);
    void deleteToolBar(QToolBar *toolBar);

    QList<QAction *> actions(QToolBar *toolBar) const;
    void setToolBars(const QMap<QToolBar *, QList<QAction *>> &actions);
    void setToolBar(QToolBar *toolBar, const QList<QAction *> &actions);
    // The map is sorted by pointer value, so iterating over it does not follow the toolbars'
    // position in the window.
    QMap<QToolBar *, QList<QAction *>> toolBarsActions() const;

    // The version defaults to 0 here and in restoreState(), so callers that pass none use the same
    // number both ways.
    QByteArray saveState(int version = 0) const;
    bool restoreState(const QByteArray &state, int version = 0);

signals:
    void toolBarCreated(QToolBar *toolBar);
    void toolBarRemoved(QToolBar *toolBar);
    void toolBarChanged(QToolBar *toolBar, const QList<QAction *> &actions);

public slots:
    void resetToolBar(QToolBar *toolBar);
    void resetAllToolBars();

private:
    QtFullToolBarManagerPrivate *d;
};

// The application's face of the register: register actions and toolbars,
// list toolbars, save and restore their arrangement.
class QtToolBarManager : public QObject
{
    Q_OBJECT
public:
    explicit QtToolBarManager(QObject *parent = nullptr);
    ~QtToolBarManager() override;

    void setMainWindow(QMainWindow *mainWindow);
    QMainWindow *mainWindow() const;

    void addAction(QAction *action, const QString &category);
    void removeAction(QAction *action);

    void addToolBar(QToolBar *toolBar, const QString &category);
    void removeToolBar(QToolBar *toolBar);

    QList<QToolBar *> toolBars() const;

    QByteArray saveState(int version = 0) const;
    bool restoreState(const QByteArray &state, int version = 0);

private:
    // fullManager() is private, so the dialog needs this friendship to reach the register.
    friend class QtToolBarDialog;
    // The register the customisation dialog edits.
    QtFullToolBarManager *fullManager() const;
    QtToolBarManagerPrivate *d;
};

} // namespace QT_EXT
