// The search dialog "URL or search", the search box of its text, and the
// search panels: the menu by administrator and Control key, what each
// choice returns, Enter and "Clear history" with an empty box, the saved
// searches in the drop-down, and the search line's resizing.
#include "fakemainwindow.h"
#include "menuentries.h"
#include "menurunner.h"
#include "environment.h"
#include "settingsfixture.h"
#include "search/searchboxpanel.h"
#include "search/searchcombobox.h"
#include "search/searchdlg.h"
#include "search/searchpanel.h"
#include "settings/userinfo.h"
#include "widgets/tagslabel.h"
#include "widgets/qlineeditex.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Makes one new record per text, in the order given, and drops no repeats: {"jazz", "Jazz",
// "jazz"} gives three records. The tests of the drop-down's own sorting and merging depend on
// that.
SavedSearchList savedSearches(const QStringList &texts)
{
    SavedSearchList list;
    for (const QString &text : texts) {
        auto entry = SearchHistoryPtr::create();
        entry->setText(text);
        list.append(entry);
    }
    return list;
}

// The menu's texts as the user sees them, "-" for a separator.
// Presses the arrow part of a menu tool button, as the user opens its menu.
void pressMenuArrow(QToolButton *button)
{
    // The arrow's place depends on the style, so the style is asked for it. The option must carry
    // MenuButtonPopup: without it the common style does not split the button and returns the whole
    // rectangle, whose centre is the button part.
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
    // A failing QVERIFY returns from this helper only. The failure is recorded, but the calling
    // test goes on to its next line.
    QVERIFY(arrow.isValid() && !arrow.isEmpty());
    // QToolButton opens its menu on the press and runs it before the press returns. A caller must
    // therefore have its ScopedMenuPicks in place first, or nothing would choose from the menu or
    // close it.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, arrow.center());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, arrow.center());
}

// Sends one key click per character, so blanks at either end arrive as typed and the text is added
// to what the box already holds. An empty text sends no key and leaves the box as it was.
void typeInto(SearchDlg &dialog, const QString &text)
{
    QLineEdit *edit = dialog.searchBox()->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". init() and cleanup() run around every row, so each row starts with its own
// settings.
class TestSearchDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuByAdministratorAndControl_data();
    void menuByAdministratorAndControl();
    void menuChoices_data();
    void menuChoices();
    void slotsThroughTheMetaObject_data();
    void slotsThroughTheMetaObject();
    void enterKey_data();
    void enterKey();
    void buttons();
    void savedSearchInTheDropDownKeepsTheDialogOpen();

    void comboFillKeepsOneItemPerText();
    void comboEmptyHistory();
    void comboPickEmitsGoOnce();
    void comboCtrlDownAsksForTheMenu();
    void comboPasteAndGo();

    void searchPanelForm_data();
    void searchPanelForm();
    void searchPanelResizing();
    void searchPanelHandsOnTheTextAsTyped();
    void searchBoxPanelGroupByMenu();

private:
    // Exists from init() to cleanup(). A test that needs a certain user writes it here before it
    // builds its dialog.
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestSearchDialog::init()
{
    m_settings = std::make_unique<SettingsFixture>();
}

// The fixture is destroyed here and not left to the next init(): make_unique would build the new
// one before the assignment destroyed the old one, and two would exist at once.
void TestSearchDialog::cleanup()
{
    m_settings.reset();
}

// The expected menus are joined from four pieces in menu order. For the administrator with Ctrl
// that is 4 + 3 + 2 + 4 = 13 entries. The separator "-" belongs to the Shoutcast piece, so leaving
// Shoutcast out cannot leave two separators in a row.
void TestSearchDialog::menuByAdministratorAndControl_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("control");
    QTest::addColumn<QStringList>("expected");
    const QStringList common{"By Name", "By Genre", "By Country", "By Country State"};
    const QStringList admin{"By Comment", "By URL", "By Website"};
    const QStringList shoutcast{"-", "Shoutcast"};
    const QStringList tail{"-", "Open as URL", "-", "Clear history"};
    QTest::newRow("user") << false << false << common + tail;
    QTest::newRow("user with Ctrl") << false << true << common + shoutcast + tail;
    QTest::newRow("administrator") << true << false << common + admin + tail;
    QTest::newRow("administrator with Ctrl") << true << true << common + admin + shoutcast + tail;
}

