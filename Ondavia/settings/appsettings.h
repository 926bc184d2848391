#pragma once

#include "settings/appsettingskeys.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>

class ColorInfo;
class SearchHistory;
template <typename T> class QSharedPointer;
class CustomWebSites;
class SpectrumSettings;
class QDockWidget;
class QFont;
class QMainWindow;
class QObject;
class QSplitter;
class QTreeView;
class QWidget;
class UserInfo;
namespace NS_COUNTRIES { class CCountriesFile; }

// Turns user text (a station, profile or search name) into a file or folder
// name, in place: line feeds, carriage returns and tabs are dropped, and each of
// < > : " / \ | ? * % becomes "-". Nothing else changes.
void validFileName(QString &text);
// validFileName, then every "@" removed.
void validFolderName(QString &text);
// Deletes a file or a folder tree (with the flag: only an empty folder).
void removePath(const QString &path, bool onlyEmptyFolder = false);
// The text followed by ".".
QString appendFullStop(const QString &text);

// The settings of the main program: one INI file, <data folder>/Quenvale/Ondavia.ini
// (or <data folder>/<profile>/Ondavia.ini while a profile is in force), the data
// and media folders, and the objects the program shares through it. On the GUI
// thread the accessors share one QSettings on the file in force, kept open
// (opening one checks the file on disk, and the window's start reads a few
// hundred values); other threads open a short-lived one each time. Every write
// is in the file when the call returns. Nothing but the data folder and the
// flag paths is cached.
class AppSettings
{
public:
    // Where the program runs. Empty fields take the real values (the folder of
    // the files shipped with the program, shippedFilesFolder of the
    // executable's folder; /usr, /usr/local and /opt as the system prefixes).
    struct Environment {
        QString programFolder;
        QStringList systemPrefixes;
    };

    static AppSettings &instance();
    // Replaces the process-wide instance (tests build one over a temporary home).
    static void installInstance(std::unique_ptr<AppSettings> settings);

    explicit AppSettings(const Environment &environment = Environment());
    ~AppSettings();
    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    static const char *organizationName() { return "Quenvale"; }
    static const char *applicationName() { return "Ondavia"; }

    // ---- store -------------------------------------------------------------
    CustomWebSites &GetCustomWebSites();
    // The shipped countries table, read at its first use.
    NS_COUNTRIES::CCountriesFile &GetCountriesFile();
    QString GetSettingsFileName() const;
    // The copy of the settings file made once, beside it ("Ondavia.bak");
    // empty when the settings file is no ".ini".
    QString GetSettingsBackupFileName() const;
    void BackupSettingsFile() const;
    // Seals every secret the settings file and its backup hold in clear and
    // makes both readable by their owner only (done at every start).
    void SealPlainSecrets();
    static void RestrictSettingsFile(const QString &path);
    void RestoreSettingsFile() const;
    QString GetBackupFolder() const;
    void SetBackupFolder(const QString &folder);
    void UseUserSettings(const QString &commonSettingsFile, const UserInfo &user);

    // ---- program folder ----------------------------------------------------
    // The program folder holds what comes with the program (languages, help,
    // HTML templates, template databases). A build or an unpacked copy keeps
    // it beside the executable; an installation keeps it in
    // <prefix>/share/ondavia while the executable lies in <prefix>/bin. Given
    // the executable's folder, the folder of the installation's files when it
    // exists there, else that folder itself.
    static QString shippedFilesFolder(const QString &executableFolder);
    QString GetAppFolder() const;
    QString GetAppFilePath(const QString &name, bool quoted = false) const;
    QString GetLanguagesFolder() const;
    QString GetLanguageFilePath(const QString &name) const;
    QString GetHelpFolder() const;
    QString GetHelpFilePath(const QString &name) const;
    QString GetStartHelpPath() const;
    QString GetManualPath() const;
    QString GetHtmlFolder() const;
    QString GetHtmlFilePath(const QString &name) const;

    // ---- resources and the makers' web server ------------------------------
    static QString GetResourcePath(const QString &name);
    static QString GetFlagsResourcePath(const QString &name);
    // The makers' web server ("WebServerUrl", no built-in value); the
    // addresses on it are empty while it is.
    static QString GetWebServerUrl();
    static void SetWebServerUrl(const QString &url);
    static QString GetWebImagesFolderUrl();
    static QString GetWebImageUrl(const QString &name);
    static QString GetFlagsFolder(const QString &name);
    QString GetFlagPath(const QString &country, bool builtIn);
    static QString GetOnlineHelpUrl();
    static QString GetOnlineApplicationHelpUrl();

