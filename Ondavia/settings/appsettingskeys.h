#pragma once

// The plain keys of the settings file, one line each: the key exactly as
// stored, its type and its default. AppSettings declares and defines Get<Key>,
// Set<Key> (and Toggle<Key> for switches) from these tables; the tests walk the
// same tables. A default is only the fall-back of a read and is never written.

// Switches: X(Key, default)
#define ONDAVIA_SETTINGS_BOOL_KEYS(X)                                                              \
    /* core menu switches */                                                                       \
    X(GroupByStreamType, false)                                                                    \
    X(SaveHistory, false)                                                                          \
    X(ShowCountryFlag, true)                                                                       \
    X(RefreshFavs, true)                                                                           \
    /* playback */                                                                                 \
    X(MultipleStreams, true)                                                                       \
    X(StationVolume, true)                                                                         \
    X(AutoVolume, true)                                                                            \
    X(AddDynamicBoostLastFM, false)                                                                \
    X(EqualizerEnabled, false)                                                                     \
    X(StartLastPlayedStation, false)                                                               \
    X(FadeIn, false)                                                                               \
    X(FadeOut, false)                                                                              \
    /* recording */                                                                                \
    X(SplitRecordings, true)                                                                       \
    X(SaveAudioTags, true)                                                                         \
    X(SaveLyricsTextFile, false)                                                                   \
    X(HideMainWindowScheduled, true)                                                               \
    /* track information */                                                                        \
    X(DownloadCoverArt, true)                                                                      \
    X(DownloadCoverArtLyrics, true)                                                                \
    X(CoverArtArtistOnly, false)                                                                   \
    X(UpdateArtistInfoTrackChanges, false)                                                         \
    /* online services */                                                                          \
    X(ScrobbleLastFM, false)                                                                       \
    /* the Last.fm session-key sign-in ("Use LastFM API") */                                       \
    X(UseLastFMSessionAuth, true)                                                                  \
    X(SendToLiveMessenger, false)                                                                  \
    X(Live365VIPMember, false)                                                                     \
    X(YouTubeSupport, true)                                                                        \
    X(VideoYouTubeMessShown, false)                                                                \
    X(ShowAllStations, false)                                                                      \
    X(UseOldNetworkManager, false)                                                                 \
    X(BackupOnline, true)                                                                          \
    X(AutoBackupOnline, false)                                                                     \
    X(AutoCheckNewVersion, false)                                                                  \
    /* marks the program keeps about itself */                                                     \
    X(HelpShown, false)                                                                            \
    X(ImportSettings, false)                                                                       \
    X(RestartApp, true)                                                                            \
    X(MenuHotkeyEnabled, true)                                                                     \
    /* the notice that the desktop shows no tray icon, given once */                               \
    X(TrayNoticeShown, false)                                                                      \
    /* windows and panels */                                                                       \
    X(MinimizeToTray, false)                                                                       \
    X(MiniStayOnTop, true)                                                                         \
    X(CreateWin7ToolBar, true)                                                                     \
    X(ShowMainPanelBottom, true)                                                                   \
    X(ShowNewTrackMessage, true)                                                                   \
    X(ShowSearchBox, true)                                                                         \
    X(ShowWeather, true)                                                                           \
    X(ShowSpectrumBars, true)                                                                      \
    X(ShowSpectrumBarsMP, true)                                                                    \
    X(ShowCoverArt, true)                                                                          \
    X(ScaleCoverArt, true)                                                                         \
    X(ScrollTrackInfo, false)                                                                      \
    X(TreeStatusTips, false)                                                                       \
    /* toolbars and menus */                                                                       \
    X(AddTopStationsToolbar, false)                                                                \
    X(ShowMiniToolbarStationList, true)                                                            \
    X(SortQuickPresetMenu, true)                                                                   \
    X(QuickPresetsAsMostPopular, false)                                                            \
    /* station lists */                                                                            \
    X(ShowStationsInList, true)                                                                    \
    X(ShowBrowserOnlyStations, false)                                                              \
    X(ShowStationLogos, true)                                                                      \
    X(ShowLogosFavList, true)                                                                      \
    X(ShowComments, true)                                                                          \
    X(ShowFavoritesCoverFlow, true)                                                                \
    X(ShowFavoritesStationPanel, true)                                                             \
    X(StationListExpanded, true)                                                                   \
    X(StationListFavsExpanded, true)                                                               \
    X(ShowLastPlayed, true)                                                                        \
    X(ShowFavsStartup, false)

