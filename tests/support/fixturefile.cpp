/*
 * Helps tests with files on disk: it writes fixtures, finds the source and template folders
 * through the environment, and locks a folder against removals. The lock takes write permission
 * from the folder and, for root, also sets the immutable flag on its files through ioctl.
 */
#include "fixturefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The present flags are read first so that only the immutable bit changes and the others survive.
// Returns false when the file cannot be opened or either ioctl is refused.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

QString writeFixtureFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return QString();
    return path;
}

QString testsSourceDir()
{
    return qEnvironmentVariable("ONDAVIA_SOURCE_DIR") + QStringLiteral("/tests");
}

QString databaseTemplateDir()
{
    return qEnvironmentVariable("ONDAVIA_DATABASE_TEMPLATE_DIR");
}

// Only files directly in the folder at this moment are marked, hidden ones included. One refusal
// is enough to make the lock count as not effective.
ScopedRemovalLock::ScopedRemovalLock(const QString &folder) : m_folder(folder)
{
    if (::geteuid() == 0) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : names) {
            const QString path = QDir(folder).filePath(name);
            if (setImmutable(path, true))
                m_immutable.append(path);
            else
                m_effective = false;
        }
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

ScopedRemovalLock::~ScopedRemovalLock()
{
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::ExeOther);
    // Only files this lock managed to mark are cleared.
    for (const QString &path : qAsConst(m_immutable))
        setImmutable(path, false);
}