// Both the user and the list of administrators are set before the dialog is built. The menu is
// then compared as a whole list, so a wrong order or a stray separator fails as well as a missing
// entry.
void TestSearchDialog::menuByAdministratorAndControl()
{
    QFETCH(bool, administrator);
    QFETCH(bool, control);
    QFETCH(QStringList, expected);

    UserInfo user;
    user.userId = QStringLiteral("12");
    user.userName = QStringLiteral("maria");
    m_settings->settings().SetUserInfo(user);
    // Only this list differs between the rows: "maria" is an administrator when her user name is
    // on it. The user id stays the same.
    m_settings->settings().SetAdminUsers(administrator ? QStringList{QStringLiteral("maria")} : QStringList());

    // The dialog is given a pointer to this list, so the list is declared first and destroyed
    // last.
    SavedSearchList history;
    // Held by pointer so that the dialog can be made inside the block with the modifier key and
    // still be there after it.
    std::unique_ptr<SearchDlg> dialog;
    {
        // Held while the dialog opens; released before the menu shows.
        QT_EXT::ScopedKeyboardModifiers mods(control ? Qt::ControlModifier : Qt::NoModifier);
        dialog = std::make_unique<SearchDlg>(&history);
    }
    QCOMPARE(dialog->windowTitle(), QStringLiteral("URL or search"));
    dialog->show();

    QT_EXT::ScopedMenuPicks picks;
    pressMenuArrow(dialog->searchButton());
    // One recorded menu shows that the press hit the arrow. It must hold before last() is read.
    QCOMPARE(picks.count(), 1);
    QCOMPARE(TestSupport::menuTexts(picks.last().entries), expected);
    // Closing the menu without a choice leaves the dialog open.
    QVERIFY(dialog->isVisible());
    // QDialog::Rejected is also 0, so the result alone cannot tell an open dialog from a cancelled
    // one. It counts only together with the visibility check above.
    QCOMPARE(dialog->result(), 0);

    // Every entry has a mnemonic of its own.
    QSet<QChar> letters;
    // The raw action texts are read here because the mnemonic mark is needed, which the list
    // compared above does not show. A separator has no text to mark and is skipped.
    for (QAction *action : dialog->searchByMenu()->actions()) {
        if (action->isSeparator())
            continue;
        const int amp = action->text().indexOf(QLatin1Char('&'));
        QVERIFY2(amp >= 0, qPrintable(action->text()));
        // Mnemonics do not depend on case, so the letters are compared in lower case. A text like
        // "By &Genre" has its mark at 3 and gives the "G" at 4, stored as "g".
        const QChar letter = action->text().at(amp + 1).toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(action->text()));
        letters.insert(letter);
    }
}

// A search fills the words and the kind, a short prefix such as "g:" that stays empty for a search
// by name. "Open as URL" fills only the address, and "Clear history" sets only its flag. Columns
// left empty are compared too, so a choice that fills more than its own part fails.
void TestSearchDialog::menuChoices_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("clear");

    QTest::newRow("by name") << "By Name" << "Radio Paradise" << true << "" << "Radio Paradise" << "" << false;
    // The text is kept as typed; the window simplifies it.
    QTest::newRow("by genre, trailing blank kept") << "By Genre" << "Jazz " << true << "g:" << "Jazz " << "" << false;
    QTest::newRow("by country") << "By Country" << "France" << true << "c:" << "France" << "" << false;
    QTest::newRow("by country state") << "By Country State" << "Texas" << true << "s:" << "Texas" << "" << false;
    QTest::newRow("shoutcast") << "Shoutcast" << "Jazz" << true << "sc:" << "Jazz" << "" << false;
    QTest::newRow("open as URL, trimmed") << "Open as URL" << "  http://radio.example/live  " << true << "" << ""
                                          << "http://radio.example/live" << false;
    QTest::newRow("clear history, empty box") << "Clear history" << "" << true << "" << "" << "" << true;
    // Without text every choice but "Clear history" does nothing.
    QTest::newRow("by genre, empty box") << "By Genre" << "" << false << "" << "" << "" << false;
    QTest::newRow("open as URL, empty box") << "Open as URL" << "" << false << "" << "" << "" << false;
}

