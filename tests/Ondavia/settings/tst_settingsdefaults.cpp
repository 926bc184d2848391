// The defaults of a fresh settings store, as the program's documentation of
// its settings file gives them: key, type and default, written out here by
// hand (not taken from the code's key tables), and compared with what the
// store's own accessors return before anything is written.
#include "settings/colorinfo.h"
#include "settings/userinfo.h"
#include "settings/appsettings.h"
#include "settings/appsettingskeys.h"
#include "settingsfixture.h"
#include "settings/spectrumsettings.h"

#include <QColor>
#include <QHash>
#include <QSettings>
#include <QtTest>

#include <functional>

namespace {

// The kind of a row picks the conversion that both the accessor's value and the expected value go
// through before they are compared. It matters for empty values: an empty string read as Int
// becomes 0, so a key whose default is "no text" has to be Text for a stored "0" to be told from
// it.
enum Kind { Bool, Int, Real, Text, Colour };

using Getter = std::function<QVariant(AppSettings &)>;

// Takes the accessor as a member pointer, so one helper serves every foreground and background
// pair. The accessor fills a whole ColorInfo, of which one half is returned as "#rrggbb" text;
// QColor::name() leaves out the alpha channel.
QString colourName(void (AppSettings::*get)(ColorInfo &) const, AppSettings &s, bool foreground)
{
    // A new record for each call, so no colour is carried over from another key.
    ColorInfo colours;
    (s.*get)(colours);
    return (foreground ? colours.foreground : colours.background).name();
}

// How the test reads each key from the store: the accessor of the key.
QHash<QString, Getter> accessors()
{
    // The lambdas capture nothing and get the store as an argument. The table is therefore tied to
    // no particular store and can be reused for each row's own fixture.
    QHash<QString, Getter> g;
// Builds the map key and the call from one token: an entry named HelpShown would give the key
// "HelpShown" and the call s.GetHelpShown(). The Default argument is accepted because the list
// passes it, but it is left unused, so the code's own default never becomes the expected value.
#define BOOL_GETTER(Key, Default) g.insert(QStringLiteral(#Key), [](AppSettings &s) { return QVariant(s.Get##Key()); });
    // The list macro expands its argument for the entries it holds. Renaming an entry there
    // changes the string here too, and a row still using the old name then fails at the lookup in
    // freshStoreDefaults().
    ONDAVIA_SETTINGS_BOOL_KEYS(BOOL_GETTER)
#undef BOOL_GETTER
#define VALUE_GETTER(Key, Type, Default) \
    g.insert(QStringLiteral(#Key), [](AppSettings &s) { return QVariant::fromValue(s.Get##Key()); });
    ONDAVIA_SETTINGS_VALUE_KEYS(VALUE_GETTER)
#undef VALUE_GETTER
    g.insert("LangFile", [](AppSettings &s) { return QVariant(s.GetLangFile()); });
    // The accessor's name is not Get plus the key, so the macros above could not form this call.
    g.insert("DataFolder", [](AppSettings &s) { return QVariant(s.GetDataFolderSetting()); });
    g.insert("Proxy", [](AppSettings &s) { return QVariant(s.GetProxy()); });
    g.insert("LastFMSessionKey", [](AppSettings &s) { return QVariant(s.GetLastFMSessionKey()); });
    // Some accessors fill a record that covers several keys. Each lambda makes its own record and
    // picks out one member, so a wrong default is reported under its own key.
    g.insert("userid", [](AppSettings &s) { UserInfo u; s.GetUserInfo(u); return QVariant(u.userId); });
    g.insert("username", [](AppSettings &s) { UserInfo u; s.GetUserInfo(u); return QVariant(u.userName); });
    g.insert("ftp_host", [](AppSettings &s) { AppSettings::FtpLogin l; s.GetFtpLogin(l); return QVariant(l.host); });
    g.insert("ftp_username", [](AppSettings &s) { AppSettings::FtpLogin l; s.GetFtpLogin(l); return QVariant(l.userName); });
    g.insert("ftp_password", [](AppSettings &s) { AppSettings::FtpLogin l; s.GetFtpLogin(l); return QVariant(l.password); });
    // GetLastFMLogin() fills both strings by position, the user name first and the password
    // second. This entry and the next must keep that order.
    g.insert("LastFM_Username", [](AppSettings &s) { QString u, p; s.GetLastFMLogin(u, p); return QVariant(u); });
    g.insert("LastFM_Password", [](AppSettings &s) { QString u, p; s.GetLastFMLogin(u, p); return QVariant(p); });
    // The last argument selects the half: true for a key ending in FG, false for one ending in BG.
    g.insert("DashboardColorFG", [](AppSettings &s) { return QVariant(colourName(&AppSettings::GetDashboardColors, s, true)); });
    g.insert("DashboardColorBG", [](AppSettings &s) { return QVariant(colourName(&AppSettings::GetDashboardColors, s, false)); });
    g.insert("TrackBarColorFG", [](AppSettings &s) { return QVariant(colourName(&AppSettings::GetTrackBarColors, s, true)); });
    g.insert("TrackBarColorBG", [](AppSettings &s) { return QVariant(colourName(&AppSettings::GetTrackBarColors, s, false)); });
    g.insert("StationListHeaderColorFG", [](AppSettings &s) { return QVariant(colourName(&AppSettings::GetStationListHeaderColors, s, true)); });
    g.insert("StationListHeaderColorBG", [](AppSettings &s) { return QVariant(colourName(&AppSettings::GetStationListHeaderColors, s, false)); });
    g.insert("StationListNameColorFG", [](AppSettings &s) { return QVariant(colourName(&AppSettings::GetStationListNameColors, s, true)); });
    g.insert("StationListNameColorBG", [](AppSettings &s) { return QVariant(colourName(&AppSettings::GetStationListNameColors, s, false)); });
    // The spectrum keys come in pairs read from two records of the same type. A key with the MP
    // suffix must go through GetSpectrumSettingsMP(), the other through GetSpectrumSettings().
    g.insert("SpectrumBars", [](AppSettings &s) { return QVariant(s.GetSpectrumSettings().bars); });
    g.insert("SpectrumBarsMP", [](AppSettings &s) { return QVariant(s.GetSpectrumSettingsMP().bars); });
    g.insert("SpectrumWidth", [](AppSettings &s) { return QVariant(s.GetSpectrumSettings().width); });
    g.insert("SpectrumWidthMP", [](AppSettings &s) { return QVariant(s.GetSpectrumSettingsMP().width); });
    g.insert("SpectrumHeight", [](AppSettings &s) { return QVariant(s.GetSpectrumSettings().height); });
    g.insert("SpectrumHeightMP", [](AppSettings &s) { return QVariant(s.GetSpectrumSettingsMP().height); });
    g.insert("SpectrumBarUseRec", [](AppSettings &s) { return QVariant(s.GetSpectrumSettings().useRecordingColor); });
    g.insert("SpectrumBarUseRecMP", [](AppSettings &s) { return QVariant(s.GetSpectrumSettingsMP().useRecordingColor); });
    // Colours are handed over as text because the Colour comparison starts from toString() on both
    // sides.
    g.insert("SpectrumBarColor", [](AppSettings &s) { return QVariant(s.GetSpectrumSettings().barColor.name()); });
    g.insert("SpectrumBarColorMP", [](AppSettings &s) { return QVariant(s.GetSpectrumSettingsMP().barColor.name()); });
    g.insert("SpectrumBarColorRec", [](AppSettings &s) { return QVariant(s.GetSpectrumSettings().recordingColor.name()); });
    g.insert("SpectrumBarColorRecMP", [](AppSettings &s) { return QVariant(s.GetSpectrumSettingsMP().recordingColor.name()); });
    return g;
}

} // namespace

// Qt Test stores column values by metatype, so Kind is declared to Qt before addColumn<Kind>() and
// QFETCH use it. The macro specialises a Qt template, which is why it stands outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Kind)

class TestSettingsDefaults : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its _data suffix and runs freshStoreDefaults() once for each row.
    // Only keys with a row are checked, so a new setting needs a row here as well as an accessor
    // in the map above.
    void freshStoreDefaults_data()
    {
        // The column names and types must match the QFETCH lines in freshStoreDefaults(). A
        // mismatch shows up when the test runs, not when it is compiled.
        QTest::addColumn<QString>("key");
        QTest::addColumn<Kind>("kind");
        // A QVariant column lets a single table hold booleans, numbers and strings.
        QTest::addColumn<QVariant>("expected");
// The key serves as the row's tag and as its first column, so a failure names the setting. The
// values must follow the order of the addColumn calls, and the wrap in QVariant gives the last one
// the type its column demands.
#define ROW(key, kind, value) QTest::newRow(key) << QStringLiteral(key) << kind << QVariant(value)
        // An empty expected text matches a null QString as well as an empty one, since QString's
        // == treats them as equal.
        ROW("AppCountry", Text, "");
        ROW("GroupByStreamType", Bool, false);
        ROW("SaveHistory", Bool, false);
        ROW("ShowCountryFlag", Bool, true);
        ROW("RecordingType", Int, 1);
        ROW("RefreshFavs", Bool, true);
        ROW("userid", Text, "");
        ROW("username", Text, "");
        ROW("ftp_host", Text, "");
        ROW("ftp_username", Text, "");
        ROW("ftp_password", Text, "");
        ROW("LastFM_Username", Text, "");
        ROW("LastFM_Password", Text, "");
        ROW("Volume", Int, 20);
        ROW("LiveMessengerString", Text, "");
        ROW("LiveMessengerFormat", Text, "");
        ROW("PopupInfoOrientation", Int, 2);
        ROW("MiniPanelOrientation", Int, 2);
        ROW("ArtistInfoPanelOrientation", Int, 2);
        ROW("Live365SessionID", Text, "");
        ROW("LangFile", Text, "");
        ROW("CheckedVersion", Text, "");
        ROW("TopStationsToolbar", Int, 5);
        ROW("MaxTrackHistory", Int, 20);
        ROW("MaxStationHistory", Int, 50);
        ROW("BackupOnlineDays", Int, 7);
        ROW("TrayIconID", Int, 1);
        ROW("LastPlayedStation", Text, "");
        ROW("MaxStationsPerPage", Int, 200);
        ROW("CoverArtProvider", Int, 0);
        ROW("DataFolder", Text, "");
        // This key has no insert of its own in accessors(), so its getter has to come from one of
        // the key lists.
        ROW("PeakBarColorTop", Colour, "#ffaa00");
        ROW("PeakBarColorBottom", Colour, "#ffff7f");
        // In each of the four pairs from here the two colours differ, so an accessor that swapped
        // foreground and background would fail.
        ROW("DashboardColorFG", Colour, "#ffffff");
        ROW("DashboardColorBG", Colour, "#006ca2");
        ROW("TrackBarColorFG", Colour, "#ffffff");
        ROW("TrackBarColorBG", Colour, "#3194d1");
        ROW("StationListHeaderColorFG", Colour, "#ffffff");
        ROW("StationListHeaderColorBG", Colour, "#696960");
        ROW("StationListNameColorFG", Colour, "#000000");
        ROW("StationListNameColorBG", Colour, "#3477af");
        ROW("SpectrumBars", Int, 32);
        ROW("SpectrumBarsMP", Int, 32);
        ROW("SpectrumWidth", Int, 25);
        ROW("SpectrumWidthMP", Int, 25);
        ROW("SpectrumHeight", Int, 38);
        ROW("SpectrumHeightMP", Int, 38);
        // Of the spectrum pairs this is the one whose defaults differ: false here, true for the MP
        // key. It is the row pair that tells the two records apart.
        ROW("SpectrumBarUseRec", Bool, false);
        ROW("SpectrumBarUseRecMP", Bool, true);
        ROW("SpectrumBarColor", Colour, "#55aaff");
        ROW("SpectrumBarColorMP", Colour, "#55aaff");
        ROW("SpectrumBarColorRec", Colour, "#ff0000");
        ROW("SpectrumBarColorRecMP", Colour, "#ff0000");
        ROW("MultipleStreams", Bool, true);
        ROW("StationVolume", Bool, true);
        ROW("AutoVolume", Bool, true);
        ROW("AddDynamicBoostLastFM", Bool, false);
        ROW("EqualizerEnabled", Bool, false);
        ROW("StartLastPlayedStation", Bool, false);
        ROW("FadeIn", Bool, false);
        ROW("FadeOut", Bool, false);
        ROW("SplitRecordings", Bool, true);
        ROW("SaveAudioTags", Bool, true);
        ROW("SaveLyricsTextFile", Bool, false);
        ROW("HideMainWindowScheduled", Bool, true);
        ROW("DownloadCoverArt", Bool, true);
        ROW("DownloadCoverArtLyrics", Bool, true);
        ROW("CoverArtArtistOnly", Bool, false);
        ROW("UpdateArtistInfoTrackChanges", Bool, false);
        ROW("ScrobbleLastFM", Bool, false);
        ROW("UseLastFMSessionAuth", Bool, true);
        ROW("SendToLiveMessenger", Bool, false);
        ROW("Live365VIPMember", Bool, false);
        ROW("YouTubeSupport", Bool, true);
        ROW("VideoYouTubeMessShown", Bool, false);
        ROW("ShowAllStations", Bool, false);
        ROW("UseOldNetworkManager", Bool, false);
        ROW("BackupOnline", Bool, true);
        ROW("AutoBackupOnline", Bool, false);
        ROW("AutoCheckNewVersion", Bool, false);
        ROW("HelpShown", Bool, false);
        ROW("ImportSettings", Bool, false);
        ROW("RestartApp", Bool, true);
        ROW("MenuHotkeyEnabled", Bool, true);
        ROW("TrayNoticeShown", Bool, false);
        ROW("MinimizeToTray", Bool, false);
        ROW("MiniStayOnTop", Bool, true);
        ROW("CreateWin7ToolBar", Bool, true);
        ROW("ShowMainPanelBottom", Bool, true);
        ROW("ShowNewTrackMessage", Bool, true);
        ROW("ShowSearchBox", Bool, true);
        ROW("ShowWeather", Bool, true);
        ROW("ShowSpectrumBars", Bool, true);
        ROW("ShowSpectrumBarsMP", Bool, true);
        ROW("ShowCoverArt", Bool, true);
        ROW("ScaleCoverArt", Bool, true);
        ROW("ScrollTrackInfo", Bool, false);
        ROW("TreeStatusTips", Bool, false);
        ROW("AddTopStationsToolbar", Bool, false);
        ROW("ShowMiniToolbarStationList", Bool, true);
        ROW("SortQuickPresetMenu", Bool, true);
        ROW("QuickPresetsAsMostPopular", Bool, false);
        ROW("ShowStationsInList", Bool, true);
        ROW("ShowBrowserOnlyStations", Bool, false);
        ROW("ShowStationLogos", Bool, true);
        ROW("ShowLogosFavList", Bool, true);
        ROW("ShowComments", Bool, true);
        ROW("ShowFavoritesCoverFlow", Bool, true);
        ROW("ShowFavoritesStationPanel", Bool, true);
        ROW("StationListExpanded", Bool, true);
        ROW("StationListFavsExpanded", Bool, true);
        ROW("ShowLastPlayed", Bool, true);
        ROW("ShowFavsStartup", Bool, false);
        // Negative defaults survive the comparison because Int rows are converted to a signed
        // 64-bit number.
        ROW("SoundDevice", Int, -1);
        ROW("Playback32Bit", Int, -1);
        ROW("EQPreset", Text, "");
        // Text rather than Int, so the default has to be empty; a "0" from the store would fail
        // this row.
        ROW("EQPreamp", Text, "");
        ROW("PlaylistVolume", Int, 0);
        ROW("LocalFileVolume", Int, 0);
        // Compared character for character, so the accessor must return the pattern with its
        // placeholders unexpanded.
        ROW("RecordingFormat", Text, "%StationName% - %Date%_%Time%");
        ROW("RecordingDateFormat", Text, "dd.MMM.yyyy");
        ROW("RecordingFolderFormat", Text, "{FOLDER_STATION_NAME}");
        ROW("Mp3Params", Text, "--cbr -b128");
        ROW("WmaParams", Text, "--vbr -q5");
        ROW("AacParams", Text, "--cbr");
        ROW("OggParams", Text, "-q5");
        ROW("CleanUpOldRecordingsDays", Int, 0);
        ROW("CleanUpOldRecordingsDate", Text, "");
        ROW("CleanUpSmallRecordingsSecs", Int, 20);
        ROW("StyleTheme", Int, 2);
        // The one Real row. 0.75 is exact in binary, and QCOMPARE allows doubles a small relative
        // difference anyway.
        ROW("MiniPlayerOpacity", Real, 0.75);
        ROW("StationPanelOrientation", Int, 0);
        ROW("StatusBarLabels", Int, 0);
        ROW("FavsView", Int, 0);
        ROW("SortFavsView", Int, 0);
        ROW("SortFavsViewDir", Int, 0);
        ROW("SortFavoritesCoverFlow", Int, 0);
        ROW("GroupColumn", Int, 2);
        ROW("GroupColumnSearch", Int, 2);
        ROW("SearchTabsOrder", Text, "");
        ROW("TabsDisallowed", Text, "");
        ROW("SearchType", Int, -1);
        ROW("MenuHotkey", Text, "Win+S");
        ROW("StreamHotkey", Text, "Win+Z");
        ROW("Proxy", Text, "");
        ROW("VLCPlayer", Text, "");
        ROW("LastFMSessionKey", Text, "");
        ROW("LastOnlineDirectories", Text, "");
        ROW("ConvertFolder", Text, "");
        ROW("ScheduleDelaySecs", Int, 20);
#undef ROW
    }

    void freshStoreDefaults()
    {
        QFETCH(QString, key);
        QFETCH(Kind, kind);
        QFETCH(QVariant, expected);
        // Built once, on the first row, and shared by the rows after it.
        static const QHash<QString, Getter> getters = accessors();
        // Must come before the call below: value() on an absent key returns an empty
        // std::function, and calling that throws. QVERIFY2 leaves the function on failure, so the
        // call is not reached.
        QVERIFY2(getters.contains(key), "the store has no accessor for this key");
        // Each row gets its own fixture, so the result does not depend on which rows ran before.
        // It stays in scope to the end because the file check still goes through s.
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        // The read has to precede the check of the file, which is there to show that reading a key
        // does not store its default.
        const QVariant actual = getters.value(key)(s);
        // QCOMPARE returns from the function when it fails, so the file is looked at only after
        // the value has matched.
        switch (kind) {
        case Bool: QCOMPARE(actual.toBool(), expected.toBool()); break;
        case Int: QCOMPARE(actual.toLongLong(), expected.toLongLong()); break;
        case Real: QCOMPARE(actual.toDouble(), expected.toDouble()); break;
        case Text: QCOMPARE(actual.toString(), expected.toString()); break;
        // Passing both sides through QColor evens out the spelling: "#FFAA00" and "#ffaa00" both
        // become "#ffaa00".
        case Colour: QCOMPARE(QColor(actual.toString()).name(), QColor(expected.toString()).name()); break;
        }
        // A default is only the fall-back of a read: nothing was written.
        QCOMPARE(QSettings(s.GetSettingsFileName(), QSettings::IniFormat).allKeys(), QStringList());
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// below, after the class.
QTEST_MAIN(TestSettingsDefaults)
#include "tst_settingsdefaults.moc"
