/*
 * Shows schedules as rows that carry a bare pointer to their Schedule, while m_owned keeps the
 * copies behind those pointers alive. An edit runs ScheduleDlg on a copy, rebuilds the rows and
 * emits scheduleChanged, and the receiver decides when the copies reach the schedule list. New
 * schedules, removals and undo go to the list and the main window directly. Removed schedules wait
 * in m_removed, which also feeds the window's removal call. Rows must be gone or rebuilt before
 * the copies they point to are dropped.
 */
#include "schedules/treeschedule.h"
#include "logcategories.h"

#include "core/mainwindowapi.h"
#include "formatting.h"
#include "presets/favoritestations.h"
#include "streams/appstream.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "schedules/scheduledlg.h"
#include "streams/schedulelist.h"
#include "settings/themestylesheet.h"

#include <QDebug>
#include <QHeaderView>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>

namespace {

// The order must match the header labels in setColumns. ColumnStation also carries the row's
// schedule pointer under Qt::UserRole.
enum Column { ColumnStation, ColumnDate, ColumnTime, ColumnDuration, ColumnFrequency, ColumnRecord, ColumnAutoStart };

const QIcon &stationIcon()
{
    // Built on the first call rather than at program start, because a QIcon needs the application
    // object to exist; later calls share it.
    static const QIcon icon(QStringLiteral(":/Vantrelo/Resources/recent.ico"));
    return icon;
}

const QIcon &recordingIcon()
{
    static const QIcon icon(QStringLiteral(":/Vantrelo/Resources/Recording_Mini.png"));
    return icon;
}

const QIcon &playIcon()
{
    static const QIcon icon(QStringLiteral(":/Vantrelo/Resources/play_large.png"));
    return icon;
}

bool isUndoKey(const QKeyEvent *key)
{
    // Tests only the Control bit, so Ctrl+Shift+Z counts as undo too.
    return key->key() == Qt::Key_Z && (key->modifiers() & Qt::ControlModifier);
}

bool isDeleteKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Delete;
}

} // namespace

TreeSchedule::TreeSchedule(QWidget *parent)
    : QT_EXT::TreeWidgetBase(parent)
{
    setObjectName(QStringLiteral("TreeSchedule"));
    setIndentation(0);
    setRootIsDecorated(false);
    applyStyleSheet(this);
    // The columns are there before a saved header state is restored; the
    // first one's width is a default the saved state and the user change.
    setColumns();
    setColumnWidth(ColumnStation, 200);
}

TreeSchedule::~TreeSchedule() = default;

void TreeSchedule::setColumns()
{
    setHeaderLabels({tr("Station name"), tr("Start date"), tr("Start time"), tr("Duration"), tr("Frequency"),
                     tr("Record"), tr("Auto Start")});
}

// Null entries are skipped in both modes. With keepPointers m_owned is left as it is, and the
// caller must keep the given records alive for as long as the rows show them.
void TreeSchedule::setSchedules(const QList<Schedule *> &schedules, bool keepPointers)
{
    setColumns();
    clear();
    if (!keepPointers) {
        // The earlier copies go once the rows no longer point to them; the
        // list given may be the one cleared, so it is copied first.
        QList<QSharedPointer<Schedule>> copies;
        for (const Schedule *schedule : schedules) {
            if (schedule)
                copies.append(QSharedPointer<Schedule>::create(*schedule));
        }
        // The earlier copies are released here, so pointers taken from this tree before the call
        // must not be used after it.
        m_owned = copies;
        for (const QSharedPointer<Schedule> &copy : qAsConst(m_owned))
            addRow(copy.data());
        return;
    }
    for (Schedule *schedule : schedules) {
        if (schedule)
            addRow(schedule);
    }
}

void TreeSchedule::refresh()
{
    // The pointers come from m_owned and go back in as they are, so the copies stay at the same
    // addresses. A schedule pointer held by editSchedule stays valid, but the rows are new and the
    // current one is lost.
    QList<Schedule *> rows;
    ownedSchedules(rows);
    setSchedules(rows, true);
}