void TestSearchDialog::menuChoices()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, kind);
    QFETCH(QString, words);
    QFETCH(QString, address);
    QFETCH(bool, clear);

    // Two saved searches, so that a cleared drop-down (0 items) can be told from an untouched one
    // (2 items).
    SavedSearchList history = savedSearches({"Blues", "Rock"});
    // Ctrl is held for all rows, because the "Shoutcast" entry is in the menu only when the dialog
    // opens with that key down.
    QT_EXT::ScopedKeyboardModifiers mods(Qt::ControlModifier);
    SearchDlg dialog(&history);
    dialog.show();
    QCOMPARE(dialog.searchBox()->count(), 2);
    typeInto(dialog, typed);

    QT_EXT::ScopedMenuPicks picks;
    // The choice is queued before the press, since the menu opens and closes inside it.
    picks.pick({entry});
    pressMenuArrow(dialog.searchButton());
    // Shows that the entry was found in the menu. Without this check a row that expects nothing to
    // happen would also pass on a misspelled entry.
    QVERIFY(picks.missed().isEmpty());

    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : 0);
    QCOMPARE(dialog.isClearRequested(), clear);
    QCOMPARE(dialog.searchKind(), kind);
    QCOMPARE(dialog.searchText(), words);
    QCOMPARE(dialog.openAddress(), address);
    // "Clear history" empties the drop-down; the saved list is the caller's.
    QCOMPARE(dialog.searchBox()->count(), clear ? 0 : 2);
    QCOMPARE(history.size(), 2);
}

// Covers choices that the plain user's menu does not offer, such as comment, tags and last.fm. The
// result 0 stands for two cases: a choice refused for want of text, and "cancel", as
// QDialog::Rejected is 0.
void TestSearchDialog::slotsThroughTheMetaObject_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("address");

    // An int, because the row operator compares the type of each value with its column. The enum
    // value itself would not fit the int column.
    const int ok = QDialog::Accepted;
    QTest::newRow("comment") << QByteArray("slot_searchByComment") << "loud" << ok << "m:" << "loud" << "";
    QTest::newRow("url") << QByteArray("slot_searchByURL") << "stream.example" << ok << "u:" << "stream.example" << "";
    QTest::newRow("website") << QByteArray("slot_searchByWebsite") << "example.org" << ok << "w:" << "example.org" << "";
    QTest::newRow("tags") << QByteArray("slot_searchByTags") << "chill out " << ok << "t:" << "chill out " << "";
    QTest::newRow("all") << QByteArray("slot_searchByAll") << " Rock" << ok << "" << " Rock" << "";
    QTest::newRow("last.fm artist") << QByteArray("slot_searchByLastFMArtist") << " Miles Davis " << ok << "" << ""
                                    << "lastfm://artist/Miles Davis";
    QTest::newRow("last.fm tag") << QByteArray("slot_searchByLastFMTag") << "jazz " << ok << "" << ""
                                 << "lastfm://globaltags/jazz";
    QTest::newRow("last.fm tag, empty box") << QByteArray("slot_searchByLastFMTag") << "" << 0 << "" << "" << "";
    QTest::newRow("tags, empty box") << QByteArray("slot_searchByTags") << "" << 0 << "" << "" << "";
    QTest::newRow("cancel") << QByteArray("slot_Cancel") << "Rock" << int(QDialog::Rejected) << "" << "" << "";
}

// Calls each slot by its name as a string, so the slot must stay known to the meta-object under
// exactly that name and be callable without arguments.
void TestSearchDialog::slotsThroughTheMetaObject()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, typed);
    QFETCH(int, result);
    QFETCH(QString, kind);
    QFETCH(QString, words);
    QFETCH(QString, address);

    SavedSearchList history;
    SearchDlg dialog(&history);
    dialog.show();
    typeInto(dialog, typed);
    // invokeMethod returns false when no such slot exists, and the compiler cannot notice a
    // renamed one. Within one thread the call is direct, so the dialog's result can be read on the
    // next line.
    QVERIFY(QMetaObject::invokeMethod(&dialog, slot.constData()));
    QCOMPARE(dialog.result(), result);
    // Only a choice that needs text and has none leaves the dialog open.
    QCOMPARE(dialog.isVisible(), result == 0 && slot != "slot_Cancel");
    QCOMPARE(dialog.searchKind(), kind);
    QCOMPARE(dialog.searchText(), words);
    QCOMPARE(dialog.openAddress(), address);
    QVERIFY(!dialog.isClearRequested());
}

void TestSearchDialog::enterKey_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("words");
    QTest::newRow("a text searches by name") << "Smooth Jazz " << "Smooth Jazz ";
    // An empty box closes the dialog with OK and nothing chosen.
    QTest::newRow("empty box") << "" << "";
}

