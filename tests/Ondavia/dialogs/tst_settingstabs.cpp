// The General page of the settings panel (its controls against their
// settings, what Cancel keeps, the Last.fm user, the proxy with a protected
// password), the sound device list model, the colours dialog and the about
// box.
#include "dialogs/aboutdlg.h"
#include "dialogs/colorbars.h"
#include "dialogs/settingsgeneraltab.h"
#include "dialogs/settingspanel.h"
#include "widgets/sounddevicesmodel.h"
#include "hotkey.h"
#include "menurunner.h"
#include "sethotkeydlg.h"
#include "settingsfixture.h"
#include "widgets/labelclick.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Answers the next modal dialog of a type once it is shown.
template <class Dialog, class Answer>
void answerNext(Answer answer)
{
    // A zero timer fires on the next turn of an event loop, which is the loop the modal dialog
    // runs. Call this before the click that opens the dialog, because that click returns only
    // after the dialog has closed. It fires once. If the active modal widget is missing or of
    // another type, the answer is silently not called, so callers check for its effect.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (dialog)
            answer(dialog);
    });
}

// Builds a list entry by hand, so the model can be tested without any real sound device.
BASS::OutputDevice device(int index, const QString &name, int flags)
{
    BASS::OutputDevice d;
    d.index = index;
    d.name = name;
    d.flags = flags;
    return d;
}

// Reads the raw file behind QSettings, to show what is on disk and not what the getters return.
// sync() comes first because QSettings may still hold changes in memory. A file that cannot be
// opened gives an empty string, so check for something expected before checking that something is
// absent.
QString settingsFileText()
{
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Each test starts from new settings, acts on a dialog through its real widgets and then reads the
// result back through AppSettings, QSettings or a second dialog. Modal dialogs, menus and the
// colour picker are answered by code that must be set up before the click that opens them.
class TestSettingsTabs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void generalControls_data();
    void generalControls();
    void popupOrientationIsOneOrTwo();
    void dependentControlsFollowTheirBoxes();
    void cancelKeepsStartUpAndHotkey();
    void newLastFMUserClearsPasswordAndKey();
    void proxyWithAtSignRoundTripsProtected();
    void deviceModel();
    void deviceFoundByNameAfterRenumbering();
    void colourPickerCancelledChangesNothing();
    void stationListColourPaintsBothPreviews();
    void colourSetsAndUserDefined();
    void resetStaysAfterCancel();
    void aboutBox();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestSettingsTabs::init()
{
    // Runs before every data row too, so each of the boxes in generalControls() starts from the
    // defaults.
    m_settings = std::make_unique<SettingsFixture>();
}

void TestSettingsTabs::cleanup()
{
    // The picker is static and shared by all ColorBars dialogs, so one left in place would answer
    // for the next test.
    ColorBars::setColorPicker(nullptr);
    m_settings.reset();
}

// Each row ties a check box's object name to its settings key and its default. The first row, for
// example, expects chkMinimizeToSysTray unchecked, checks it, and then expects MinimizeToTray to
// read true.
void TestSettingsTabs::generalControls_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("byDefault");
    // The object strings must match the widgets' object names letter for letter, the three o's in
    // "chkAddTopStationsTooolbar" included, because findChild() compares them exactly. The same
    // string names the data row.
    const struct {
        const char *object;
        const char *key;
        bool byDefault;
    } rows[] = {
        {"chkMinimizeToSysTray", "MinimizeToTray", false},
        {"chkShowNewTrackPopup", "ShowNewTrackMessage", true},
        {"chkShowFavListLogos", "ShowLogosFavList", true},
        {"chkShowSpectrumBarsMain", "ShowSpectrumBars", true},
        {"chkShowSpectrumBarsMini", "ShowSpectrumBarsMP", true},
        {"chkAllowMultipleStreams", "MultipleStreams", true},
        {"chkAutoVolume", "AutoVolume", true},
        {"chkStationVolume", "StationVolume", true},
        {"chkAutoCheckNewVersion", "AutoCheckNewVersion", false},
        {"chkSortPresetMenu", "SortQuickPresetMenu", true},
        {"chkQuickPresetsAsPopular", "QuickPresetsAsMostPopular", false},
        {"chkAddTopStationsTooolbar", "AddTopStationsToolbar", false},
        {"chkShowWin7ToolBar", "CreateWin7ToolBar", true},
        {"chkStationListExpanded", "StationListExpanded", true},
        {"chkStationListFavsExpanded", "StationListFavsExpanded", true},
        {"chkDownloadCoverArt", "DownloadCoverArt", true},
        {"chkShowWeather", "ShowWeather", true},
        {"chkHideMainWindowScheduled", "HideMainWindowScheduled", true},
    };
    for (const auto &row : rows)
        QTest::newRow(row.object) << row.object << row.key << row.byDefault;
}

