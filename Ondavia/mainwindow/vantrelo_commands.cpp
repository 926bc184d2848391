// Single commands of the window's menus: the about box, favourite folders,
// the schedule list, random stations, the panel's place, restart, help and
// web site, backup and restore, the favourites' logos, and the language
// menu.
#include "mainwindow/vantrelo.h"

#include "busycursor.h"
#include "lazyicon.h"
#include "streams/appstream.h"
#include "streams/streammanager.h"
#include "desktophelpers.h"
#include "dialogs/aboutdlg.h"
#include "dialogs/foldersdlg.h"
#include "messageboxes.h"
#include "stringhelpers.h"
#include "panels/treefavoritesframe.h"
#include "dialogs/backupdlg.h"
#include "presets/favoritestations.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"
#include "presets/stationfavoritesdatabase.h"
#include "settings/serviceaddresses.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "ui_vantrelo.h"

#include <QDir>
#include <QMenu>


// ---- about ---------------------------------------------------------------------

void Vantrelo::slot_About()
{
    // Ctrl is looked at before Shift, so with both held the Ctrl path runs. Both paths return
    // before the dialog is built, and so no version check starts either.
    const Qt::KeyboardModifiers held = heldModifiers();
    if (held & Qt::ControlModifier) {
        // A test command: the time-out handling on an open stream.
        QList<AppStream *> streams;
        // The target is the first open stream that is not the current one, or the current one when
        // it is the only one open. With A current, [A, B] gives B, [A] gives A, and an empty list
        // gives no target, so nothing happens.
        m_streams->collectOpen(streams, true);
        AppStream *current = currentStream();
        AppStream *target = nullptr;
        for (AppStream *stream : qAsConst(streams)) {
            if (stream != current) {
                target = stream;
                break;
            }
        }
        if (!target && streams.size() == 1)
            target = current;
        if (target)
            slot_stream_TimedOut(target);
        return;
    }
    if (held & Qt::ShiftModifier) {
        // A test command: the current stream ends as if its station had.
        if (AppStream *current = currentStream())
            slot_bassEvent(current, 0x8070, 0);
        return;
    }
    AboutDlg dialog(this);
    // The box starts the silent look for a newer version as it opens.
    checkNewVersion(false);
    runDialog(dialog);
}

// ---- favourite folders ---------------------------------------------------------------

void Vantrelo::slot_Folders()
{
    FoldersDlg dialog(this);
    // The dialog works on the folders handed to it here. The database is first touched after it
    // was accepted, so a cancel leaves every folder as it was.
    dialog.setFolders(favoriteFolders());
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    int renamed = 0;
    QStringList failed;
    {
        // The inner block bounds the life of the busy object: it is gone before the warning box
        // and the restart prompt open.
        QT_EXT::BusyCursor busy;
        showStatusMessage(tr("Updating") + QStringLiteral("..."), 0);
        const QMap<QString, QString> changes = dialog.folderChanges();
        StationFavoritesDatabase *database = StationFavoritesDatabase::instance();
        // Without a database the loop body is never entered, so both results stay empty and
        // neither the warning nor the restart prompt appears.
        for (auto it = changes.cbegin(); database && it != changes.cend(); ++it) {
            // Only a rename the database made counts; one it refused is
            // named, and its stations stay in the old folder.
            database->clearLastError();
            // The error was cleared just before, so one found here belongs to this rename and not
            // to an earlier one. A rename that returns false and leaves no error counts neither as
            // done nor as failed.
            if (database->renameFolder(it.key(), it.value()))
                ++renamed;
            else if (database->hasLastError())
                failed << QStringLiteral("%1 - %2").arg(it.key(), database->lastError());
        }
    }
    if (!failed.isEmpty())
        QT_EXT::msgWarning(tr("These folders could not be renamed:") + QLatin1Char('\n') + failed.join(QLatin1Char('\n')));
    // One success is enough for the prompt. With three changes of which one is refused, the
    // warning names that one first, and the restart is offered afterwards for the other two.
    if (renamed > 0)
        promptRestart(false, false);
    clearStatusMessage();
}