void TreeSchedule::addRow(Schedule *schedule)
{
    auto *row = new QTreeWidgetItem(this);
    const QString name = schedule->station().stationName();
    row->setText(ColumnStation, name);
    row->setIcon(ColumnStation, stationIcon());
    row->setToolTip(ColumnStation, schedule->toHtml());
    // Stored as void *, and scheduleOf has to read it back with the same type, column and role.
    // The row does not own the schedule.
    row->setData(ColumnStation, Qt::UserRole, QVariant::fromValue(static_cast<void *>(schedule)));
    // The dates and times as the schedule's summary writes them.
    const QLocale locale = QLocale::system();
    row->setText(ColumnDate, locale.toString(schedule->startDate(), QStringLiteral("ddd MMM d yyyy")));
    // The AP part asks for a 12-hour clock: 14:05 reads 2:05 PM in an English locale.
    row->setText(ColumnTime, locale.toString(schedule->startTime(), QStringLiteral("h:mm AP")));
    row->setText(ColumnDuration, Schedule::durationText(schedule->duration()));
    row->setText(ColumnFrequency, schedule->frequencyText());
    row->setText(ColumnRecord, schedule->recordingText());
    row->setIcon(ColumnRecord, schedule->startRecording() ? recordingIcon() : playIcon());
    row->setText(ColumnAutoStart, Schedule::yesNoText(schedule->autoStart()));
    qCDebug(lcSchedules).noquote() << QStringLiteral("Schedule ") + name;
}

Schedule *TreeSchedule::scheduleOf(const QTreeWidgetItem *item)
{
    // Accepts null so callers can pass currentItem() unchecked. An item without the pointer gives
    // null as well.
    if (!item)
        return nullptr;
    return static_cast<Schedule *>(item->data(ColumnStation, Qt::UserRole).value<void *>());
}

Schedule *TreeSchedule::currentSchedule() const
{
    return scheduleOf(currentItem());
}

QList<Preset> TreeSchedule::stationsToSchedule()
{
    // The station playing now first, then the favourites by name.
    QList<Preset> stations;
    // Ids already listed. A playing station that is also a favourite appears once, in first place,
    // and a favourite whose id repeats is taken once.
    QStringList ids;
    if (MainWindowApi *window = mainWindowApi()) {
        AppStream *current = window->currentStream();
        if (current && current->isOpen()) {
            Preset playing;
            playing.setFromStation(current->GetStation());
            // A playing station without a name is left out, as the user would have nothing to pick
            // it by.
            if (!playing.stationName().isEmpty() && !playing.isEmpty(false)) {
                stations << playing;
                ids << playing.stationId();
            }
        }
    }
    if (FavoriteStations *favorites = WindowObjects::favorites()) {
        QList<Preset *> byName;
        favorites->toListByName(byName, true);
        for (const Preset *favorite : qAsConst(byName)) {
            if (favorite && !ids.contains(favorite->stationId())) {
                stations << *favorite;
                ids << favorite->stationId();
            }
        }
    }
    return stations;
}

