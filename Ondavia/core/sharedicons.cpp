/*
 * Fills the global icons the views copy, and maps tray icon numbers and stream type codes to
 * pictures. loadSharedIcons() registers the compiled-in pictures, sets the tray pair and then
 * assigns the rest. setTrayIconFiles() can run again later to swap the tray pair alone. Both build
 * icons through iconFrom(), which turns a bare file name into a resource path.
 */
#include "sharedicons.h"

#include "lazyicon.h"

#include <QSize>

QIcon g_iconApplication;
QIcon g_iconTray;
QIcon g_iconTrayRecording;
QIcon g_iconRadioStation;
QIcon g_iconStreamMP3;
QIcon g_iconStreamWMA;
QIcon g_iconStreamAAC;
QIcon g_iconStreamOGG;
QIcon g_iconStreamMP3Pro;
QIcon g_iconStreamMP4;
QIcon g_iconStreamWebsite;
QIcon g_iconGenre;
QIcon g_iconSpeaker;
QIcon g_iconRecordingMini;
QIcon g_iconPlayerRecord;
QIcon g_iconTick;
QIcon g_iconSong;
QIcon g_iconFavoriteStation;
QIcon g_iconFavorites;

// The pictures live in the static core library; the resource macro must be
// used outside any namespace.
static void initIconResources()
{
    // Refers to the resource by name, so the linker keeps its object file; from a static library
    // it could otherwise be left out and the paths would not resolve.
    Q_INIT_RESOURCE(ondavia_icons);
}

namespace {
void initResources()
{
    // A local static is initialised once, so repeated calls register nothing again. The comma
    // gives the void call a value to store.
    static const bool done = (initIconResources(), true);
    Q_UNUSED(done);
}

// small: the file at 16 x 16; otherwise at its own size.
QIcon iconFrom(const char *file, bool small)
{
    // Read when a view first draws it.
    return QT_EXT::lazyFileIcon(iconResourcePath(QLatin1String(file)), small ? QSize(16, 16) : QSize());
}
} // namespace

QString iconResourcePath(const QString &file)
{
    return QStringLiteral(":/Vantrelo/Resources/") + file;
}

QIcon resourceIcon(const char *file)
{
    return QT_EXT::lazyFileIcon(iconResourcePath(QLatin1String(file)));
}

// Number 4 and the default share a recording picture: 7 gives Application.ico with
// TrayIcon1_Rec.ico.
QPair<QString, QString> trayIconFiles(int trayIconId)
{
    switch (trayIconId) {
    case 2: return {QStringLiteral("Speaker.ico"), QStringLiteral("Speaker_rec.png")};
    case 3: return {QStringLiteral("Vantrelo.ico"), QStringLiteral("Vantrelo_rec.png")};
    case 4: return {QStringLiteral("TrayIcon1.ico"), QStringLiteral("TrayIcon1_Rec.ico")};
    default: return {QStringLiteral("Application.ico"), QStringLiteral("TrayIcon1_Rec.ico")};
    }
}

// Copies taken earlier keep the old picture, so whoever shows a tray icon must fetch it again
// after this call.
void setTrayIconFiles(int trayIconId)
{
    initResources();
    const QPair<QString, QString> files = trayIconFiles(trayIconId);
    // The toLatin1() temporary lives until the end of the statement, long enough for iconFrom() to
    // copy the name.
    g_iconTray = iconFrom(files.first.toLatin1().constData(), true);
    g_iconTrayRecording = iconFrom(files.second.toLatin1().constData(), true);
}

void loadSharedIcons(int trayIconId)
{
    initResources();
    setTrayIconFiles(trayIconId);
    g_iconApplication = iconFrom("Application.ico", true);
    g_iconRadioStation = iconFrom("RadioStation.png", false);
    g_iconStreamMP3 = iconFrom("mp3_stream.png", true);
    g_iconStreamWMA = iconFrom("wmp.ico", true);
    g_iconStreamAAC = iconFrom("aacplus.ico", true);
    g_iconStreamOGG = iconFrom("Ogg.ico", true);
    g_iconStreamMP3Pro = iconFrom("mp3_stream.png", true);
    g_iconStreamMP4 = iconFrom("ie_small.png", true);
    g_iconStreamWebsite = iconFrom("ie_small.png", true);
    g_iconGenre = iconFrom("Genre.png", true);
    g_iconSpeaker = iconFrom("speaker_medium_16.png", true);
    g_iconRecordingMini = iconFrom("Recording_Mini.png", false);
    g_iconPlayerRecord = iconFrom("PlayerRecord.png", false);
    g_iconTick = iconFrom("tick.png", true);
    g_iconSong = iconFrom("song.png", false);
    g_iconFavoriteStation = iconFrom("favorites.ico", false);
    g_iconFavorites = iconFrom("Favorites.png", false);
}

// Codes 5, 6 and 9 fall to the default. A copy taken before loadSharedIcons() stays null
// afterwards.
QIcon streamTypeIcon(int code)
{
    switch (code) {
    case 1: return g_iconStreamMP3;
    case 2: return g_iconStreamWMA;
    case 3: return g_iconStreamAAC;
    case 4: return g_iconStreamOGG;
    case 7: return g_iconStreamMP3Pro;
    case 8: return g_iconStreamMP4;
    case 10: return g_iconStreamWebsite;
    default: return QIcon();
    }
}
