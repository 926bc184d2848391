#pragma once

// The icons every view shares. They are null until loadSharedIcons() runs
// (once, while the main window is built); views copy the icon they need and
// never load these files themselves.

#include <QIcon>
#include <QPair>
#include <QString>

extern QIcon g_iconApplication;
extern QIcon g_iconTray;
extern QIcon g_iconTrayRecording;
extern QIcon g_iconRadioStation;
extern QIcon g_iconStreamMP3;
extern QIcon g_iconStreamWMA;
extern QIcon g_iconStreamAAC;
extern QIcon g_iconStreamOGG;
extern QIcon g_iconStreamMP3Pro;
extern QIcon g_iconStreamMP4;
extern QIcon g_iconStreamWebsite;
extern QIcon g_iconGenre;
extern QIcon g_iconSpeaker;
extern QIcon g_iconRecordingMini;
extern QIcon g_iconPlayerRecord;
extern QIcon g_iconTick;
extern QIcon g_iconSong;
extern QIcon g_iconFavoriteStation;
extern QIcon g_iconFavorites;

// The folder of the compiled-in pictures.
QString iconResourcePath(const QString &file);
// A compiled-in picture as an icon, read when it is first drawn (menus and
// buttons made at start-up read nothing until they show).
QIcon resourceIcon(const char *file);

// Loads every icon: first the tray pair for the tray icon number, then the rest.
void loadSharedIcons(int trayIconId);
// The tray files (normal, recording) of a tray icon number; numbers other
// than 2 to 4 give the application icon.
QPair<QString, QString> trayIconFiles(int trayIconId);
// Gives the two tray icons the files of the number, in place of their old ones.
void setTrayIconFiles(int trayIconId);
// A copy of the icon of a stream type code; a null icon for codes without one.
QIcon streamTypeIcon(int code);