void TestSearchDialog::enterKey()
{
    QFETCH(QString, typed);
    QFETCH(QString, words);

    SavedSearchList history = savedSearches({"Blues"});
    SearchDlg dialog(&history);
    dialog.show();
    typeInto(dialog, typed);
    // Return in a dialog's line edit can also set off a default button. The count of 1 checks that
    // both ways together accept the dialog once and not twice.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::keyClick(dialog.searchBox()->lineEdit(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.searchText(), words);
    QCOMPARE(dialog.searchKind(), QString());
    // Enter is no "Play": no address, no clear.
    QCOMPARE(dialog.openAddress(), QString());
    QVERIFY(!dialog.isClearRequested());
}

// Each block uses a fresh dialog, because the result and the chosen texts of a closed one would
// carry over. The buttons of the form are found by object name, so those names must stay.
void TestSearchDialog::buttons()
{
    SavedSearchList history;
    {
        SearchDlg dialog(&history);
        dialog.show();
        typeInto(dialog, QStringLiteral(" http://radio.example/a "));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btURL")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.openAddress(), QStringLiteral("http://radio.example/a"));
        QCOMPARE(dialog.searchText(), QString());
    }
    {
        // A click on the Search button itself (not its arrow) searches by name.
        SearchDlg dialog(&history);
        dialog.show();
        typeInto(dialog, QStringLiteral("Blues"));
        QT_EXT::ScopedMenuPicks picks;
        // The point (5, 5) lies in the button part, away from the arrow. The menu count of 0 then
        // confirms that the click ran the search directly.
        QTest::mouseClick(dialog.searchButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(picks.count(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.searchText(), QStringLiteral("Blues"));
        QCOMPARE(dialog.searchKind(), QString());
    }
    {
        SearchDlg dialog(&history);
        dialog.show();
        typeInto(dialog, QStringLiteral("Blues"));
        auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("btCancel"));
        // Push buttons in a dialog are autoDefault unless told otherwise, and such a button can
        // take the Enter key. Cancel must not, or Enter could close the dialog without a search.
        QVERIFY(!cancel->autoDefault());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.searchText(), QString());
    }
}

// Choosing a saved search makes the box emit signal_Go, but the dialog only takes over the text.
// The user can then still pick the kind of search.
void TestSearchDialog::savedSearchInTheDropDownKeepsTheDialogOpen()
{
    SavedSearchList history = savedSearches({"Rock", "Blues"});
    SearchDlg dialog(&history);
    dialog.show();
    SearchComboBox *box = dialog.searchBox();
    QCOMPARE(box->maxVisibleItems(), 25);
    QCOMPARE(box->edit()->hintText(), QStringLiteral("Search text or URL..."));
    QSignalSpy go(box, &SearchComboBox::signal_Go);
    // The row is looked up by text because the box sorts its items: "Rock" comes first in the list
    // but not in the drop-down.
    box->setCurrentIndex(box->findText(QStringLiteral("Rock")));
    QCOMPARE(go.count(), 1);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(box->editText(), QStringLiteral("Rock"));
    QVERIFY(dialog.hasText());
}

void TestSearchDialog::comboFillKeepsOneItemPerText()
{
    SearchComboBox box;
    box.edit()->setText(QStringLiteral("typed before"));
    QSignalSpy go(&box, &SearchComboBox::signal_Go);
    // Two of the three texts are equal and the third differs only in case. Two items must remain,
    // with "Jazz" before "jazz" because the upper-case letter sorts first.
    const SavedSearchList list = savedSearches({"jazz", "Jazz", "jazz"});
    box.setHistory(list);
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.itemText(0), QStringLiteral("Jazz"));
    QCOMPARE(box.itemText(1), QStringLiteral("jazz"));
    // The item of a repeated text carries its first record.
    auto record = [](const QVariant &data) { return reinterpret_cast<const SearchHistory *>(data.toULongLong()); };
    // The item data holds the record's address as a number. Comparing it with the first record,
    // not the third, shows that a later repeat does not replace the earlier one.
    QCOMPARE(record(box.itemData(1)), list.at(0).data());
    QCOMPARE(record(box.itemData(0)), list.at(1).data());
    QCOMPARE(box.currentIndex(), -1);
    QVERIFY(box.isTextEmpty());
    QCOMPARE(go.count(), 0);

    // A refill over a selected item stays silent too.
    box.setCurrentIndex(0);
    // Selecting item 0 emits signal_Go by itself. That signal is dropped here so that the count
    // below belongs to the refill alone.
    go.clear();
    box.setHistory(savedSearches({"Blues", "Acid"}));
    QCOMPARE(go.count(), 0);
    QCOMPARE(box.itemText(0), QStringLiteral("Acid"));
    QCOMPARE(box.currentIndex(), -1);

    // The deselect slot leaves the text and drops its selection.
    box.edit()->setText(QStringLiteral("selected"));
    // Something must be selected first, or the check after the slot would pass even if the slot
    // did nothing.
    box.edit()->selectAll();
    QVERIFY(box.edit()->hasSelectedText());
    box.slot_DeselectText();
    QVERIFY(!box.edit()->hasSelectedText());
    QCOMPARE(box.edit()->text(), QStringLiteral("selected"));
}

