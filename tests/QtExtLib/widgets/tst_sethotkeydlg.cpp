/*
 * Works the hotkey dialog through its child widgets, found by object name, as a user would: tick
 * modifiers, type a key, press OK or clear. OK on a new combination makes a trial registration
 * with GlobalHotkeys, so the tests put that shared instance into test mode and hold Ctrl+K
 * themselves to provoke a refusal. The instance outlives each test, which is why cleanup() checks
 * that nothing still answers to Ctrl+K.
 */
#include "sethotkeydlg.h"
#include "desktop/globalhotkeys.h"
#include "lineeditex.h"
#include "messageboxes.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using PlatformDesktop::GlobalHotkeys;
using QT_EXT::Hotkey;
using QT_EXT::SetHotkeyDlg;

namespace {

QListWidget *modifierList(SetHotkeyDlg &dlg)
{
    return dlg.findChild<QListWidget *>(QStringLiteral("lwModifiers"));
}

QLineEdit *keyField(SetHotkeyDlg &dlg)
{
    return dlg.findChild<QLineEdit *>(QStringLiteral("teKey"));
}

} // namespace

class TestSetHotkeyDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void form();
    void openingTicksTheModifiers();
    void nothingTickedKeepsTheGivenHotkey();
    void clearThenOkGivesAnEmptyHotkey();
    void newCombinationIsTriedAndAccepted();
    void takenCombinationIsRefused();
    void unchangedCombinationIsAccepted();
    void keyFieldTakesOneUpperCaseCharacter();

private:
    void press(SetHotkeyDlg &dlg, QDialogButtonBox::StandardButton which);
    void tick(SetHotkeyDlg &dlg, int row, bool on);

    // Lives as long as the test object, so the settings path stays valid for all tests; the
    // directory is removed with it.
    QTemporaryDir m_settings;
};

void TestSetHotkeyDlg::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("OndaviaTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_sethotkeydlg"));
    // A QSettings created without arguments takes its format and path from these calls, so they
    // must run before a dialog is made.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    GlobalHotkeys::instance()->setTestMode(true);
}

void TestSetHotkeyDlg::cleanup()
{
    // Runs after each test. A trial registration left behind by the dialog, or one that a test did
    // not release, would answer the press and fail here. 0x4B is the code of K.
    QCOMPARE(GlobalHotkeys::instance()->simulatePress(Hotkey::Control, 0x4B), false);
}

void TestSetHotkeyDlg::press(SetHotkeyDlg &dlg, QDialogButtonBox::StandardButton which)
{
    // click() runs directly connected slots before it returns, so callers can read the result
    // straight away.
    dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which)->click();
}

void TestSetHotkeyDlg::tick(SetHotkeyDlg &dlg, int row, bool on)
{
    // Rows follow the order checked in form(): 0 Alt, 1 Ctrl, 2 Shift, 3 Win.
    modifierList(dlg)->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TestSetHotkeyDlg::form()
{
    SetHotkeyDlg dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("SetHotkeyDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Hotkey"));
    QListWidget *list = modifierList(dlg);
    QCOMPARE(list->count(), 4);
    const QStringList names = {QStringLiteral("Alt"), QStringLiteral("Ctrl"), QStringLiteral("Shift"),
                               QStringLiteral("Win")};
    // Each row holds its modifier as one bit, so ticked rows can be combined: Ctrl and Shift give
    // 2 | 4 = 6.
    const QList<uint> flags = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(list->item(i)->text(), names.at(i));
        QCOMPARE(list->item(i)->data(Qt::UserRole).toUInt(), flags.at(i));
        QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        QVERIFY(list->item(i)->flags() & Qt::ItemIsUserCheckable);
    }
    // The key field is the library's own line edit, one character long.
    QVERIFY(qobject_cast<QT_EXT::LineEditEx *>(keyField(dlg)));
    QCOMPARE(keyField(dlg)->maxLength(), 1);
    QVERIFY(keyField(dlg)->text().isEmpty());
    QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("btClear"))->maximumWidth(), 120);
    QVERIFY(dlg.hotkey().isEmpty());
}

void TestSetHotkeyDlg::openingTicksTheModifiers()
{
    SetHotkeyDlg dlg;
    Hotkey h;
    h.fromString(QStringLiteral("Win+S"));
    dlg.setHotkey(h);
    QListWidget *list = modifierList(dlg);
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(list->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(list->item(3)->checkState(), Qt::Checked);
    QCOMPARE(keyField(dlg)->text(), QStringLiteral("S"));

    // A second hotkey on the same dialog must also remove the old ticks: Win goes off as Ctrl and
    // Shift go on.
    h.fromString(QStringLiteral("Ctrl+Shift+1"));
    dlg.setHotkey(h);
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);
    QCOMPARE(list->item(2)->checkState(), Qt::Checked);
    QCOMPARE(list->item(3)->checkState(), Qt::Unchecked);
    QCOMPARE(keyField(dlg)->text(), QStringLiteral("1"));
}

