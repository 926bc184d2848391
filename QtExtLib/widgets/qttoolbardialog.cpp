/*
 * Edits a set of toolbars as a working copy and hands the result to the toolbar manager only on
 * Apply or OK. Showing the dialog builds one record and one action list per toolbar, and hiding it
 * throws them away. Selecting a toolbar refills the list of its entries, and the arrow buttons
 * then change that list and the stored action list together, so a row number means the same entry
 * in both. Button labels and icon size are the exception: they change the real toolbar at once,
 * and Cancel puts the saved look back on the listed toolbars.
 */
#include "qttoolbardialog.h"

#include "qttoolbarmanager.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShowEvent>
#include <QSpacerItem>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace QT_EXT {

namespace {

// Marks widget actions in both lists. Such an action sits on one toolbar at a time, so adding it
// to a second one takes it from the first.
const QColor WidgetActionColor(Qt::blue);
// Marks the manager's default toolbars, which the dialog refuses to remove or rename.
const QColor ApplicationToolBarColor(Qt::darkGreen);

// One toolbar as the dialog shows it.
class ToolBarItem
{
public:
    ToolBarItem() = default;
    ToolBarItem(QToolBar *toolBar, const QString &name)
        : toolBarName(name)
    {
        setToolBar(toolBar);
    }

    // Also called by Apply once the manager has made the real toolbar, so a new record gets a
    // saved look only then. With null the saved values stay as they were.
    void setToolBar(QToolBar *bar)
    {
        toolBar = bar;
        if (!bar)
            return;
        savedButtonStyle = bar->toolButtonStyle();
        savedIconSize = bar->iconSize();
    }

    // The look the toolbar has now is the one Cancel gives back.
    void keepLook()
    {
        if (!toolBar)
            return;
        savedButtonStyle = toolBar->toolButtonStyle();
        savedIconSize = toolBar->iconSize();
    }

    // Changes the toolbar, not the record, which is why it can be const. The saved look remains,
    // so calling it twice does no harm.
    void restoreLook() const
    {
        if (!toolBar)
            return;
        toolBar->setToolButtonStyle(Qt::ToolButtonStyle(savedButtonStyle));
        toolBar->setIconSize(savedIconSize);
    }

    // Not owned. Null means the toolbar was made with New and has not been applied yet; many steps
    // below branch on this.
    QToolBar *toolBar = nullptr;
    QSize savedIconSize;
    int savedButtonStyle = Qt::ToolButtonIconOnly;
    // The untranslated window title, or the text the user typed. Apply writes it to the toolbar's
    // title.
    QString toolBarName;
};

// Menu texts carry accelerator marks that would show in the lists: "&Save" becomes "Save".
QString withoutMnemonics(const QString &text)
{
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    return plain;
}

} // namespace

class QtToolBarDialogPrivate
{
public:
    QtToolBarDialog *dialog = nullptr;
    // Not deleted here. Null means there is nothing to edit: the slots that change toolbars do
    // nothing and the buttons stay disabled.
    QtFullToolBarManager *toolBarManager = nullptr;
    // The working copy: the wanted actions of each toolbar in order, where a null action is a
    // separator. Removed toolbars have no entry here. Apply reads these lists; until then edits to
    // them touch no real toolbar.
    QMap<ToolBarItem *, QList<QAction *>> currentState;
    // Finds the record of a real toolbar. Records made with New enter it only after Apply has
    // created their toolbar.
    QMap<QToolBar *, ToolBarItem *> toolBarItems;
    // Records from New that still wait for Apply to create a toolbar.
    QSet<ToolBarItem *> createdItems;
    // Records whose real toolbar Apply has to delete. They have left the list and the working copy
    // but stay allocated, because the toolbar pointer is still needed.
    QSet<ToolBarItem *> removedItems;
    // Owns the records. The other containers only point at them, so a record must leave those
    // before it is deleted.
    QSet<ToolBarItem *> allToolBarItems;
    // The selected entry of the action tree, or null when a category heading or nothing is
    // selected.
    QTreeWidgetItem *currentAction = nullptr;
    QMap<QAction *, QTreeWidgetItem *> actionToItem;
    // Holds the separator entry with a null action but no category headings, so contains() has to
    // be asked before a null value can be read as "separator".
    QMap<QTreeWidgetItem *, QAction *> itemToAction;
    ToolBarItem *currentToolBar = nullptr;
    QMap<ToolBarItem *, QListWidgetItem *> toolBarToItem;
    QMap<QListWidgetItem *, ToolBarItem *> itemToToolBar;
    // Covers only the toolbar shown at the moment and leaves separators out, since one toolbar may
    // have several of them.
    QMap<QAction *, QListWidgetItem *> actionToCurrentItem;
    QMap<QListWidgetItem *, QAction *> currentItemToAction;
    // The one toolbar that holds each widget action in the working copy, null when none does. It
    // must agree with toolBarToWidgetActions, which is the same relation seen from the toolbar.
    QMap<QAction *, ToolBarItem *> widgetActionToToolBar;
    QMap<ToolBarItem *, QSet<QAction *>> toolBarToWidgetActions;
    QString separatorText;
    // Apply (or OK) changed the toolbars.
    bool applied = false;

