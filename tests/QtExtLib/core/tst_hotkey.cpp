/*
 * Checks how a hotkey is read from text into modifier bits and a key code, written back as text,
 * and registered for a window. The modifier bits add up: Alt 1, Ctrl 2, Shift 4, Win 8.
 * Registrations go through one shared GlobalHotkeys instance, which initTestCase switches to its
 * test mode before the other slots run, so that presses can be simulated without a display.
 * Because that instance outlives each slot, a slot that registers a combination or changes the
 * mode has to undo it before it ends.
 */
#include "hotkey.h"
#include "desktop/globalhotkeys.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

using QT_EXT::Hotkey;
using PlatformDesktop::GlobalHotkeys;

class TestHotkey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GlobalHotkeys::instance()->setTestMode(true); }
    void parse_data();
    void parse();
    void textForms_data();
    void textForms();
    void roundTripLettersAndDigits();
    void everyParsedKeyReadsBack();
    void keyLookUps();
    void controlFlags();
    void copyAndClear();
    void atomIds();
    void registrationBookkeeping();
    void noDisplayRefusesGrabs();
};

void TestHotkey::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<int>("key");

    QTest::newRow("Win+S") << "Win+S" << 8u << 0x53;
    QTest::newRow("Win+Z") << "Win+Z" << 8u << 0x5A;
    // Ctrl 2 + Shift 4 = 6. The small letter gives the same key code as the capital one.
    QTest::newRow("Ctrl+Shift+a") << "Ctrl+Shift+a" << 6u << 0x41;
    // With no key after the plus the modifiers are kept and the key stays 0.
    QTest::newRow("Ctrl+ nothing after") << "Ctrl+" << 2u << 0;
    QTest::newRow("single letter") << "q" << 0u << 0x51;
    QTest::newRow("single digit") << "7" << 0u << 0x37;
    QTest::newRow("empty") << "" << 0u << 0;
    QTest::newRow("Control word") << "Control+Alt+Delete" << 3u << 0x2E;
    QTest::newRow("all four") << "Alt+Ctrl+Shift+Win+1" << 15u << 0x31;
    // Blanks around the parts do not change what they name.
    QTest::newRow("Ctrl + S") << "Ctrl + S" << 2u << 0x53;
    QTest::newRow("blanks everywhere") << "  Alt  +  Win + x " << 9u << 0x58;
    // A key's name names that key, not its first letter.
    QTest::newRow("Ctrl+F5") << "Ctrl+F5" << 2u << 0x74;
    QTest::newRow("F12 alone") << "F12" << 0u << 0x7B;
    QTest::newRow("Page Up") << "Win+Page Up" << 8u << 0x21;
    QTest::newRow("Space") << "Ctrl+Space" << 2u << 0x20;
    // The plus inside a key's name must not be taken for a separator.
    QTest::newRow("Num +") << "Alt+Num +" << 1u << 0x6B;
    // The plus key itself.
    QTest::newRow("Ctrl++") << "Ctrl++" << 2u << (0xBB | 0x100);
    // Words without "+": every leading modifier word counts.
    QTest::newRow("Ctrl Alt S") << "Ctrl Alt S" << 3u << 0x53;
    QTest::newRow("Win S") << "Win S" << 8u << 0x53;
    // A modifier word must match whole and in its case.
    QTest::newRow("ctrl lower case") << "ctrl+S" << 0u << 0x43;
    // An unknown leading word is not skipped. The whole text is then read as a key, and its first
    // character, H, gives 0x48 with no modifiers; S is not reached.
    QTest::newRow("unknown word") << "Hyper+S" << 0u << 0x48;
    // A character no key of the layout types.
    QTest::newRow("untypable") << QString::fromUtf8("Ctrl+é") << 2u << -1;
    // 0x100 marks a character that needs Shift on its key: "!" is on the 1 key, so the key is 0x31
    // | 0x100. The Shift modifier bit itself is not set, and the modifiers stay 8.
    QTest::newRow("shifted character") << "Win+!" << 8u << (0x31 | 0x100);
}

