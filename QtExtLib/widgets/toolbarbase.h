#pragma once

#include <QToolBar>

namespace QT_EXT {

// Toolbar of the toolbar manager and base of the application's toolbars: a
// right click becomes one overridable hook and one signal, both with the
// global position of the click.
class ToolBarBase : public QToolBar
{
    Q_OBJECT
public:
    // Toolbars made by the manager: the custom context-menu route.
    ToolBarBase(const QString &title, QWidget *parent);
    // Application toolbars: Qt's default context-menu policy.
    explicit ToolBarBase(QWidget *parent = nullptr);
    ~ToolBarBase() override;

    virtual void showContextMenu(const QPoint &globalPos);

signals:
    void signal_contextMenu(const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

protected slots:
    void slot_customContextMenuRequested(const QPoint &pos);
};

} // namespace QT_EXT
