// The self-filling combo boxes: when they fill, in which order the countries
// come, what the recent countries and the genre filter do, the states of a
// country, visited web sites, toolbars, and the busy-flag guard that the
// fills run under.
#include "fakemainwindow.h"
#include "fakestationservice.h"
#include "fixturefile.h"
#include "settingsfixture.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"
#include "presets/favoritesindex.h"
#include "settings/searchhistory.h"
#include "webserviceconfig.h"
#include "widgets/comboboxbase.h"

#include "genre.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QMainWindow>
#include <QtTest>

#include <memory>
#include <stdexcept>

using TestSupport::FakeStationService;

// Registers the callable type with Qt's meta-type system, so that a row of
// scopedFlagEndsOnEveryExit_data() can store one and QFETCH can take it out again. The macro has
// to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::function<void(bool *)>)

namespace {

// Returns the rows from top to bottom, lead entry and headers included, so one comparison checks
// content, order and the absence of extra rows.
QStringList texts(const QComboBox &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

// A row without font data yields a default QFont, which is not bold, so plain entries give false
// here.
bool isBold(const QComboBox &box, int row)
{
    return box.itemData(row, Qt::FontRole).value<QFont>().bold();
}

// Writes the names under keys that count from 1: the first name goes to
// LastCountry_ListCountries1. Call it before the box loads, since the fill is what reads the keys.
void storeRecentCountries(const QStringList &names)
{
    QSettings settings;
    for (int i = 0; i < names.size(); ++i)
        settings.setValue(QStringLiteral("LastCountry_ListCountries%1").arg(i + 1), names.at(i));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls init() and cleanup()
// around each one, and around each row of a slot that has a _data() partner. Every test therefore
// starts with new settings and a new fake service, and may change the global configuration freely.
class TestComboBoxes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scopedFlagEndsOnEveryExit_data();
    void scopedFlagEndsOnEveryExit();
    void popupFillsOnce();
    void countriesByRegionWithRecentOnTop();
    void setCurrentCountry_data();
    void setCurrentCountry();
    void countryNamesInTheLanguage();
    void statesWithNationalEntry();
    void genresFilteredAndSorted();
    void genreForSearchGivesTheDirectoryName();
    void failedGenreRequestEndsTheFill();
    void networksInServiceOrder();
    void websitesKeepTheLatestTwenty();
    void websitesDedupedAndSorted();
    void websiteAddedBeforeLoadKeepsTheSaved();
    void toolBarsAsBuilt();
    void entriesShownOnTheStatusBar();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    // Copy of the process-wide service configuration as it was before the test; cleanup() writes
    // it back.
    BASS::WebServiceConfig m_savedConfig;
    // Lives as long as the test object, so the language files written here exist for the whole
    // run.
    QTemporaryDir m_dir;
};

void TestComboBoxes::init()
{
    // The settings come first because the country tables in the next step are loaded into the
    // countries file they own.
    m_settings = std::make_unique<SettingsFixture>();
    QVERIFY(NS_COUNTRIES::loadShippedTables(m_settings->settings().GetCountriesFile()));
    // The copy has to be taken before applyTo() gets the global object, or cleanup() would restore
    // the configuration of a service that is gone by then.
    m_savedConfig = BASS::WebServiceConfig::global();
    installFavoriteIndex();
    m_service = std::make_unique<FakeStationService>();
    // The fake listens before its settings are applied, and a failure stops the test here instead
    // of letting later requests time out.
    QVERIFY(m_service->listen());
    m_service->applyTo(BASS::WebServiceConfig::global());
}

// Runs after a failed test too. The language manager and the web service configuration are shared
// by the whole process, so whatever a test did to them would otherwise carry over to the next one.
void TestComboBoxes::cleanup()
{
    CLangManager::instance().load(QString());
    BASS::WebServiceConfig::global() = m_savedConfig;
    m_service.reset();
    m_settings.reset();
}

// Each row is a piece of code that gets the address of the flag, raises it through a ScopedFlag
// and then leaves the scope in its own way.
void TestComboBoxes::scopedFlagEndsOnEveryExit_data()
{
    QTest::addColumn<std::function<void(bool *)>>("scope");
    // The lambda is wrapped explicitly because the type streamed into a row must be exactly the
    // type of the column.
    QTest::newRow("to the end") << std::function<void(bool *)>([](bool *flag) {
        ScopedFlag busy(flag, true);
        // A failing QVERIFY returns from the lambda only. The failure is still recorded, and the
        // test function goes on to its own check.
        QVERIFY(*flag);
    });
    QTest::newRow("early return") << std::function<void(bool *)>([](bool *flag) {
        ScopedFlag busy(flag, true);
        if (*flag)
            return;
        *flag = true; // never reached
    });
    QTest::newRow("exception") << std::function<void(bool *)>([](bool *flag) {
        // The guard lives inside the try block, so unwinding destroys it before the handler is
        // entered.
        try {
            ScopedFlag busy(flag, true);
            throw std::runtime_error("stop");
        } catch (const std::runtime_error &) {
        }
    });
}

void TestComboBoxes::scopedFlagEndsOnEveryExit()
{
    QFETCH(std::function<void(bool *)>, scope);
    // Starts false while the guard sets true, so a false at the end shows that the guard took its
    // value back.
    bool flag = false;
    scope(&flag);
    QCOMPARE(flag, false);
}

// Opens the pop-up twice and counts signals and rows: only the first opening may fill, while
// reset() and a forced load each cause exactly one new fill without doubling the rows.
void TestComboBoxes::popupFillsOnce()
{
    ComboBoxCountries box;
    QSignalSpy loading(&box, &ComboBoxBase::signal_Loading);
    QSignalSpy loaded(&box, &ComboBoxBase::signal_Loaded);
    // A new box is completely empty; even the lead entry comes only with the fill.
    QCOMPARE(box.count(), 0);
    box.showPopup();
    box.hidePopup();
    QVERIFY(box.isLoaded());
    const int filled = box.count();
    // A threshold instead of an exact number, so the shipped country table can change without
    // breaking the test. It still rules out a box that holds the lead entry alone.
    QVERIFY(filled > 100);
    box.showPopup();
    box.hidePopup();
    QCOMPARE(box.count(), filled);
    QCOMPARE(loading.count(), 1);
    QCOMPARE(loaded.count(), 1);
    QVERIFY(!box.isFilling());

    // A reset empties it down to the lead entry; the next pop-up fills again.
    box.reset();
    QCOMPARE(texts(box), QStringList{"None"});
    box.showPopup();
    box.hidePopup();
    QCOMPARE(box.count(), filled);
    // The lead entry survived the reset, so the refill must not put a second one in front of the
    // countries.
    QCOMPARE(texts(box).count("None"), 1);
    // So does a forced load.
    box.load(true);
    QCOMPARE(box.count(), filled);
}

void TestComboBoxes::countriesByRegionWithRecentOnTop()
{
    // Atlantis is in no country table. It must be skipped without leaving a gap, so that Ghana
    // moves up to row 2.
    storeRecentCountries({"Spain", "Atlantis", "Ghana"});
    ComboBoxCountries box;
    box.load(false);

    // Lead entry, the known recent countries in stored order, then headers.
    QCOMPARE(box.itemText(0), QStringLiteral("None"));
    QVERIFY(!box.countryAt(0));
    QCOMPARE(box.itemText(1), QStringLiteral("Spain"));
    QCOMPARE(box.countryAt(1)->name(), QStringLiteral("Spain"));
    QCOMPARE(box.itemText(2), QStringLiteral("Ghana"));

    QStringList headers;
    int firstHeader = -1;
    for (int row = 0; row < box.count(); ++row) {
        // countryAt() gives null for the lead entry as well as for the region headers; leaving out
        // row 0 is what tells them apart.
        if (row > 0 && !box.countryAt(row)) {
            headers << box.itemText(row);
            QVERIFY2(isBold(box, row), qPrintable(box.itemText(row)));
            if (firstHeader < 0)
                firstHeader = row;
        }
    }
    // One lead entry in row 0 and two known recent countries in rows 1 and 2 put the first header
    // in row 3.
    QCOMPARE(firstHeader, 3);
    QCOMPARE(headers.mid(0, 4), QStringList({"Europe", "North America", "Australasia", "Asia"}));
    // The other regions follow, each once.
    for (const char *other : {"Africa", "Caribbean", "South America", "Middle East"})
        QCOMPARE(headers.count(QLatin1String(other)), 1);
    QCOMPARE(headers.count("Europe"), 1);

    // Each header is followed by countries of its region.
    const int europe = box.findText(QStringLiteral("Europe"));
    QCOMPARE(box.countryAt(europe + 1)->region(), QStringLiteral("Europe"));
    const int asia = box.findText(QStringLiteral("Asia"));
    QCOMPARE(box.countryAt(asia + 1)->region(), QStringLiteral("Asia"));
}

// Every row starts from Spain as the selected country. A known name replaces it whatever its case;
// an unknown one leaves it selected, and only an editable box then shows the unknown text, so the
// country and the visible text differ in the last row.
void TestComboBoxes::setCurrentCountry_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("country");   // the country selected after
    QTest::addColumn<QString>("editText");

    QTest::newRow("lower case") << false << "france" << "France" << "France";
    QTest::newRow("upper case") << false << "GERMANY" << "Germany" << "Germany";
    QTest::newRow("unknown, fixed list") << false << "Atlantis" << "Spain" << "Spain";
    QTest::newRow("unknown, editable") << true << "Atlantis" << "Spain" << "Atlantis";
}

void TestComboBoxes::setCurrentCountry()
{
    QFETCH(bool, editable);
    QFETCH(QString, name);
    QFETCH(QString, country);
    QFETCH(QString, editText);

    ComboBoxCountries box;
    box.setEditable(editable);
    box.load(false);
    // After loading, an editable box starts with an empty edit field, while a fixed list shows its
    // lead entry.
    QCOMPARE(box.currentText(), editable ? QString() : QStringLiteral("None"));
    // Gives the box a selection other than the lead entry, so that keeping it can be told from
    // falling back to row 0.
    box.setCurrentCountry(QStringLiteral("Spain"));
    const int before = box.currentIndex();
    box.setCurrentCountry(name);
    QCOMPARE(box.currentCountryName(), country);
    QCOMPARE(box.currentText(), editText);
    if (country == QLatin1String("Spain"))
        QCOMPARE(box.currentIndex(), before);

    // A country put on top sits right after the lead entry.
    NS_COUNTRIES::CountryApp *kenya = m_settings->settings().GetCountriesFile().findCountry("Kenya");
    box.insertCountry(kenya);
    QCOMPARE(box.countryAt(1), kenya);
    // A null country is ignored: no empty row appears and Kenya stays in row 1.
    box.insertCountry(nullptr);
    QCOMPARE(box.countryAt(1), kenya);
    // The lead entry's text and flag; the country's text as the language
    // words it (English: the name itself).
    QVERIFY(box.hasLeadEntry());
    QCOMPARE(box.leadText(), QStringLiteral("None"));
    box.setLeadText(QStringLiteral("Any"));
    QCOMPARE(box.leadText(), QStringLiteral("Any"));
    // Left out for the editable box, whose edit field was already used for free text above.
    if (!editable) {
        box.setCurrentIndex(1);
        QCOMPARE(box.currentCountryText(), QStringLiteral("Kenya"));
    }
}

// Translated names are for display only. Each country keeps its English name inside, and that is
// the name by which callers select and read it.
void TestComboBoxes::countryNamesInTheLanguage()
{
    // Each line pairs the English word with its translation, separated by a bar, under the heading
    // of its section; a blank line closes the section.
    const QString file = writeFixtureFile(m_dir, "Deutsch.lng",
                                          "; Countries\r\nGermany|Deutschland\r\n\r\n"
                                          "; Regions\r\nEurope|Europa\r\n\r\n");
    CLangManager::instance().load(file);
    ComboBoxCountries box;
    box.load(false);
    const int row = box.findText(QStringLiteral("Deutschland"));
    QVERIFY(row > 0);
    QCOMPARE(box.countryAt(row)->name(), QStringLiteral("Germany"));
    QVERIFY(box.findText(QStringLiteral("Europa")) > 0);
    // The lookup takes the English name in any case, although the row found shows Deutschland.
    box.setCurrentCountry(QStringLiteral("germany"));
    QCOMPARE(box.currentIndex(), row);
    QCOMPARE(box.currentCountryName(), QStringLiteral("Germany"));
}

void TestComboBoxes::statesWithNationalEntry()
{
    NS_COUNTRIES::CountryApp *usa = m_settings->settings().GetCountriesFile().findCountry("USA");
    QVERIFY(usa && usa->hasStates());
    ComboBoxCountryStates box(nullptr, false);
    QSignalSpy loaded(&box, &ComboBoxBase::signal_Loaded);
    box.fillStates(usa, true, true, true);
    // The states come from the country's own table, so the box is loaded when fillStates() returns
    // and there is no event loop to wait for.
    QCOMPARE(loaded.count(), 1);
    QVERIFY(!box.isFilling());

    QCOMPARE(box.itemText(0), QStringLiteral("National Stations"));
    QCOMPARE(box.itemData(0, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    // The national entry stands for no state, so code that uses stateAt() or currentState() has to
    // expect null for it.
    QVERIFY(!box.stateAt(0));
    QCOMPARE(box.itemText(1), QStringLiteral("Alabama"));
    QCOMPARE(box.stateAt(1)->code, QStringLiteral("AL"));
    QCOMPARE(box.itemText(2), QStringLiteral("Alaska"));
    // "National" is no state of the list; only the entry made for it.
    QCOMPARE(texts(box).count("National Stations"), 1);
    // The national entry is fixed at the top, outside the alphabetical order, so the sort check
    // begins with the row after it.
    QStringList names = texts(box).mid(1);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);

    box.setCurrentState(QStringLiteral("wyoming"));
    QCOMPARE(box.currentState()->name, QStringLiteral("Wyoming"));

    // Not forced: a loaded list stays; no country: nothing happens.
    const int count = box.count();
    box.fillStates(m_settings->settings().GetCountriesFile().findCountry("Canada"), false, true, false);
    QCOMPARE(box.count(), count);
    box.fillStates(nullptr, true, true, false);
    QCOMPARE(box.count(), count);
    // A country without states leaves the list as it was.
    box.fillStates(m_settings->settings().GetCountriesFile().findCountry("Spain"), true, true, false);
    QCOMPARE(box.count(), count);
}

// Of the eleven names sent, four remain. Talk Radio, RADIOactive, NUMERO uno, All, the name with a
// comma, the empty name and the second Rock are dropped. Comparison is case-sensitive, so Jazz and
// jazz both stay, and capitals sort before small letters.
void TestComboBoxes::genresFilteredAndSorted()
{
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenHasField(QStringLiteral("sql")),
                      FakeStationService::xmlReply(FakeStationService::namesXml(
                          QStringLiteral("Genre"), {"Rock", "Talk Radio", "NUMERO uno", "All", "Pop, Rock", "",
                                                    "jazz", "Jazz", "Rock", "Blues", "RADIOactive"})));
    ComboBoxGenres box;
    QSignalSpy finished(&box.api(), &BASS::BaseRadioAPI::signal_requestFinished);
    box.load(false);
    // Loaded is already true once the request is under way; isFilling() is what tells whether the
    // answer has been dealt with.
    QVERIFY(box.isLoaded());
    QTRY_VERIFY(finished.count() == 1);
    QVERIFY(!box.isFilling());
    QCOMPARE(texts(box), QStringList({"None", "Blues", "Jazz", "Rock", "jazz"}));
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(box.itemData(1).toInt(), 2);
    // The lead entry means no genre filter, so it gives an empty search text and not the word
    // None.
    QCOMPARE(box.genreForSearch(), QString());
    box.setCurrentGenre(QStringLiteral("Rock"));
    QCOMPARE(box.genreForSearch(), QStringLiteral("Rock"));
    QCOMPARE(box.currentTag(), QString());
}

// Calls the slots by hand, as the service would: one genre arrives, then the request ends. The box
// shows the translated name, but a search needs the name the directory knows, so it is translated
// back.
void TestComboBoxes::genreForSearchGivesTheDirectoryName()
{
    const QString file = writeFixtureFile(m_dir, "Deutsch.lng", "; Genres\r\nBlues|Blaue Musik\r\n\r\n");
    CLangManager::instance().load(file);
    ComboBoxGenres box(nullptr, false);
    BASS::Genre genre;
    genre.setName(QStringLiteral("Blaue Musik"));
    box.slot_genreFound(&genre);
    box.slot_lmAPIFinished(1, false);
    QCOMPARE(box.currentText(), QStringLiteral("Blaue Musik"));
    QCOMPARE(box.genreForSearch(), QStringLiteral("Blues"));
}

// The busy flag has to end on failure too. An error answer still gives the finished signal, and
// the box keeps just its lead entry.
void TestComboBoxes::failedGenreRequestEndsTheFill()
{
    m_service->answer(FakeStationService::StationPage, FakeStationService::xmlReply("broken", 500));
    ComboBoxGenres box;
    QSignalSpy finished(&box.api(), &BASS::BaseRadioAPI::signal_requestFinished);
    box.load(false);
    QTRY_VERIFY(finished.count() == 1);
    QVERIFY(!box.isFilling());
    QCOMPARE(texts(box), QStringList{"None"});

    // Without a service address nothing is sent, and the box is not left busy.
    BASS::WebServiceConfig::global().stationServiceUrl.clear();
    ComboBoxGenres offline;
    offline.load(false);
    // Runs the event loop while waiting, so the fill may end at once or on a later event.
    QTRY_VERIFY(!offline.isFilling());
}

// Unlike genres, networks stay in the order they were sent: Radio ZZ comes before ARD. Only the
// empty name is dropped.
void TestComboBoxes::networksInServiceOrder()
{
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenHasField(QStringLiteral("sql")),
                      FakeStationService::xmlReply(FakeStationService::namesXml(
                          QStringLiteral("Network"), {"Radio ZZ", "", "ARD", "BBC"})));
    ComboBoxNetworks box;
    QSignalSpy finished(&box.api(), &BASS::BaseRadioAPI::signal_requestFinished);
    box.load(false);
    QTRY_VERIFY(finished.count() == 1);
    QVERIFY(!box.isFilling());
    QCOMPARE(texts(box), QStringList({"None", "Radio ZZ", "ARD", "BBC"}));
    QCOMPARE(box.currentNetworkText(), QString());
    // Every network entry carries the box's network icon.
    QVERIFY(!box.networkIcon().isNull());
    // Copies of a QIcon share one cache key, so equal keys show that the row uses the box's own
    // icon and not another one that looks alike.
    QCOMPARE(box.itemIcon(1).cacheKey(), box.networkIcon().cacheKey());
    box.setCurrentNetwork(QStringLiteral("ARD"));
    QCOMPARE(box.currentNetworkText(), QStringLiteral("ARD"));
    box.setCurrentNetwork(QStringLiteral("ard"));
    QCOMPARE(box.currentNetworkText(), QStringLiteral("ARD"));
}