// Loads a tab, checks the default, flips the box and accepts. The stored key and a second tab must
// then both show the flipped value.
void TestSettingsTabs::generalControls()
{
    QFETCH(QString, object);
    QFETCH(QString, key);
    QFETCH(bool, byDefault);
    {
        SettingsGeneralTab tab;
        tab.load();
        QCheckBox *box = tab.findChild<QCheckBox *>(object);
        QVERIFY(box);
        QCOMPARE(box->isChecked(), byDefault);
        box->setChecked(!byDefault);
        // Accepting is what stores the page here; save() is not called by this test.
        QVERIFY(tab.canAccept());
    }
    QCOMPARE(QSettings().value(key).toBool(), !byDefault);
    // A new tab shows what was stored.
    SettingsGeneralTab again;
    again.load();
    // For a box that is on by default the expected value is false, which is also what toBool()
    // gives for a missing key. Only a tab that loads false instead of its default tells a stored
    // false from nothing stored.
    QCOMPARE(again.findChild<QCheckBox *>(object)->isChecked(), !byDefault);
    // The taskbar box of Windows 7 stays out of sight; its key is kept.
    if (object == QLatin1String("chkShowWin7ToolBar"))
        QVERIFY(again.findChild<QCheckBox *>(object)->isHidden());
}

// Only a stored 1 checks the horizontal box, and saving writes 1 or 2 and nothing else. A stored 5
// loads as unchecked and is saved as 2, and so is 0.
void TestSettingsTabs::popupOrientationIsOneOrTwo()
{
    for (int stored : {0, 1, 2, 5}) {
        AppSettings::instance().SetPopupInfoOrientation(stored);
        SettingsGeneralTab tab;
        tab.load();
        QCOMPARE(tab.popupHorizontalBox()->isChecked(), stored == 1);
        tab.save();
        QCOMPARE(AppSettings::instance().GetPopupInfoOrientation(), stored == 1 ? 1 : 2);
    }
    // Defaults of the other controls.
    SettingsGeneralTab tab;
    // Four tabs have been loaded and saved by now, so these checks also show that saving untouched
    // controls leaves their defaults as they were.
    tab.load();
    QCOMPARE(tab.topStationsBox()->value(), 5);
    QCOMPARE(tab.scheduleDelayBox()->value(), 20);
    QCOMPARE(tab.opacityBox()->value(), 0.75);
    QCOMPARE(tab.proxyEdit()->text(), QString());
    QCOMPARE(tab.startUpBox()->currentData().toInt(), 0);
    QCOMPARE(tab.checkBox("chkShowSpectrumBarsMain")->text(), QStringLiteral("Show peakmeters in main window"));
    // The ampersand that marks the keyboard shortcut is removed before comparing. text() returns a
    // copy, so the button itself keeps it.
    QCOMPARE(tab.hotkeysButton()->text().remove(QLatin1Char('&')), QStringLiteral("Set Hotkeys..."));
}

