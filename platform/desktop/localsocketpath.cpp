#include "localsocketpath.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace PlatformDesktop {

namespace {

// A folder qualifies when it is a real folder (not a link), owned by us and
// closed to everybody else.
bool isPrivateDir(const QString &path)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString LocalSocketPath::userSocketDir()
{
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateDir(runtime))
        return QDir::cleanPath(runtime);

    const QString dir = QDir::tempPath() + QStringLiteral("/ondavia-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(dir);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // Someone else may have made the folder first; then it is not ours to use.
    if (!isPrivateDir(dir))
        return QString();
    return dir;
}

QString LocalSocketPath::forName(const QString &name)
{
    if (name.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(name))
        return name;
    const QString dir = userSocketDir();
    if (dir.isEmpty())
        return QString();
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char('_'));
    return dir + QLatin1Char('/') + file;
}

bool LocalSocketPath::isStale(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    QLocalSocket probe;
    probe.connectToServer(path, QIODevice::WriteOnly);
    if (probe.waitForConnected(500)) {
        // A live endpoint; leave without sending anything.
        probe.abort();
        return false;
    }
    return probe.error() == QLocalSocket::ConnectionRefusedError;
}

} // namespace PlatformDesktop