void TestComboBoxes::websitesKeepTheLatestTwenty()
{
    {
        ComboBoxWebsites box;
        box.load(false);
        // The number is padded to two digits so that alphabetical order equals the order of the
        // visits. The box sorts its rows, and the comparison with the latest sites further down
        // relies on this.
        for (int i = 1; i <= 25; ++i)
            box.addSite(QStringLiteral("site%1.example").arg(i, 2, 10, QLatin1Char('0')));
    }
    AppSettings::SavedSearches stored;
    m_settings->settings().GetWebsites(stored);
    QStringList storedTexts;
    for (const auto &site : stored)
        storedTexts << site->text();
    QStringList latest;
    // With 25 visits and room for 20, the first five fall out and site06 is the oldest one left.
    for (int i = 6; i <= 25; ++i)
        latest << QStringLiteral("site%1.example").arg(i, 2, 10, QLatin1Char('0'));
    QCOMPARE(storedTexts, latest);

    // The next box shows exactly those, and a new visit still gets kept.
    ComboBoxWebsites again;
    again.load(false);
    QCOMPARE(texts(again), latest);
    again.addSite(QStringLiteral("newest.example"));
    // The list still holds the sites of the first read, so the size of 20 below also shows that
    // GetWebsites() replaces its content. The new visit pushed out site06, which leaves site07 as
    // the oldest.
    m_settings->settings().GetWebsites(stored);
    QCOMPARE(stored.size(), 20);
    QCOMPARE(stored.last()->text(), QStringLiteral("newest.example"));
    QCOMPARE(stored.first()->text(), QStringLiteral("site07.example"));
}