    // ---- data folder -------------------------------------------------------
    bool IsPortable() const { return m_portable; }
    void DetectPortable();
    // Portable only when the user asked for it: the program folder holds a
    // file named "portable", or the settings file of a portable set-up (a
    // data folder kept in the program folder before stays in use). An
    // installed program (shippedFilesFolder) is never portable.
    static bool isPortableFolder(const QString &programFolder);
    // <XDG data home>/Ondavia/Data
    static QString GetUserDataFolder();
    // The folder used while no DataFolder is chosen: the program folder when
    // portable, else the user's data folder.
    QString GetDefaultDataFolder() const;
    // Where the settings files are: the program folder when portable, else
    // <XDG config home>/Ondavia (the common file "Quenvale/Ondavia.ini", a
    // profile's "<profile>/Ondavia.ini"), whatever data folder is chosen.
    QString GetSettingsFolder() const;
    QString GetDataFolder();
    void ChangeDataFolder(const QString &folder);
    QString GetDataFilePath(const QString &name);
    QString GetWebsitesFile();
    QString GetWishListFile();
    QString GetDatabaseFolder();
    QString GetDatabaseFilePath(const QString &name);
    QString GetDatabasePath(const QString &databaseName);
    // Files the program can fetch or make again (service replies, downloaded
    // logos, cover art, temporary files) lie in the cache folder: "Ondavia"
    // in the user's cache folder (XDG_CACHE_HOME), "Cache" in the data
    // folder of a portable copy. Nothing a user would miss lies there.
    QString GetCacheFolder();
    QString GetCacheFilePath(const QString &name);
    QString GetCacheLocation();
    QString GetLogosFolder();
    QString GetLogoFilePath(const QString &name);
    // Downloaded logos: "Logos" in the cache folder.
    QString GetLogoCacheFolder();
    QString GetLogoCacheFilePath(const QString &name);
    // A logo file of that name: the logos folder's own when there is one
    // (the user's pictures and earlier downloads), else the downloaded one
    // in the cache, whether or not that exists.
    QString FindLogoFile(const QString &name);
    QString GetAudioLogoFolder();
    QString GetVideoLogoFolder();
    QString GetNewLogoPath();
    void SetNewLogoPath(const QString &folder);
    QString GetDownloadsFolder();
    QString GetDownloadsFilePath(const QString &name);
    QString GetPlaylistsFolder();

    // ---- recordings folders ------------------------------------------------
    QString GetMusicRecordingsFolder();
    QString GetVideoRecordingsFolder();
    void SetMusicRecordingsFolder(const QString &folder);
    void SetVideoRecordingsFolder(const QString &folder);
    QString GetMusicRecordingsSubfolder(const QString &subfolder);
    QString GetVideoRecordingsSubfolder(const QString &subfolder);
    QString GetRecordingsFolderSetting(const QString &key, const QString &subfolder);
    QString GetDefaultMusicFolder(bool create);
    QString GetDefaultVideoFolder(bool create);

    // ---- window and view state ------------------------------------------------
    struct SplitterPane {
        int size = 0;
        bool visible = true;
    };
    void RestoreWindowGeometry(QWidget *widget);
    void SaveWindowGeometry(QWidget *widget);
    QByteArray RestoreTreeState(const QObject *object) const;
    void SaveTreeState(QTreeView *tree);
    void RemoveTreeState(const QObject *object);
    void RestoreMainWindowState(QMainWindow *window);
    void SaveMainWindowState(QMainWindow *window);
    void RestoreDockState(QSplitter *splitter);
    void SaveDockState(QSplitter *splitter);
    void RestoreDockFloating(QDockWidget *dock);
    void SaveDockFloating(QDockWidget *dock);
    void RestoreSplitter(const QObject *object, QList<int> &sizes, QList<SplitterPane> &panes, bool defaultVisible);
    void SaveSplitter(QSplitter *splitter, const QList<SplitterPane> &panes);
    void SaveSplitter(QSplitter *splitter);
    // The tool bar manager's state (version 0) under "toolBarsState" and the
    // window's under "docksState". Any manager with saveState(int) and
    // restoreState(QByteArray, int) will do.
    template <class ToolBarManager>
    void RestoreToolBars(ToolBarManager *manager, QMainWindow *window)
    {
        const QByteArray toolBars = readValue(QStringLiteral("toolBarsState")).toByteArray();
        if (manager)
            manager->restoreState(toolBars, 0);
        restoreWindowState(window, QStringLiteral("docksState"), 0);
    }
    template <class ToolBarManager>
    void SaveToolBars(ToolBarManager *manager, QMainWindow *window)
    {
        if (manager)
            writeValue(QStringLiteral("toolBarsState"), manager->saveState(0));
        saveWindowState(window, QStringLiteral("docksState"), 0);
    }
    void GetFont(QFont &font, int kind) const;
    void SetFont(const QFont &font, int kind);
    bool GetAppFont(QFont &font) const;
    void SetAppFont(const QFont &font);
    void ClearAppFont();
    bool GetLyricsFont(QFont &font) const;
    void SetLyricsFont(const QFont &font);