void TestHotkey::parse()
{
    QFETCH(QString, text);
    QFETCH(uint, modifiers);
    QFETCH(int, key);
    Hotkey h;
    // An id is set beforehand so that a parser which reset it would be noticed.
    h.setId(55);
    h.fromString(text);
    QCOMPARE(h.modifiers(), modifiers);
    QCOMPARE(h.key(), key);
    QCOMPARE(h.id(), 55); // parsing leaves the id alone
}

void TestHotkey::textForms_data()
{
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");

    // toString joins everything with "+", while displayText puts a blank before the key.
    QTest::newRow("Win+S") << 8u << 0x53 << "Win+S" << "Win S";
    // Names come out in the fixed order Alt, Ctrl, Shift, Win, whatever order was typed.
    QTest::newRow("order of names") << 15u << 0x5A << "Alt+Ctrl+Shift+Win+Z" << "Alt+Ctrl+Shift+Win Z";
    QTest::newRow("no modifiers") << 0u << 0x39 << "9" << "9";
    QTest::newRow("function key by name") << 2u << 0x74 << "Ctrl+F5" << "Ctrl F5";
    QTest::newRow("space by name") << 1u << 0x20 << "Alt+Space" << "Alt Space";
    QTest::newRow("punctuation") << 2u << 0xBC << "Ctrl+," << "Ctrl ,";
    // An unset hotkey is stored as an empty text, which parses back to unset; "None" is for
    // display only.
    QTest::newRow("unset") << 0u << 0 << "" << "None";
    // The separator stays when the key is missing, so "Ctrl+" reads back as modifiers 2 and key 0.
    QTest::newRow("modifiers only") << 2u << 0 << "Ctrl+" << "Ctrl ";
}

void TestHotkey::textForms()
{
    QFETCH(uint, modifiers);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, display);
    Hotkey h;
    h.setModifiers(modifiers);
    h.setKey(key);
    QCOMPARE(h.toString(), text);
    QCOMPARE(h.displayText(), display);
}

void TestHotkey::roundTripLettersAndDigits()
{
    // No modifier, the four single ones, then Ctrl+Shift (6), Alt+Win (9) and all four (15).
    const QList<uint> modifierSets = {0, 1, 2, 4, 8, 6, 9, 15};
    QList<int> keys;
    // These two ranges are the digits 0 to 9 and the letters A to Z, whose key codes equal their
    // character codes.
    for (int k = 0x30; k <= 0x39; ++k)
        keys << k;
    for (int k = 0x41; k <= 0x5A; ++k)
        keys << k;
    keys << 0x70 << 0x87 << 0x20 << 0x21 << 0x2E << 0xBB << 0xDC << 0xDE;
    for (const uint mods : modifierSets) {
        for (const int key : keys) {
            Hotkey h;
            h.setModifiers(mods);
            h.setKey(key);
            Hotkey back;
            back.fromString(h.toString());
            // The message names the failing combination, which a plain comparison inside the loops
            // would not show.
            QVERIFY2(back.modifiers() == mods && back.key() == key,
                     qPrintable(QStringLiteral("%1 read back as %2/%3")
                                        .arg(h.toString()).arg(back.modifiers()).arg(back.key())));
        }
    }
}

void TestHotkey::everyParsedKeyReadsBack()
{
    // Whatever the parser can produce, its text form reads back the same.
    QStringList keys;
    // Runs through the printable ASCII characters except the blank, from "!" to "~".
    for (char16_t c = 0x21; c < 0x7F; ++c)
        keys << QString(QChar(c));
    keys << QStringLiteral("Space") << QStringLiteral("Page Down") << QStringLiteral("Num /")
         << QStringLiteral("F24") << QStringLiteral("Esc") << QStringLiteral("Win")
         << QStringLiteral("Ctrl") << QStringLiteral("Shift") << QStringLiteral("Alt");
    for (const QString &prefix : {QString(), QStringLiteral("Ctrl+"), QStringLiteral("Alt+Shift+Win+")}) {
        for (const QString &key : keys) {
            Hotkey h;
            h.fromString(prefix + key);
            // 0 means no key was named and -1 that no key types the character. Neither is a key
            // that could be written out and read back.
            if (h.key() <= 0)
                continue;
            Hotkey back;
            back.fromString(h.toString());
            // The comparison is with the parsed hotkey, not with the input text, since writing may
            // change the spelling: "Ctrl+a" comes back as "Ctrl+A".
            QVERIFY2(back.modifiers() == h.modifiers() && back.key() == h.key(),
                     qPrintable(prefix + key + QStringLiteral(" -> ") + h.toString()));
        }
    }
}

