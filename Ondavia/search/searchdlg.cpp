/*
 * Turns a button, a menu entry or Enter into one stored choice and closes the dialog with it. The
 * kind and address slots go through chooseKind or chooseAddress, which do nothing while the box is
 * empty, and then through finishChoice, which sets answered and accepts. Clearing the history
 * skips the text test. The constructor builds the search menu once, and the event filter on
 * btSearch opens it when the arrow is pressed.
 */
#include "search/searchdlg.h"

#include "core/sharedicons.h"
#include "environment.h"
#include "formatting.h"
#include "menurunner.h"
#include "settings/appsettings.h"
#include "search/searchcombobox.h"
#include "ui_searchdlg.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>

// The menu's pictures come from the library's resource sets.
static void initSearchDialogPictures()
{
    // Q_INIT_RESOURCE declares an external function, so it has to stand in a function outside any
    // namespace. Without it the linker may drop resources that live in a static library.
    Q_INIT_RESOURCE(mainwindow_icons);
    Q_INIT_RESOURCE(ondavia_icons);
    Q_INIT_RESOURCE(stationtree_icons);
    Q_INIT_RESOURCE(search_icons);
}

SearchDlg::SearchDlg(SavedSearchList *list, QWidget *parent)
    : QT_EXT::BaseDialog(parent)
    , m_form(new Ui::SearchDlgClass)
    , historyList(list)
{
    // Has to come before the resourceIcon calls below, which look the pictures up by name.
    initSearchDialogPictures();
    m_form->setupUi(this);
    setWindowTitle(tr("URL or search"));

    connect(m_form->btSearch, &QToolButton::clicked, this, &SearchDlg::slot_Search);
    connect(m_form->btCancel, &QPushButton::clicked, this, &SearchDlg::slot_Cancel);
    connect(m_form->btURL, &QPushButton::clicked, this, &SearchDlg::slot_Play);
    // lineEdit() returns null for a combo box that is not editable, hence the test.
    if (QLineEdit *edit = m_form->cbSearch->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, &SearchDlg::slot_searchReturnPressed);

    // Makes a menu action and connects it to one of the slots. The dialog is the action's parent,
    // so the actions need no deletion of their own.
    auto make = [this](const char *icon, const QString &text, void (SearchDlg::*slot)()) {
        auto *action = new QAction(resourceIcon(icon), text, this);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    actionByName = make("search.png", tr("By Name"), &SearchDlg::slot_searchByName);
    actionByGenre = make("Track.png", tr("By Genre"), &SearchDlg::slot_searchByGenre);
    actionByCountry = make("Globe.png", tr("By Country"), &SearchDlg::slot_searchByCountry);
    actionByCountryState = make("search.png", tr("By Country State"), &SearchDlg::slot_searchByCountryState);
    actionByComment = make("search.png", tr("By Comment"), &SearchDlg::slot_searchByComment);
    actionByURL = make("search.png", tr("By URL"), &SearchDlg::slot_searchByURL);
    actionByWebsite = make("search.png", tr("By Website"), &SearchDlg::slot_searchByWebsite);
    actionShoutcast = make("mp3_stream.png", tr("Shoutcast"), &SearchDlg::slot_searchShoutcast);
    actionShoutcast->setStatusTip(tr("Search the shoutcast online radio directory"));
    actionOpenURL = make("RadioStation.ico", tr("Open as URL"), &SearchDlg::slot_openURL);
    actionOpenURL->setStatusTip(tr("Try to the open the text as a URL"));
    actionClearHistory = make("search.png", tr("Clear history"), &SearchDlg::slot_clearSearchHistory);

    const QString hint = tr("Search text or URL") + QStringLiteral("...");
    m_form->cbSearch->setHintText(hint);
    m_form->cbSearch->setStatusTip(hint);
    // The list may be null; the box then simply starts without items.
    if (historyList)
        m_form->cbSearch->setHistory(*historyList);
    m_form->cbSearch->setMaxVisibleItems(25);

    searchMenu.addAction(actionByName);
    searchMenu.addAction(actionByGenre);
    searchMenu.addAction(actionByCountry);
    searchMenu.addAction(actionByCountryState);
    // The administrator's entries only show; the station service decides
    // what such a search may see.
    if (AppSettings::instance().IsAdminUser()) {
        searchMenu.addAction(actionByComment);
        searchMenu.addAction(actionByURL);
        searchMenu.addAction(actionByWebsite);
    }
    // The Ctrl key is read once, while the dialog is being built. Pressing it later does not bring
    // the Shoutcast entry into the menu.
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier) {
        searchMenu.addSeparator();
        searchMenu.addAction(actionShoutcast);
    }
    searchMenu.addSeparator();
    searchMenu.addAction(actionOpenURL);
    searchMenu.addSeparator();
    searchMenu.addAction(actionClearHistory);
    // Comes after the last addAction, because it is handed the list of actions as it stands at
    // this moment.
    QT_EXT::setMenuAccelerators(searchMenu.actions(), true);
    m_form->btSearch->setMenu(&searchMenu);
    m_form->btSearch->installEventFilter(this);
}

