// The browser's icon lists: the country list (regions in their order, the
// countries searched before on top), the genre, network and tag lists from
// the station service's reports, the settled selection and the icon press.
#include "browser/listwidgetbase.h"

#include "fakemainwindow.h"
#include "genre.h"
#include "settings/ccountriesfile.h"
#include "settings/countryapp.h"
#include "settingsfixture.h"

#include <QFont>
#include <QSignalSpy>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <memory>

// Lets a QVariant hold an item pointer. The spies keep signal arguments as variants, and the
// selection and icon tests read them back with value<QListWidgetItem *>().
Q_DECLARE_METATYPE(QListWidgetItem *)

using NS_COUNTRIES::CountryApp;

namespace {

// Whole lists are compared through this, in row order, so a missing, doubled or moved row fails
// the test just as a wrong text does.
QStringList texts(const QListWidget &list)
{
    QStringList out;
    for (int row = 0; row < list.count(); ++row)
        out << list.item(row)->text();
    return out;
}

// The order is fixed and not alphabetical. The country tests also use the size, 13, as the base
// for their row counts, so a region added here shifts those too.
const QStringList Regions{"Europe",  "North America", "Australasia", "Asia",         "Central America",
                          "South America", "Middle East", "Caribbean", "Africa", "Antarctica",
                          "Atlantic", "Indian Ocean", "Pacific"};

// Plays the station service: one report for each name in the order given, then the report that the
// request is over. The genre is a local of the loop and is gone after its turn, so a receiver has
// to take the name while the signal is being delivered.
void sendGenres(ListGenres &list, const QStringList &names)
{
    for (const QString &name : names) {
        BASS::Genre genre;
        genre.setName(name);
        emit list.api().signal_genreFound(&genre);
    }
    emit list.api().signal_requestFinished(1, false);
}

// Same sequence as sendGenres, with the same short life of the record. Empty names are passed on
// as they are, since leaving them out is the list's work.
void sendNetworks(ListNetworks &list, const QStringList &names)
{
    for (const QString &name : names) {
        BASS::Network network;
        network.setName(name);
        emit list.api().signal_networkFound(&network);
    }
    emit list.api().signal_requestFinished(1, false);
}

// Four pixels in from the row's top left corner, which falls on the icon. The row must exist, and
// the list must be laid out, or the rectangle means nothing.
QPoint iconPoint(const QListWidget &list, int row)
{
    const QRect rect = list.visualItemRect(list.item(row));
    return rect.topLeft() + QPoint(4, 4);
}

// Thirty pixels to the right of the icon, halfway down the row. For a row starting at 0 with an
// icon 32 wide this gives x = 62, clear of the icon's edge.
QPoint textPoint(const QListWidget &list, int row)
{
    const QRect rect = list.visualItemRect(list.item(row));
    return QPoint(rect.left() + list.iconSize().width() + 30, rect.center().y());
}

} // namespace

class TestIconLists : public QObject
{
    Q_OBJECT

private:
    // Held by pointer because it is made anew for each test function and each data row. What one
    // test stores in the settings then stays out of the next one.
    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    // Registration by name at run time, which the spies need to record a pointer argument of this
    // type.
    void initTestCase() { qRegisterMetaType<QListWidgetItem *>(); }
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    // QTest calls this after a failed check as well, so a test that stops halfway still gives up
    // its fixture.
    void cleanup() { m_settings.reset(); }

    void countryListHoldsTheThirteenRegionsInOrder()
    {
        ListCountries list;
        // The regions come without any report from the service: they are compared straight after
        // this call, with no signal sent in between.
        list.ensureLoaded(false);
        QCOMPARE(texts(list), Regions);
        for (int row = 0; row < list.count(); ++row) {
            QCOMPARE(list.item(row)->sizeHint(), QSize(32, 32));
            QVERIFY(list.item(row)->data(Qt::FontRole).value<QFont>().bold());
            // A region heading has no country record, and a null result is how a caller tells it
            // from a country row.
            QVERIFY(!list.countryAt(row));
        }
        // A forced fill lists every row once.
        list.ensureLoaded(true);
        QCOMPARE(texts(list), Regions);
    }

