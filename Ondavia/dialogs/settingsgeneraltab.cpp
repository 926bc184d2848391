/*
 * Builds the General settings page and moves its values between the widgets and the shared
 * AppSettings instance. A table ties check boxes to pairs of getters and setters by object name,
 * so load() and save() walk the same rows and then treat the remaining widgets one by one. The
 * constructor creates the widgets, sets their ranges and reads a few values itself; load() has to
 * follow it to fill in the rest. Clicks on check boxes only enable or disable dependent controls,
 * and their state reaches the settings through save().
 */
#include "settingsgeneraltab.h"

#include "buttonutils.h"
#include "hotkey.h"
#include "menurunner.h"
#include "sethotkeydlg.h"
#include "settings/appsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

// Each row joins an object name to a getter and a setter, and load() and save() both walk this
// list. A new plain on/off option needs a row here and an addCheck() call with the same name;
// without the row its box is neither filled nor stored. The pop-up orientation and the Last.fm API
// box have no row, because load() and save() handle them separately.
const QList<SettingsGeneralTab::BoolRow> &SettingsGeneralTab::boolRows()
{
    // Built on the first call and shared by every page after that; the rows hold member pointers,
    // not an object, so the caller supplies the settings instance.
    static const QList<BoolRow> rows = {
        {"chkMinimizeToSysTray", &AppSettings::GetMinimizeToTray, &AppSettings::SetMinimizeToTray},
        {"chkShowNewTrackPopup", &AppSettings::GetShowNewTrackMessage, &AppSettings::SetShowNewTrackMessage},
        {"chkShowFavListLogos", &AppSettings::GetShowLogosFavList, &AppSettings::SetShowLogosFavList},
        {"chkShowSpectrumBarsMain", &AppSettings::GetShowSpectrumBars, &AppSettings::SetShowSpectrumBars},
        {"chkShowSpectrumBarsMini", &AppSettings::GetShowSpectrumBarsMP, &AppSettings::SetShowSpectrumBarsMP},
        {"chkAllowMultipleStreams", &AppSettings::GetMultipleStreams, &AppSettings::SetMultipleStreams},
        {"chkAutoVolume", &AppSettings::GetAutoVolume, &AppSettings::SetAutoVolume},
        {"chkStationVolume", &AppSettings::GetStationVolume, &AppSettings::SetStationVolume},
        {"chkAutoCheckNewVersion", &AppSettings::GetAutoCheckNewVersion, &AppSettings::SetAutoCheckNewVersion},
        {"chkSortPresetMenu", &AppSettings::GetSortQuickPresetMenu, &AppSettings::SetSortQuickPresetMenu},
        {"chkQuickPresetsAsPopular", &AppSettings::GetQuickPresetsAsMostPopular,
         &AppSettings::SetQuickPresetsAsMostPopular},
        {"chkAddTopStationsTooolbar", &AppSettings::GetAddTopStationsToolbar, &AppSettings::SetAddTopStationsToolbar},
        {"chkShowWin7ToolBar", &AppSettings::GetCreateWin7ToolBar, &AppSettings::SetCreateWin7ToolBar},
        {"chkStationListExpanded", &AppSettings::GetStationListExpanded, &AppSettings::SetStationListExpanded},
        {"chkStationListFavsExpanded", &AppSettings::GetStationListFavsExpanded,
         &AppSettings::SetStationListFavsExpanded},
        {"chkDownloadCoverArt", &AppSettings::GetDownloadCoverArt, &AppSettings::SetDownloadCoverArt},
        {"chkShowWeather", &AppSettings::GetShowWeather, &AppSettings::SetShowWeather},
        {"chkHideMainWindowScheduled", &AppSettings::GetHideMainWindowScheduled,
         &AppSettings::SetHideMainWindowScheduled},
    };
    return rows;
}

