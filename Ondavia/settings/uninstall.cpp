/*
 * Deletes the data one user of the program has on this machine, after a yes/no question. placesOf
 * collects the folders and the key file from the settings; run then works out which of them exist
 * and may go, names those in the question and deletes them on Yes. An empty dataFolder stands for
 * a portable copy and ends run before anything is asked. What went and what could not be deleted
 * are gathered apart for the closing notice.
 */
#include "settings/uninstall.h"

#include "core/datafoldercleaner.h"
#include "settings/appsettings.h"
#include "settings/secretstore.h"
#include "messageboxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Uninstall", text);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

bool isFolder(const QString &path)
{
    // A link is refused even when it leads to a folder, so a whole-folder delete does not start
    // from a link.
    const QFileInfo info(path);
    return !path.isEmpty() && info.isDir() && !info.isSymLink();
}

// The settings and the cache folder go as a whole only while they are the
// program's own: named after the program, never the home folder or one above it.
bool mayRemoveOwnFolder(const QString &folder)
{
    if (!isFolder(folder))
        return false;
    const QString path = QFileInfo(folder).canonicalFilePath();
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    // Both paths are canonical, so a link or ".." in a parent cannot hide the home folder. The
    // added slashes make the prefix test match whole names: with the home /srv/Ondavia/ann the
    // folder /srv/Ondavia is refused, while the home /srv/Ondavia2 does not block it.
    return QFileInfo(path).fileName() == QLatin1String("Ondavia") && path != home
        && !(home + QLatin1Char('/')).startsWith(path + QLatin1Char('/'));
}

} // namespace

namespace Uninstall {

Places placesOf(AppSettings &settings)
{
    Places places;
    if (settings.IsPortable())
        return places;
    places.dataFolder = settings.GetDataFolder();
    // An installed copy must leave here with a path, because run takes an empty one for a portable
    // copy and does nothing.
    if (places.dataFolder.isEmpty())
        places.dataFolder = QDir::homePath() + QStringLiteral("/Ondavia");
    places.defaultFolder = AppSettings::GetUserDataFolder();
    places.settingsFolder = settings.GetSettingsFolder();
    places.cacheFolder = settings.GetCacheFolder();
    places.keyFile = FileSecretKeyProvider::defaultPath();
    places.recordings = settings.GetMusicRecordingsFolder();
    return places;
}

QStringList run(const Places &places)
{
    if (places.dataFolder.isEmpty())
        return {};
    DataFolderCleaner data(places.dataFolder, places.defaultFolder, QDir::homePath());
    QStringList going;
    if (data.mayClean())
        going << tr("%1: the program's databases, station lists and logos (your other files there stay)")
                     .arg(shown(places.dataFolder));
    // Decided once, before the question, and used again for the delete, so the folders named and
    // the folders removed agree.
    const bool settingsFolder = mayRemoveOwnFolder(places.settingsFolder);
    if (settingsFolder)
        going << tr("%1: the program's settings and profiles").arg(shown(places.settingsFolder));
    const bool cache = mayRemoveOwnFolder(places.cacheFolder);
    if (cache)
        going << tr("%1: the program's cache").arg(shown(places.cacheFolder));
    const bool key = QFileInfo(places.keyFile).isFile();
    if (key)
        going << tr("%1: the key of the stored passwords").arg(shown(places.keyFile));
    if (going.isEmpty()) {
        QT_EXT::msgInformation(tr("There is no data of the program to delete."));
        return {};
    }
    QString details = tr("These are deleted:") + QLatin1Char('\n') + going.join(QLatin1Char('\n'));
    if (!places.recordings.isEmpty())
        details += QLatin1String("\n\n") + tr("Your recordings in %1 stay.").arg(shown(places.recordings));
    if (QT_EXT::msgQuestionYesNo(tr("Do you wish to delete your data and settings?"), details, nullptr, QT_EXT::MsgNo)
        != QT_EXT::MsgYes)
        return {};

    QStringList deleted;
    QStringList failed;
    if (data.mayClean()) {
        // An incomplete clean counts on both sides: the entries that went are listed as deleted,
        // the folder itself as failed.
        const DataFolderCleaner::Result result = data.clean();
        deleted << data.removed();
        if (result == DataFolderCleaner::Incomplete)
            failed << shown(places.dataFolder);
    }
    for (const QString &folder : {settingsFolder ? places.settingsFolder : QString(), cache ? places.cacheFolder : QString()}) {
        // A folder that did not pass the check comes as an empty string. It must be skipped, since
        // QDir takes an empty path for the current directory.
        if (folder.isEmpty())
            continue;
        // A folder that is already gone gives true and counts as deleted; false can still mean
        // that part of its content went.
        if (QDir(folder).removeRecursively())
            deleted << shown(folder);
        else
            failed << shown(folder);
    }
    if (key) {
        if (QFile::remove(places.keyFile)) {
            deleted << shown(places.keyFile);
            // Its folder goes with it when nothing else is in it.
            QDir().rmdir(QFileInfo(places.keyFile).absolutePath());
        } else {
            failed << shown(places.keyFile);
        }
    }
    if (!failed.isEmpty())
        QT_EXT::msgWarning(tr("Some of the program's data could not be deleted:") + QLatin1Char('\n')
                               + failed.join(QLatin1Char('\n')),
                           deleted.isEmpty() ? QString() : tr("Deleted:") + QLatin1Char('\n') + deleted.join(QLatin1Char('\n')));
    else
        QT_EXT::msgInformation(tr("The program's data and settings were deleted."),
                               tr("Deleted:") + QLatin1Char('\n') + deleted.join(QLatin1Char('\n')));
    return deleted;
}

} // namespace Uninstall