// Values: X(Key, type, default)
#define ONDAVIA_SETTINGS_VALUE_KEYS(X)                                                             \
    /* core keys */                                                                                \
    X(AppCountry, QString, "")                                                                     \
    X(RecordingType, int, 1)                                                                       \
    /* general values */                                                                           \
    X(Volume, int, 20)                                                                             \
    X(LiveMessengerString, QString, "")                                                            \
    X(LiveMessengerFormat, QString, "")                                                            \
    X(PopupInfoOrientation, int, 2)                                                                \
    X(MiniPanelOrientation, int, 2)                                                                \
    X(ArtistInfoPanelOrientation, int, 2)                                                          \
    X(Live365SessionID, QString, "")                                                               \
    X(CheckedVersion, QString, "")                                                                 \
    X(SetupPackagePath, QString, "downloads/ondavia_setup.deb")                                    \
    X(TopStationsToolbar, uint, 5)                                                                 \
    X(MaxTrackHistory, uint, 20)                                                                   \
    X(MaxStationHistory, uint, 50)                                                                 \
    X(BackupOnlineDays, uint, 7)                                                                   \
    X(TrayIconID, int, 1)                                                                          \
    X(LastPlayedStation, QString, "")                                                              \
    X(MaxStationsPerPage, int, 200)                                                                \
    X(MaxReplyStations, int, 5000)                                                                 \
    X(CoverArtProvider, int, 0)                                                                    \
    /* sound, equaliser and volumes */                                                             \
    X(SoundDevice, int, -1)                                                                        \
    /* the name of the chosen device, which outlives a renumbering */                              \
    X(SoundDeviceName, QString, "")                                                                \
    X(Playback32Bit, int, -1)                                                                      \
    X(EQPreset, QString, "")                                                                       \
    X(EQPreamp, QString, "")                                                                       \
    X(PlaylistVolume, int, 0)                                                                      \
    X(LocalFileVolume, int, 0)                                                                     \
    /* recording names, encoders and clean-up */                                                   \
    X(RecordingFormat, QString, "%StationName% - %Date%_%Time%")                                   \
    X(RecordingDateFormat, QString, "dd.MMM.yyyy")                                                 \
    X(RecordingFolderFormat, QString, "{FOLDER_STATION_NAME}")                                     \
    X(Mp3Params, QString, "--cbr -b128")                                                           \
    X(WmaParams, QString, "--vbr -q5")                                                             \
    X(AacParams, QString, "--cbr")                                                                 \
    X(OggParams, QString, "-q5")                                                                   \
    X(CleanUpOldRecordingsDays, int, 0)                                                            \
    X(CleanUpOldRecordingsDate, QString, "")                                                       \
    X(CleanUpSmallRecordingsSecs, int, 20)                                                         \
    /* views and layout */                                                                         \
    X(StyleTheme, int, 2)                                                                          \
    X(MiniPlayerOpacity, double, 0.75)                                                             \
    X(StationPanelOrientation, int, 0)                                                             \
    X(StatusBarLabels, int, 0)                                                                     \
    X(FavsView, int, 0)                                                                            \
    X(SortFavsView, int, 0)                                                                        \
    X(SortFavsViewDir, int, 0)                                                                     \
    X(SortFavoritesCoverFlow, int, 0)                                                              \
    X(GroupColumn, int, 2)                                                                         \
    X(GroupColumnSearch, int, 2)                                                                   \
    X(SearchTabsOrder, QString, "")                                                                \
    X(TabsDisallowed, QString, "")                                                                 \
    X(SearchType, int, -1)                                                                         \
    /* level-meter colours */                                                                      \
    X(PeakBackColor, QString, "")                                                                  \
    X(PeakBarColorTop, QString, "#ffaa00")                                                         \
    X(PeakBarColorBottom, QString, "#ffff7f")                                                      \
    /* hot keys, programs, services and folders */                                                 \
    X(MenuHotkey, QString, "Win+S")                                                                \
    X(StreamHotkey, QString, "Win+Z")                                                              \
    X(VLCPlayer, QString, "")                                                                      \
    X(LastOnlineDirectories, QString, "")                                                          \
    X(ConvertFolder, QString, "")                                                                  \
    X(ScheduleDelaySecs, int, 20)                                                                  \
    /* the D-Bus address logind is asked on for power actions; empty: the system bus */           \
    X(PowerBusAddress, QString, "")                                                                \
    /* web services: addresses (scheme, host, port) and keys */                                    \
    X(LastFMApiKey, QString, "5c1e08d7a3f6b2e94d0c7a18e5b3f62d")                                   \
    X(LastFMSecretKey, QString, "b48a0f17c9d3e625af80b3d1c7e4f095")                                \
    X(LastFMServiceUrl, QString, "https://ws.audioscrobbler.com")                                   \
    X(LastFMWebUrl, QString, "https://www.last.fm")                                                 \
    /* music lists: the recommendation service (playlists, artist suggestions), the audio- */  \
    /* file search with its accounts (kept protected) and the cover server; no built-in */    \
    /* addresses: nothing is sent */                                                          \
    X(RecommendationServiceUrl, QString, "")                                                       \
    X(RecommendationApiKey, QString, "QM7TOHDXKC2PAFUNG")                                          \
    X(AudioSearchUrl, QString, "")                                                                 \
    X(AudioSearchAccounts, QString, "")                                                            \
    X(CoverServerUrl, QString, "")                                                                 \
    /* the Last.fm radio (handshake, tune, playlists, XML-RPC) and the Audioscrobbler */           \
    /* submission host; the station web sites whose pages tell what plays (LBC page, its */         \
    /* base for pictures, the BBC domain); no built-in values: nothing is sent */                  \
    X(LastFMRadioUrl, QString, "")                                                                 \
    X(AudioscrobblerUrl, QString, "")                                                              \
    X(WebNowPlayingLbcDomain, QString, "")                                                         \
    X(WebNowPlayingLbcBase, QString, "")                                                           \
    X(WebNowPlayingBbcDomain, QString, "")                                                         \
    X(ImageSearchUrl, QString, "https://ajax.googleapis.com")                                       \
    X(CoverArtStoreUrl, QString, "")                                                               \
    X(LyricsSiteUrl, QString, "")                                                                  \
    X(LyricsWikiUrl, QString, "")                                                                  \
    /* the playlist-sharing site's domain; its pages load in the track view */                 \
    X(PlaylistSharingDomain, QString, "")                                                          \
    X(WebSearchUrl, QString, "https://www.google.com/search")                                       \
    X(WorldTimeUrl, QString, "https://www.timeanddate.com/worldclock")                              \
    /* ==== store search and page translation */                                               \
    /* the music store's search page, "{0}" for the keyword; percent-decoded once before use */   \
    X(StoreSearchUrl, QString,                                                                     \
      "https://www.amazon.com/s/ref=nb_ss?url=search-alias%3Ddigital-music&field-keywords={0}"      \
      "&tag=ondavia-20")                                                                           \
    /* the page translation service (scheme and host; "/translate?..." is added) */               \
    X(TranslateUrl, QString, "https://translate.google.com")                                        \
    /* ==== end of store search and page translation */                                        \
    /* station labels: the encyclopedia's domain (after the language label) and */                 \
    /* the web-search page for a place ("/search?query=" is added) */                              \
    X(EncyclopediaDomain, QString, "wikipedia.org")                                                \
    X(LocationSearchUrl, QString, "https://www.bing.com")                                           \
    X(IpLookupUrl, QString, "")                                                                    \
    X(IpLocationUrl, QString, "")                                                                  \
    X(IpLocationKey, QString, "")                                                                  \
    /* ==== weather: the weather service (location search, conditions, forecasts), the */       \
    /* geocoding service, the map service and the encyclopedia's API; no built-in */            \
    /* addresses: nothing is sent and the page says so. The access code and the */             \
    /* geocoding application id go with the requests */                                        \
    X(WeatherServiceUrl, QString, "")                                                              \
    X(GeocodingUrl, QString, "")                                                                   \
    X(MapServiceUrl, QString, "")                                                                  \
    X(EncyclopediaApiUrl, QString, "")                                                             \
    X(WeatherAccessCode, QString, "A8016627759")                                                   \
    X(GeocodingAppId, QString, "Tk3wPz9.LmQe2bRx_Hn4JuVc7yGs1oWd-Ef5Ai6Ka8Ob0Xl.Cp3Nq9Bt2Zr4Dv7-")     \
    /* ==== end of weather */                                                                   \
    /* the station service, its report page, Live365 and TuneIn (no built-in values) */            \
    X(StationServiceUrl, QString, "")                                                              \
    X(StationReportUrl, QString, "")                                                               \
    /* the bookmarks service (https only; empty keeps the bookmarks local) */                     \
    X(BookmarksServiceUrl, QString, "")                                                            \
    X(Live365Url, QString, "")                                                                     \
    X(TuneInSearchUrl, QString, "")                                                                \
    X(TuneInTuneUrl, QString, "")                                                                  \
    /* the makers' station site: report and suggestion forms, support mail, sharing and like */   \
    /* pages, the share pages of Facebook and Twitter (no built-in values: nothing is sent), */    \
    /* and how long a post to the site may wait for its answer (milliseconds) */                   \
    X(StationSiteUrl, QString, "")                                                                 \
    X(SupportMailAddress, QString, "")                                                             \
    X(StationSharePageUrl, QString, "")                                                            \
    X(StationLikePageUrl, QString, "")                                                             \
    X(FacebookShareUrl, QString, "")                                                               \
    X(TwitterShareUrl, QString, "")                                                                \
    X(StationSiteTimeout, int, 20000)                                                              \
    /* the track look-up service of dropped track links: host and port only ("http://" and */   \
    /* "/lookup/1/?uri=..." are added; no built-in value: nothing is sent) */                     \
    X(TrackLookupHost, QString, "")                                                                \
    /* the outside station directories of the featured page's directories menu */               \
    X(TuneInDirectoryUrl, QString, "https://tunein.com")                                           \
    X(BBCPodcastsUrl, QString, "https://www.bbc.co.uk/podcasts")                                   \
    /* the video site: web host (watch, search, oEmbed and download pages), feed host, */       \
    /* thumbnail host; the web search page's script address and key (no built-in values: */      \
    /* nothing is fetched) */                                                                    \
    X(VideoSiteUrl, QString, "")                                                                   \
    X(VideoFeedUrl, QString, "")                                                                   \
    X(VideoThumbnailUrl, QString, "")                                                              \
    X(WebSearchApiUrl, QString, "")                                                                \
    X(WebSearchApiKey, QString, "")                                                                \
    /* the Shoutcast directory: API host, web site, name-search page's base, developer key */      \
    /* (no built-in values) */                                                                     \
    X(ShoutcastApiUrl, QString, "")                                                                \
    X(ShoutcastWebUrl, QString, "")                                                                \
    X(ShoutcastProxyUrl, QString, "")                                                              \
    X(ShoutcastDevKey, QString, "")                                                                \
    /* ==== online backup of the user's data (https only; empty: nothing is sent) */              \
    /* the station web service that takes the archive ("/station.aspx" is added) */               \
    X(BackupUploadUrl, QString, "")                                                                \
    /* the web server that gives it back ("/sqlite/<archive name>" is added) */                   \
    X(BackupDownloadUrl, QString, "")                                                              \
    /* seconds an upload or download may take before it is given up */                            \
    X(BackupTimeoutSecs, int, 120)                                                                 \
    /* ==== end of online backup */