// The object name is the key under which checkBox() finds the box again, so it must be unique on
// this page. The box becomes a child of m_checkArea, which therefore has to exist before the first
// call; placing it in the layout is left to the caller.
QCheckBox *SettingsGeneralTab::addCheck(const char *object, const QString &text)
{
    auto *box = new QCheckBox(text, m_checkArea);
    box->setObjectName(QLatin1String(object));
    return box;
}

// Searches the child widgets at any depth, which it needs because the boxes sit inside the scroll
// area. The result is null when no check box has that name, so callers test it before use.
QCheckBox *SettingsGeneralTab::checkBox(const char *object) const
{
    return findChild<QCheckBox *>(QLatin1String(object));
}

SettingsGeneralTab::SettingsGeneralTab(QWidget *parent)
    : BaseSettingsTab(parent)
{
    setObjectName(QStringLiteral("SettingsGeneralTab"));
    // The settings are read here as well as in load(): the start-up choice, the top-stations
    // controls, the proxy and the Last.fm user are filled by this constructor only.
    AppSettings &settings = AppSettings::instance();
    auto *grid = new QGridLayout(this);

    m_lblStartUp = new QLabel(tr("On Startup:"), this);
    m_lblStartUp->setObjectName(QStringLiteral("lblStartUp"));
    m_cbStartUp = new QComboBox(this);
    m_cbStartUp->setObjectName(QStringLiteral("cbStartUp"));
    m_lblStartUp->setBuddy(m_cbStartUp);
    grid->addWidget(m_lblStartUp, 0, 0);
    grid->addWidget(m_cbStartUp, 0, 1);

    // The check boxes scroll when the panel is narrower than they are.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("checkScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the scroll area stretch its content to the viewport, so the column of options uses the
    // full width.
    scroll->setWidgetResizable(true);
    m_checkArea = new QWidget(scroll);
    m_checkArea->setObjectName(QStringLiteral("checkArea"));
    auto *checks = new QGridLayout(m_checkArea);
    checks->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_checkArea);
    grid->addWidget(scroll, 1, 0, 1, 2);
    grid->setRowStretch(1, 1);
    QCheckBox *const minimize = addCheck("chkMinimizeToSysTray", tr("Minimize to system tray"));
    QCheckBox *const popup = addCheck("chkShowNewTrackPopup", tr("Show new track popup window"));
    m_chkShowPopupHorz = addCheck("chkShowPopupHorz", tr("Show new track popup horizontally"));
    QCheckBox *const logos = addCheck("chkShowFavListLogos", tr("Show station logos in favorites list"));
    QCheckBox *const barsMain = addCheck("chkShowSpectrumBarsMain", tr("Show spectrum bars in main panel"));
    QCheckBox *const barsMini = addCheck("chkShowSpectrumBarsMini", tr("Show spectrum bars in mini panel"));
    QCheckBox *const multiple = addCheck("chkAllowMultipleStreams", tr("Allow multiple stations"));
    QCheckBox *const autoVolume = addCheck("chkAutoVolume", tr("Dynamic volume boost"));
    autoVolume->setToolTip(tr("Try to boost the sound for low volume stations"));
    QCheckBox *const stationVolume = addCheck("chkStationVolume", tr("Use separate volume for each active station"));
    QCheckBox *const newVersion = addCheck("chkAutoCheckNewVersion", tr("Automatically check for new version"));
    QCheckBox *const sortMenu = addCheck("chkSortPresetMenu", tr("Sort preset menu"));
    QCheckBox *const popular = addCheck("chkQuickPresetsAsPopular", tr("Set quick presets as most popular"));
    popular->setToolTip(tr("Use this to show the top most popular stations in the quick presets"));
    QCheckBox *const topStations = addCheck("chkAddTopStationsTooolbar", tr("Add top stations to toolbar"));
    m_sbTopStationsToolbar = new QSpinBox(m_checkArea);
    m_sbTopStationsToolbar->setObjectName(QStringLiteral("sbTopStationsToolbar"));
    // Set before the stored count is put in further down, because a spin box clamps to the range
    // it has at that moment: a stored 0 shows as 1, a stored 25 as 10.
    m_sbTopStationsToolbar->setRange(1, 10);
    m_btTopStationsToolbarSet = new QPushButton(tr("Set"), m_checkArea);
    m_btTopStationsToolbarSet->setObjectName(QStringLiteral("btTopStationsToolbarSet"));
    QCheckBox *const win7 = addCheck("chkShowWin7ToolBar", tr("Show taskbar buttons (Windows 7 only)"));
    QCheckBox *const expanded = addCheck("chkStationListExpanded", tr("Show search groups expanded"));
    QCheckBox *const favsExpanded = addCheck("chkStationListFavsExpanded", tr("Show favorite groups expanded"));
    QCheckBox *const cover = addCheck("chkDownloadCoverArt", tr("Show cover art"));
    QCheckBox *const weather = addCheck("chkShowWeather", tr("Show weather panel"));
    QCheckBox *const hideScheduled =
        addCheck("chkHideMainWindowScheduled", tr("Hide main window when started by a scheduled task"));
    // This desktop has no taskbar buttons: the box is not shown, its
    // setting stays as it is stored.
    win7->hide();

    // One column: every option's text in full, whatever the language; the
    // top stations' count and its button under their option.
    const QList<QWidget *> options = {minimize, popup, m_chkShowPopupHorz, logos, barsMain, barsMini,
                                      multiple, autoVolume, stationVolume, newVersion, sortMenu, popular,
                                      topStations, expanded, favsExpanded, cover, weather, hideScheduled};
    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(20, 0, 0, 0);
    topRow->addWidget(m_sbTopStationsToolbar);
    topRow->addWidget(m_btTopStationsToolbarSet);
    topRow->addStretch();
    // Counts grid rows, not options, since the top-stations option takes two. That option is the
    // thirteenth in the list and gets row 12, its count and button get row 13, and the next option
    // goes to row 14.
    int optionRow = 0;
    for (QWidget *option : options) {
        checks->addWidget(option, optionRow++, 0);
        if (option == topStations)
            checks->addLayout(topRow, optionRow++, 0);
    }
    // The options scroll up and down only: the page is as wide as the
    // column, so no option is cut at its right edge.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the options are in the layout, as the size hint comes from them. The scroll
    // bar's width is included because the bar takes its room from the viewport: a 300 pixel column
    // with a 16 pixel bar and no frame needs 316.
    scroll->setMinimumWidth(m_checkArea->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width()
                            + 2 * scroll->frameWidth());

    m_lblProxy = new QLabel(tr("Proxy string in the form \nuser:password@server:port"), this);
    m_lblProxy->setObjectName(QStringLiteral("lblProxy"));
    m_teProxy = new QLineEdit(this);
    m_teProxy->setObjectName(QStringLiteral("teProxy"));
    m_lblProxy->setBuddy(m_teProxy);
    grid->addWidget(m_lblProxy, 2, 0);
    grid->addWidget(m_teProxy, 2, 1);

    m_lblMiniPlayerOpacity = new QLabel(tr("Mini Player Opacity"), this);
    m_lblMiniPlayerOpacity->setObjectName(QStringLiteral("lblMiniPlayerOpacity"));
    m_sbMiniPlayerOpacity = new QDoubleSpinBox(this);
    m_sbMiniPlayerOpacity->setObjectName(QStringLiteral("sbMiniPlayerOpacity"));
    grid->addWidget(m_lblMiniPlayerOpacity, 3, 0);
    grid->addWidget(m_sbMiniPlayerOpacity, 3, 1);

    m_lblScheduleDelaySecs = new QLabel(tr("Schedule Delay Seconds"), this);
    m_lblScheduleDelaySecs->setObjectName(QStringLiteral("lblScheduleDelaySecs"));
    m_sbScheduleDelaySecs = new QSpinBox(this);
    m_sbScheduleDelaySecs->setObjectName(QStringLiteral("sbScheduleDelaySecs"));
    grid->addWidget(m_lblScheduleDelaySecs, 4, 0);
    grid->addWidget(m_sbScheduleDelaySecs, 4, 1);

    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *lastFM = new QHBoxLayout(m_groupBox);
    m_btSetLastFMUser = new QPushButton(tr("Set Last.FM user"), m_groupBox);
    m_btSetLastFMUser->setObjectName(QStringLiteral("btSetLastFMUser"));
    m_lblLastFMUsername = new QLabel(m_groupBox);
    m_lblLastFMUsername->setObjectName(QStringLiteral("lblLastFMUsername"));
    m_chkUseLastfmAPI = new QCheckBox(tr("Use LastFM API"), m_groupBox);
    m_chkUseLastfmAPI->setObjectName(QStringLiteral("chkUseLastfmAPI"));
    lastFM->addWidget(m_btSetLastFMUser);
    lastFM->addWidget(m_lblLastFMUsername, 1);
    lastFM->addWidget(m_chkUseLastfmAPI);
    grid->addWidget(m_groupBox, 5, 0, 1, 2);

    m_btSetHotkeys = new QPushButton(tr("Set Hotkeys"), this);
    m_btSetHotkeys->setObjectName(QStringLiteral("btSetHotkeys"));
    grid->addWidget(m_btSetHotkeys, 6, 0);

    // 1. The start-up choice, connected once it is filled.
    m_cbStartUp->addItem(tr("Do nothing"), 0);
    // The item data, not the row, carries the meaning: 1 starts the last station, 0 does nothing.
    // Adding the first item already makes it current and emits currentIndexChanged, so a
    // connection made earlier would store "Do nothing" before the setting is read.
    m_cbStartUp->addItem(tr("Start last played station"), 1);
    if (settings.GetStartLastPlayedStation()) {
        const int index = m_cbStartUp->findData(1);
        if (index >= 0)
            m_cbStartUp->setCurrentIndex(index);
    }
    connect(m_cbStartUp, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SettingsGeneralTab::slot_startupChanged);

    // 2.
    addEllipsis(m_btSetHotkeys);
    addEllipsis(m_btSetLastFMUser);

    // 3. The buttons whose clicks the tab hears, with their mnemonics.
    const QList<QAbstractButton *> buttons = {
        barsMain, barsMini, topStations, multiple, newVersion, minimize, popup, sortMenu,
        m_chkShowPopupHorz, stationVolume, logos, autoVolume, win7, popular, expanded, favsExpanded,
        cover, weather, hideScheduled, m_chkUseLastfmAPI, m_btTopStationsToolbarSet, m_btSetLastFMUser,
        m_btSetHotkeys};
    // Uses clicked, which setChecked() does not emit, so filling the boxes in load() never runs
    // onCheckClicked(). That is why the enabled states are also set directly in this constructor.
    // The two buttons with a slot of their own pass through here too, and onCheckClicked() ignores
    // them because they are no check boxes.
    for (QAbstractButton *button : buttons)
        connect(button, &QAbstractButton::clicked, this, &SettingsGeneralTab::slot_checkClicked);
    QT_EXT::ButtonUtils().assignMnemonics(buttons);
    setCheckButtons(buttons);

    // 4.
    connect(m_btSetLastFMUser, &QPushButton::clicked, this, &SettingsGeneralTab::slot_setLastFMUser);
    connect(m_btSetHotkeys, &QPushButton::clicked, this, &SettingsGeneralTab::slot_setHotkeys);

    // 5.
    const bool top = settings.GetAddTopStationsToolbar();
    // Gives the count and its button the state that onCheckClicked() later keeps in step with the
    // option's box.
    m_sbTopStationsToolbar->setEnabled(top);
    m_btTopStationsToolbarSet->setEnabled(top);
    m_sbTopStationsToolbar->setValue(int(settings.GetTopStationsToolbar()));

    // 6.
    m_sbScheduleDelaySecs->setRange(0, 60);
    m_teProxy->setText(settings.GetProxy());
    // Opacity is a fraction from 0 to 1. The spin box keeps its default of two decimals, so a
    // stored 0.333 shows as 0.33 and is written back that way.
    m_sbMiniPlayerOpacity->setRange(0.0, 1.0);
    m_sbMiniPlayerOpacity->setSingleStep(0.05);

    // 7.
    QString digest;
    settings.GetLastFMLogin(m_lastFMUser, digest);
    m_lblLastFMUsername->setText(m_lastFMUser);

    // 8.
    topStations->setToolTip(tr("Will add your 1-10 most popular stations to the main toolbar"));
    multiple->setToolTip(tr("Allow more than one station to be played"));
    barsMain->setText(tr("Show peakmeters in main window"));

    // 9.
    updateControls();
}

