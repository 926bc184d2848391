// The records the settings hand out: saved searches, the web-site list,
// colour triples.
#include "settings/colorinfo.h"
#include "settings/customwebsites.h"
#include "settings/searchhistory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {

// The QFile is closed when the function returns, so the text is on disk before the caller uses the
// path. The name is fixed, so a second call in the same folder overwrites the first file.
QString writeText(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("websites.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

CustomWebSite site(const QString &name, const QString &url)
{
    CustomWebSite s;
    s.info().name = name;
    s.info().url = url;
    return s;
}

} // namespace

class TestSettingsRecords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. Plain code order would put "Zeta" before
    // "alpha", which webSitesFile() expects the other way round.
    void initTestCase()
    {
        // Locale-aware order needs a locale; test runs often have only "C".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void searchHistoryJson()
    {
        SavedSearchList list;
        // Twelve entries go past nine on purpose: as text, SearchItem10 sorts straight after
        // SearchItem1, so a reader that kept the order of the JSON would return s10 second.
        for (int i = 1; i <= 12; ++i) {
            auto e = addSearchHistory(list, QStringLiteral("s%1").arg(i));
            e->setSearchType(QStringLiteral("g:"));
            e->setSavedText(QStringLiteral("Wed Dec 16 10:00:00 2026"));
        }
        // A limit of 0 means no limit: all twelve come back below, while a limit of 3 leaves out
        // SearchItem4.
        const QString json = writeSearchHistory(list, 0);
        // A date read in the text-date form is written as ISO 8601.
        QVERIFY(json.startsWith(QStringLiteral("[{\"SearchItem1\":{\"Saved\":\"2026-12-16T10:00:00\",\"SearchType\":\"g:\",\"Text\":\"s1\"},\"SearchItem10\":")));
        QVERIFY(!json.contains(QLatin1Char(' ')) || json.count(QLatin1Char(' ')) == 12 * 4);

        SavedSearchList back;
        readSearchHistory(json, back);
        QCOMPARE(back.size(), 12);
        // Read back in the order of the item numbers: 1, 2, ... 10, 11, 12.
        QCOMPARE(back.at(1)->text(), QStringLiteral("s2"));
        QCOMPARE(back.at(9)->text(), QStringLiteral("s10"));
        QCOMPARE(back.at(4)->searchType(), QStringLiteral("g:"));
        QCOMPARE(back.at(4)->saved(), QDateTime(QDate(2026, 12, 16), QTime(10, 0)));

        // An empty list gives an empty string, not an empty JSON array.
        QCOMPARE(writeSearchHistory({}, 0), QString());
        QVERIFY(!writeSearchHistory(list, 3).contains(QStringLiteral("SearchItem4")));
    }

    void searchHistoryReadsWhatItCan_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("not json") << "{{{" << 0;
        QTest::newRow("object, not array") << "{\"SearchItem1\":{}}" << 0;
        // The member's name alone decides: "Other" is passed over, while SearchItemX counts
        // although it has no number and its Text is not a string.
        QTest::newRow("other members skipped") << "[{\"Other\":1,\"SearchItemX\":{\"Text\":5}}]" << 1;
        QTest::newRow("item not an object") << "[{\"SearchItem1\":3}]" << 1;
    }

    void searchHistoryReadsWhatItCan()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        SavedSearchList list;
        // An entry already in the list shows that reading appends: it must stay first, and the
        // size is 1 plus the row's count.
        addSearchHistory(list, QStringLiteral("kept"));
        readSearchHistory(text, list);
        QCOMPARE(list.size(), 1 + count);
        QCOMPARE(list.first()->text(), QStringLiteral("kept"));
    }

    void searchHistoryListOperations()
    {
        SavedSearchList list;
        auto b = addSearchHistory(list, QStringLiteral("b"));
        auto a = addSearchHistory(list, QStringLiteral("A"));
        QCOMPARE(findSearchHistory(list, QStringLiteral("b")), b);
        // The search is case-sensitive, so "B" does not find "b".
        QVERIFY(!findSearchHistory(list, QStringLiteral("B")));
        sortSearchHistory(list);
        QCOMPARE(list.first(), a);
        QVERIFY(removeSearchHistory(list, a));
        // Removing an entry that is already gone, or a null one, returns false and is no error.
        QVERIFY(!removeSearchHistory(list, a));
        QVERIFY(!removeSearchHistory(list, {}));
        QVERIFY(b->savedText().isEmpty());
        b->setSavedText(QStringLiteral("no date"));
        QVERIFY(b->saved().isNull());
    }

    void webSitesFile()
    {
        QTemporaryDir dir;
        // Four lines make four entries: the blank line and "nobar" each give an empty one, the
        // fourth field "extra" is dropped, and the final line break adds nothing.
        const QString path = writeText(dir, "Zeta|http://z|\n\nalpha|http://a|/nonexistent.ico|extra\nnobar\n");
        CustomWebSites sites;
        sites.load(path);
        QCOMPARE(sites.sites().size(), 4);
        // Locale-aware order puts alpha before Zeta; the two empty entries sort first.
        QCOMPARE(sites.sites().at(2)->info().name, QStringLiteral("alpha"));
        QCOMPARE(sites.sites().at(2)->info().iconFile, QStringLiteral("/nonexistent.ico"));
        QCOMPARE(sites.sites().at(3)->info().name, QStringLiteral("Zeta"));
        QVERIFY(sites.sites().at(0)->isEmpty());

        // The address identifies a site: "Zeta 2" has the address of "Zeta" and takes its place,
        // so the size stays 4. The lookups below ignore the name too, but heed the case of the
        // address.
        sites.add(site(QStringLiteral("Zeta 2"), QStringLiteral("http://z")));
        QCOMPARE(sites.sites().size(), 4);
        QCOMPARE(sites.sites().last()->info().name, QStringLiteral("Zeta 2"));
        QVERIFY(sites.contains(site(QString(), QStringLiteral("http://a"))));
        QVERIFY(!sites.contains(site(QString(), QStringLiteral("http://A"))));

        sites.save(path);
        CustomWebSites again;
        again.load(path);
        // Still four, so the empty entries are saved as well.
        QCOMPARE(again.sites().size(), 4);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().endsWith("Zeta 2|http://z|\n"));

        CustomWebSites missing;
        missing.load(dir.filePath(QStringLiteral("none.txt")));
        QVERIFY(missing.isEmpty());
    }

    void colorInfoStyleSheet()
    {
        QWidget w;
        w.setObjectName(QStringLiteral("Panel"));
        w.setStyleSheet(QStringLiteral("keep"));
        ColorInfo c;
        c.extra = QColor(Qt::red);
        // The extra colour alone does not count: the record is still null, and applying it leaves
        // the widget's style sheet as it was.
        QVERIFY(c.isNull());
        c.applyStyleSheet(&w);
        QCOMPARE(w.styleSheet(), QStringLiteral("keep"));

        // With only the foreground set, the unset background is written as #000000, the name of an
        // invalid QColor, and the link colour is the foreground's white, not the red of extra.
        c.foreground = QColor(255, 255, 255);
        c.applyStyleSheet(&w);
        QCOMPARE(w.styleSheet(),
                 QStringLiteral("QWidget#Panel { background-color: #000000; color: #ffffff; link-color: #ffffff;  }"
                                " QToolTip#Panel { background-color: blue; color: white; }"));
        ColorInfo copy(c);
        QCOMPARE(copy.extra, QColor(Qt::red));
    }
};

// The QWidget above needs a QApplication, so the variant of this macro without a GUI would not do.
QTEST_MAIN(TestSettingsRecords)
#include "tst_settingsrecords.moc"