void TestComboBoxes::websitesDedupedAndSorted()
{
    // Number 4 is missing on purpose: reading must go on past a gap. The second b.example is
    // dropped, while B.example differs in case and counts as a site of its own.
    QSettings settings;
    settings.setValue("Website1", "b.example");
    settings.setValue("Website2", "a.example");
    settings.setValue("Website3", "b.example");
    settings.setValue("Website5", "B.example");
    ComboBoxWebsites box;
    box.load(false);
    QCOMPARE(texts(box), QStringList({"B.example", "a.example", "b.example"}));
    QCOMPARE(box.currentText(), QString());
    // A site visited again is listed once and stored once, as the latest.
    box.addSite(QStringLiteral("a.example"));
    QCOMPARE(box.count(), 3);
    AppSettings::SavedSearches stored;
    m_settings->settings().GetWebsites(stored);
    QStringList storedTexts;
    for (const auto &site : stored)
        storedTexts << site->text();
    QCOMPARE(storedTexts.count("a.example"), 1);
    QCOMPARE(storedTexts.last(), QStringLiteral("a.example"));
}

// addSite() on a box that was never loaded must bring in the saved sites before it stores
// anything, or the new list would overwrite them. The stored order is that of the visits, with the
// new site last.
void TestComboBoxes::websiteAddedBeforeLoadKeepsTheSaved()
{
    QSettings settings;
    settings.setValue("Website1", "first.example");
    settings.setValue("Website2", "second.example");
    ComboBoxWebsites box;
    box.addSite(QStringLiteral("new.example"));
    AppSettings::SavedSearches stored;
    m_settings->settings().GetWebsites(stored);
    QStringList storedTexts;
    for (const auto &site : stored)
        storedTexts << site->text();
    QCOMPARE(storedTexts, QStringList({"first.example", "second.example", "new.example"}));
    QStringList shown = texts(box);
    // Sorted here because this test checks which sites are shown, not their places.
    shown.sort();
    QCOMPARE(shown, QStringList({"first.example", "new.example", "second.example"}));
}