// Fills the widgets that the constructor left empty. It can run again to show the stored state
// anew, but it does not touch the start-up choice, the top-stations count, the proxy or the user
// name.
void SettingsGeneralTab::load()
{
    AppSettings &settings = AppSettings::instance();
    for (const BoolRow &row : boolRows()) {
        if (QCheckBox *box = checkBox(row.object))
            box->setChecked((settings.*row.get)());
    }
    // The orientation is a number, not a boolean: 1 ticks the box and any other value leaves it
    // clear. Since save() writes 1 or 2, a stored 0 becomes 2 with the next save.
    m_chkShowPopupHorz->setChecked(settings.GetPopupInfoOrientation() == 1);
    m_chkUseLastfmAPI->setChecked(settings.UseLastFMSessionAuth());
    m_sbMiniPlayerOpacity->setValue(settings.GetMiniPlayerOpacity());
    m_sbScheduleDelaySecs->setValue(settings.GetScheduleDelaySecs());
}

// Writes the page's values without asking anything. canAccept() calls it, and SettingsPanel calls
// it once more after that, so a second run straight after the first must do no harm.
void SettingsGeneralTab::save()
{
    AppSettings &settings = AppSettings::instance();
    // Without a current item the data would read as 0 and switch the start-up option off, so the
    // stored choice is left alone then.
    if (m_cbStartUp->currentIndex() >= 0)
        settings.SetStartLastPlayedStation(m_cbStartUp->currentData().toInt() != 0);
    settings.SetScheduleDelaySecs(m_sbScheduleDelaySecs->value());
    for (const BoolRow &row : boolRows()) {
        if (QCheckBox *box = checkBox(row.object))
            (settings.*row.set)(box->isChecked());
    }
    settings.SetPopupInfoOrientation(m_chkShowPopupHorz->isChecked() ? 1 : 2);
    // Written only when it changed: the stored password is sealed anew on
    // every write.
    const QString proxy = m_teProxy->text();
    if (proxy != settings.GetProxy())
        settings.SetProxy(proxy);
    settings.SetMiniPlayerOpacity(m_sbMiniPlayerOpacity->value());
    settings.SetUseLastFMSessionAuth(m_chkUseLastfmAPI->isChecked());
    // The spin box holds 1 to 10, so the conversion to unsigned cannot wrap.
    settings.SetTopStationsToolbar(uint(m_sbTopStationsToolbar->value()));
    // Has to come after the writes, because updateControls() looks at the stored settings and not
    // at the boxes.
    updateControls();
}