    void searchedCountriesStandOnTopAcrossARestart()
    {
        // This reference is used before the restart alone. Afterwards the file is fetched again,
        // so nothing depends on the old object having survived.
        NS_COUNTRIES::CCountriesFile &file = AppSettings::instance().GetCountriesFile();
        {
            // The block ends this list's life before the restart, so the second list can know the
            // countries from the stored settings and from nowhere else.
            ListCountries list;
            list.ensureLoaded(false);
            list.addCountry(file.findCountry(QStringLiteral("France")));
            // Each new country goes in at row 0. France was added first, so Canada pushes it down
            // to row 1 and Europe to row 2.
            list.addCountry(file.findCountry(QStringLiteral("Canada")));
            // Once only, and nothing for no record.
            list.addCountry(file.findCountry(QStringLiteral("France")));
            list.addCountry(nullptr);
            QCOMPARE(texts(list).mid(0, 3), (QStringList{"Canada", "France", "Europe"}));
            // 13 regions and 2 countries make 15 rows. The repeated France and the null record
            // would have made it 16 or 17.
            QCOMPARE(list.count(), Regions.size() + 2);
            // Compares addresses: the row refers to the very record that the countries file hands
            // out, not to a copy.
            QCOMPARE(list.countryAt(1), file.findCountry(QStringLiteral("France")));
            // The settings hold the names in the order of the rows, newest first, which is what
            // lets the next list rebuild the same top.
            QCOMPARE(AppSettings::instance().GetListCountries(), (QStringList{"Canada", "France"}));
        }
        m_settings->restart();
        ListCountries list;
        list.ensureLoaded(false);
        QCOMPARE(texts(list), QStringList({"Canada", "France"}) + Regions);
        // Shown after the restart, so not added a second time.
        list.addCountry(AppSettings::instance().GetCountriesFile().findCountry(QStringLiteral("France")));
        QCOMPARE(list.count(), Regions.size() + 2);
        // A forced fill has to bring back the searched countries as well as the regions, in the
        // same places and without doubling them.
        list.ensureLoaded(true);
        QCOMPARE(texts(list), QStringList({"Canada", "France"}) + Regions);
    }

