#pragma once

#include <QDialog>
#include <QList>
#include <QListWidget>
#include <QMap>
#include <QSize>
#include <QString>

class ComboBoxToolBars;
class Preset;
class Presets;
class QDialogButtonBox;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QToolBar;

// The list of the preset manager: a drag carries the station id of the first
// dragged row ("text/station_id").
class PresetsListView : public QListWidget
{
    Q_OBJECT

public:
    explicit PresetsListView(QWidget *parent = nullptr);

protected:
    QMimeData *mimeData(const QList<QListWidgetItem *> items) const override;
};

// "Presets": the quick presets, to rename, move, remove or drag onto a
// station toolbar. Every change waits until OK: the rows point at the live
// records of the list, and only OK writes into them and saves the list.
// Built for derivation (the toolbar stations use the same steps toolbar by
// toolbar); the toolbar chooser stays hidden here.
class PresetsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit PresetsDlg(QWidget *parent = nullptr);
    ~PresetsDlg() override;

    virtual void fillList();
    virtual void editCurrent();
    virtual void deleteCurrent();
    virtual void applyChanges();
    virtual void moveUp();
    virtual void moveDown();
    virtual void addPresetItem(Preset *preset);
    virtual void editItem(QListWidgetItem *item);
    virtual void deleteItem(QListWidgetItem *item);
    // Writes the pending changes into the list's records and saves it;
    // the save's result, or 0 when nothing needed saving.
    virtual int applyTo(Presets &list);

    bool isChanged() const { return m_changed; }
    bool isOrderChanged() const { return m_orderChanged; }
    static Preset *presetOf(const QListWidgetItem *item);

    PresetsListView *list() const { return m_list; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *upButton() const { return m_up; }
    QPushButton *downButton() const { return m_down; }
    QDialogButtonBox *buttons() const { return m_buttonBox; }

    // Whether a station toolbar shows the action, and taking it off every
    // toolbar that shows it.
    static bool isToolbarAction(const QObject *action);
    static void removeToolbarAction(QObject *action);

signals:
    void signal_Accepted();

public slots:
    void slot_Edit();
    void slot_Delete();
    void slot_Up();
    void slot_Down();
    void slot_Accept();
    void slot_DoubleClicked(QListWidgetItem *item);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The edits of one showing, by record.
    QMap<Preset *, QString> pendingNames;
    QMap<Preset *, int> pendingShortcuts;
    QMap<Preset *, QString> pendingToolbars;
    QList<Preset *> pendingDeletions;
    QSize iconSize{48, 48};
    bool m_changed = false;
    bool m_orderChanged = false;
    bool warnToolbarUse = true;
    // Whether the last apply could not save the list; the file and the
    // reason, as markup.
    bool m_saveFailed = false;
    QString m_saveError;
    int lastToolbarIndex = -1;

    PresetsListView *m_list = nullptr;
    QLabel *m_toolBarsLabel = nullptr;
    ComboBoxToolBars *m_toolBars = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;

private:
    void clearPending();
};