// ---- the schedule list -----------------------------------------------------------------

void Vantrelo::slot_taskScheduler()
{
    slot_editSchedules();
}

// ---- random stations --------------------------------------------------------------------

int Vantrelo::playRandomStation(bool fromFavorites)
{
    // Each path returns 0, so the result tells a caller nothing about whether a station was found.
    // The favourites path needs no station service, which is why it comes before that check.
    if (fromFavorites) {
        FavoriteStations *favorites = favoriteStations();
        if (!favorites)
            return 0;
        // The preset starts empty and is filled by the call. An id or a name alone is enough to
        // connect; when both are still empty there was nothing to pick, and the current playback
        // is left alone.
        Preset station;
        favorites->randomStation(station);
        if (!station.stationId().isEmpty() || !station.stationName().isEmpty())
            connectPreset(station, true, true);
        return 0;
    }
    if (!m_stationService)
        return 0;
    // The flag and the indicator are set before the request goes out, so they are already in place
    // for whatever handles the reply. A result of 0 is taken as a request that was not started,
    // and both are taken back.
    setRandomStationRequested(true);
    showBusyIndicator(true);
    setStreamStatus(tr("Getting random station"), true);
    if (m_stationService->requestRandomStations(QString(), QString(), 2) == 0) {
        setRandomStationRequested(false);
        showBusyIndicator(false);
    }
    return 0;
}

void Vantrelo::slot_randomStation()
{
    // Ctrl picks from the favourites; a plain call asks the station service.
    playRandomStation((heldModifiers() & Qt::ControlModifier) != 0);
}

void Vantrelo::slot_randomStation(QAction *action)
{
    if (!action)
        return;
    // The action's data selects the source: missing or empty data means a random favourite, while
    // a text is sent to the station service as a country or a genre.
    const QVariant data = action->data();
    if (!data.isValid() || data.toString().isEmpty()) {
        playRandomStation(true);
        return;
    }
    if (!m_stationService)
        return;
    const QString text = data.toString();
    setRandomStationRequested(true);
    showBusyIndicator(true);
    setStreamStatus(tr("Getting random station"), true);
    // The program's country asks for a station of that country, anything
    // else for one of that genre or tag.
    const bool country = text == AppSettings::instance().GetAppCountry();
    // The text goes into the second argument for a country and into the first for anything else.
    // With "Norway" as the program's country, "Norway" is sent as the country and "Jazz" as the
    // genre. The comparison is exact, so "norway" would be sent as a genre.
    const int id = country ? m_stationService->requestSimilarStations(QString(), text)
                           : m_stationService->requestSimilarStations(text, QString());
    // Same rule as in playRandomStation: an id of 0 means no reply is awaited, so the flag and the
    // indicator must not stay on.
    if (id == 0) {
        setRandomStationRequested(false);
        showBusyIndicator(false);
    }
}

// ---- the panel's place ----------------------------------------------------------------------

void Vantrelo::slot_controlpanelTop()
{
    setMainPanelBottom(false);
}

void Vantrelo::slot_controlpanelBottom()
{
    setMainPanelBottom(true);
}

// ---- restart, help, web site, backup ------------------------------------------------------------

void Vantrelo::slot_restartApp()
{
    promptRestart(true, false);
}

void Vantrelo::slot_localHelp()
{
    showHelp(true);
}

void Vantrelo::slot_Website()
{
    const QString site = AppSettings::GetWebServerUrl();
    // An empty setting is caught here, since the page path alone would make no usable address; the
    // user is told which setting is missing.
    if (site.isEmpty()) {
        showMissingServiceAddress(QStringLiteral("WebServerUrl"));
        return;
    }
    openInBrowser(QT_EXT::serviceBase(site) + QStringLiteral("/ondavia.aspx"));
}

void Vantrelo::slot_helpKeyChosen(int key, int modifiers)
{
    runKeyRow(key, Qt::KeyboardModifiers(modifiers));
}

// ---- the favourites' logos ---------------------------------------------------------------------