    // "listed": the names kept, before "Dubstep" is added when missing.
    void countryTooltips()
    {
        ListCountries list;
        list.resize(300, 400);
        list.show();
        // The points used below come from the rows' rectangles, and a tooltip needs a visible
        // widget, so the window must be up first.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.ensureLoaded(false);
        list.addCountry(AppSettings::instance().GetCountriesFile().findCountry(QStringLiteral("France")));
        // Returns the tip shown at a position, or an empty string when there is none. Positions
        // are in the viewport's coordinates, like those of iconPoint and textPoint.
        const auto tipAt = [&list](const QPoint &pos) {
            // The old tip goes away after a short delay, not at once. Without the wait that
            // follows, a row without a tip would seem to show the one from the check before.
            QToolTip::hideText();
            QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
            QHelpEvent help(QEvent::ToolTip, pos, list.viewport()->mapToGlobal(pos));
            QApplication::sendEvent(list.viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // France was put on top, so it is row 0 and the Europe heading is row 1. The icon and the
        // text of one row give different tips.
        QCOMPARE(tipAt(iconPoint(list, 0)), QStringLiteral("Click for Stations from France"));
        QCOMPARE(tipAt(textPoint(list, 0)), QStringLiteral("France"));
        // Region headings have none.
        QCOMPARE(tipAt(iconPoint(list, 1)), QString());
        QCOMPARE(tipAt(textPoint(list, 1)), QString());
    }

    void genreNames_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("listed");
        // Four of the five names are dropped, whatever their case, and Rock is left. The test then
        // expects Rock followed by the added Dubstep.
        QTest::newRow("filter words in any case") << QStringList{"Radio X", "numero uno", "CLASICO", "Brasilian Pop", "Rock"}
                                                  << QStringList{"Rock"};
        // The match on this word minds the case: "All" is dropped while "all" is kept as a genre.
        QTest::newRow("All, but all stays") << QStringList{"All", "all", "Jazz"} << QStringList{"all", "Jazz"};
        // A name with a comma is dropped whole, not split, so neither Rock nor Pop appears. The
        // second Jazz and the empty name go too.
        QTest::newRow("commas and doubles") << QStringList{"Rock, Pop", "Jazz", "Jazz", "", "Blues"}
                                            << QStringList{"Blues", "Jazz"};
        // When the service does send Dubstep it is an ordinary name: listed once, sorted with the
        // others, and not added again at the end.
        QTest::newRow("Dubstep sent: once") << QStringList{"Dubstep", "Ambient", "Dubstep"}
                                            << QStringList{"Ambient", "Dubstep"};
        // Even an empty answer leaves one row, Dubstep, so the checks on row 0 below hold for this
        // case too.
        QTest::newRow("nothing sent") << QStringList{} << QStringList{};
    }

    void genreNames()
    {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, listed);
        ListGenres list;
        sendGenres(list, sent);
        // Sorted as the list widget sorts, "Dubstep" last when the service
        // had none.
        QListWidget sorted;
        sorted.addItems(listed);
        sorted.sortItems();
        // The expected order comes from a second list widget, so both sides follow the same
        // sorting rules and the test needs none of its own.
        QStringList expected = texts(sorted);
        if (!listed.contains(QStringLiteral("Dubstep")))
            expected << QStringLiteral("Dubstep");
        QCOMPARE(texts(list), expected);
        QCOMPARE(list.currentRow(), 0);
        // The added Dubstep row must carry the same value as the rows that came from the service.
        for (int row = 0; row < list.count(); ++row)
            QCOMPARE(list.dataAt(row).toInt(), 2);
        QCOMPARE(list.genreOfItem(list.item(0)), list.item(0)->text());
        // The row's text is now the one that stands for all genres, so genreOfItem answers with an
        // empty string where it gave the name a line earlier.
        list.setAllText(list.item(0)->text());
        QVERIFY(list.genreOfItem(list.item(0)).isEmpty());
    }

    void dubstepComesLastWhenTheServiceHasNone()
    {
        ListGenres list;
        // By the alphabet Dubstep would stand between Ambient and Jazz. Its place at the end shows
        // that it is added after the sorting.
        sendGenres(list, {"Jazz", "Ambient"});
        QCOMPARE(texts(list), (QStringList{"Ambient", "Jazz", "Dubstep"}));
        // The item texts in row order, appended to what the list held.
        QStringList out{QStringLiteral("kept")};
        list.itemTexts(out);
        QCOMPARE(out, (QStringList{"kept", "Ambient", "Jazz", "Dubstep"}));
        // A value for a role on a row that exists; nothing for one that does not.
        list.setDataAt(1, QStringLiteral("marked"), Qt::UserRole + 7);
        QCOMPARE(list.item(1)->data(Qt::UserRole + 7).toString(), QStringLiteral("marked"));
        // The list has rows 0 to 2, so row 9 does not exist. The call must neither fail nor create
        // a row, hence the count of 3 below.
        list.setDataAt(9, QStringLiteral("lost"), Qt::UserRole + 7);
        QCOMPARE(list.count(), 3);
    }

    void forcedGenreFillListsEachGenreOnce()
    {
        ListGenres list;
        list.ensureLoaded(false);
        sendGenres(list, {"Jazz", "Rock"});
        // Starts the list over. The same names then arrive a second time, and rows left from the
        // first round would show up as doubles.
        list.ensureLoaded(true);
        sendGenres(list, {"Jazz", "Rock"});
        QCOMPARE(texts(list), (QStringList{"Jazz", "Rock", "Dubstep"}));
    }