// An empty list is a valid fill: it removes the items of the fill before and also the text typed
// since then.
void TestSearchDialog::comboEmptyHistory()
{
    SearchComboBox box;
    box.setHistory(savedSearches({"Rock"}));
    box.edit()->setText(QStringLiteral("x"));
    box.setHistory(SavedSearchList());
    QCOMPARE(box.count(), 0);
    QVERIFY(box.isTextEmpty());
    QCOMPARE(box.editText(), QString());
}

void TestSearchDialog::comboPickEmitsGoOnce()
{
    SearchComboBox box;
    box.setHistory(savedSearches({"Rock", "Blues", "Ambient"}));
    box.show();
    QSignalSpy go(&box, &SearchComboBox::signal_Go);
    // The user opens the list and picks "Blues" from it.
    box.showPopup();
    QAbstractItemView *view = box.view();
    QTRY_VERIFY(view->isVisible());
    // Sorted, the items are "Ambient", "Blues", "Rock", so "Blues" is row 1 here although it is
    // also second in the list by chance. The lookup by text keeps the test free of that order.
    const QModelIndex blues = box.model()->index(box.findText(QStringLiteral("Blues")), 0);
    // This only moves the highlight in the open list. The Return key below is what makes the
    // choice.
    view->setCurrentIndex(blues);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    // One pick sets off more than one signal in a QComboBox, among them activated and
    // currentIndexChanged. They must lead to a single signal_Go, or the search would start twice.
    QCOMPARE(go.count(), 1);
    QCOMPARE(box.editText(), QStringLiteral("Blues"));
}

