#include "recordings/cleanuprecordings.h"

#include "desktop/trash.h"
#include "desktophelpers.h"
#include "environment.h"
#include "settings/appsettings.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QDateTime fromStatx(const struct statx_timestamp &stamp)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000);
}

} // namespace

// ---- the worker thread -----------------------------------------------------------

CleanupRecordingsThread::CleanupRecordingsThread(CleanupRecordings *owner)
    : QThread(nullptr), m_owner(owner)
{
}

void CleanupRecordingsThread::run()
{
    if (m_owner)
        m_deletedCount = m_owner->cleanup();
}

// ---- the controller ----------------------------------------------------------------

CleanupRecordings::CleanupRecordings(QObject *parent)
    : QObject(parent), m_thread(this)
{
    connect(&m_thread, &QThread::finished, this, &CleanupRecordings::slot_finished, Qt::QueuedConnection);
}

CleanupRecordings::~CleanupRecordings()
{
    stop(true);
}

bool CleanupRecordings::isRunning() const
{
    return m_thread.isRunning();
}

void CleanupRecordings::start(bool announce)
{
    if (m_thread.isRunning())
        return;
    m_abortRequested = false;
    m_announceResult = announce;
    // The settings and today's date are read here, on the caller's thread,
    // afresh for every run; the worker only lists and trashes.
    AppSettings &settings = AppSettings::instance();
    m_days = settings.GetCleanUpOldRecordingsDays();
    m_folder = m_days > 0 ? settings.GetMusicRecordingsFolder() : QString();
    m_cutoff = QT_EXT::clock().date().addDays(-m_days);
    m_thread.start(QThread::InheritPriority);
}

bool CleanupRecordings::stop(bool force)
{
    if (!m_thread.isRunning())
        return false;
    m_abortRequested = true;
    if (!m_thread.wait(2000) && force)
        m_thread.wait();
    return true;
}

QStringList CleanupRecordings::nameFilters()
{
    return {QStringLiteral("*.mp3"), QStringLiteral("*.ogg"), QStringLiteral("*.wma"), QStringLiteral("*.aac")};
}

QStringList CleanupRecordings::listRecordings(const QString &folder)
{
    QStringList files;
    if (folder.isEmpty())
        return files;
    // Every depth; dot-folders and links to folders are not entered.
    QT_EXT::listFilesRecursive(files, folder, nameFilters());
    return files;
}

bool CleanupRecordings::fileTimes(const QString &path, QDateTime &birth, QDateTime &modified)
{
    birth = QDateTime();
    modified = QDateTime();
    struct statx info = {};
    const QByteArray native = QFile::encodeName(path);
    if (::statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &info) != 0)
        return false;
    if (info.stx_mask & STATX_BTIME)
        birth = fromStatx(info.stx_btime);
    if (info.stx_mask & STATX_MTIME)
        modified = fromStatx(info.stx_mtime);
    return true;
}

bool CleanupRecordings::createdBefore(const QDateTime &birth, const QDateTime &modified, const QDate &cutoff)
{
    QDateTime created = birth;
    if (!created.isValid() || (modified.isValid() && modified < created))
        created = modified;
    return created.isValid() && created.date() < cutoff;
}

int CleanupRecordings::cleanup()
{
    if (m_days <= 0)
        return 0;
    const QStringList files = listRecordings(m_folder);
    int count = 0;
    for (const QString &path : files) {
        if (m_abortRequested)
            break;
        QDateTime birth;
        QDateTime modified;
        if (!fileTimes(path, birth, modified) || !createdBefore(birth, modified, m_cutoff))
            continue;
        if (PlatformDesktop::Trash::moveToTrash(path))
            ++count;
    }
    return count;
}

void CleanupRecordings::slot_finished()
{
    emit signal_finished(m_thread.deletedCount(), m_announceResult);
}