    void networksAndLogos()
    {
        ListNetworks list;
        // Four names for four cases: one with its own logo, one without a picture, one empty, and
        // a plain one to ask about at the end.
        sendNetworks(list, {"1.FM", "Nowhere Net", "", "BBC"});
        // In arrival order, with their dots; the empty one left out.
        QCOMPARE(texts(list), (QStringList{"1.FM", "Nowhere Net", "BBC"}));
        QStringList names;
        list.itemTexts(names);
        QCOMPARE(names, (QStringList{"1.FM", "Nowhere Net", "BBC"}));
        // The dot is taken out for the file name, so "1.FM" leads to 1FM.gif, while the row itself
        // keeps the dot.
        QCOMPARE(ListNetworks::logoPath(QStringLiteral("1.FM")), QStringLiteral(":/Networks/Resources/Networks/1FM.gif"));
        QCOMPARE(list.currentRow(), 0);
        QCOMPARE(list.iconSize(), QSize(96, 64));

        const QImage logo = QPixmap(ListNetworks::logoPath(QStringLiteral("1.FM"))).toImage();
        QVERIFY(!logo.isNull());
        const QImage shown = list.item(0)->icon().pixmap(QSize(96, 64)).toImage();
        QCOMPARE(shown.size(), QSize(96, 64));
        // The same position is read in both pictures, so a logo that had been moved or stretched
        // on its way into the icon would be likely to differ here.
        QCOMPARE(shown.pixelColor(80, 10), logo.pixelColor(80, 10));
        // No picture of its own: the fallback, scaled to the icon size.
        const QImage fallback = QIcon(QStringLiteral(":/Vantrelo/Resources/Network.png"))
                                    .pixmap(QSize(96, 64))
                                    .scaled(96, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .toImage();
        const QImage missing = list.item(1)->icon().pixmap(QSize(96, 64)).toImage();
        QCOMPARE(missing.size(), QSize(96, 64));
        // QImage counts two pictures of different formats as unequal even when their pixels agree,
        // so both are brought to one format first.
        QCOMPARE(missing.convertToFormat(QImage::Format_ARGB32), fallback.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(list.networkOfItem(list.item(2)), QStringLiteral("BBC"));
        // The same rule as for genres: the row whose text stands for all networks yields an empty
        // name.
        list.setAllText(QStringLiteral("BBC"));
        QVERIFY(list.networkOfItem(list.item(2)).isEmpty());
    }

    void tagsSortedOnceTheyAreIn()
    {
        ListTags list;
        list.ensureLoaded(false);
        // The list counts as busy from the request until the finishing report, not until the first
        // tag.
        QVERIFY(list.isBusy());
        for (const char *tag : {"talk", "ambient", "news"})
            emit list.api().signal_tagFound(QString::fromLatin1(tag));
        // Ends the busy state. The tags were sent as talk, ambient, news, and by now they are
        // sorted with the first row current.
        emit list.api().signal_requestFinished(1, true);
        QVERIFY(!list.isBusy());
        QCOMPARE(texts(list), (QStringList{"ambient", "news", "talk"}));
        QCOMPARE(list.currentRow(), 0);
        QCOMPARE(list.tagOfItem(list.item(1)), QStringLiteral("news"));
    }

    void selectionSettles500msAfterTheLastChange()
    {
        TestSupport::FakeMainWindow window;
        ListTags list;
        // The slot is called directly and no finishing report follows, so no row has been made
        // current before the loop below starts.
        for (const char *tag : {"a", "b", "c", "d", "e", "f"})
            list.slot_tagFound(QString::fromLatin1(tag));
        QSignalSpy settled(&list, &ListWidgetBase::signal_timerSelChanged);
        QTimer *timer = list.selectionTimer();
        // The five changes follow each other without the event loop running, so the timer cannot
        // fire in between and the count stays at 0.
        for (int row = 0; row < 5; ++row) {
            list.setCurrentRow(row);
            // Each change starts the wait anew.
            QVERIFY(timer->isActive());
            QCOMPARE(timer->interval(), 500);
            QVERIFY(timer->remainingTime() > 400);
            QCOMPARE(settled.count(), 0);
        }
        // Called by hand in place of the timeout, which spares the test the half second.
        list.slot_selChanged();
        QCOMPARE(settled.count(), 1);
        // One report for five changes, and it names the last row chosen: row 4, "e".
        QCOMPARE(settled.at(0).at(0).value<QListWidgetItem *>(), list.item(4));
        QVERIFY(!timer->isActive());
        QCOMPARE(window.calls("showStatusMessage").last(), (QVariantList{"e", 0}));

        // Nothing selected: no report, and the timer goes on.
        list.clearSelection();
        // Losing the selection is a change like the others and starts the wait again.
        QVERIFY(timer->isActive());
        list.slot_selChanged();
        QCOMPARE(settled.count(), 1);
        QVERIFY(timer->isActive());
    }

    void iconPressReportsWithoutSelecting()
    {
        ListGenres list;
        list.resize(300, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        sendGenres(list, {"Ambient", "Jazz", "Rock"});
        // Filling the list made row 0 current. That is undone here, so a row selected by the icon
        // press would show in the checks below.
        list.setCurrentRow(-1);
        list.clearSelection();
        QSignalSpy clicked(&list, &ListWidgetBase::signal_iconClicked);
        QSignalSpy doubled(&list, &QListWidget::itemDoubleClicked);

        // The pointer first goes to the text and then to the icon, so the list sees it enter the
        // icon area.
        QTest::mouseMove(list.viewport(), textPoint(list, 1));
        QTest::mouseMove(list.viewport(), iconPoint(list, 1));
        QVERIFY(list.isHandShown());
        QCOMPARE(list.cursor().shape(), Qt::PointingHandCursor);
        QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, iconPoint(list, 1));
        QVERIFY(list.clickTimer()->isActive());
        QCOMPARE(list.clickTimer()->interval(), 100);
        // The press itself reports nothing yet. The signal comes once the 100 ms timer has run
        // out, so the test has to let events run.
        QVERIFY(clicked.wait(2000));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).value<QListWidgetItem *>(), list.item(1));
        QVERIFY(list.selectedItems().isEmpty());
        QCOMPARE(list.currentRow(), -1);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, iconPoint(list, 1));