void TestSearchDialog::comboCtrlDownAsksForTheMenu()
{
    SearchComboBox box;
    box.setHistory(savedSearches({"Rock", "Blues"}));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy menu(&box, &SearchComboBox::signal_Menu);
    QTest::keyClick(box.lineEdit(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(menu.count(), 1);
    // Ctrl+Down must be used up by the request for the menu. If the key also reached the combo
    // box, the list could open over the menu.
    QVERIFY(!box.view()->isVisible());
    // Alt+Down is the combo box's own: it opens the list.
    QTest::keyClick(box.lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(menu.count(), 1);
    QTRY_VERIFY(box.view()->isVisible());
    // The list is a window of its own, so it is closed before the box goes out of scope.
    box.hidePopup();
}

void TestSearchDialog::comboPasteAndGo()
{
    SearchComboBox box;
    QGuiApplication::clipboard()->setText(QStringLiteral("http://radio.example/pasted"));
    // The old text shows that pasting replaces the content. A plain insert would leave both texts
    // in the box.
    box.edit()->setText(QStringLiteral("old text"));
    QSignalSpy go(&box, &SearchComboBox::signal_Go);
    box.edit()->slot_PasteAndGo();
    QCOMPARE(go.count(), 1);
    QCOMPARE(box.editText(), QStringLiteral("http://radio.example/pasted"));
}

// The rectangles are x, y, width, height in a panel of 331 x 61. The edit ends at 240, the button
// starts at 250 and ends at 325, and these gaps are what the resizing test expects to be kept.
void TestSearchDialog::searchPanelForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("lineBottom") << "lineBottom" << QRect(0, 50, 331, 16);
    QTest::newRow("teSearch") << "teSearch" << QRect(9, 10, 231, 21);
    QTest::newRow("btSearch") << "btSearch" << QRect(250, 10, 75, 23);
    QTest::newRow("lblStatus") << "lblStatus" << QRect(9, 34, 311, 17);
}

// The panel is not shown here, so the geometry is the one the form sets, before any resizing by a
// window.
void TestSearchDialog::searchPanelForm()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    SearchPanel panel;
    QCOMPARE(panel.objectName(), QStringLiteral("SearchPanel"));
    QCOMPARE(panel.size(), QSize(331, 61));
    auto *widget = panel.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(panel.statusLabel()->text(), QString());
    QVERIFY(panel.searchButton()->isEnabled());
}

void TestSearchDialog::searchPanelResizing()
{
    SearchPanel panel;
    // A hidden widget gets its resize event only when it is shown. The panel must be visible for
    // each resize below to take effect at once.
    panel.show();
    panel.resize(431, 61);
    // The panel grew by 431 - 331 = 100 pixels. The edit, the line and the status label each take
    // the 100 as width, while the button keeps its width of 75 and moves right from 250 to 350.
    QCOMPARE(panel.searchEdit()->geometry(), QRect(9, 10, 331, 21));
    QCOMPARE(panel.searchButton()->geometry(), QRect(350, 10, 75, 23));
    QCOMPARE(panel.lineBottom()->geometry(), QRect(0, 50, 431, 16));
    QCOMPARE(panel.statusLabel()->geometry(), QRect(9, 34, 411, 17));
    // A change of height moves and resizes nothing.
    panel.resize(431, 120);
    QCOMPARE(panel.searchEdit()->geometry(), QRect(9, 10, 331, 21));
    QCOMPARE(panel.searchButton()->geometry(), QRect(350, 10, 75, 23));
    QCOMPARE(panel.lineBottom()->geometry(), QRect(0, 50, 431, 16));
    // Narrowing by the same 100 pixels gives the form's geometry back.
    panel.resize(331, 61);
    QCOMPARE(panel.searchEdit()->geometry(), QRect(9, 10, 231, 21));
    QCOMPARE(panel.searchButton()->geometry(), QRect(250, 10, 75, 23));
    QCOMPARE(panel.lineBottom()->geometry(), QRect(0, 50, 331, 16));
    QCOMPARE(panel.statusLabel()->geometry(), QRect(9, 34, 311, 17));
}

void TestSearchDialog::searchPanelHandsOnTheTextAsTyped()
{
    SearchPanel panel;
    panel.show();
    QSignalSpy pressed(&panel, &SearchPanel::signal_searchPressed);
    QTest::mouseClick(panel.searchButton(), Qt::LeftButton);
    QCOMPARE(pressed.count(), 1);
    // An empty text is handed on as well, so the receiver has to deal with it. takeFirst() also
    // empties the spy, which lets the next count start from 0.
    QCOMPARE(pressed.takeFirst().at(0).toString(), QString());
    QTest::keyClicks(panel.searchEdit(), QStringLiteral(" Miles Davis "));
    // Return must give the same signal as the button, once, with the outer blanks left in place.
    QTest::keyClick(panel.searchEdit(), Qt::Key_Return);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.takeFirst().at(0).toString(), QStringLiteral(" Miles Davis "));
    panel.setStatusText(QStringLiteral("3 videos"));
    QCOMPARE(panel.statusLabel()->text(), QStringLiteral("3 videos"));
}

void TestSearchDialog::searchBoxPanelGroupByMenu()
{
    TestSupport::FakeMainWindow window;
    QMenu groupBy;
    groupBy.addAction(QStringLiteral("Genre"));
    groupBy.addAction(QStringLiteral("Country"));
    // The panel takes its menu from the main window, so the window must hold it before slot_Init()
    // runs. The panel is declared after both and is destroyed first, while the menu still exists.
    window.groupByMenu = &groupBy;

    SearchBoxPanel panel;
    panel.show();
    QCOMPARE(panel.objectName(), QStringLiteral("SearchBoxPanel"));
    QVERIFY(panel.tagsScroll()->label());
    QT_EXT::ScopedMenuPicks picks;
    // Within its first second the button has no menu.
    QTest::mouseClick(panel.groupByButton(), Qt::LeftButton);
    QCOMPARE(picks.count(), 0);
    QVERIFY(!panel.groupByButton()->menu());

    // Its one-second timer, run now.
    panel.slot_Init();
    // The same menu object is expected, not a copy, so later changes to the main window's menu
    // show here too.
    QCOMPARE(panel.groupByButton()->menu(), &groupBy);
    // With InstantPopup a click anywhere on the button opens the menu, so the plain click below is
    // enough and no arrow has to be found.
    QCOMPARE(panel.groupByButton()->popupMode(), QToolButton::InstantPopup);
    QTest::mouseClick(panel.groupByButton(), Qt::LeftButton);
    QCOMPARE(picks.count(), 1);
    QCOMPARE(TestSupport::menuTexts(picks.last().entries), (QStringList{"Genre", "Country"}));
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT stands in this .cpp file.
QTEST_MAIN(TestSearchDialog)
#include "tst_searchdialog.moc"