    // The form.
    QComboBox *cbButtonLabels = nullptr;
    QComboBox *cbButtonSize = nullptr;
    QTreeWidget *actionTree = nullptr;
    QListWidget *toolBarList = nullptr;
    QListWidget *currentToolBarList = nullptr;
    QToolButton *newButton = nullptr;
    QToolButton *removeButton = nullptr;
    QToolButton *renameButton = nullptr;
    QToolButton *upButton = nullptr;
    QToolButton *downButton = nullptr;
    QToolButton *leftButton = nullptr;
    QToolButton *rightButton = nullptr;
    QPushButton *defaultButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *applyButton = nullptr;

    void buildForm();
    void fillNew();
    void clearOld();
    void setButtons();
    bool isApplicationToolBar(const ToolBarItem *item) const
    {
        // False for a record without a real toolbar, so one just made with New can be renamed and
        // removed.
        return item && item->toolBar && toolBarManager && toolBarManager->isDefaultToolBar(item->toolBar);
    }
    QListWidgetItem *makeCurrentItem(QAction *action);
    void releaseWidgetAction(QAction *action, ToolBarItem *holder);
    void removeToolBarItem(ToolBarItem *item);
    void freeItem(ToolBarItem *item);
};

void QtToolBarDialogPrivate::buildForm()
{
    QDialog *q = dialog;
    q->setObjectName(QStringLiteral("QtToolBarDialog"));
    q->resize(487, 464);
    q->setWindowTitle(QtToolBarDialog::tr("Configure Toolbars"));

    auto *grid = new QGridLayout(q);
    grid->setSpacing(6);
    grid->setContentsMargins(8, 8, 8, 8);

    auto label = [q](const char *name, const QString &text) {
        auto *l = new QLabel(text, q);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto toolButton = [q](const char *name, const QString &text) {
        auto *b = new QToolButton(q);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        return b;
    };
    auto pushButton = [q](const char *name, const QString &text) {
        auto *b = new QPushButton(text, q);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default otherwise, and Return would then press one of
        // them.
        b->setAutoDefault(false);
        return b;
    };

    grid->addWidget(label("label_4", QtToolBarDialog::tr("Button labels:")), 0, 0);
    cbButtonLabels = new QComboBox(q);
    cbButtonLabels->setObjectName(QStringLiteral("cbButtonLabels"));
    grid->addWidget(cbButtonLabels, 0, 1, 1, 3);

    grid->addWidget(label("label_5", QtToolBarDialog::tr("Button size:")), 1, 0);
    cbButtonSize = new QComboBox(q);
    cbButtonSize->setObjectName(QStringLiteral("cbButtonSize"));
    grid->addWidget(cbButtonSize, 1, 1);
    grid->addWidget(label("label_6", QtToolBarDialog::tr("Size and labels are for each toolbar")), 1, 2, 1, 2);

    grid->addWidget(label("label", QtToolBarDialog::tr("Items")), 2, 0);
    auto *hbox = new QHBoxLayout;
    hbox->setObjectName(QStringLiteral("hboxLayout"));
    hbox->setSpacing(6);
    hbox->setContentsMargins(0, 0, 0, 0);
    hbox->addWidget(label("label_2", QtToolBarDialog::tr("Toolbars")));
    newButton = toolButton("newButton", QtToolBarDialog::tr("New"));
    removeButton = toolButton("removeButton", QtToolBarDialog::tr("Remove"));
    renameButton = toolButton("renameButton", QtToolBarDialog::tr("Rename"));
    hbox->addWidget(newButton);
    hbox->addWidget(removeButton);
    hbox->addWidget(renameButton);
    grid->addLayout(hbox, 2, 1, 1, 3);

    actionTree = new QTreeWidget(q);
    actionTree->setObjectName(QStringLiteral("actionTree"));
    // Spans rows 3 to 5, so the tree stands beside the toolbar list, the caption under it and the
    // entries of the current toolbar.
    grid->addWidget(actionTree, 3, 0, 3, 1);
    toolBarList = new QListWidget(q);
    toolBarList->setObjectName(QStringLiteral("toolBarList"));
    grid->addWidget(toolBarList, 3, 1, 1, 3);

    grid->addWidget(label("label_3", QtToolBarDialog::tr("Current toolbar items")), 4, 3);

    auto *vbox = new QVBoxLayout;
    vbox->setObjectName(QStringLiteral("vboxLayout"));
    vbox->setSpacing(6);
    vbox->setContentsMargins(0, 0, 0, 0);
    upButton = toolButton("upButton", QtToolBarDialog::tr("Up"));
    leftButton = toolButton("leftButton", QtToolBarDialog::tr("<-"));
    rightButton = toolButton("rightButton", QtToolBarDialog::tr("->"));
    downButton = toolButton("downButton", QtToolBarDialog::tr("Down"));
    vbox->addWidget(upButton);
    vbox->addWidget(leftButton);
    vbox->addWidget(rightButton);
    vbox->addWidget(downButton);
    vbox->addItem(new QSpacerItem(29, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(vbox, 5, 1);

    currentToolBarList = new QListWidget(q);
    currentToolBarList->setObjectName(QStringLiteral("currentToolBarList"));
    grid->addWidget(currentToolBarList, 5, 3);

    auto *hbox1 = new QHBoxLayout;
    hbox1->setObjectName(QStringLiteral("hboxLayout1"));
    hbox1->setSpacing(6);
    hbox1->setContentsMargins(0, 0, 0, 0);
    defaultButton = pushButton("defaultButton", QtToolBarDialog::tr("Restore all"));
    okButton = pushButton("okButton", QtToolBarDialog::tr("OK"));
    cancelButton = pushButton("cancelButton", QtToolBarDialog::tr("Cancel"));
    applyButton = pushButton("applyButton", QtToolBarDialog::tr("Apply"));
    hbox1->addWidget(defaultButton);
    hbox1->addItem(new QSpacerItem(61, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    hbox1->addWidget(okButton);
    hbox1->addWidget(cancelButton);
    hbox1->addWidget(applyButton);
    grid->addLayout(hbox1, 6, 0, 1, 4);

    // Tab order is set pair by pair, each call placing one widget after the one before it. The 16
    // widgets take 15 calls, and a widget left out of the array would fall outside this chain.
    QWidget *order[] = {actionTree, cbButtonLabels, cbButtonSize, newButton, removeButton, renameButton,
                        toolBarList, upButton, leftButton, rightButton, downButton, currentToolBarList,
                        defaultButton, okButton, cancelButton, applyButton};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Makes the row for one entry of the current toolbar and registers it in the lookup maps; null
// gives a separator. The caller has to put the row into currentToolBarList, which then owns it.
QListWidgetItem *QtToolBarDialogPrivate::makeCurrentItem(QAction *action)
{
    auto *item = new QListWidgetItem;
    if (action) {
        item->setText(withoutMnemonics(action->text()));
        item->setIcon(action->icon());
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic);
        if (toolBarManager->isWidgetAction(action))
            item->setForeground(WidgetActionColor);
        // rightClicked uses this to see that the action is already on the toolbar and moves the
        // row instead of adding a second one.
        actionToCurrentItem.insert(action, item);
    } else {
        item->setText(separatorText);
    }
    currentItemToAction.insert(item, action);
    return item;
}

// Clears both sides of the ownership relation but leaves the holder's action list alone: callers
// take the action out of currentState themselves.
void QtToolBarDialogPrivate::releaseWidgetAction(QAction *action, ToolBarItem *holder)
{
    widgetActionToToolBar.insert(action, nullptr);
    auto set = toolBarToWidgetActions.find(holder);
    if (set == toolBarToWidgetActions.end())
        return;
    set.value().remove(action);
    // Empty sets are dropped, so a toolbar has an entry only while it holds a widget action.
    if (set.value().isEmpty())
        toolBarToWidgetActions.erase(set);
}

// Deletes a record and forgets it in the two containers handled here. The caller must already have
// taken it out of currentState, createdItems and removedItems, or they would keep a dangling
// pointer.
void QtToolBarDialogPrivate::freeItem(ToolBarItem *item)
{
    // Without this clearOld would delete the record a second time.
    allToolBarItems.remove(item);
    if (item->toolBar && toolBarItems.value(item->toolBar) == item)
        toolBarItems.remove(item->toolBar);
    delete item;
}

// Builds the trees, lists and maps from the manager's present state. It expects them to be empty,
// so clearOld has to run between two fills.
void QtToolBarDialogPrivate::fillNew()
{
    if (!toolBarManager)
        return;

    auto *separatorItem = new QTreeWidgetItem(actionTree);
    separatorItem->setText(0, separatorText);
    actionTree->setCurrentItem(separatorItem);
    // Set by hand because the selection signal of the line before came too early: itemToAction did
    // not know the entry yet, and currentActionChanged therefore stored null.
    currentAction = separatorItem;
    actionToItem.insert(nullptr, separatorItem);
    itemToAction.insert(separatorItem, nullptr);

    const QStringList categories = toolBarManager->categories();
    for (const QString &category : categories) {
        auto *categoryItem = new QTreeWidgetItem(actionTree);
        // The name is looked up for translation at run time and shown unchanged if there is none.
        // The manager is still asked with the original name.
        categoryItem->setText(0, QtToolBarDialog::tr(category.toUtf8().constData()));
        const QList<QAction *> actions = toolBarManager->categoryActions(category);
        for (QAction *action : actions) {
            auto *item = new QTreeWidgetItem(categoryItem);
            const QString text = withoutMnemonics(action->text());
            item->setText(0, text);
            item->setToolTip(0, text);
            item->setIcon(0, action->icon());
            item->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic);
            item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
            actionToItem.insert(action, item);
            itemToAction.insert(item, action);
            if (toolBarManager->isWidgetAction(action)) {
                item->setData(0, Qt::ForegroundRole, WidgetActionColor);
                // Starts without a holder; the toolbar loop below fills in the real one. The two
                // passes must stay in this order, or this line would wipe out the holders.
                widgetActionToToolBar.insert(action, nullptr);
            }
        }
        categoryItem->setExpanded(true);
    }

    const QMap<QToolBar *, QList<QAction *>> toolBars = toolBarManager->toolBarsActions();
    bool first = true;
    for (auto it = toolBars.constBegin(); it != toolBars.constEnd(); ++it) {
        QToolBar *toolBar = it.key();
        auto *record = new ToolBarItem(toolBar, toolBar->windowTitle());
        allToolBarItems.insert(record);
        toolBarItems.insert(toolBar, record);
        auto *item = new QListWidgetItem(QtToolBarDialog::tr(toolBar->windowTitle().toUtf8().constData()),
                                         toolBarList);
        if (toolBarManager->isDefaultToolBar(toolBar))
            item->setForeground(ApplicationToolBarColor);
        else
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        // Registered only after the colour or flags were set. Those calls raise itemChanged, and
        // toolBarRenamed would otherwise take the translated caption for a new name.
        toolBarToItem.insert(record, item);
        itemToToolBar.insert(item, record);
        for (QAction *action : it.value()) {
            if (action && toolBarManager->isWidgetAction(action)) {
                widgetActionToToolBar.insert(action, record);
                toolBarToWidgetActions[record].insert(action);
            }
        }
        currentState.insert(record, it.value());
        // Selecting the row runs currentToolBarChanged, which reads the maps and the action list,
        // so this comes after they are filled. The first toolbar is the first in pointer order;
        // sorting can later place it on any row.
        if (first) {
            toolBarList->setCurrentItem(item);
            first = false;
        }
    }
    toolBarList->sortItems(Qt::AscendingOrder);
    setButtons();
}

// Drops the working copy with all edits not applied. It can run on an empty dialog, as it does
// when the destructor follows a hide.
void QtToolBarDialogPrivate::clearOld()
{
    // The widgets are cleared first, since losing the current row can call the selection handlers,
    // and these still need valid maps and records.
    actionTree->clear();
    toolBarList->clear();
    currentToolBarList->clear();
    newButton->setEnabled(false);
    removeButton->setEnabled(false);
    upButton->setEnabled(false);
    downButton->setEnabled(false);
    leftButton->setEnabled(false);
    rightButton->setEnabled(false);

    actionToItem.clear();
    itemToAction.clear();
    toolBarItems.clear();
    currentState.clear();
    createdItems.clear();
    removedItems.clear();
    toolBarToItem.clear();
    itemToToolBar.clear();
    actionToCurrentItem.clear();
    currentItemToAction.clear();
    widgetActionToToolBar.clear();
    toolBarToWidgetActions.clear();
    // Comes after the containers that point at the records are empty.
    qDeleteAll(allToolBarItems);
    allToolBarItems.clear();
    currentToolBar = nullptr;
    currentAction = nullptr;
}

// Derives the enabled state of the buttons from the current selections. It has no memory of its
// own, so each edit ends by calling it.
void QtToolBarDialogPrivate::setButtons()
{
    const bool hasManager = toolBarManager != nullptr;
    const bool userToolBar = hasManager && currentToolBar && !isApplicationToolBar(currentToolBar);
    newButton->setEnabled(hasManager);
    removeButton->setEnabled(userToolBar);
    renameButton->setEnabled(userToolBar);

    QListWidgetItem *item = currentToolBarList->currentItem();
    const int row = item ? currentToolBarList->row(item) : -1;
    upButton->setEnabled(hasManager && item && row > 0);
    // With three entries, row 2 is the last one and cannot go down, and row 0 cannot go up. A
    // single entry can do neither.
    downButton->setEnabled(hasManager && item && row < currentToolBarList->count() - 1);
    leftButton->setEnabled(hasManager && item);
    rightButton->setEnabled(hasManager && currentAction && currentToolBar);
}

// Takes a user toolbar out of the working copy; application toolbars are left untouched. The
// widget actions it held become free for other toolbars.
void QtToolBarDialogPrivate::removeToolBarItem(ToolBarItem *record)
{
    if (!record || isApplicationToolBar(record))
        return;

    const QList<QAction *> held = toolBarToWidgetActions.value(record).values();
    for (QAction *action : held)
        widgetActionToToolBar.insert(action, nullptr);
    toolBarToWidgetActions.remove(record);
    currentState.remove(record);
    createdItems.remove(record);

    QListWidgetItem *item = toolBarToItem.take(record);
    const bool wasCurrent = record == currentToolBar;
    // The row is read before the item is deleted, because it decides what is selected afterwards.
    const int row = item ? toolBarList->row(item) : -1;
    if (item)
        itemToToolBar.remove(item);
    // A real toolbar survives until Apply, so closing the dialog without applying leaves it in
    // place.
    if (record->toolBar)
        removedItems.insert(record);
    // Must precede the deletion. Deleting the current row can make the view select a neighbour,
    // and currentToolBarChanged then stores that one; clearing afterwards would lose it, and not
    // clearing could leave a pointer to a freed record.
    if (wasCurrent)
        currentToolBar = nullptr;
    delete item;
    // Nothing exists outside the dialog for such a record, so it can go at once.
    if (!record->toolBar)
        freeItem(record);

    // The row that moved up is selected, or the last one if the end was removed. Of four rows,
    // removing row 1 selects the new row 1, and removing row 3 selects row 2.
    if (wasCurrent && toolBarList->count() > 0) {
        const int next = row < toolBarList->count() ? row : toolBarList->count() - 1;
        toolBarList->setCurrentRow(next);
    } else if (wasCurrent) {
        // The list is empty, so the entry list and the buttons are reset directly.
        dialog->currentToolBarChanged(nullptr);
    }
    setButtons();
}

QtToolBarDialog::QtToolBarDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , d(new QtToolBarDialogPrivate)
{
    d->dialog = this;
    // First, because the setup and the connections below use the widgets it makes.
    d->buildForm();
    d->separatorText = tr("< S E P A R A T O R >");

    d->actionTree->setColumnCount(1);
    d->actionTree->setRootIsDecorated(false);
    d->actionTree->header()->hide();

    // The data is the style as an int, the form in which currentToolBarChanged searches for it.
    // The boxes are filled before they are connected, so the jump to index 0 on the first entry
    // reaches no slot.
    d->cbButtonLabels->addItem(tr("Icon only"), int(Qt::ToolButtonIconOnly));
    d->cbButtonLabels->addItem(tr("Text only"), int(Qt::ToolButtonTextOnly));
    d->cbButtonLabels->addItem(tr("Text below icon"), int(Qt::ToolButtonTextUnderIcon));
    d->cbButtonLabels->addItem(tr("Text to the right"), int(Qt::ToolButtonTextBesideIcon));
    // The data is the edge of the square icon in pixels.
    d->cbButtonSize->addItem(tr("Small"), 16);
    d->cbButtonSize->addItem(tr("Medium"), 24);
    d->cbButtonSize->addItem(tr("Large"), 32);
    d->cbButtonSize->addItem(tr("Largest"), 48);

    connect(d->newButton, &QAbstractButton::clicked, this, &QtToolBarDialog::newClicked);
    connect(d->removeButton, &QAbstractButton::clicked, this, &QtToolBarDialog::removeClicked);
    connect(d->renameButton, &QAbstractButton::clicked, this, &QtToolBarDialog::renameClicked);
    connect(d->defaultButton, &QAbstractButton::clicked, this, &QtToolBarDialog::defaultClicked);
    connect(d->okButton, &QAbstractButton::clicked, this, &QtToolBarDialog::okClicked);
    connect(d->applyButton, &QAbstractButton::clicked, this, &QtToolBarDialog::applyClicked);
    connect(d->cancelButton, &QAbstractButton::clicked, this, &QtToolBarDialog::cancelClicked);
    connect(d->upButton, &QAbstractButton::clicked, this, &QtToolBarDialog::upClicked);
    connect(d->downButton, &QAbstractButton::clicked, this, &QtToolBarDialog::downClicked);
    connect(d->leftButton, &QAbstractButton::clicked, this, &QtToolBarDialog::leftClicked);
    connect(d->rightButton, &QAbstractButton::clicked, this, &QtToolBarDialog::rightClicked);
    connect(d->actionTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { currentActionChanged(current); });
    connect(d->toolBarList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current, QListWidgetItem *) { currentToolBarChanged(current); });
    connect(d->currentToolBarList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current, QListWidgetItem *) { currentToolBarActionChanged(current); });
    // A double click works like the arrow buttons: in the tree it adds the action, in the entry
    // list it removes the entry.
    connect(d->actionTree, &QTreeWidget::itemDoubleClicked, this, &QtToolBarDialog::rightClicked);
    connect(d->currentToolBarList, &QListWidget::itemDoubleClicked, this, &QtToolBarDialog::leftClicked);
    connect(d->toolBarList, &QListWidget::itemChanged, this, &QtToolBarDialog::toolBarRenamed);
    connect(d->cbButtonLabels, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QtToolBarDialog::slot_currentIndexChangedLabels);
    connect(d->cbButtonSize, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QtToolBarDialog::slot_currentIndexChangedSize);

    d->defaultButton->hide();

    // Centred on the parent, or on the desktop's available area.
    QRect rect = geometry();
    QRect reference;
    if (parentWidget())
        reference = parentWidget()->geometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        reference = screen->availableGeometry();
    // A default rectangle is invalid, so with neither parent nor screen the position is left
    // alone.
    if (reference.isValid()) {
        // For a parent at left 100 and 1000 wide, the 487 wide dialog goes to 100 + 513 / 2 = 356.
        // A parent narrower than the dialog gives a negative offset, and the dialog then sticks
        // out on both sides.
        rect.moveTo(reference.left() + (reference.width() - rect.width()) / 2,
                    reference.top() + (reference.height() - rect.height()) / 2);
        setGeometry(rect);
    }
}

QtToolBarDialog::~QtToolBarDialog()
{
    // Runs while d and the child widgets are alive, as it uses both; the base class deletes the
    // children later.
    d->clearOld();
    delete d;
}

void QtToolBarDialog::setToolBarManager(QtToolBarManager *toolBarManager)
{
    QtFullToolBarManager *manager = toolBarManager ? toolBarManager->fullManager() : nullptr;
    // Setting the same manager again keeps the edits made so far.
    if (d->toolBarManager == manager)
        return;
    // A visible dialog is emptied while the old manager is still set, because handlers run by the
    // clearing may ask it about the old toolbars. A hidden dialog just stores the pointer and
    // fills itself when shown.
    if (isVisible())
        d->clearOld();
    d->toolBarManager = manager;
    if (isVisible())
        d->fillNew();
}

void QtToolBarDialog::showEvent(QShowEvent *event)
{
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. Filling again then would double the lists.
    if (!event->spontaneous())
        d->fillNew();
    QDialog::showEvent(event);
}

void QtToolBarDialog::hideEvent(QHideEvent *event)
{
    // Minimizing must not lose the edits, so only a hide by the program clears them. Accepting and
    // rejecting the dialog both end here.
    if (!event->spontaneous())
        d->clearOld();
    QDialog::hideEvent(event);
}

void QtToolBarDialog::newClicked()
{
    const QString name = tr("Custom Toolbar");
    // Nothing is created outside the dialog yet. Records are told apart by pointer, so several may
    // carry this same name.
    auto *record = new ToolBarItem(nullptr, name);
    d->allToolBarItems.insert(record);
    d->currentState.insert(record, QList<QAction *>());
    d->createdItems.insert(record);
    auto *item = new QListWidgetItem(name);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // The maps are filled before the row enters the list, so a selection signal finds the record.
    d->toolBarToItem.insert(record, item);
    d->itemToToolBar.insert(item, record);
    d->toolBarList->addItem(item);
    d->toolBarList->sortItems(Qt::AscendingOrder);
    d->toolBarList->setCurrentItem(item);
    currentToolBarChanged(item);
    // Opens the name for editing at once. It acts on the current toolbar, which the steps before
    // have set to the new one.
    renameClicked();
}

void QtToolBarDialog::removeClicked()
{
    QListWidgetItem *item = d->toolBarList->currentItem();
    if (!item)
        return;
    d->removeToolBarItem(d->itemToToolBar.value(item));
}

// Gives the toolbars known to the dialog their default actions and removes the user toolbars, all
// in the working copy; Apply is still needed to carry it out.
void QtToolBarDialog::defaultClicked()
{
    if (!d->toolBarManager)
        return;
    const QMap<QToolBar *, QList<QAction *>> defaults = d->toolBarManager->defaultToolBars();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        ToolBarItem *record = d->toolBarItems.value(it.key());
        if (!record)
            continue;
        for (QAction *action : it.value()) {
            if (!action || !d->toolBarManager->isWidgetAction(action))
                continue;
            ToolBarItem *holder = d->widgetActionToToolBar.value(action);
            // A default toolbar claims its widget action back from whichever toolbar holds it now.
            if (holder && holder != record) {
                d->currentState[holder].removeAll(action);
                d->releaseWidgetAction(action, holder);
            }
            d->widgetActionToToolBar.insert(action, record);
            d->toolBarToWidgetActions[record].insert(action);
        }
        d->currentState.insert(record, it.value());
    }
    // The entry list shows a copy of the stored actions, so it is rebuilt after they were
    // replaced.
    currentToolBarChanged(d->toolBarList->currentItem());
    // Works on a copy of the keys, because removeToolBarItem erases entries from currentState.
    const QList<ToolBarItem *> records = d->currentState.keys();
    for (ToolBarItem *record : records) {
        if (!d->isApplicationToolBar(record))
            d->removeToolBarItem(record);
    }
}

void QtToolBarDialog::okClicked()
{
    // Must come before accept(): that hides the dialog, and hideEvent clears the lists Apply
    // reads.
    applyClicked();
    accept();
}

// Carries out the working copy in three steps: set the toolbars that remain, delete the removed
// ones, create the new ones. The dialog stays usable, and a second Apply starts from the new
// state.
void QtToolBarDialog::applyClicked()
{
    if (!d->toolBarManager)
        return;

    for (auto it = d->currentState.constBegin(); it != d->currentState.constEnd(); ++it) {
        ToolBarItem *record = it.key();
        // New toolbars have nothing to set yet; the last step handles them.
        if (!record->toolBar)
            continue;
        d->toolBarManager->setToolBar(record->toolBar, it.value());
        record->toolBar->setWindowTitle(record->toolBarName);
    }

    const QList<ToolBarItem *> removed = d->removedItems.values();
    for (ToolBarItem *record : removed) {
        d->removedItems.remove(record);
        d->currentState.remove(record);
        // Copied first, since freeItem deletes the record that holds the pointer.
        QToolBar *toolBar = record->toolBar;
        d->freeItem(record);
        d->toolBarManager->deleteToolBar(toolBar);
    }

    // By now the existing toolbars have been given their new lists, so a widget action moved from
    // one of them to a new toolbar is no longer in its old list.
    const QList<ToolBarItem *> created = d->createdItems.values();
    for (ToolBarItem *record : created) {
        d->createdItems.remove(record);
        QToolBar *toolBar = d->toolBarManager->createToolBar(record->toolBarName);
        if (!toolBar)
            continue;
        // Turns the record into one of a real toolbar, so a later Apply updates it instead of
        // creating another.
        record->setToolBar(toolBar);
        d->toolBarItems.insert(toolBar, record);
        d->toolBarManager->setToolBar(toolBar, d->currentState.value(record));
    }
    // What was applied stays: a later Cancel gives back this look.
    for (ToolBarItem *record : qAsConst(d->allToolBarItems))
        record->keepLook();
    // Not reached without a manager, so OK then closes the dialog with isApplied() still false.
    d->applied = true;
}

bool QtToolBarDialog::isApplied() const
{
    return d->applied;
}

void QtToolBarDialog::cancelClicked()
{
    // Only the look needs undoing, as the other edits never left the working copy. It has to
    // happen before reject(), which leads to the records being freed.
    for (int row = 0; row < d->toolBarList->count(); ++row) {
        if (ToolBarItem *record = d->itemToToolBar.value(d->toolBarList->item(row)))
            record->restoreLook();
    }
    reject();
}

void QtToolBarDialog::upClicked()
{
    QListWidgetItem *item = d->currentToolBarList->currentItem();
    if (!item || !d->currentToolBar)
        return;
    const int row = d->currentToolBarList->row(item);
    if (row <= 0)
        return;
    // takeItem hands the row over without deleting it, so the same item goes back in and its map
    // entries stay valid.
    d->currentToolBarList->takeItem(row);
    d->currentToolBarList->insertItem(row - 1, item);
    // The stored list makes the same move, or Apply would use a different order from the one
    // shown.
    d->currentState[d->currentToolBar].move(row, row - 1);
    // Taking the row out moved the selection elsewhere; setting it again lets repeated clicks
    // carry the same entry on.
    d->currentToolBarList->setCurrentItem(item);
    d->setButtons();
}

void QtToolBarDialog::downClicked()
{
    QListWidgetItem *item = d->currentToolBarList->currentItem();
    if (!item || !d->currentToolBar)
        return;
    const int row = d->currentToolBarList->row(item);
    if (row < 0 || row >= d->currentToolBarList->count() - 1)
        return;
    d->currentToolBarList->takeItem(row);
    d->currentToolBarList->insertItem(row + 1, item);
    d->currentState[d->currentToolBar].move(row, row + 1);
    d->currentToolBarList->setCurrentItem(item);
    d->setButtons();
}

// Removes the selected entry from the current toolbar; the action stays available in the tree.
void QtToolBarDialog::leftClicked()
{
    QListWidgetItem *item = d->currentToolBarList->currentItem();
    if (!item || !d->currentToolBar)
        return;
    const int row = d->currentToolBarList->row(item);
    QList<QAction *> &working = d->currentState[d->currentToolBar];
    if (row >= 0 && row < working.size())
        working.removeAt(row);
    QAction *action = d->currentItemToAction.take(item);
    if (action) {
        // Frees a widget action for other toolbars. Separators are null and need no bookkeeping
        // beyond the row itself.
        if (d->widgetActionToToolBar.value(action) == d->currentToolBar)
            d->releaseWidgetAction(action, d->currentToolBar);
        // Otherwise rightClicked would find the deleted row when the action is added again.
        d->actionToCurrentItem.remove(action);
    }
    delete item;
    const int count = d->currentToolBarList->count();
    // Selection stays at the same row, or goes to the new last one: removing row 4 of five leaves
    // four rows and selects row 3.
    if (count > 0)
        d->currentToolBarList->setCurrentRow(row < count ? row : count - 1);
    d->setButtons();
}

// Puts the action selected in the tree behind the selected entry, or at the end if none is
// selected. An action already on this toolbar is moved, while a separator is added anew each time.
void QtToolBarDialog::rightClicked()
{
    if (!d->currentAction || !d->currentToolBar)
        return;
    if (!d->itemToAction.contains(d->currentAction))
        return;
    QAction *action = d->itemToAction.value(d->currentAction);
    QListWidgetItem *selected = d->currentToolBarList->currentItem();
    QList<QAction *> &working = d->currentState[d->currentToolBar];

    QListWidgetItem *item = nullptr;
    if (action && d->actionToCurrentItem.contains(action)) {
        // Already on this toolbar: moved behind the selected entry.
        item = d->actionToCurrentItem.value(action);
        // An entry cannot be moved behind itself, and taking it out would lose the reference
        // point.
        if (item == selected)
            return;
        const int row = d->currentToolBarList->row(item);
        d->currentToolBarList->takeItem(row);
        working.removeAt(row);
    } else if (action) {
        item = d->makeCurrentItem(action);
        if (d->toolBarManager->isWidgetAction(action)) {
            ToolBarItem *holder = d->widgetActionToToolBar.value(action);
            if (holder && holder != d->currentToolBar) {
                // The other toolbar loses the action in its stored list only. Its rows are not on
                // screen and are built from that list when it is selected.
                d->currentState[holder].removeAll(action);
                d->releaseWidgetAction(action, holder);
            }
            d->widgetActionToToolBar.insert(action, d->currentToolBar);
            d->toolBarToWidgetActions[d->currentToolBar].insert(action);
        }
    } else {
        item = d->makeCurrentItem(nullptr);
    }

    // Computed after a moved row was taken out, as that can shift the selected one. With A, B, C
    // and C selected, moving A leaves C at row 1, so A goes in at 2 and the order is B, C, A.
    const int at = selected ? d->currentToolBarList->row(selected) + 1 : d->currentToolBarList->count();
    d->currentToolBarList->insertItem(at, item);
    working.insert(at, action);
    d->currentToolBarList->setCurrentItem(item);
    d->setButtons();
}

void QtToolBarDialog::renameClicked()
{
    if (!d->currentToolBar)
        return;
    if (QListWidgetItem *item = d->toolBarToItem.value(d->currentToolBar))
        d->toolBarList->editItem(item);
}

void QtToolBarDialog::toolBarRenamed(QListWidgetItem *item)
{
    // itemChanged also reports changes other than the text. A row without a record yet is ignored,
    // and a real toolbar keeps its old title until Apply.
    if (!d->currentToolBar || !item)
        return;
    if (ToolBarItem *record = d->itemToToolBar.value(item))
        record->toolBarName = item->text();
}

void QtToolBarDialog::currentActionChanged(QTreeWidgetItem *current)
{
    // Category headings are not in itemToAction, so selecting one turns the add button off.
    d->currentAction = (current && d->itemToAction.contains(current)) ? current : nullptr;
    d->setButtons();
}

// Switches the entry list to another toolbar, or empties it for null. It reads only the working
// copy, so edits made to a toolbar earlier are there again when it is selected once more.
void QtToolBarDialog::currentToolBarChanged(QListWidgetItem *current)
{
    d->currentToolBar = current ? d->itemToToolBar.value(current) : nullptr;
    d->currentToolBarList->clear();
    d->actionToCurrentItem.clear();
    d->currentItemToAction.clear();
    d->setButtons();
    if (!d->currentToolBar)
        return;

    // Setting a box fires its slot, which writes the value just read back to the same toolbar. A
    // style or height the box does not offer leaves its index unchanged.
    if (QToolBar *toolBar = d->currentToolBar->toolBar) {
        const int labels = d->cbButtonLabels->findData(int(toolBar->toolButtonStyle()));
        if (labels >= 0)
            d->cbButtonLabels->setCurrentIndex(labels);
        const int size = d->cbButtonSize->findData(toolBar->iconSize().height());
        if (size >= 0)
            d->cbButtonSize->setCurrentIndex(size);
    }

    const QList<QAction *> actions = d->currentState.value(d->currentToolBar);
    QListWidgetItem *first = nullptr;
    for (QAction *action : actions) {
        QListWidgetItem *item = d->makeCurrentItem(action);
        d->currentToolBarList->addItem(item);
        if (!first)
            first = item;
    }
    if (first)
        d->currentToolBarList->setCurrentItem(first);
    // Needed again after the first call: the up, down and left buttons depend on the rows added
    // since.
    d->setButtons();
}

void QtToolBarDialog::currentToolBarActionChanged(QListWidgetItem *)
{
    d->setButtons();
}

// Acts on the real toolbar at once, as a preview. A toolbar not created yet has no look to change,
// so the choice is ignored for it.
void QtToolBarDialog::slot_currentIndexChangedLabels(int index)
{
    QListWidgetItem *item = d->toolBarList->currentItem();
    ToolBarItem *record = item ? d->itemToToolBar.value(item) : nullptr;
    if (!record || !record->toolBar || index < 0)
        return;
    record->toolBar->setToolButtonStyle(Qt::ToolButtonStyle(d->cbButtonLabels->itemData(index).toInt()));
}

void QtToolBarDialog::slot_currentIndexChangedSize(int index)
{
    QListWidgetItem *item = d->toolBarList->currentItem();
    ToolBarItem *record = item ? d->itemToToolBar.value(item) : nullptr;
    if (!record || !record->toolBar || index < 0)
        return;
    // Icons are square: "Medium" stores 24 and gives 24 by 24.
    const int edge = d->cbButtonSize->itemData(index).toInt();
    record->toolBar->setIconSize(QSize(edge, edge));
}

} // namespace QT_EXT