        // A double click on the icon is one press.
        clicked.clear();
        // As the system sends it: a click, then the double click.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, iconPoint(list, 2));
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, iconPoint(list, 2));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, iconPoint(list, 2));
        QVERIFY(clicked.wait(2000));
        // The press timer has run out: no second report can follow.
        QTRY_VERIFY_WITH_TIMEOUT(!list.clickTimer()->isActive(), 2000);
        QCOMPARE(clicked.count(), 1);
        // The list keeps the double click on the icon to itself: QListWidget's own signal for it
        // must not go out, or listeners would act twice.
        QCOMPARE(doubled.count(), 0);

        // On the text: selects as usual, no report.
        clicked.clear();
        // The pointer still rests on an icon. These two moves take it to the text, where the hand
        // has to disappear.
        QTest::mouseMove(list.viewport(), textPoint(list, 2) + QPoint(5, 0));
        QTest::mouseMove(list.viewport(), textPoint(list, 0));
        QVERIFY(!list.isHandShown());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, textPoint(list, 0));
        // The counterpart to the icon press: here the row does become current, and the press timer
        // is never started.
        QCOMPARE(list.currentRow(), 0);
        QVERIFY(!list.clickTimer()->isActive());
        QCOMPARE(clicked.count(), 0);
    }

    void networkIconsOfferNoHand()
    {
        ListNetworks list;
        list.resize(400, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        sendNetworks(list, {"1.FM", "BBC"});
        // sendNetworks leaves row 0 current, so this is cleared to make the later row 1 the clear
        // result of the click.
        list.setCurrentRow(-1);
        QSignalSpy clicked(&list, &ListWidgetBase::signal_iconClicked);
        QTest::mouseMove(list.viewport(), iconPoint(list, 1));
        QVERIFY(!list.isHandShown());
        // In this list the icon belongs to the row like its text: pressing it selects the row and
        // starts no timer.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, iconPoint(list, 1));
        QCOMPARE(list.currentRow(), 1);
        QVERIFY(!list.clickTimer()->isActive());
        QCOMPARE(clicked.count(), 0);
    }
};

QTEST_MAIN(TestIconLists)
#include "tst_iconlists.moc"
