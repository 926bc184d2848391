// Window and view state, colours, spectrum records and the list keys.
#include "settings/colorinfo.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "settings/searchhistory.h"
#include "settings/spectrumsettings.h"
#include "settings/themestylesheet.h"

#include <QDockWidget>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

namespace {

// Reads the stored keys directly, so a test can check what was written and not just what the
// getters make of it. QSettings objects on the same file within one process see each other's
// changes at once. The object is returned without a copy, which QSettings would not allow.
QSettings iniOf(AppSettings &s)
{
    return QSettings(s.GetSettingsFileName(), QSettings::IniFormat);
}

// The texts are numbered from 1, so a test can tell which entries a limit kept: makeSearches(2)
// holds "search 1" and "search 2".
AppSettings::SavedSearches makeSearches(int count)
{
    AppSettings::SavedSearches list;
    for (int i = 0; i < count; ++i)
        addSearchHistory(list, QStringLiteral("search %1").arg(i + 1))->touch();
    return list;
}

// Just enough of a tool bar manager for the templates.
struct FakeToolBarManager {
    // These are the bytes saveState hands out; restoreState records what it receives in the two
    // fields below, so both directions can be checked.
    QByteArray state = "tool bars";
    QByteArray restored;
    // Starts at -1 so that a version of 0 is proof of a call.
    int restoredVersion = -1;
    QByteArray saveState(int) const { return state; }
    bool restoreState(const QByteArray &s, int version)
    {
        restored = s;
        restoredVersion = version;
        return true;
    }
};

} // namespace

// The tests that use settings each build a SettingsFixture of their own and expect defaults at the
// start, so none relies on the order in which they run.
class TestViewState : public QObject
{
    Q_OBJECT

private slots:
    // The header labels' sheet and the tool box's tabs, as given.
    void headerLabelAndToolBoxSheets()
    {
        const QString header = headerLabelStyleSheet();
        QVERIFY(header.startsWith(QStringLiteral("QLabel {")));
        // Just the listed parts are fixed, not their order or the spacing between them. Passing
        // the part as the message names the missing one on failure.
        for (const char *part : {"background-color: qlineargradient", "color: white;", "padding-left: 4px;",
                                 "border: 1px solid #6c6c6c;"})
            QVERIFY2(header.contains(QLatin1String(part)), part);
        const QString box = toolBoxStyleSheet();
        for (const char *part : {"QToolBox::tab {", "stop: 0 #E1E1E1", "stop: 0.4 #DDDDDD", "stop: 0.5 #D8D8D8",
                                 "stop: 1.0 #D3D3D3", "border-radius: 5px;", "QToolBox::tab:selected {",
                                 "font: bold;"})
            QVERIFY2(box.contains(QLatin1String(part)), part);
    }

    void windowGeometryKeys()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        QWidget dialog;
        dialog.setObjectName(QStringLiteral("SettingsPanel"));
        dialog.setGeometry(40, 50, 320, 200);
        s.SaveWindowGeometry(&dialog);
        QVERIFY(iniOf(s).contains(QStringLiteral("WindowSettingsPanel")));
        // With no object name the key is the bare prefix "Window", so all nameless windows share
        // one stored geometry.
        QWidget nameless;
        s.SaveWindowGeometry(&nameless);
        QVERIFY(iniOf(s).contains(QStringLiteral("Window")));