void TestComboBoxes::toolBarsAsBuilt()
{
    TestSupport::FakeMainWindow window;
    QMainWindow host;
    auto *first = host.addToolBar(QStringLiteral("Rock stations"));
    auto *second = host.addToolBar(QStringLiteral("Jazz stations"));
    window.bars = {first, second};
    ComboBoxToolBars box;
    // Added after the box was built. The box takes its list in the constructor, so this bar is
    // missing from it, but the box created at the end of the test does have it.
    window.bars << host.addToolBar(QStringLiteral("Later"));
    QCOMPARE(texts(box), QStringList({"Rock stations", "Jazz stations"}));
    QCOMPARE(box.toolBarAt(1), second);
    QVERIFY(!box.toolBarAt(-1));
    box.selectToolBar(QStringLiteral("Jazz stations"));
    QCOMPARE(box.currentToolBarTitle(), QStringLiteral("Jazz stations"));
    box.selectToolBar(QStringLiteral("jazz stations"));
    QCOMPARE(box.currentIndex(), 1);
    QCOMPARE(ComboBoxToolBars().toolBarAt(2), window.bars.at(2));
}

void TestComboBoxes::entriesShownOnTheStatusBar()
{
    TestSupport::FakeMainWindow window;
    ComboBoxCountries box;
    box.load(false);
    const int spain = box.findText(QStringLiteral("Spain"));
    // The signals are emitted directly, which spares opening the pop-up. Highlighting and choosing
    // an entry each send its text to the status bar, hence two equal calls.
    emit box.textHighlighted(box.itemText(spain));
    emit box.textActivated(box.itemText(spain));
    QCOMPARE(window.calls("showStatusMessage"), QList<QVariantList>({{"Spain", 0}, {"Spain", 0}}));
}

QTEST_MAIN(TestComboBoxes)
#include "tst_comboboxes.moc"