void TestHotkey::keyLookUps()
{
    QCOMPARE(Hotkey::keyFromText(QString()), 0);
    QCOMPARE(Hotkey::keyFromText(QStringLiteral("s")), 0x53);
    QCOMPARE(Hotkey::keyFromText(QStringLiteral("S")), 0x53); // read in lower case
    QCOMPARE(Hotkey::keyFromText(QStringLiteral("Sx")), 0x53); // only the first character
    QCOMPARE(Hotkey::keyText(0x53), QStringLiteral("S"));
    QCOMPARE(Hotkey::keyText(0x70), QString()); // types nothing
    QCOMPARE(Hotkey::keyText(0xBA), QStringLiteral(";"));
    // The 0x100 bit selects the character typed with Shift, so the same key gives ":" instead of
    // ";".
    QCOMPARE(Hotkey::keyText(0xBA | 0x100), QStringLiteral(":"));
    QCOMPARE(Hotkey::keyText(0), QString());
    QCOMPARE(Hotkey::keyName(Hotkey::KeyMenu), QStringLiteral("Alt"));
    QCOMPARE(Hotkey::keyName(Hotkey::KeyControl), QStringLiteral("Ctrl"));
    QCOMPARE(Hotkey::keyName(Hotkey::KeyShift), QStringLiteral("Shift"));
    QCOMPARE(Hotkey::keyName(Hotkey::KeyLeftWin), QStringLiteral("Win"));
    QCOMPARE(Hotkey::modifiersToText(0), QString());
    // 10 is Ctrl 2 + Win 8.
    QCOMPARE(Hotkey::modifiersToText(10), QStringLiteral("Ctrl+Win"));

    const QList<int> extended = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E, 0x5B};
    // Tests the whole range of codes, so a key wrongly reported as extended fails as well as a
    // missing one.
    for (int code = 0; code < 0x100; ++code)
        QCOMPARE(Hotkey::isExtendedKey(code), extended.contains(code));

    Hotkey h;
    h.setKey(0x41);
    h.setKeyFromText(QString()); // an empty text changes nothing
    QCOMPARE(h.key(), 0x41);
    h.setKeyFromText(QStringLiteral("z"));
    QCOMPARE(h.key(), 0x5A);
}

void TestHotkey::controlFlags()
{
    Hotkey h;
    h.setModifiers(Hotkey::Win);
    // The edit control numbers its flags differently: Shift is 1 and Alt is 4, the reverse of the
    // modifier bits. So 4 becomes Alt (1) and 1 becomes Shift (4). The flags are added, and Win
    // stays set.
    h.addHotKeyControlFlags(4 | 1); // Alt and Shift of the edit control
    QCOMPARE(h.modifiers(), quint32(Hotkey::Win | Hotkey::Alt | Hotkey::Shift));
    QCOMPARE(h.hotKeyControlFlags(), quint32(8 | 4 | 1));
    h.setModifiers(Hotkey::Control);
    // Ctrl is 2 in both numberings. setModifiers replaces the earlier bits, so nothing else is
    // left.
    QCOMPARE(h.hotKeyControlFlags(), quint32(2));
}

