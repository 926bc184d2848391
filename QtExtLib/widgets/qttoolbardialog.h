#pragma once

#include <QDialog>

class QListWidgetItem;
class QTreeWidgetItem;

namespace QT_EXT {

class QtToolBarManager;
class QtToolBarDialogPrivate;

// "Configure Toolbars": actions by category, the managed toolbars and the
// items of the selected one. Action changes are collected in a working copy
// and reach the toolbars on Apply or OK; button labels and size act at once
// and Cancel gives back the look of the last Apply (or of the opening).
class QtToolBarDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QtToolBarDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QtToolBarDialog() override;

    void setToolBarManager(QtToolBarManager *toolBarManager);
    // True once Apply or OK changed the toolbars: Cancel after Apply keeps
    // what Apply did, so the toolbars changed whatever the dialog's result.
    bool isApplied() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void newClicked();
    void removeClicked();
    void defaultClicked();
    void okClicked();
    void applyClicked();
    void cancelClicked();
    void upClicked();
    void downClicked();
    void leftClicked();
    void rightClicked();
    void renameClicked();
    void toolBarRenamed(QListWidgetItem *item);
    void currentActionChanged(QTreeWidgetItem *current);
    void currentToolBarChanged(QListWidgetItem *current);
    void currentToolBarActionChanged(QListWidgetItem *current);
    void slot_currentIndexChangedLabels(int index);
    void slot_currentIndexChangedSize(int index);

private:
    friend class QtToolBarDialogPrivate;
    QtToolBarDialogPrivate *d;
};

} // namespace QT_EXT