// This page never refuses. Its values are already written when it returns, so they stay stored
// even if a later page keeps the panel open.
bool SettingsGeneralTab::canAccept()
{
    save();
    return true;
}

// Sorting the preset menu can be chosen only while the quick presets are not the most popular
// stations. The stored setting decides here; onCheckClicked() applies the same rule to the box's
// unsaved state.
void SettingsGeneralTab::updateControls()
{
    if (QCheckBox *sortMenu = checkBox("chkSortPresetMenu"))
        sortMenu->setEnabled(!AppSettings::instance().GetQuickPresetsAsMostPopular());
}

// Stores the choice at once, so cancelling the panel does not undo it. An index of -1 has no data,
// reads as 0 and so stores false.
void SettingsGeneralTab::slot_startupChanged(int index)
{
    AppSettings::instance().SetStartLastPlayedStation(m_cbStartUp->itemData(index).toInt() == 1);
    updateControls();
}

void SettingsGeneralTab::slot_checkClicked()
{
    // sender() is known only while a signal is being delivered; a direct call gives null, which
    // onCheckClicked() turns away.
    onCheckClicked(sender());
}

// Adjusts the controls that depend on a box just clicked and stores nothing. Boxes are told apart
// by object name, so a name changed here must also change in boolRows() and in the constructor,
// including the unusual spelling of "chkAddTopStationsTooolbar".
void SettingsGeneralTab::onCheckClicked(QObject *button)
{
    if (!button)
        return;
    auto *box = qobject_cast<QCheckBox *>(button);
    if (!box)
        return;
    if (box->objectName() == QLatin1String("chkAddTopStationsTooolbar")) {
        m_sbTopStationsToolbar->setEnabled(box->isChecked());
        m_btTopStationsToolbarSet->setEnabled(box->isChecked());
    } else if (box->objectName() == QLatin1String("chkQuickPresetsAsPopular")) {
        // Ticking the popular option disables sorting and clearing it enables sorting again; the
        // tick of the sort box itself is kept.
        if (QCheckBox *sortMenu = checkBox("chkSortPresetMenu"))
            sortMenu->setEnabled(!box->isChecked());
    }
}