// Two dialogs run in turn, the station choice and then the editor. Cancelling either returns
// before the schedule list is touched.
bool TreeSchedule::newSchedule()
{
    const QList<Preset> stations = stationsToSchedule();
    if (stations.isEmpty()) {
        QT_EXT::msgInformation(tr("A schedule starts a station: play one, or add one to your favorites, "
                                  "to schedule it."),
                               QString(), this);
        return false;
    }
    QStringList names;
    for (const Preset &station : stations)
        names << station.stationName();
    QInputDialog choice(this);
    choice.setObjectName(QStringLiteral("scheduleStationChoice"));
    choice.setWindowTitle(tr("New schedule"));
    choice.setLabelText(tr("Station"));
    choice.setComboBoxItems(names);
    choice.setComboBoxEditable(false);
    if (choice.exec() != QDialog::Accepted)
        return false;
    const int chosen = names.indexOf(choice.textValue());
    if (chosen < 0)
        return false;

    ScheduleDlg dialog(nullptr);
    dialog.setPreset(stations.at(chosen));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Stored at once, as a removal is; the window marks the station, saves
    // the list and fills the Schedules page again.
    Schedule made = dialog.schedule();
    ScheduleList *list = WindowObjects::schedules();
    if (!list)
        return false;
    // The record takes the id the list gave it, because the window call and the row search below
    // both work with that id.
    made.setId(list->addSchedule(made, false));
    if (MainWindowApi *window = mainWindowApi())
        window->addOrRemoveSchedules({&made}, false);
    else
        list->save();
    // A view the window does not fill (the list dialog) shows it too.
    QTreeWidgetItem *row = nullptr;
    // Looked up by id and not by pointer: the window may have filled this tree again with copies
    // of its own.
    for (int i = 0; i < topLevelItemCount() && !row; ++i) {
        const Schedule *shown = scheduleOf(topLevelItem(i));
        if (shown && shown->id() == made.id())
            row = topLevelItem(i);
    }
    if (!row) {
        // The copy enters m_owned first, so the pointer kept by the row has an owner from the
        // start.
        m_owned.append(QSharedPointer<Schedule>::create(made));
        addRow(m_owned.last().data());
        row = topLevelItem(topLevelItemCount() - 1);
    }
    setCurrentItem(row);
    return true;
}

void TreeSchedule::editSchedule(Schedule *schedule)
{
    if (!schedule)
        return;
    // The dialog edits a record of its own, so the given schedule stays unchanged on Cancel.
    ScheduleDlg dialog(nullptr);
    dialog.setSchedule(*schedule);
    if (dialog.exec() != QDialog::Accepted)
        return;
    *schedule = dialog.schedule();
    refresh();
    // Last on purpose: a receiver may fill the tree again, which frees the copy this pointer
    // names. Do not use schedule after the signal.
    emit scheduleChanged(schedule);
}

void TreeSchedule::editCurrent()
{
    if (Schedule *schedule = currentSchedule())
        editSchedule(schedule);
}

void TreeSchedule::takeCurrent()
{
    QTreeWidgetItem *row = currentItem();
    Schedule *schedule = scheduleOf(row);
    if (!schedule)
        return;
    // Copied before the loop below drops the owned original. From there on the old pointer is only
    // compared, not followed.
    m_removed.append(QSharedPointer<Schedule>::create(*schedule));
    // The row's own copy goes with it: nothing hands it back later.
    for (int i = 0; i < m_owned.size(); ++i) {
        // Finds nothing when the rows show the caller's records; those are left to the caller. An
        // owned copy left in the list would be shown again by refresh.
        if (m_owned.at(i).data() == schedule) {
            m_owned.removeAt(i);
            break;
        }
    }
    // takeTopLevelItem only detaches the row and hands it to the caller, so it has to be deleted
    // here.
    delete takeTopLevelItem(indexOfTopLevelItem(row));
    // Null says that a schedule went rather than changed. The Schedules page stores and refills on
    // it, while the list dialog ignores it.
    emit scheduleChanged(nullptr);
}

void TreeSchedule::removeCurrent()
{
    // Checked before the question, so the Delete key on an empty tree asks nothing.
    if (!currentSchedule())
        return;
    if (QT_EXT::msgQuestionYesNo(tr("This will remove the current schedule. Are you sure?")) != QT_EXT::MsgYes)
        return;
    takeCurrent();
    // The whole removed list is sent each time, earlier removals included, and the true below asks
    // for removal where newSchedule and undoRemove pass false to add.
    QList<Schedule *> removed;
    removedSchedules(removed);
    if (MainWindowApi *window = mainWindowApi())
        window->addOrRemoveSchedules(removed, true);
}