SearchDlg::~SearchDlg()
{
    // The filter reads m_form, so it is removed before the form goes. The menu is a member and
    // dies before the button, which the base class deletes as a child widget, so the button is
    // detached from it first. Deleting m_form frees only the structure of pointers, not the
    // widgets.
    m_form->btSearch->removeEventFilter(this);
    m_form->btSearch->setMenu(nullptr);
    delete m_form;
}

SearchComboBox *SearchDlg::searchBox() const
{
    return m_form->cbSearch;
}

QToolButton *SearchDlg::searchButton() const
{
    return m_form->btSearch;
}

bool SearchDlg::hasText() const
{
    return !m_form->cbSearch->isTextEmpty();
}

void SearchDlg::setSearchText(const QString &text)
{
    // Changes only the edit's text and not the current item, so the box emits no signal_Go for it.
    m_form->cbSearch->setEditText(text);
}

QString SearchDlg::boxText() const
{
    return m_form->cbSearch->editText();
}

bool SearchDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form->btSearch && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        QToolButton *button = m_form->btSearch;
        // The style option is filled by hand with the menu-button features, so that the style
        // reports the arrow as an area apart from the rest of the button. The area and the press
        // position are both in the button's own coordinates, so they can be compared directly.
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
        const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option,
                                                            QStyle::SC_ToolButtonMenu, button);
        // A press outside the arrow, or with another mouse button, falls through to the base class
        // and can still become an ordinary click, which runs slot_Search.
        if (press->button() == Qt::LeftButton && arrow.contains(press->pos())) {
            // The button is held down while the menu is open. The menu starts at the button's
            // lower left corner: for a button 28 pixels high that is the local point (0, 28).
            // Returning true keeps the button from handling the press as well.
            button->setDown(true);
            QT_EXT::execMenu(&searchMenu, button->mapToGlobal(QPoint(0, button->height())));
            button->setDown(false);
            return true;
        }
    }
    return QT_EXT::BaseDialog::eventFilter(watched, event);
}

void SearchDlg::finishChoice()
{
    answered = true;
    accept();
}

void SearchDlg::chooseKind(const QString &kind)
{
    // An empty box leaves the dialog open and the stored results unchanged. hasText is virtual, so
    // a derived dialog can decide differently.
    if (!hasText())
        return;
    // Kept as typed: the window simplifies the text before it searches.
    m_searchWords = boxText();
    m_searchKind = kind;
    finishChoice();
}

void SearchDlg::chooseAddress(const QString &address)
{
    // The same test as in chooseKind. Only the address is stored here; the search kind and words
    // keep their values, which is why the address has to be read before them.
    if (!hasText())
        return;
    m_openAddress = address;
    finishChoice();
}

// The empty kind is also the start value of m_searchKind, so Search or Enter in a fresh dialog
// gives the same result as this entry.
void SearchDlg::slot_searchByName() { chooseKind(QString()); }
void SearchDlg::slot_searchByGenre() { chooseKind(QStringLiteral("g:")); }
void SearchDlg::slot_searchByCountry() { chooseKind(QStringLiteral("c:")); }
void SearchDlg::slot_searchByCountryState() { chooseKind(QStringLiteral("s:")); }
void SearchDlg::slot_searchByComment() { chooseKind(QStringLiteral("m:")); }
void SearchDlg::slot_searchByURL() { chooseKind(QStringLiteral("u:")); }
void SearchDlg::slot_searchByWebsite() { chooseKind(QStringLiteral("w:")); }
void SearchDlg::slot_searchShoutcast() { chooseKind(QStringLiteral("sc:")); }
void SearchDlg::slot_searchByTags() { chooseKind(QStringLiteral("t:")); }

void SearchDlg::slot_searchByAll()
{
    // The kind stays as it is: every other kind choice has closed the dialog.
    chooseKind(m_searchKind);
}

void SearchDlg::slot_Search()
{
    slot_searchByAll();
}

void SearchDlg::slot_openURL()
{
    // Outer blanks are cut here, unlike in chooseKind, because the text is used as an address.
    chooseAddress(boxText().trimmed());
}

void SearchDlg::slot_Play()
{
    slot_openURL();
}

void SearchDlg::slot_searchByLastFMArtist()
{
    // Only the outer blanks go: "  Some Band " becomes the artist prefix followed by "Some Band",
    // with the inner space left unencoded.
    chooseAddress(QStringLiteral("lastfm://artist/") + boxText().trimmed());
}

void SearchDlg::slot_searchByLastFMTag()
{
    chooseAddress(QStringLiteral("lastfm://globaltags/") + boxText().trimmed());
}

void SearchDlg::slot_clearSearchHistory()
{
    // Only the box is emptied here. The saved list is not touched; clearRequested tells the owner
    // that clearing was asked for. No text is needed for this choice.
    m_form->cbSearch->clear();
    clearRequested = true;
    finishChoice();
}

// Differs from the Search button, which leaves the dialog open when the box is empty: Enter ends
// it either way.
void SearchDlg::slot_searchReturnPressed()
{
    if (answered)
        return;
    slot_searchByAll();
    // With an empty box the dialog closes with OK and empty results.
    if (!answered)
        finishChoice();
}

void SearchDlg::slot_Cancel()
{
    reject();
}