void TestHotkey::copyAndClear()
{
    // The owner is declared before its child. Locals are destroyed in reverse order, so the hotkey
    // leaves its parent first and is not deleted by it.
    QObject owner;
    Hotkey h(&owner);
    h.fromString(QStringLiteral("Win+S"));
    h.setId(106);
    Hotkey copy(h);
    // A copy takes the combination and the id but not the parent, so whoever makes the copy owns
    // it.
    QCOMPARE(copy.parent(), nullptr);
    QCOMPARE(copy.toString(), QStringLiteral("Win+S"));
    QCOMPARE(copy.id(), 106);

    h.clear();
    // isUnset looks at the combination alone, while isEmpty also wants the id to be 0. clear()
    // resets the first, clear(true) both.
    QVERIFY(h.isUnset());
    QVERIFY(!h.isEmpty()); // the id stays
    h.clear(true);
    QVERIFY(h.isEmpty());

    Hotkey assigned;
    assigned = copy;
    QCOMPARE(assigned.key(), 0x53);
}

void TestHotkey::atomIds()
{
    Hotkey a;
    a.fromString(QStringLiteral("Win+S"));
    a.makeAtomId();
    Hotkey b;
    b.fromString(QStringLiteral("Win+S"));
    b.makeAtomId();
    Hotkey c;
    c.fromString(QStringLiteral("Win+Z"));
    c.makeAtomId();
    QVERIFY(a.id() != 0);
    // The id follows from the combination, so two separate hotkeys for Win+S get the same one.
    QCOMPARE(a.id(), b.id());
    QVERIFY(a.id() != c.id());
    Hotkey unset;
    unset.setId(9);
    unset.makeAtomId();
    // Without a combination the earlier id 9 is replaced by 0.
    QCOMPARE(unset.id(), 0);
}

void TestHotkey::registrationBookkeeping()
{
    QWidget window;
    Hotkey menu;
    menu.fromString(QStringLiteral("Win+S"));
    menu.setId(106);
    QVERIFY(menu.registerHotkey(&window));

    // The same combination again, under any id or window, is refused.
    Hotkey again(menu);
    // The copy brought the id 106 along. Setting it to 0 shows that the combination, not the id,
    // causes the refusal.
    again.setId(0);
    QWidget other;
    QVERIFY(!again.registerHotkey(&other));
    // Registering is not repeatable even for the holder; it has to unregister first.
    QVERIFY(!menu.registerHotkey(&window));

    QSignalSpy fired(Hotkey::dispatcher(), &GlobalHotkeys::activated);
    // Returns true when somebody holds the combination. The signal then carries the window's id
    // first and the hotkey's id second.
    QVERIFY(Hotkey::dispatcher()->simulatePress(Hotkey::Win, 0x53));
    QCOMPARE(fired.count(), 1);
    QCOMPARE(fired.at(0).at(0).toULongLong(), qulonglong(window.winId()));
    QCOMPARE(fired.at(0).at(1).toInt(), 106);

    menu.unregisterHotkey(&window);
    // Once released, the press reaches nobody and the waiting hotkey can take the combination.
    QVERIFY(!Hotkey::dispatcher()->simulatePress(Hotkey::Win, 0x53));
    QVERIFY(again.registerHotkey(&other));
    // Frees the combination in the shared dispatcher, where it would otherwise stay taken for
    // later slots.
    again.unregisterHotkey(&other);
}

void TestHotkey::noDisplayRefusesGrabs()
{
    // Without the test mode and without an X11 display nothing is grabbed.
    GlobalHotkeys::instance()->setTestMode(false);
    QWidget window;
    Hotkey h;
    h.fromString(QStringLiteral("Ctrl+Alt+K"));
    // The result is kept and checked after the test mode is back on. A failing QVERIFY leaves the
    // function at once and would skip the restore.
    const bool ok = h.registerHotkey(&window);
    GlobalHotkeys::instance()->setTestMode(true);
    QVERIFY(!ok);
    // The reason for the refusal can still be read after the mode was switched back.
    QVERIFY(!GlobalHotkeys::instance()->errorText().isEmpty());
}

QTEST_MAIN(TestHotkey)
#include "tst_hotkey.moc"