        // A second widget with the same name stands in for the window of a later run, since the
        // name is the sole link to the stored value. The size is compared and not the position,
        // which the window system may adjust.
        QWidget again;
        again.setObjectName(QStringLiteral("SettingsPanel"));
        s.RestoreWindowGeometry(&again);
        QCOMPARE(again.size(), QSize(320, 200));
    }

    void treeState()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        QStandardItemModel model(2, 3);
        QTreeView tree;
        tree.setObjectName(QStringLiteral("Favs"));
        tree.setModel(&model);
        // A width other than the default makes the saved header state distinguishable from that of
        // an untouched header.
        tree.header()->resizeSection(1, 123);
        s.SaveTreeState(&tree);
        QVERIFY(iniOf(s).contains(QStringLiteral("Favs_tree")));
        // The restore call also returns the bytes it used, and an empty array when nothing is
        // stored, as the check after the removal shows.
        QCOMPARE(s.RestoreTreeState(&tree), tree.header()->saveState());
        s.RemoveTreeState(&tree);
        QVERIFY(!iniOf(s).contains(QStringLiteral("Favs_tree")));
        QCOMPARE(s.RestoreTreeState(&tree), QByteArray());
    }

    void splitters()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        // A plain QObject will do for restoring, because the stored keys are found through the
        // object name.
        QObject frame;
        frame.setObjectName(QStringLiteral("Frame"));
        QList<int> sizes{100, 200};
        QList<AppSettings::SplitterPane> panes;
        // Nothing is stored yet, so the sizes passed in act as defaults: they stay as they are,
        // and one visible pane is made for each.
        s.RestoreSplitter(&frame, sizes, panes, true);
        QCOMPARE(sizes, (QList<int>{100, 200}));
        QCOMPARE(panes.size(), 2);
        QCOMPARE(panes.at(1).size, 200);
        QVERIFY(panes.at(1).visible);

        // Has the same name as the frame, so what is saved through the splitter is read back
        // through the frame.
        QSplitter splitter;
        splitter.setObjectName(QStringLiteral("Frame"));
        s.SaveSplitter(&splitter, {{150, true}, {250, false}});
        // Panes are numbered from 1 in the keys: the second pane, at index 1, is stored under
        // "Frame_splitter2" and "Frame_splitter_visible2".
        QCOMPARE(iniOf(s).value(QStringLiteral("Frame_splitter2")).toInt(), 250);
        QCOMPARE(iniOf(s).value(QStringLiteral("Frame_splitter_visible2")).toBool(), false);
        sizes = {1, 2};
        s.RestoreSplitter(&frame, sizes, panes, true);
        QCOMPARE(sizes, (QList<int>{150, 0})); // the hidden pane comes up collapsed
        QCOMPARE(panes.at(1).size, 250);       // and keeps its size for showing it again
        QVERIFY(!panes.at(1).visible);

        // Without an object name: the splitter keys still work, the dock state is skipped.
        QSplitter nameless;
        // One child makes one pane, hence the single key "_splitter1" with nothing in front of the
        // underscore.
        nameless.addWidget(new QLabel);
        s.SaveSplitter(&nameless);
        QVERIFY(iniOf(s).contains(QStringLiteral("_splitter1")));
        s.SaveDockState(&nameless);
        // The dock state is stored under the object name alone, so without a name the key would be
        // empty. That is why such a save is skipped, while the splitter keys still have their
        // suffix.
        QVERIFY(!iniOf(s).contains(QString()));
        s.SaveDockState(&splitter);
        QVERIFY(iniOf(s).contains(QStringLiteral("Frame")));
    }

    void docksToolBarsAndMainWindow()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        QMainWindow window;
        window.setObjectName(QStringLiteral("Vantrelo"));
        auto *bar = window.addToolBar(QStringLiteral("Main"));
        bar->setObjectName(QStringLiteral("MainBar"));
        auto *dock = new QDockWidget(&window);
        dock->setObjectName(QStringLiteral("Info"));
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);

        // With no stored value the dock must stay as it is, here docked.
        s.RestoreDockFloating(dock);
        QVERIFY(!dock->isFloating());
        dock->setFloating(true);
        s.SaveDockFloating(dock);
        QCOMPARE(iniOf(s).value(QStringLiteral("Info/floating")).toBool(), true);
        // Docked again by hand, so that only the restore can make it float.
        dock->setFloating(false);
        s.RestoreDockFloating(dock);
        QVERIFY(dock->isFloating());

        s.SaveMainWindowState(&window);
        QVERIFY(iniOf(s).contains(QStringLiteral("Vantrelo")));
        s.RestoreMainWindowState(&window);

        FakeToolBarManager manager;
        // One call stores two things: the manager's bytes under "toolBarsState" and the window's
        // own layout under "docksState".
        s.SaveToolBars(&manager, &window);
        QCOMPARE(iniOf(s).value(QStringLiteral("toolBarsState")).toByteArray(), QByteArray("tool bars"));
        QVERIFY(iniOf(s).contains(QStringLiteral("docksState")));
        // A null window is accepted, and the manager's part is restored all the same. The cast
        // gives the argument a type, since a bare nullptr would leave the template nothing to
        // deduce from.
        s.RestoreToolBars(&manager, static_cast<QMainWindow *>(nullptr));
        QCOMPARE(manager.restored, QByteArray("tool bars"));
        QCOMPARE(manager.restoredVersion, 0);
    }

    void fonts()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        QFont font(QStringLiteral("Other"), 20);
        font.setBold(true);
        // Nothing is stored for kind 4, so the built-in family and size replace "Other" and 20.
        // Kind 3 has the same kind of default with size 9.
        s.GetFont(font, 4);
        QCOMPARE(font.family(), QStringLiteral("Segoe UI"));
        QCOMPARE(font.pointSize(), 8);
        QVERIFY(font.bold()); // only family and size are defaults
        s.GetFont(font, 3);
        QCOMPARE(font.pointSize(), 9);

        // Kind 1 has no built-in default: until an application font is set, the font passed in
        // comes back unchanged.
        QFont unchanged(QStringLiteral("Mine"), 13);
        s.GetFont(unchanged, 1);
        QCOMPARE(unchanged.family(), QStringLiteral("Mine"));
        s.SetAppFont(QFont(QStringLiteral("App"), 11));
        s.GetFont(unchanged, 1);
        QCOMPARE(unchanged.family(), QStringLiteral("App"));
        QFont app;
        // The result tells whether a font is stored, so it turns false again after clearing.
        QVERIFY(s.GetAppFont(app));
        s.ClearAppFont();
        QVERIFY(!s.GetAppFont(app));

        // A stored font takes the place of the built-in size 9 that kind 3 gave above.
        s.SetFont(QFont(QStringLiteral("Tree"), 15), 3);
        QFont tree;
        s.GetFont(tree, 3);
        QCOMPARE(tree.family(), QStringLiteral("Tree"));
        QCOMPARE(tree.pointSize(), 15);
        QFont lyrics;
        QVERIFY(!s.GetLyricsFont(lyrics));
        s.SetLyricsFont(QFont(QStringLiteral("Lyr"), 10));
        QVERIFY(s.GetLyricsFont(lyrics));
        QCOMPARE(lyrics.family(), QStringLiteral("Lyr"));
    }

    // ---- colours ----------------------------------------------------------------------
    void themeColours_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("fore");
        QTest::addColumn<QString>("peakBack");
        // -100 is a marker for this test, not a theme: the row never sets one, and so shows that
        // fresh settings behave like theme 2.
        QTest::newRow("fresh: dark") << -100 << "#595959" << "#e5e5e5" << "#595959";
        QTest::newRow("light 0") << 0 << "#3477AF" << "white" << "#3477AF";
        QTest::newRow("light 1") << 1 << "#3477AF" << "white" << "#3477AF";
        QTest::newRow("dark 2") << 2 << "#595959" << "#e5e5e5" << "#595959";
        // Past the known themes there are no colour names, yet the peak meter still gets a
        // background, the same one as in the light themes.
        QTest::newRow("above 2") << 3 << "" << "" << "#3477AF";
    }

    void themeColours()
    {
        QFETCH(int, theme);
        QFETCH(QString, back);
        QFETCH(QString, fore);
        QFETCH(QString, peakBack);
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        if (theme != -100)
            s.SetStyleTheme(theme);
        AppSettings::ThemeColorNames names;
        s.GetThemeColorNames(names);
        QCOMPARE(names.back, back);
        QCOMPARE(names.fore, fore);

        ColorInfo peak;
        s.GetPeakMeterColors(peak);
        // The background follows the theme, while the other two colours are the same in every row.
        QCOMPARE(peak.background, QColor(peakBack));
        QCOMPARE(peak.foreground, QColor(QStringLiteral("#ffaa00")));
        QCOMPARE(peak.extra, QColor(QStringLiteral("#ffff7f")));

        ColorInfo alt;
        s.GetStationListAltColors(alt);
        // When the theme has no names the colour stays invalid, so a caller has to check isValid
        // before painting with it.
        QCOMPARE(alt.background.isValid(), !back.isEmpty());
        if (!back.isEmpty()) {
            QCOMPARE(alt.background, QColor(back));
            QCOMPARE(alt.foreground, QColor(fore));
        }

        // The fore colour appears twice, so every occurrence has to be replaced. Theme 1 gives "<b
        // style='white'>#3477AFwhite</b>"; with empty names the placeholders vanish and "<b
        // style=''></b>" is left.
        QString html = QStringLiteral("<b style='{FORE_COLOR}'>{BACK_COLOR}{FORE_COLOR}</b>");
        s.ApplyThemeColors(html);
        QCOMPARE(html, QStringLiteral("<b style='%1'>%2%1</b>").arg(fore, back));
    }

    void styleSheets()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        // The first argument selects the kind of sheet, the second the theme. Several kinds have a
        // sheet in just one theme, or none, and then the text is empty.
        QCOMPARE(s.GetStyleSheet(10, 1), QString());
        QVERIFY(!s.GetStyleSheet(10, 2).isEmpty());
        QCOMPARE(s.GetStyleSheet(2, 2), QString());
        QCOMPARE(s.GetStyleSheet(11, 1), s.GetStyleSheet(11, 2));
        QCOMPARE(s.GetStyleSheet(6, 1), QString());
        QCOMPARE(s.GetStyleSheet(9, 2), QString());
        // Theme 0 as an argument means the theme now in the settings, which for fresh settings is
        // the dark one.
        QCOMPARE(s.GetStyleSheet(1, 0), s.GetStyleSheet(1, 2)); // fresh: dark
        QVERIFY(s.GetStyleSheet(3, 2).contains(QStringLiteral(":/Vantrelo/Resources/tree_open.png")));

        // applyStyleSheet takes no theme, so the theme has to be in the settings before it is
        // called.
        s.SetStyleTheme(1);
        QLabel label;
        label.setObjectName(QStringLiteral("Title"));
        // The sheet is chosen from the widget's object name, which must therefore be set first.
        applyStyleSheet(&label);
        QCOMPARE(label.styleSheet(), QStringLiteral("QFrame#Title { background-color: lightsteelblue; color: black; }"));
        QLabel info;
        info.setObjectName(QStringLiteral("lblInfo"));
        applyStyleSheet(&info);
        QCOMPARE(info.styleSheet(), QStringLiteral("QFrame { background-color: #3477AF; color: white; }"));
        // A widget without a name that matches gets the general sheet, kind 1.
        QWidget plain;
        applyStyleSheet(&plain);
        QCOMPARE(plain.styleSheet(), s.GetStyleSheet(1, 1));

        s.SetStyleTheme(2);
        QLabel spectrum;
        spectrum.setObjectName(QStringLiteral("lblSpectrum1"));
        applyStyleSheet(&spectrum);
        // rgb(89, 89, 89) is #595959, the dark theme's background. Text and background are the
        // same, so any text on this label is invisible.
        QCOMPARE(spectrum.styleSheet(), QStringLiteral("QFrame { background-color: rgb(89, 89, 89); color: rgb(89, 89, 89); }"));
    }

    // Every picture a theme's style sheet names is compiled into the program:
    // a missing one leaves the dark tree without its branch arrows.
    void styleSheetImagesResolve()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        // The quotes around the path are optional and stay outside the capture, so both spellings
        // give the same path.
        const QRegularExpression url(QStringLiteral("url\\(\"?([^\")]+)\"?\\)"));
        QStringList named;
        for (int theme : {1, 2}) {
            // The range is wider than the kinds tested above; a kind with no sheet gives empty
            // text and so no matches.
            for (int kind = 0; kind <= 20; ++kind) {
                auto it = url.globalMatch(s.GetStyleSheet(kind, theme));
                while (it.hasNext()) {
                    QString path = it.next().captured(1);
                    // Qt opens resources under ":/name", while style sheets may write "qrc:/name".
                    // Dropping three characters leaves the colon in place, turning the second form
                    // into the first.
                    if (path.startsWith(QLatin1String("qrc:")))
                        path = path.mid(3);
                    if (!named.contains(path))
                        named << path;
                }
            }
        }
        // Without these two checks an expression that matched nothing would leave the list empty,
        // and the loop below would pass without testing a single picture.
        QVERIFY2(named.contains(QStringLiteral(":/Vantrelo/Resources/tree_open.png")), qPrintable(named.join(", ")));
        QVERIFY2(named.contains(QStringLiteral(":/Vantrelo/Resources/tree_closed.png")), qPrintable(named.join(", ")));
        for (const QString &path : named) {
            QVERIFY2(QFile::exists(path), qPrintable(path));
            // A file can be present and still not decode, for example when its image format is not
            // supported; the image is null then.
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        }
    }

    void panelColoursAndReset()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        // The same object is passed to one getter after another, so each check depends on the last
        // getter having overwritten the colour.
        ColorInfo c;
        s.GetDashboardColors(c);
        QCOMPARE(c.foreground, QColor(255, 255, 255));
        QCOMPARE(c.background, QColor(0, 108, 162));
        s.GetTrackBarColors(c);
        QCOMPARE(c.background, QColor(49, 148, 209));
        s.GetStationListHeaderColors(c);
        QCOMPARE(c.background, QColor(QStringLiteral("#696960")));
        s.GetStationListNameColors(c);
        QCOMPARE(c.foreground, QColor(Qt::black));

        ColorInfo mine;
        mine.foreground = QColor(1, 2, 3);
        mine.background = QColor(4, 5, 6);
        mine.extra = QColor(7, 8, 9);
        s.SetDashboardColors(mine);
        s.SetStationListColors(mine);
        s.SetPeakMeterColors(mine);
        ColorInfo read;
        // Green is a marker: the dashboard has no third colour, so its getter must not touch this
        // field, whereas the peak meter getter fills it.
        read.extra = QColor(Qt::green);
        s.GetDashboardColors(read);
        QCOMPARE(read.foreground, QColor(1, 2, 3));
        QCOMPARE(read.background, QColor(4, 5, 6));
        QCOMPARE(read.extra, QColor(Qt::green)); // left as it was
        s.GetPeakMeterColors(read);
        QCOMPARE(read.extra, QColor(7, 8, 9));

        // The reset works in two ways: dashboard and station list keys are removed, while the peak
        // meter keys remain with empty text.
        s.ResetColors();
        const QStringList keys = iniOf(s).allKeys();
        for (const QString &key : keys)
            QVERIFY2(!key.contains(QLatin1String("Dashboard")) && !key.startsWith(QLatin1String("StationList")),
                     qPrintable(key));
        QVERIFY(iniOf(s).contains(QStringLiteral("PeakBackColor")));
        QCOMPARE(iniOf(s).value(QStringLiteral("PeakBackColor")).toString(), QString());
        // Empty stored text counts as no colour, so the theme's default returns, #595959 for the
        // fresh dark theme. Were it taken as a colour, the background would be invalid.
        s.GetPeakMeterColors(read);
        QCOMPARE(read.background, QColor(QStringLiteral("#595959")));
    }

    void spectrum()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        const SpectrumSettings main = s.GetSpectrumSettings();
        QCOMPARE(main.bars, 32);
        QCOMPARE(main.width, 25);
        QCOMPARE(main.height, 38);
        QCOMPARE(main.useRecordingColor, false);
        QCOMPARE(main.barColor, QColor(85, 170, 255));
        QCOMPARE(main.recordingColor, QColor(255, 0, 0));
        // This second set has defaults of its own: the recording colour is on here and off in the
        // main set.
        QCOMPARE(s.GetSpectrumSettingsMP().useRecordingColor, true);

        SpectrumSettings mine;
        mine.bars = 64;
        // A colour that is stored as invalid must not reach the display, so the getter falls back
        // to the default when reading it.
        mine.barColor = QColor();        // invalid colours are stored as such
        mine.recordingColor = QColor();
        mine.useRecordingColor = true;
        // Assignment keeps valid colours, so set the fields directly on a fresh record.
        s.SetSpectrumSettings(mine);
        const SpectrumSettings back = s.GetSpectrumSettings();
        QCOMPARE(back.bars, 64);
        QCOMPARE(back.useRecordingColor, true);
        QCOMPARE(back.barColor, QColor(85, 170, 255)); // invalid reads back as the default
        // The two sets differ in the key suffix "MP". Saving the main set must write no such key,
        // or it would overwrite the other set; its 32 bars next to the main set's 64 confirm that.
        for (const QString &key : iniOf(s).allKeys())
            QVERIFY2(!key.endsWith(QLatin1String("MP")), qPrintable(key));
        QCOMPARE(s.GetSpectrumSettingsMP().bars, 32);

        SpectrumSettings mini;
        mini.barColor = QColor(1, 1, 1);
        // The reverse direction: saving the second set leaves the main set at 64 bars.
        s.SetSpectrumSettingsMP(mini);
        QCOMPARE(s.GetSpectrumSettingsMP().barColor, QColor(1, 1, 1));
        QCOMPARE(s.GetSpectrumSettings().bars, 64);
    }

    // ---- list keys ------------------------------------------------------------------
    void searchHistoryKeepsThirty()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        // The limit is applied when 40 entries go in and come back: the first 30 by number
        // survive, so "search 30" is there and "search 31" is not.
        s.SetSearchHistory(makeSearches(40));
        AppSettings::SavedSearches read;
        s.GetSearchHistory(read);
        QCOMPARE(read.size(), 30);
        QStringList texts;
        for (const auto &e : read)
            texts << e->text();
        QVERIFY(texts.contains(QStringLiteral("search 30")));
        QVERIFY(!texts.contains(QStringLiteral("search 31")));

        s.ClearSearchHistory();
        // Clearing empties the value but leaves the key in the file.
        QVERIFY(iniOf(s).contains(QStringLiteral("Search")));
        // The list starts with one entry because GetSearchHistory adds to what it is given; with
        // an empty history the count stays at 1.
        AppSettings::SavedSearches none = makeSearches(1);
        s.GetSearchHistory(none);
        QCOMPARE(none.size(), 1); // appends nothing
    }

    void websites()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        AppSettings::writeValue(QStringLiteral("Website1"), QStringLiteral("a"));
        // The blank second entry is skipped and reading goes on, so "c" lands at index 1. The
        // country lists below behave differently at a gap.
        AppSettings::writeValue(QStringLiteral("Website2"), QString());
        AppSettings::writeValue(QStringLiteral("Website3"), QStringLiteral("c"));
        // Starts with five entries to show that GetWebsites replaces the contents, unlike
        // GetSearchHistory.
        AppSettings::SavedSearches list = makeSearches(5);
        s.GetWebsites(list);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1)->text(), QStringLiteral("c"));
        // Only text was stored, so the getter has to supply a valid time itself.
        QVERIFY(list.at(0)->saved().isValid());

        // The limit for websites is 20, not the 30 of the search history.
        s.SetWebsites(makeSearches(25));
        s.GetWebsites(list);
        QCOMPARE(list.size(), 20);
        // A shorter list leaves no stale entries behind.
        s.SetWebsites(makeSearches(2));
        s.GetWebsites(list);
        QCOMPARE(list.size(), 2);
        s.ClearWebsites();
        s.GetWebsites(list);
        QCOMPARE(list.size(), 0);
    }

    void countryLists()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        AppSettings::writeValue(QStringLiteral("LastCountry_ListCountries1"), QStringLiteral("France"));
        // Number 2 is missing, and reading stops at the first gap, so "Peru" is not found. A list
        // must therefore be stored without holes.
        AppSettings::writeValue(QStringLiteral("LastCountry_ListCountries3"), QStringLiteral("Peru"));
        QCOMPARE(s.GetListCountries(), QStringList{QStringLiteral("France")});

        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten << QStringLiteral("C%1").arg(i);
        s.SetListCountries(ten);
        // The new country goes to the front and the list is held at ten, so the last one, "C10",
        // drops out.
        s.AddListCountry(QStringLiteral("New"));
        const QStringList after = s.GetListCountries();
        QCOMPARE(after.size(), 10);
        QCOMPARE(after.first(), QStringLiteral("New"));
        QVERIFY(!after.contains(QStringLiteral("C10")));

        // After ten entries a single one must be all that is read back; leftovers from number 2 on
        // would show up here.
        s.SetListCountries({QStringLiteral("Only")});
        QCOMPARE(s.GetListCountries(), QStringList{QStringLiteral("Only")});
        // The second argument names the list and becomes part of the key; without it the name is
        // "ListCountries", as in the keys written at the top.
        s.AddListCountry(QStringLiteral("Chile"), QStringLiteral("Weather"));
        QVERIFY(iniOf(s).contains(QStringLiteral("LastCountry_Weather1")));
        QCOMPARE(s.GetListCountries(QStringLiteral("Weather")), QStringList{QStringLiteral("Chile")});
    }

    void sortInfoAndTreeSwitch()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        s.SetStationSortInfo(QStringLiteral("View"), 3, 1);
        // Both values share one number: the order is in the upper 16 bits and the kind in the
        // lower, so 1 * 65536 + 3 = 65539.
        QCOMPARE(iniOf(s).value(QStringLiteral("StationSortInfoView")).toUInt(), 65539u);
        int kind = -1, order = -1;
        s.GetStationSortInfo(QStringLiteral("View"), kind, order);
        QCOMPARE(kind, 3);
        QCOMPARE(order, 1);
        // Kind 0 with order 0 packs to 0, which reads the same as nothing stored. The getter then
        // leaves its arguments alone, and so both stay at 7.
        s.SetStationSortInfo(QStringLiteral("View"), 0, 0);
        kind = order = 7;
        s.GetStationSortInfo(QStringLiteral("View"), kind, order);
        QCOMPARE(kind, 7);
        QCOMPARE(order, 7);

        // The object has no name, so the key is the bare suffix. The switch is on by default;
        // toggling stores the opposite and returns the new state.
        QObject tree;
        QVERIFY(s.GetTreeExpandLastCol(&tree));
        QCOMPARE(s.ToggleTreeExpandLastCol(&tree), false);
        QVERIFY(iniOf(s).contains(QStringLiteral("_TreeExpandLastCol")));
        QCOMPARE(s.GetTreeExpandLastCol(&tree), false);
    }
};

// Creates the QApplication that the widgets in these tests need before the first of them is built.
QTEST_MAIN(TestViewState)
#include "tst_viewstate.moc"