    // ---- plain keys (tables in appsettingskeys.h) ---------------------------
#define ONDAVIA_DECLARE_BOOL_KEY(Key, Default)                                                     \
    bool Get##Key() const;                                                                         \
    void Set##Key(bool value);                                                                     \
    bool Toggle##Key();
    ONDAVIA_SETTINGS_BOOL_KEYS(ONDAVIA_DECLARE_BOOL_KEY)
#undef ONDAVIA_DECLARE_BOOL_KEY

#define ONDAVIA_DECLARE_VALUE_KEY(Key, Type, Default)                                              \
    Type Get##Key() const;                                                                         \
    void Set##Key(const Type &value);
    ONDAVIA_SETTINGS_VALUE_KEYS(ONDAVIA_DECLARE_VALUE_KEY)
#undef ONDAVIA_DECLARE_VALUE_KEY

    // ---- core keys -----------------------------------------------------------
    QString GetKeyboardShortcut(int n) const;
    // The key shortcut n (1 to 10) has on a fresh file; empty for another n.
    static QString DefaultKeyboardShortcut(int n);
    void SetKeyboardShortcut(int n, const QString &shortcut);
    QString GetEQPresetValues(const QString &presetName) const;
    void SetEQPresetValues(const QString &presetName, const QString &values);
    void SetRefreshDate();
    bool HasRefreshDate() const;
    bool GetRefreshDate(QDate &date) const;
    bool CanEditStationsOnline() const { return false; }
    struct LanguageEntry {
        QString code;
        QString name;
    };
    LanguageEntry GetLanguageEntry(const QString &id) const;
    void SetLanguageEntry(const LanguageEntry &entry, const QString &id);

    // ---- lists, sort orders and per-view keys -----------------------------------
    using SavedSearches = QList<QSharedPointer<SearchHistory>>;
    void GetSearchHistory(SavedSearches &list) const;
    void SetSearchHistory(const SavedSearches &list);
    void ClearSearchHistory();
    void GetWebsites(SavedSearches &list) const;
    void SetWebsites(const SavedSearches &list);
    void ClearWebsites();
    QStringList GetListCountries(const QString &listName = QString()) const;
    void SetListCountries(const QStringList &countries, const QString &listName = QString());
    void AddListCountry(const QString &country, const QString &listName = QString());
    void GetStationSortInfo(const QString &viewName, int &kind, int &order) const;
    void SetStationSortInfo(const QString &viewName, int kind, int order);
    bool GetTreeExpandLastCol(const QObject *tree) const;
    bool ToggleTreeExpandLastCol(const QObject *tree);

