/*
 * Deletes a program's own entries from its data folder and reports how that went. clean() asks
 * mayClean() first, then works on the canonical path, removing the named sub-folders, then the
 * files that match the patterns, and last the default folder itself if nothing is left in it. The
 * helpers compare resolved paths, so a link or a ".." cannot disguise the home folder. Deleted
 * paths gather in m_removed through note().
 */
#include "datafoldercleaner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// canonicalFilePath() gives an empty string for a path that does not exist, so the cleaned
// absolute path stands in for it. An empty path stays empty, which isSameOrBelow() answers with
// false.
QString canonical(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString found = QFileInfo(path).canonicalFilePath();
    return found.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : found;
}

// True when `inner` is `outer` or lies below it.
bool isSameOrBelow(const QString &inner, const QString &outer)
{
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    if (inner == outer)
        return true;
    // The closing slash keeps the match to whole path parts: "/home/anna" is not below
    // "/home/ann". The root already ends in one and must not get a second.
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return inner.startsWith(prefix);
}

// Deletes one entry; a link is removed as a link, never followed.
bool removeEntry(const QFileInfo &entry)
{
    // isDir() follows links, so the link test has to be there too: without it a link to a folder
    // would go to removeRecursively().
    if (entry.isSymLink() || !entry.isDir())
        return QFile::remove(entry.absoluteFilePath());
    return QDir(entry.absoluteFilePath()).removeRecursively();
}

} // namespace

DataFolderCleaner::DataFolderCleaner(const QString &folder, const QString &defaultFolder, const QString &home)
    : m_folder(folder)
    , m_defaultFolder(defaultFolder)
    , m_home(home)
{
}

const QStringList &DataFolderCleaner::ownFolders()
{
    static const QStringList folders = {
        QStringLiteral("Quenvale"),  QStringLiteral("Database"),  QStringLiteral("Cache"),
        QStringLiteral("Logos"),     QStringLiteral("Downloads"), QStringLiteral("Playlists"),
    };
    return folders;
}

const QStringList &DataFolderCleaner::ownFilePatterns()
{
    static const QStringList patterns = {
        QStringLiteral("presets.xml"),        QStringLiteral("presets_*.xml"),
        QStringLiteral("toolbar.xml"),        QStringLiteral("toolbar_*.xml"),
        QStringLiteral("schedules.xml"),      QStringLiteral("schedules_bak.xml"),
        QStringLiteral("websites.txt"),       QStringLiteral("wishlist.xml"),
        QStringLiteral("*_wishlist.xml"),     QStringLiteral("bookmarks_audio.xml"),
        QStringLiteral("bookmarks_video.txt"), QStringLiteral("cookies.ini"),
        QStringLiteral("artist_search.txt"),  QStringLiteral("recent.xml"),
        QStringLiteral("recent_*.xml"),
    };
    return patterns;
}

bool DataFolderCleaner::mayClean() const
{
    const QFileInfo info(m_folder);
    if (m_folder.isEmpty() || !info.isDir() || info.isSymLink())
        return false;
    const QString folder = canonical(m_folder);
    if (folder.isEmpty() || folder == QLatin1String("/"))
        return false;
    // Never the home folder nor anything that holds it.
    const QString home = canonical(m_home.isEmpty() ? QDir::homePath() : m_home);
    // With home "/home/ann", both "/home/ann" and "/home" are refused, while "/home/ann/data"
    // passes.
    if (isSameOrBelow(home, folder))
        return false;
    // Only a folder that shows the program's own layout.
    const QDir dir(folder);
    return dir.exists(QStringLiteral("Quenvale")) || dir.exists(QStringLiteral("Database"));
}

// Hands the result back unchanged, so clean() can record a deletion and fold it into its own
// result in one expression.
bool DataFolderCleaner::note(const QFileInfo &entry, bool removed)
{
    if (removed)
        m_removed << QDir::toNativeSeparators(entry.absoluteFilePath());
    return removed;
}

DataFolderCleaner::Result DataFolderCleaner::clean()
{
    if (!QFileInfo::exists(m_folder))
        return NothingThere;
    if (!mayClean())
        return Refused;

    const QString folder = canonical(m_folder);
    QDir dir(folder);
    bool complete = true;
    for (const QString &name : ownFolders()) {
        const QFileInfo entry(dir.filePath(name));
        // exists() is false for a link whose target is gone, hence the second test. The deletion
        // stands left of "&& complete", so one failure does not stop the later entries from being
        // tried.
        if (entry.exists() || entry.isSymLink())
            complete = note(entry, removeEntry(entry)) && complete;
    }
    const QFileInfoList files = dir.entryInfoList(ownFilePatterns(), QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files)
        complete = note(file, QFile::remove(file.absoluteFilePath())) && complete;

    // The program's own default folder goes as a whole once it is empty, and
    // so does its parent folder named after the program.
    if (!m_defaultFolder.isEmpty() && folder == canonical(m_defaultFolder)) {
        QDir parent = dir;
        const bool hasParent = parent.cdUp();
        // Hidden and system entries count as content here, so a leftover dot file keeps the
        // folder. A folder that stays does not change the result.
        if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            && QDir().rmdir(folder)) {
            m_removed << QDir::toNativeSeparators(folder);
            if (hasParent && parent.dirName() == QLatin1String("Ondavia")
                && parent.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                && QDir().rmdir(parent.absolutePath()))
                m_removed << QDir::toNativeSeparators(parent.absolutePath());
        }
    }
    // When a folder the user chose has been cleaned and stays, a second run returns Refused,
    // because the two sub-folders mayClean() looks for are gone.
    return complete ? Removed : Incomplete;
}
