// Saved searches: the JSON text of a list written and read back (order,
// limit, dates that survive a locale change), and the two menus made from a
// list (sorted, empty texts left out, the chosen record found again).
#include "settings/searchhistory.h"

#include "environment.h"
#include "jsonvariant.h"
#include "menurunner.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

namespace {

// Texts count from 1, and odd entries get the type "g:" while even ones get an empty type.
// Neighbours therefore differ in both fields, and a swapped or shifted entry shows up when types
// are compared.
SavedSearchList numberedList(int count)
{
    SavedSearchList list;
    for (int i = 1; i <= count; ++i) {
        SearchHistoryPtr entry = addSearchHistory(list, QStringLiteral("search %1").arg(i));
        entry->setSearchType(i % 2 ? QStringLiteral("g:") : QString());
    }
    return list;
}

// Reduces a list to its texts in list order, so that one comparison checks both content and order.
QStringList texts(const SavedSearchList &list)
{
    QStringList out;
    for (const auto &entry : list)
        out << entry->text();
    return out;
}

} // namespace

class TestSearchHistory : public QObject
{
    Q_OBJECT

private slots:
    void writtenOrderComesBack_data();
    void writtenOrderComesBack();
    void limitDropsTheLast();
    void emptyListAndText();
    void readAppendsAndSkipsOtherMembers();
    void datesSurviveALocaleChange_data();
    void datesSurviveALocaleChange();
    void menuSortedWithoutEmptyTexts();
    void showMenuReturnsTheChosenText();
};

// 12 brings two-digit item names, where order by name and order by number part ways. 30 fills the
// limit used below exactly, and 9 stays with one-digit names, where both orders are the same.
void TestSearchHistory::writtenOrderComesBack_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("12 entries") << 12;
    QTest::newRow("30 entries") << 30;
    QTest::newRow("9 entries") << 9;
}

void TestSearchHistory::writtenOrderComesBack()
{
    QFETCH(int, count);
    const SavedSearchList written = numberedList(count);
    const QString json = writeSearchHistory(written, 30);
    // The text keeps its form: one array, one object, items by name.
    QVERIFY2(json.startsWith(QStringLiteral("[{\"SearchItem1\":{\"Saved\":\"\",\"SearchType\":\"g:\",\"Text\":\"search 1\"}")), qPrintable(json.left(120)));
    // By name, SearchItem10 comes before SearchItem2, so the text is not in list order and the
    // reader has to sort by number. With 9 entries there is no SearchItem10: indexOf would give -1
    // and the comparison would hold without proving anything.
    if (count >= 10)
        QVERIFY(json.indexOf(QStringLiteral("\"SearchItem10\"")) < json.indexOf(QStringLiteral("\"SearchItem2\"")));

    SavedSearchList read;
    readSearchHistory(json, read);
    QCOMPARE(texts(read), texts(written));
    for (int i = 0; i < count; ++i)
        QCOMPARE(read.at(i)->searchType(), written.at(i)->searchType());
    // The first entry stays the oldest after a second round.
    SavedSearchList again;
    // Writing what was just read shows that a round trip does not reverse or shift the list; a
    // reversal on reading would already fail above, and a drift would show here.
    readSearchHistory(writeSearchHistory(read, 30), again);
    QCOMPARE(texts(again), texts(written));
}

void TestSearchHistory::limitDropsTheLast()
{
    const SavedSearchList list = numberedList(31);
    const QString json = writeSearchHistory(list, 30);
    // The text is parsed without readSearchHistory, so the names and the count are checked apart
    // from the reader. value(0) gives an invalid variant for an empty array, which ends as an
    // empty map and a failed size check.
    const QVariantMap object = QT_EXT::parseJson(json).toList().value(0).toMap();
    QCOMPARE(object.size(), 30);
    for (int i = 1; i <= 30; ++i)
        QVERIFY2(object.contains(QStringLiteral("SearchItem%1").arg(i)), qPrintable(QString::number(i)));
    QVERIFY(!object.contains(QStringLiteral("SearchItem31")));
    SavedSearchList read;
    readSearchHistory(json, read);
    QCOMPARE(read.size(), 30);
    QCOMPARE(read.last()->text(), QStringLiteral("search 30"));
    // Limit 0 writes everything.
    SavedSearchList all;
    // With 31 entries, one more than the limit used above, a 0 taken as "none" or as 30 would give
    // the wrong size.
    readSearchHistory(writeSearchHistory(list, 0), all);
    QCOMPARE(all.size(), 31);
}

void TestSearchHistory::emptyListAndText()
{
    // An empty list is written as an empty text, not as an empty JSON array.
    QCOMPARE(writeSearchHistory(SavedSearchList(), 30), QString());
    SavedSearchList list = numberedList(1);
    // Empty text, text that is not JSON, and an object without the array around it must each leave
    // the list as it was. The one entry already there would reveal both a cleared list and an
    // added record.
    readSearchHistory(QString(), list);
    readSearchHistory(QStringLiteral("not json"), list);
    readSearchHistory(QStringLiteral("{\"SearchItem1\":{\"Text\":\"x\"}}"), list);
    QCOMPARE(texts(list), QStringList{"search 1"});
}