    // ---- theme and colours ----------------------------------------------------
    struct ThemeColorNames {
        QString back;
        QString fore;
        QString accent;
    };
    // Theme 1 or less: "#3477AF", "white", "orange"; 2 (dark): "#595959",
    // "#e5e5e5", "orange"; above 2 the record is left as it is.
    void GetThemeColorNames(ThemeColorNames &names) const;
    // Replaces every "{BACK_COLOR}" and "{FORE_COLOR}" with the theme's colours.
    void ApplyThemeColors(QString &text) const;
    void GetThemeColorInfo(ColorInfo &colors) const;
    // The theme's style sheet of a kind (theme 0: the stored StyleTheme; 2 is dark).
    QString GetStyleSheet(int kind, int theme = 0) const;
    void GetPeakMeterColors(ColorInfo &colors) const;
    void SetPeakMeterColors(const ColorInfo &colors);
    void GetDashboardColors(ColorInfo &colors) const;
    void SetDashboardColors(const ColorInfo &colors);
    void GetTrackBarColors(ColorInfo &colors) const;
    void SetTrackBarColors(const ColorInfo &colors);
    // "StationListColorBG"/"StationListColorFG", the theme's colours when unset.
    void GetStationListColors(ColorInfo &colors) const;
    void SetStationListColors(const ColorInfo &colors);
    void GetStationListAltColors(ColorInfo &colors) const;
    void SetStationListAltColors(const ColorInfo &colors);
    void GetStationListHeaderColors(ColorInfo &colors) const;
    void SetStationListHeaderColors(const ColorInfo &colors);
    void GetStationListNameColors(ColorInfo &colors) const;
    void SetStationListNameColors(const ColorInfo &colors);
    void ResetColors();
    SpectrumSettings GetSpectrumSettings() const;
    SpectrumSettings GetSpectrumSettingsMP() const;
    void SetSpectrumSettings(const SpectrumSettings &spectrum);
    void SetSpectrumSettingsMP(const SpectrumSettings &spectrum);

    // ---- dated checks and computed answers -----------------------------------
    bool IsCleanUpOn() const;
    bool IsCleanUpDue() const;
    bool IsOnlineBackupDue() const;
    bool UseMultipleStreams() const;
    bool UseLastFMSessionAuth() const { return GetUseLastFMSessionAuth(); }
    bool IsDefaultLangFile();
    bool HasLive365SessionID() const;
    bool IsTestMode() const { return false; }
    QString GetLangFile();
    void SetLangFile(const QString &fileName);
    void SetDataFolder(const QString &folder);
    QString GetDataFolderSetting() const;

    // ---- account -------------------------------------------------------------
    void GetUserInfo(UserInfo &user);
    void WriteUserInfo(const UserInfo &user);
    void SetUserInfo(const UserInfo &user);
    void ClearUserInfo();
    bool IsAdminUser();
    QStringList GetAdminUsers() const;
    void SetAdminUsers(const QStringList &users);

    // ---- credentials (stored protected, see SecretStore) -----------------------
    struct FtpLogin {
        QString host;
        QString userName;
        QString password;
    };
    void GetFtpLogin(FtpLogin &login);
    void SetFtpLogin(const FtpLogin &login);
    void GetLastFMLogin(QString &userName, QString &passwordDigest);
    void SetLastFMLogin(const QString &userName, const QString &passwordDigest);
    bool HasLastFMLogin();
    QString GetLastFMSessionKey();
    void SetLastFMSessionKey(const QString &key);
    bool HasLastFMSessionKey();
    // "host:port" or "user:password@host:port"; the password is kept protected.
    QString GetProxy();
    void SetProxy(const QString &proxy);

    // Raw access for the key groups: a read that falls back to the default
    // without writing it, and a write.
    static QVariant readValue(const QString &key, const QVariant &defaultValue = QVariant());
    static void writeValue(const QString &key, const QVariant &value);
    static bool toggleValue(const QString &key, bool defaultValue);
    static void useCommonSettings();

private:
    // Closes the GUI thread's QSettings: the next access opens the file in
    // force again. Called wherever that file changes (its folder) or is
    // replaced on disk; a change of profile is seen by the access itself.
    static void reopenSettingsFile();
    static void restoreWindowState(QMainWindow *window, const QString &key, int version);
    static void saveWindowState(QMainWindow *window, const QString &key, int version);
    void createDataFolders();
    QString bootstrapSettingsFile() const;
    // Earlier versions kept the settings files in the data folder: they are
    // moved once into the settings folder, every key with them.
    void moveEarlierSettingsFiles(const QString &settingsFolder) const;

    QString m_dataFolder;
    std::unique_ptr<CustomWebSites> m_webSites;
    std::unique_ptr<NS_COUNTRIES::CCountriesFile> m_countries;
    std::once_flag m_countriesRead;
    bool m_portable = false;
    QMap<QString, QString> m_flagPaths;
    QString m_programFolder;
    // The program folder is an installation's share folder.
    bool m_installed = false;
    QStringList m_systemPrefixes;
};
