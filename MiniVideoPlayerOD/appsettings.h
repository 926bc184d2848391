#pragma once

#include "settings.h"

#include <QString>

// The player's settings: one INI file of the organisation "Quenvale" and the
// application "MiniVideoPlayerOD". A portable copy (a program folder outside
// the system's folders) keeps it beside the program, an installed one under
// the user's configuration folder.
//
// Keys: "AppVolume" (-1: none stored), "WindowMainWindow" (geometry),
// "PlayerSiteUrl" (the site serving the player and list pages, the download
// address service and the conversion page) and "VideoSiteUrl" (the video
// site's watch pages). Neither site has a built-in address: the main program
// hands over its own when it starts the player (QT_EXT::CompanionSettings).
class AppSettings : public QT_EXT::Settings
{
public:
    static constexpr const char *PlayerSiteKey = "PlayerSiteUrl";
    static constexpr const char *VideoSiteKey = "VideoSiteUrl";

    explicit AppSettings(QObject *parent = nullptr);

    int appVolume() const;
    void setAppVolume(int volume);

    // The sites' addresses without a trailing "/" ("" while not set).
    static QString playerSiteUrl();
    static QString videoSiteUrl();
    // A page of the player site ("" while the site is not set).
    static QString playerSitePage(const QString &path);

    // The folder the INI file lies in instead of the usual one (tests, and
    // copies that keep their settings elsewhere); empty: the usual one.
    static void setIniFolder(const QString &folder);
};