void TestSearchHistory::readAppendsAndSkipsOtherMembers()
{
    SavedSearchList list = numberedList(1);
    const QString json = QStringLiteral(
        "[{\"SearchItem2\":{\"Text\":\"two\"},\"searchItem1\":{\"Text\":\"lower case\"},"
        "\"Other\":{\"Text\":\"other\"},\"SearchItemB\":{\"Text\":\"letters b\"},"
        "\"SearchItemA\":{\"Text\":\"letters a\"},\"SearchItem1\":{\"Text\":\"one\",\"SearchType\":\"c:\"},"
        "\"SearchItem3\":\"not an object\"}]");
    // Entry 0 was in the list before and stays first. Then come numbers 1, 2 and 3, whatever their
    // place in the text; item 3 is no object and becomes a record with an empty text.
    // "searchItem1" and "Other" are skipped because the name must begin with "SearchItem", case
    // included.
    readSearchHistory(json, list);
    // Numbered items by number, other "SearchItem" names after them by name.
    QCOMPARE(texts(list), (QStringList{"search 1", "one", "two", "", "letters a", "letters b"}));
    QCOMPARE(list.at(1)->searchType(), QStringLiteral("c:"));
    // This item has no "Saved" member, which reads as a null date rather than the current time.
    QVERIFY(list.at(1)->saved().isNull());
}

void TestSearchHistory::datesSurviveALocaleChange_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("German") << "de_DE";
    QTest::newRow("French") << "fr_FR";
}

void TestSearchHistory::datesSurviveALocaleChange()
{
    QFETCH(QString, locale);
    const QDateTime moment(QDate(2026, 3, 14), QTime(9, 26, 53));
    SavedSearchList list;
    {
        // The clock stands at a fixed moment only inside this block, so the time that touch()
        // stores can be compared exactly.
        QT_EXT::ScopedClock clock(moment);
        addSearchHistory(list, QStringLiteral("Jazz"))->touch();
    }
    QCOMPARE(list.first()->saved(), moment);
    const QString json = writeSearchHistory(list, 30);
    // The closing quote is left out of the search, so the form of the date is fixed up to the
    // seconds and anything after them is left open.
    QVERIFY2(json.contains(QStringLiteral("\"Saved\":\"2026-03-14T09:26:53")), qPrintable(json));

    // A default-constructed QLocale is a copy of the current default. It is put back before the
    // comparisons, because a failing QCOMPARE returns at once and would leave the changed locale
    // to later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(locale));
    SavedSearchList read;
    readSearchHistory(json, read);
    // A list written in Qt's text-date form before still reads.
    SearchHistory old;
    old.setSavedText(moment.toString(Qt::TextDate));
    QLocale::setDefault(saved);
    QCOMPARE(read.first()->saved(), moment);
    QCOMPARE(old.saved(), moment);
    // A text that is no date clears the earlier value instead of keeping it.
    old.setSavedText(QStringLiteral("yesterday"));
    QVERIFY(old.saved().isNull());
    QCOMPARE(old.savedText(), QString());
}

void TestSearchHistory::menuSortedWithoutEmptyTexts()
{
    SavedSearchList list;
    addSearchHistory(list, QStringLiteral("Rock"));
    addSearchHistory(list, QString());
    addSearchHistory(list, QStringLiteral("Blues"));
    addSearchHistory(list, QStringLiteral("Jazz"));
    QMenu menu;
    fillSearchHistoryMenu(&menu, list);
    QStringList shown;
    for (QAction *action : menu.actions())
        shown << action->text();
    QCOMPARE(shown, (QStringList{"Blues", "Jazz", "Rock"}));
    // The caller's list keeps its order; each entry finds its record.
    QCOMPARE(texts(list), (QStringList{"Rock", "", "Blues", "Jazz"}));
    // Jazz is second in the menu but fourth in the list, so a lookup by position would return the
    // wrong record.
    QCOMPARE(searchHistoryEntry(list, menu.actions().at(1)), list.at(3));
    // An action whose record is not in the given list yields a null pointer.
    QCOMPARE(searchHistoryEntry(SavedSearchList(), menu.actions().at(1)), SearchHistoryPtr());
    // A null menu must be accepted; the test only needs the call to return.
    fillSearchHistoryMenu(nullptr, list);
}

void TestSearchHistory::showMenuReturnsTheChosenText()
{
    SavedSearchList list;
    addSearchHistory(list, QStringLiteral("Soul"));
    addSearchHistory(list, QStringLiteral("Funk"));
    {
        QT_EXT::ScopedMenuPicks picks;
        // The choice is set up before the call, since showSearchHistoryMenu returns only once the
        // menu has been answered. Sorting puts Funk first, so choosing Soul also shows that the
        // result is not simply the first entry.
        picks.pick({"Soul"});
        QCOMPARE(showSearchHistoryMenu(list), QStringLiteral("Soul"));
        QCOMPARE(picks.last().entries.size(), 2);
        QCOMPARE(picks.last().entries.at(0).text, QStringLiteral("Funk"));
    }
    {
        // Dismissed, and a list of empty texts: an empty menu, no text.
        QT_EXT::ScopedMenuPicks picks;
        QCOMPARE(showSearchHistoryMenu(list), QString());
        SavedSearchList blank;
        addSearchHistory(blank, QString());
        QCOMPARE(showSearchHistoryMenu(blank), QString());
        // The menu before this one had two entries, so a count of 0 shows that the blank list
        // really got its own, empty menu.
        QCOMPARE(picks.last().entries.size(), 0);
    }
}

// Menus are widgets and need a full QApplication, which this macro creates when the widgets module
// is in use.
QTEST_MAIN(TestSearchHistory)
#include "tst_searchhistory.moc"