void Vantrelo::toggleFavoriteLogos()
{
    // The setting is flipped before the reload, so that the rebuilt list can pick up the new
    // value.
    AppSettings::instance().ToggleShowLogosFavList();
    reloadFavoriteLogos();
}

void Vantrelo::reloadFavoriteLogos()
{
    // When there is no favourites panel the reload is skipped, but the setting flipped by the
    // caller stays changed.
    if (TreeFavoritesFrame *favorites = favoritesPanel())
        favorites->reloadFavorites(true);
}

// ---- languages -----------------------------------------------------------------------------------

void Vantrelo::createLanguageMenu()
{
    AppSettings &settings = AppSettings::instance();
    QDir folder(settings.GetLanguagesFolder());
    QStringList files = folder.entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Unsorted);
    // This return comes before the old menu is deleted, so a folder without language files leaves
    // an existing menu and its file list untouched.
    if (files.isEmpty())
        return;
    // Deleting the menu also takes its entry out of the View menu, so a second call does not show
    // two language menus. On the first call the pointer may be null, which delete accepts.
    delete m_languageMenu;
    QString current = settings.GetLangFile();
    if (current.isEmpty())
        current = QStringLiteral("English.lng");
    m_languageMenu = new QMenu(tr("Language"), this);
    m_languageMenu->setObjectName(QStringLiteral("languageMenu"));
    m_languageMenu->setStatusTip(tr("Select your preferred language"));
    ui->menu_View->addSeparator();
    ui->menu_View->addMenu(m_languageMenu);
    // English is offered even without a file of its own. It is appended before the list is stored,
    // so that its index is valid too.
    if (!files.contains(QStringLiteral("English.lng")))
        files.append(QStringLiteral("English.lng"));
    // The actions carry only an index into this list. The list must keep the order used in the
    // loop below, or slot_langMenu would load the wrong language.
    m_languageFiles = files;
    for (int i = 0; i < files.size(); ++i) {
        const QString &file = files.at(i);
        // The shown name ends at the first dot: "German.lng" gives "German", and "a.b.lng" would
        // give "a".
        const QString language = file.section(QLatin1Char('.'), 0, 0);
        QAction *action = m_languageMenu->addAction(language);
        action->setCheckable(true);
        action->setData(i);
        // The language's flag, from the countries table when the menu first
        // shows it (the table is read at its first use).
        action->setIcon(QT_EXT::lazyIcon([language] {
            // The lambda runs after the loop has moved on, hence its own copy of the language
            // name. A language without a country in the table gets an empty icon.
            const NS_COUNTRIES::CountryApp *country
                = AppSettings::instance().GetCountriesFile().findCountry(CLangManager::languages(language));
            return country ? country->flagIcon() : QIcon();
        }));
        // The match is by exact file name. If the stored file is not in the list, no entry is
        // ticked and the menu itself gets no flag.
        if (file == current) {
            action->setChecked(true);
            m_languageMenu->setIcon(action->icon());
        }
    }
    wireSlot(m_languageMenu, &QMenu::triggered, &Vantrelo::slot_langMenu, "slot_langMenu");
}

void Vantrelo::slot_langMenu(QAction *action)
{
    if (!action || !m_languageMenu)
        return;
    // An index outside the list yields an empty name, and the choice is then dropped before any
    // tick or setting changes.
    const QString file = m_languageFiles.value(action->data().toInt());
    if (file.isEmpty())
        return;
    // The actions are in no exclusive group, so a click toggles just its own tick. Clearing all
    // and then ticking the chosen one keeps a single tick, also when the current language is
    // clicked again and the click had just unticked it.
    for (QAction *each : m_languageMenu->actions())
        each->setChecked(false);
    action->setChecked(true);
    // The file name must be stored first, because slot_Lang takes no argument and reads it back
    // from the settings.
    AppSettings::instance().SetLangFile(file);
    slot_Lang();
    promptRestart(false, false);
}

void Vantrelo::slot_Lang()
{
    AppSettings &settings = AppSettings::instance();
    CLangManager::instance().load(settings.GetLanguageFilePath(settings.GetLangFile()));
}