// Takes the entry out of m_removed, so repeated calls walk through the removals: after A and then
// B were removed, the first undo gives back A and the second B.
void TreeSchedule::undoRemove()
{
    if (m_removed.isEmpty())
        return;
    // The schedule's system task went with it: the schedule comes back
    // without one, so it does not claim a task that is not there.
    const QSharedPointer<Schedule> schedule = m_removed.takeFirst();
    schedule->setExternalName(QString());
    schedule->setAutoStart(false);
    // It comes back as a new record at the end of the list.
    schedule->setId(0);
    // No row is added here; showing the schedule again is left to whoever fills the view from the
    // list.
    if (MainWindowApi *window = mainWindowApi())
        window->addOrRemoveSchedules({schedule.data()}, false);
}

void TreeSchedule::storeCopies(ScheduleList *list) const
{
    if (!list)
        return;
    // Goes over every owned copy, not just an edited one, and leaves m_owned unchanged, so it can
    // run after each change.
    for (const QSharedPointer<Schedule> &copy : m_owned) {
        if (!copy->isNew() && list->findSchedule(copy->id()))
            list->addSchedule(*copy, false);
    }
}

void TreeSchedule::removedSchedules(QList<Schedule *> &out) const
{
    // Appends to what out already holds. The pointers are borrowed and last only while m_removed
    // keeps the entries.
    for (const QSharedPointer<Schedule> &schedule : m_removed)
        out.append(schedule.data());
}

void TreeSchedule::ownedSchedules(QList<Schedule *> &out) const
{
    for (const QSharedPointer<Schedule> &schedule : m_owned)
        out.append(schedule.data());
}

void TreeSchedule::showContextMenu(const QPoint &globalPos)
{
    // The menu lives on the stack, so the runner has to be done with it when execMenu returns.
    QMenu menu(this);
    connect(menu.addAction(QT_EXT::appendEllipsisText(tr("New"))), &QAction::triggered, this,
            &TreeSchedule::newSchedule);
    menu.addSeparator();
    // Edit and Delete act on the current row: without one they are off.
    const bool row = currentSchedule() != nullptr;
    QAction *edit = menu.addAction(QT_EXT::appendEllipsisText(tr("Edit")));
    edit->setEnabled(row);
    connect(edit, &QAction::triggered, this, &TreeSchedule::editCurrent);
    menu.addSeparator();
    QAction *remove = menu.addAction(tr("Delete"));
    remove->setEnabled(row);
    connect(remove, &QAction::triggered, this, &TreeSchedule::removeCurrent);
    if (hasRemoved()) {
        menu.addSeparator();
        connect(menu.addAction(tr("Undo")), &QAction::triggered, this, &TreeSchedule::undoRemove);
    }
    QT_EXT::execMenu(&menu, globalPos);
}

void TreeSchedule::onStationActivated(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column);
    // An item without a schedule gives null, which editSchedule ignores.
    editSchedule(scheduleOf(item));
}

bool TreeSchedule::event(QEvent *event)
{
    // The tree's own keys win over the window's shortcuts of the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        // Qt asks with ShortcutOverride before it tries shortcuts. Accepting makes the key arrive
        // as an ordinary press, which keyPressEvent tests with the same two helpers; a key added
        // to one place is needed in the other.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isUndoKey(key) || isDeleteKey(key)) {
            event->accept();
            return true;
        }
    }
    return QT_EXT::TreeWidgetBase::event(event);
}

void TreeSchedule::keyPressEvent(QKeyEvent *event)
{
    // Both keys end here even when there is no row to delete or nothing to undo, so the base class
    // does not see them.
    if (isDeleteKey(event)) {
        removeCurrent();
        return;
    }
    if (isUndoKey(event)) {
        undoRemove();
        return;
    }
    QT_EXT::TreeWidgetBase::keyPressEvent(event);
    // Enter on a row has edited it: the key goes no further (in the list
    // dialog it would press OK as well).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentItem())
        event->accept();
}