void TestSetHotkeyDlg::nothingTickedKeepsTheGivenHotkey()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    SetHotkeyDlg dlg;
    Hotkey h;
    h.fromString(QStringLiteral("Win+Z"));
    h.setId(101);
    dlg.setHotkey(h);
    // Only the modifier is unticked; the test leaves the key field alone. With no modifier ticked,
    // OK keeps the hotkey passed in, id included, and shows no message.
    tick(dlg, 3, false);
    press(dlg, QDialogButtonBox::Ok);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.hotkey().toString(), QStringLiteral("Win+Z"));
    QCOMPARE(dlg.hotkey().id(), 101);
    QCOMPARE(boxes.count(), 0);
}

void TestSetHotkeyDlg::clearThenOkGivesAnEmptyHotkey()
{
    SetHotkeyDlg dlg;
    Hotkey h;
    h.fromString(QStringLiteral("Win+Z"));
    dlg.setHotkey(h);
    // Clearing goes further than unticking by hand: OK then returns an empty hotkey and not the
    // one passed in.
    dlg.findChild<QPushButton *>(QStringLiteral("btClear"))->click();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(modifierList(dlg)->item(i)->checkState(), Qt::Unchecked);
    QVERIFY(keyField(dlg)->text().isEmpty());
    press(dlg, QDialogButtonBox::Ok);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(dlg.hotkey().isEmpty());
}

void TestSetHotkeyDlg::newCombinationIsTriedAndAccepted()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    SetHotkeyDlg dlg;
    tick(dlg, 1, true);
    QTest::keyClicks(keyField(dlg), QStringLiteral("k"));
    press(dlg, QDialogButtonBox::Ok);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.hotkey().toString(), QStringLiteral("Ctrl+K"));
    QCOMPARE(boxes.count(), 0);
    // The trial registration was taken back (checked in cleanup).
}

void TestSetHotkeyDlg::takenCombinationIsRefused()
{
    QWidget owner;
    // winId() gives the unshown widget a window handle to register under. While it holds Ctrl+K,
    // the dialog's own trial must fail.
    QVERIFY(GlobalHotkeys::instance()->registerHotkey(owner.winId(), 106, Hotkey::Control, 0x4B));

    QT_EXT::ScopedMessageBoxAnswers boxes;
    SetHotkeyDlg dlg;
    // The dialog has to be shown, because isVisible() is how the test tells that a refused OK left
    // it open.
    dlg.show();
    tick(dlg, 1, true);
    QTest::keyClicks(keyField(dlg), QStringLiteral("k"));
    press(dlg, QDialogButtonBox::Ok);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Information);
    QCOMPARE(boxes.last().text,
             QStringLiteral("Failed to register hotkey (probably registered by another application)"));
    // The dialog stays open with the choice in place.
    QVERIFY(dlg.isVisible());
    QCOMPARE(keyField(dlg)->text(), QStringLiteral("K"));
    QCOMPARE(modifierList(dlg)->item(1)->checkState(), Qt::Checked);
    // A refused combination must not reach hotkey(), which is still empty as no hotkey was passed
    // in.
    QVERIFY(dlg.hotkey().isEmpty());

    // Once the combination is free, pressing OK again with untouched fields goes through.
    GlobalHotkeys::instance()->unregisterHotkey(owner.winId(), 106);
    press(dlg, QDialogButtonBox::Ok);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.hotkey().toString(), QStringLiteral("Ctrl+K"));
}

void TestSetHotkeyDlg::unchangedCombinationIsAccepted()
{
    // The program holds its own hotkey while the settings page edits it.
    QWidget mainWindow;
    QVERIFY(GlobalHotkeys::instance()->registerHotkey(mainWindow.winId(), 106, Hotkey::Control, 0x4B));
    QT_EXT::ScopedMessageBoxAnswers boxes;
    SetHotkeyDlg dlg;
    Hotkey h;
    h.fromString(QStringLiteral("Ctrl+K"));
    dlg.setHotkey(h);
    // Ctrl+K is already held, so trying to register it would collide as in
    // takenCombinationIsRefused(). An unchanged combination must therefore pass without a message.
    press(dlg, QDialogButtonBox::Ok);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(dlg.hotkey().toString(), QStringLiteral("Ctrl+K"));
    GlobalHotkeys::instance()->unregisterHotkey(mainWindow.winId(), 106);
}

void TestSetHotkeyDlg::keyFieldTakesOneUpperCaseCharacter()
{
    SetHotkeyDlg dlg;
    // The field holds one character, so the b is dropped. It has to be emptied before z can be
    // typed.
    QTest::keyClicks(keyField(dlg), QStringLiteral("ab"));
    QCOMPARE(keyField(dlg)->text(), QStringLiteral("A"));
    keyField(dlg)->clear();
    QTest::keyClicks(keyField(dlg), QStringLiteral("z"));
    QCOMPARE(keyField(dlg)->text(), QStringLiteral("Z"));
}

QTEST_MAIN(TestSetHotkeyDlg)
#include "tst_sethotkeydlg.moc"