// Asks for the user name, offering the current one. Cancel changes nothing, while OK stores the
// name at once and clears the password and session key even if the name is unchanged.
void SettingsGeneralTab::slot_setLastFMUser()
{
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("lastFMUserInput"));
    input.setWindowTitle(QCoreApplication::translate("general", "Username"));
    input.setLabelText(QCoreApplication::translate("general", "LastFM"));
    input.setTextEchoMode(QLineEdit::Normal);
    input.setTextValue(m_lastFMUser);
    if (input.exec() != QDialog::Accepted)
        return;
    const QString name = input.textValue();
    AppSettings &settings = AppSettings::instance();
    // A user given anew signs in anew: no password, no session key.
    settings.SetLastFMLogin(name, QString());
    settings.SetLastFMSessionKey(QString());
    // Kept so that the next opening of the input starts with this name.
    m_lastFMUser = name;
    m_lblLastFMUsername->setText(name);
}

// One button serves two hotkeys: a menu at the mouse pointer picks which one, then the dialog
// edits it. The settings hold a hotkey as text, so it is parsed before the dialog and turned back
// into text after OK, when it is stored at once.
void SettingsGeneralTab::slot_setHotkeys()
{
    QMenu menu(this);
    QAction *trayMenu = menu.addAction(tr("Show tray menu"));
    QAction *nextStream = menu.addAction(tr("Next stream"));
    QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
    // A null result ends here as well. Past this point the choice is one of the two actions, so
    // not being the tray menu means the next stream.
    if (chosen != trayMenu && chosen != nextStream)
        return;
    AppSettings &settings = AppSettings::instance();
    const bool isMenu = chosen == trayMenu;
    QT_EXT::Hotkey current;
    current.fromString(isMenu ? settings.GetMenuHotkey() : settings.GetStreamHotkey());
    QT_EXT::SetHotkeyDlg dialog(this);
    dialog.setHotkey(current);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString text = dialog.hotkey().toString();
    if (isMenu)
        settings.SetMenuHotkey(text);
    else
        settings.SetStreamHotkey(text);
}