void TestSettingsTabs::dependentControlsFollowTheirBoxes()
{
    // Stored before load() so that the box starts checked and the click below turns it off.
    AppSettings::instance().SetAddTopStationsToolbar(true);
    SettingsGeneralTab tab;
    tab.load();
    // Shown before clicking, because a simulated click lands in the middle of a widget and so
    // depends on its laid out size.
    tab.show();
    QVERIFY(tab.topStationsBox()->isEnabled());
    QTest::mouseClick(tab.checkBox("chkAddTopStationsTooolbar"), Qt::LeftButton);
    QVERIFY(!tab.topStationsBox()->isEnabled());
    QVERIFY(!tab.topStationsSetButton()->isEnabled());
    // Still enabled at this point, which shows that the next click is what disables it and not the
    // one before.
    QVERIFY(tab.checkBox("chkSortPresetMenu")->isEnabled());
    QTest::mouseClick(tab.checkBox("chkQuickPresetsAsPopular"), Qt::LeftButton);
    QVERIFY(!tab.checkBox("chkSortPresetMenu")->isEnabled());
    tab.save();
    // After OK the stored choice keeps the box disabled.
    QVERIFY(!tab.checkBox("chkSortPresetMenu")->isEnabled());
}

// The start-up choice and the hotkey are stored as soon as they are made, so the panel's Cancel
// has nothing of theirs to take back. Both are read again after the panel is gone.
void TestSettingsTabs::cancelKeepsStartUpAndHotkey()
{
    AppSettings &settings = AppSettings::instance();
    {
        SettingsPanel panel;
        auto *tab = panel.findChild<SettingsGeneralTab *>();
        QVERIFY(tab);
        panel.show();
        // Selects by the entry's data value, 1, and not by its position in the list.
        tab->startUpBox()->setCurrentIndex(tab->startUpBox()->findData(1));
        // No button has been pressed yet, so the combo box itself must have stored the choice.
        QCOMPARE(settings.GetStartLastPlayedStation(), true);

        // The pick has to be queued before the hotkeys button is clicked, as the menu opens inside
        // that click. The same object later tells which entries the menu offered.
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Next stream")});
        // answerNext() does nothing when the dialog never appears, so this flag is the proof that
        // it did. Capturing it by reference works because the click returns after the dialog has
        // been answered.
        bool answered = false;
        answerNext<QT_EXT::SetHotkeyDlg>([&answered](QT_EXT::SetHotkeyDlg *dialog) {
            QT_EXT::Hotkey key;
            key.fromString(QStringLiteral("Ctrl+Alt+N"));
            // Must come before accept(), which closes the dialog with the key it holds at that
            // moment.
            dialog->setHotkey(key);
            answered = true;
            dialog->accept();
        });
        QTest::mouseClick(tab->hotkeysButton(), Qt::LeftButton);
        QVERIFY(answered);
        QCOMPARE(QT_EXT::findMenuEntry(picks.last().entries, {QStringLiteral("Show tray menu")}) != nullptr, true);
        QTest::mouseClick(panel.buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }
    QCOMPARE(settings.GetStartLastPlayedStation(), true);
    // Both sides go through Hotkey before they are compared, so the test does not depend on how
    // the key is spelled in the settings.
    QT_EXT::Hotkey stored;
    stored.fromString(settings.GetStreamHotkey());
    QT_EXT::Hotkey expected;
    expected.fromString(QStringLiteral("Ctrl+Alt+N"));
    QCOMPARE(stored.toString(), expected.toString());
    // The other hotkey keeps its default, so the pick in the menu changed one entry only.
    QCOMPARE(settings.GetMenuHotkey(), QStringLiteral("Win+S"));
}

// Accepting a name in the input dialog stores it and drops both the password digest and the
// session key, even when the name did not change.
void TestSettingsTabs::newLastFMUserClearsPasswordAndKey()
{
    AppSettings &settings = AppSettings::instance();
    // Set before the tab is built, because the test never calls load() and the label must show the
    // user all the same.
    settings.SetLastFMLogin(QStringLiteral("someone"), QStringLiteral("0123456789abcdef"));
    settings.SetLastFMSessionKey(QStringLiteral("session-key"));
    SettingsGeneralTab tab;
    tab.show();
    QCOMPARE(tab.lastFMUserLabel()->text(), QStringLiteral("someone"));
    for (const QString &name : {QStringLiteral("someone"), QStringLiteral("newcomer")}) {
        // Restores the full login on each pass, as the pass before has cleared the digest and the
        // key.
        settings.SetLastFMLogin(QStringLiteral("someone"), QStringLiteral("0123456789abcdef"));
        settings.SetLastFMSessionKey(QStringLiteral("session-key"));
        // Keeps the text the dialog came up with, before the answer overwrites it. The name is
        // captured by value and this string by reference, so it can be compared after the click.
        QString offered;
        answerNext<QInputDialog>([&offered, name](QInputDialog *input) {
            offered = input->textValue();
            input->setTextValue(name);
            input->accept();
        });
        QTest::mouseClick(tab.lastFMButton(), Qt::LeftButton);
        QString user;
        QString digest;
        settings.GetLastFMLogin(user, digest);
        // Even the same name again signs in anew.
        QCOMPARE(user, name);
        QCOMPARE(digest, QString());
        QCOMPARE(settings.GetLastFMSessionKey(), QString());
        QCOMPARE(tab.lastFMUserLabel()->text(), name);
        // The dialog offers the stored user on both passes, whatever name is then typed.
        QCOMPARE(offered, QStringLiteral("someone"));
    }
    // Cancel changes nothing.
    settings.SetLastFMSessionKey(QStringLiteral("kept"));
    // The key was set to "kept" just above because the loop had emptied it. A cancelled dialog
    // that still cleared the login would leave it empty.
    answerNext<QInputDialog>([](QInputDialog *input) { input->reject(); });
    QTest::mouseClick(tab.lastFMButton(), Qt::LeftButton);
    QCOMPARE(settings.GetLastFMSessionKey(), QStringLiteral("kept"));
}

void TestSettingsTabs::proxyWithAtSignRoundTripsProtected()
{
    // The password contains an at sign itself. Split at the last one this is user "u", password
    // "p@ss" and host "h:8080"; split at the first one, the host would wrongly begin with "ss@".
    const QString proxy = QStringLiteral("u:p@ss@h:8080");
    {
        SettingsGeneralTab tab;
        tab.load();
        tab.proxyEdit()->setText(proxy);
        QVERIFY(tab.canAccept());
    }
    // The getter gives back the whole plain text, while the file checked below must not contain
    // the password.
    QCOMPARE(AppSettings::instance().GetProxy(), proxy);
    const QString file = settingsFileText();
    // Shows that the file was read and holds the key. An empty text would pass the next check
    // without proving anything.
    QVERIFY(file.contains(QStringLiteral("Proxy")));
    QVERIFY2(!file.contains(QStringLiteral("p@ss")), qPrintable(file));
    // The raw stored form, not the plain proxy, kept to be compared after the second accept.
    const QString stored = QSettings().value(QStringLiteral("Proxy")).toString();
    SettingsGeneralTab again;
    again.load();
    QCOMPARE(again.proxyEdit()->text(), proxy);
    // An unchanged proxy is not written again (a new seal would differ).
    QVERIFY(again.canAccept());
    // Equal raw text means that the value on disk is still the first one; only the stored form can
    // show this, since GetProxy() would look the same either way.
    QCOMPARE(QSettings().value(QStringLiteral("Proxy")).toString(), stored);
}

void TestSettingsTabs::deviceModel()
{
    // Of the three entries only "Speakers" carries the flag 2. That is the entry the model picks
    // when asked for -1.
    const BASS::OutputDeviceList devices = {device(0, QStringLiteral("No sound"), 1),
                                            device(1, QStringLiteral("Speakers"), 1 | 2),
                                            device(2, QStringLiteral("Headphones"), 1)};
    SoundDevicesModel model(devices, -1, QString());
    // Attached before the first setData(), so the signals of the check changes below are watched
    // as well.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 1);
    // -1 is the system default device.
    QCOMPARE(model.currentDevice(), 1);
    QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Speakers - Checked"));
    QCOMPARE(model.index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Headphones - Unchecked"));
    QVERIFY(model.flags(model.index(2, 0)) & Qt::ItemIsUserCheckable);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    // Checking one unchecks the one before; clicking the checked one leaves
    // none.
    QVERIFY(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(model.currentDevice(), 2);
    QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The value passed is Checked both times. The row's present state decides, so the same call
    // that selected the device now clears it.
    QVERIFY(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    // Here -1 means that nothing is checked, while the same -1 given to the constructor asks for
    // the system default.
    QCOMPARE(model.currentDevice(), -1);
    QVERIFY(!model.setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));
    // A stored index no device has: none checked.
    SoundDevicesModel missing(devices, 7, QString());
    // A stored number that matches no entry does not fall back to the default; only -1 does.
    QCOMPARE(missing.currentDevice(), -1);
}

void TestSettingsTabs::deviceFoundByNameAfterRenumbering()
{
    // "Headphones" was device 2; a device before it went away.
    const BASS::OutputDeviceList now = {device(0, QStringLiteral("No sound"), 1),
                                        device(1, QStringLiteral("Headphones"), 1 | 2)};
    // The name is tried before the number. No entry has the stored number 2 any more, but
    // "Headphones" is found as device 1.
    SoundDevicesModel byName(now, 2, QStringLiteral("Headphones"));
    QCOMPARE(byName.currentDevice(), 1);
    // Without a name the index still counts.
    SoundDevicesModel byIndex(now, 1, QString());
    QCOMPARE(byIndex.currentDevice(), 1);
    // An unknown name falls back to the stored number. The result is 0 although the default flag
    // is on device 1, so it does not come from the default.
    SoundDevicesModel unknownName(now, 0, QStringLiteral("Gone"));
    QCOMPARE(unknownName.currentDevice(), 0);
}

void TestSettingsTabs::colourPickerCancelledChangesNothing()
{
    ColorBars dialog;
    ColorInfo before;
    QVERIFY(dialog.colors(ColorBars::Dashboard, before));
    // The previews are painted through their style sheets, so an unchanged sheet means that
    // nothing was repainted in another colour.
    const QString sheet = dialog.preview(ColorBars::Dashboard)->styleSheet();
    // An invalid QColor is what a cancelled colour dialog returns, and the test picker does the
    // same without opening a window.
    ColorBars::setColorPicker([](const QColor &) { return QColor(); });
    QTest::mouseClick(dialog.button("btDashboardColorBg"), Qt::LeftButton);
    ColorInfo after;
    QVERIFY(dialog.colors(ColorBars::Dashboard, after));
    QCOMPARE(after.background, before.background);
    QCOMPARE(dialog.preview(ColorBars::Dashboard)->styleSheet(), sheet);
    // The track bar comes back as stored, with no control of its own.
    ColorInfo trackBar;
    QVERIFY(dialog.colors(ColorBars::TrackBar, trackBar));
    QCOMPARE(trackBar.background, QColor(49, 148, 209));
    // A number that stands for none of the bars is refused with false.
    QVERIFY(!dialog.colors(42, trackBar));
}

void TestSettingsTabs::stationListColourPaintsBothPreviews()
{
    ColorBars dialog;
    // Stands in for the colour dialog, so the click returns at once with this colour.
    ColorBars::setColorPicker([](const QColor &) { return QColor(10, 20, 30); });
    QTest::mouseClick(dialog.button("btStationListColorBg"), Qt::LeftButton);
    ColorInfo rows;
    ColorInfo alternate;
    QVERIFY(dialog.colors(ColorBars::StationList, rows));
    QVERIFY(dialog.colors(ColorBars::StationListAlt, alternate));
    QCOMPARE(rows.background, QColor(10, 20, 30));
    QCOMPARE(alternate.background, QColor(10, 20, 30));
    // Only the background button was clicked, yet the alternate rows must also agree with the
    // normal rows in their text colour.
    QCOMPARE(alternate.foreground, rows.foreground);
    // Each sheet contains its own label's name, so both names become X before the sheets are
    // compared. The full "lblStationListAlt" has to be replaced on the left; replacing the shorter
    // name there would leave "XAlt". replace() works on the returned copy, not on the label.
    QCOMPARE(dialog.preview(ColorBars::StationListAlt)->styleSheet().replace(QStringLiteral("lblStationListAlt"), "X"),
             dialog.preview(ColorBars::StationList)->styleSheet().replace(QStringLiteral("lblStationList"), "X"));
    // Nothing is stored before the window takes the dialog's colours.
    QVERIFY(!QSettings().contains(QStringLiteral("StationListColorBG")));
}

void TestSettingsTabs::colourSetsAndUserDefined()
{
    ColorBars dialog;
    // Kept for comparison, because choosing a colour set must leave the dashboard alone.
    ColorInfo dashboard;
    QVERIFY(dialog.colors(ColorBars::Dashboard, dashboard));
    // A colour found in no other check here, so it would stand out if it outlived the choice of a
    // colour set.
    ColorBars::setColorPicker([](const QColor &) { return QColor(1, 2, 3); });
    QTest::mouseClick(dialog.button("btStationListHeaderColorBg"), Qt::LeftButton);
    // Found by its text, so the test does not depend on where the set stands in the list.
    dialog.themesBox()->setCurrentIndex(dialog.themesBox()->findText(QStringLiteral("Black1")));
    ColorInfo rows;
    QVERIFY(dialog.colors(ColorBars::StationList, rows));
    QCOMPARE(rows.background, QColor(Qt::black));
    QCOMPARE(rows.foreground, QColor(Qt::white));
    ColorInfo header;
    QVERIFY(dialog.colors(ColorBars::StationListHeader, header));
    QCOMPARE(header.background, QColor(QStringLiteral("#696960")));
    ColorInfo stillDashboard;
    QVERIFY(dialog.colors(ColorBars::Dashboard, stillDashboard));
    QCOMPARE(stillDashboard.background, dashboard.background);
    // "User Defined" brings the stored colours back, not the picked one.
    dialog.themesBox()->setCurrentIndex(0);
    QVERIFY(dialog.colors(ColorBars::StationListHeader, header));
    // The stored header colour equals the one seen under Black1. The check tells it from the
    // picked 1, 2, 3, which would have come back as #010203.
    QCOMPARE(header.background, QColor(QStringLiteral("#696960")));
    QVERIFY(dialog.colors(ColorBars::StationList, rows));
    ColorInfo theme;
    AppSettings::instance().GetThemeColorInfo(theme);
    // With no station list colour stored by this test, the rows return to the colours of the
    // theme.
    QCOMPARE(rows.background, theme.background);
}

// Reset removes the stored colours at once and not on OK, so pressing Cancel afterwards does not
// bring them back.
void TestSettingsTabs::resetStaysAfterCancel()
{
    AppSettings &settings = AppSettings::instance();
    ColorInfo picked;
    picked.background = QColor(5, 5, 5);
    picked.foreground = QColor(6, 6, 6);
    // Puts a dashboard colour into the settings first; otherwise the missing key checked at the
    // end would prove nothing.
    settings.SetDashboardColors(picked);
    ColorBars dialog;
    dialog.show();
    QTest::mouseClick(dialog.button("btReset"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!QSettings().contains(QStringLiteral("DashboardColorBG")));
    ColorInfo now;
    settings.GetDashboardColors(now);
    // With the key gone the getter gives the default again, not the 5, 5, 5 stored at the start.
    QCOMPARE(now.background, QColor(0, 108, 162));
}

void TestSettingsTabs::aboutBox()
{
    AboutDlg dialog;
    // The plain text is read so that the checks do not depend on the markup between the words.
    const QString text = dialog.textEdit()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Current user: No user found")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Version: 1.85")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Portable Version")));
    // Only the label is compared, since the number after it belongs to the library in use.
    QVERIFY(text.contains(QStringLiteral("Bass (Audio library) version: ")));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    QCOMPARE(dialog.versionLabel()->text(), QStringLiteral("1.85"));
    // The icon is no link.
    QCOMPARE(dialog.iconLabel()->link(), QString());
    QCOMPARE(dialog.iconLabel()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(dialog.dataFolderButton()->toolTip(), QDir::toNativeSeparators(AppSettings::instance().GetDataFolder()));
    // A user name is shown as text, and a portable copy says so.
    const QString info = AboutDlg::informationText(QStringLiteral("<b>me</b>"), true, QStringLiteral("2.4"));
    // This is the HTML source, not the rendered text, so the user's tags must appear escaped.
    // Unescaped, the name would be shown bold and its tags would vanish.
    QVERIFY(info.contains(QStringLiteral("&lt;b&gt;me&lt;/b&gt;")));
    QVERIFY(info.contains(QStringLiteral("1.85 (Portable Version)<br>")));
}

QTEST_MAIN(TestSettingsTabs)
#include "tst_settingstabs.moc"
