/*
 * Moves old audio recordings to the trash on a worker thread. start copies the settings into
 * members and launches the thread, whose run calls cleanup back on the same object to walk the
 * folders and trash what is older than the cutoff. The worker reads those members without a lock,
 * which works because start does nothing during a run. The end of the thread comes back as a
 * queued signal, and the count is then passed on from the owner's thread.
 */
#include "recordings/cleanuprecordings.h"

#include "desktop/trash.h"
#include "environment.h"
#include "settings/appsettings.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <cstring>
#include <sys/stat.h>

namespace {

qint64 msecs(const struct statx_timestamp &stamp)
{
    return qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000;
}

// One of the four audio types, in any case: "*.mp3", "*.ogg", "*.wma",
// "*.aac".
bool isRecordingName(const char *name)
{
    const size_t length = ::strlen(name);
    // At least one character must stand before the dot: "a.MP3" passes with five, a bare ".mp3"
    // fails with four.
    if (length < 5 || name[length - 4] != '.')
        return false;
    const char *suffix = name + length - 3;
    for (const char *known : {"mp3", "ogg", "wma", "aac"}) {
        if (::strncasecmp(suffix, known, 3) == 0)
            return true;
    }
    return false;
}

// The first local moment of a day.
qint64 startOfDayMs(const QDate &day)
{
    return day.startOfDay().toMSecsSinceEpoch();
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
    // The worker uses this object, and a QThread must not be destroyed while it runs, so this wait
    // has no limit.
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
    // Left set by an earlier stop, the flag would end this run at its first file.
    m_abortRequested = false;
    m_announceResult = announce;
    // The settings and today's date are read here, on the caller's thread,
    // afresh for every run; the worker only lists and trashes.
    AppSettings &settings = AppSettings::instance();
    m_days = settings.GetCleanUpOldRecordingsDays();
    m_folder = m_days > 0 ? settings.GetMusicRecordingsFolder() : QString();
    // With 30 days on 31 March the cutoff is 1 March: a file from late February goes, one from 1
    // March at 00:00 stays.
    m_cutoff = QT_EXT::clock().date().addDays(-m_days);
    m_thread.start(QThread::InheritPriority);
}

bool CleanupRecordings::stop(bool force)
{
    if (!m_thread.isRunning())
        return false;
    m_abortRequested = true;
    // Without force the worker may still be running after 2000 ms; the result is true all the
    // same.
    if (!m_thread.wait(2000) && force)
        m_thread.wait();
    return true;
}

QList<CleanupRecordings::Recording> CleanupRecordings::findRecordings(const QString &folder)
{
    QList<Recording> found;
    if (folder.isEmpty())
        return found;
    // A plain walk of the folders: the entry types come with the listing,
    // and only the recordings are asked for their times, relative to their
    // open folder.
    QList<QByteArray> pending{QFile::encodeName(folder)};
    // Folders to read wait in a list rather than in recursive calls, so one folder is open at a
    // time.
    while (!pending.isEmpty()) {
        const QByteArray current = pending.takeLast();
        DIR *dir = ::opendir(current.constData());
        if (!dir)
            continue;
        const int dirFd = ::dirfd(dir);
        while (const struct dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            // This also drops "." and "..", which would lead the walk in circles and out of the
            // folder.
            if (name[0] == '.')
                continue;
            unsigned char type = entry->d_type;
            // Some file systems leave the type out of the listing. The stat doesn't follow links,
            // so a link to a folder isn't entered.
            if (type == DT_UNKNOWN) {
                struct stat info = {};
                if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                pending.append(current + '/' + name);
                continue;
            }
            if ((type != DT_REG && type != DT_LNK) || !isRecordingName(name))
                continue;
            if (type == DT_LNK) {
                // A link counts when it leads to a file.
                struct stat target = {};
                if (::fstatat(dirFd, name, &target, 0) != 0 || !S_ISREG(target.st_mode))
                    continue;
            }
            Recording recording;
            recording.path = QFile::decodeName(current + '/' + name);
            struct statx info = {};
            // For a link these are its own times, not its target's. A time missing from the mask
            // stays -1.
            if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &info) == 0) {
                if (info.stx_mask & STATX_BTIME)
                    recording.birthMs = msecs(info.stx_btime);
                if (info.stx_mask & STATX_MTIME)
                    recording.modifiedMs = msecs(info.stx_mtime);
            }
            found.append(recording);
        }
        ::closedir(dir);
    }
    return found;
}

bool CleanupRecordings::createdBefore(qint64 birthMs, qint64 modifiedMs, qint64 limitMs)
{
    qint64 created = birthMs;
    // A copy can be born after its last modification: birth 5000 and modified 2000 give 2000.
    // Birth -1 falls back to the modification; both -1 give false.
    if (created < 0 || (modifiedMs >= 0 && modifiedMs < created))
        created = modifiedMs;
    return created >= 0 && created < limitMs;
}

int CleanupRecordings::cleanup()
{
    if (m_days <= 0)
        return 0;
    const QList<Recording> files = findRecordings(m_folder);
    // Created on a day before the cutoff: before the cutoff day's first
    // local moment.
    const qint64 limit = startOfDayMs(m_cutoff);
    int count = 0;
    for (const Recording &file : files) {
        // Checked between files, so an abort keeps the count of what was already trashed.
        if (m_abortRequested)
            break;
        if (!createdBefore(file.birthMs, file.modifiedMs, limit))
            continue;
        if (PlatformDesktop::Trash::moveToTrash(file.path))
            ++count;
    }
    return count;
}

void CleanupRecordings::slot_finished()
{
    emit signal_finished(m_thread.deletedCount(), m_announceResult);
}
