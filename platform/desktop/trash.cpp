/*
 * Removes a path through Qt, either into the trash or for good, and reports false for an empty or
 * missing path.
 */
#include "trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PlatformDesktop {

bool Trash::moveToTrash(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // exists() follows a link, so a dangling one needs the isSymLink() test.
    if (!info.exists() && !info.isSymLink())
        return false;
    QFile file(path);
    return file.moveToTrash();
}

bool Trash::deletePermanently(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile())
        return QFile::remove(path);
    if (info.isDir())
        return QDir(path).removeRecursively();
    return false;
}

} // namespace PlatformDesktop
