/*
 * Packs files into zip archives and unpacks them through QuaZip, holding one archive at a time in
 * m_zip, for writing or reading as m_writing says. create must succeed before addFile, and open
 * before listEntries or extractAll. extractAll walks the entries, checks each name and target for
 * roots, ".." parts and links, and hands accepted files to extractCurrent, which unpacks the entry
 * the archive currently stands on. Library and disk errors leave a code in m_result, while refused
 * and failed entries are collected in two lists.
 */
#include "czip.h"

#include "messageboxes.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace QT_EXT {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("QT_EXT::CZip", text);
}

// The mode bits a Unix zip tool keeps in the high half of the external attributes.
bool isLinkEntry(const QuaZipFileInfo64 &info)
{
    // The shift brings the Unix mode down: 0xA1FF0000 gives 0xA1FF, octal 0120777, whose type bits
    // are 0120000, a symbolic link. A plain file such as 0100644 leaves 0100000 and is no link.
    const quint32 mode = info.externalAttr >> 16;
    return (mode & 0170000u) == 0120000u;
}

// True when a part of the path from folder (exclusive) down to target
// (inclusive) is a symbolic link on disk.
bool passesThroughLink(const QString &folder, const QString &target)
{
    const QString root = QDir::cleanPath(folder.isEmpty() ? QDir::currentPath() : QDir(folder).absolutePath());
    QString path = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    // Climbs one parent at a time and stops at the folder itself: for /out and /out/a/b it tests
    // /out/a/b, then /out/a. The folder may therefore be a link. isSymLink also sees a link whose
    // destination is gone.
    while (path.size() > root.size() && path.startsWith(root)) {
        if (QFileInfo(path).isSymLink())
            return true;
        path = QFileInfo(path).path();
    }
    return false;
}

} // namespace

// Constructor and destructor stand here, not in the header, because unique_ptr needs the complete
// QuaZip type to delete it.
CZip::CZip() = default;

CZip::~CZip()
{
    close();
}

void CZip::close()
{
    if (!m_zip)
        return;
    // Closing a new archive writes its central directory, so errors can still appear here, and the
    // code must be read before reset destroys the object. Call close() explicitly after writing;
    // in the destructor the result is lost.
    m_zip->close();
    m_result = m_zip->getZipError();
    m_zip.reset();
    m_writing = false;
}

bool CZip::create(const QString &archivePath)
{
    close();
    // Must follow close(), since the archive still open may be the very file removed here.
    QFile::remove(archivePath);
    auto zip = std::make_unique<QuaZip>(archivePath);
    zip->setFileNameCodec("UTF-8");
    zip->setUtf8Enabled(true);
    if (!zip->open(QuaZip::mdCreate)) {
        m_result = zip->getZipError();
        return false;
    }
    m_result = 0;
    m_zip = std::move(zip);
    m_writing = true;
    return true;
}

bool CZip::open(const QString &archivePath)
{
    close();
    auto zip = std::make_unique<QuaZip>(archivePath);
    zip->setFileNameCodec("UTF-8");
    if (!zip->open(QuaZip::mdUnzip)) {
        m_result = zip->getZipError();
        return false;
    }
    m_result = 0;
    m_zip = std::move(zip);
    m_writing = false;
    return true;
}

bool CZip::addFile(const QString &filePath)
{
    if (!m_zip || !m_writing)
        return false;
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly)) {
        m_result = UNZ_ERRNO;
        return false;
    }
    const QFileInfo info(filePath);
    QuaZipFile entry(m_zip.get());
    QuaZipNewInfo newInfo(info.fileName(), filePath);
    if (!entry.open(QIODevice::WriteOnly, newInfo)) {
        m_result = entry.getZipError();
        return false;
    }
    bool ok = true;
    while (!source.atEnd()) {
        // Reads 64 KiB at a time, so a 200000-byte file takes three full chunks and one of 3392
        // bytes. An empty chunk counts as failure only with a read error.
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            ok = false;
            break;
        }
        if (entry.write(chunk) != chunk.size()) {
            ok = false;
            break;
        }
    }
    entry.close();
    m_result = ok ? entry.getZipError() : UNZ_ERRNO;
    return m_result == 0;
}

bool CZip::listEntries(QStringList &names)
{
    if (!m_zip || m_writing)
        return false;
    if (m_zip->getEntriesCount() < 0) {
        m_result = m_zip->getZipError();
        return false;
    }
    for (bool more = m_zip->goToFirstFile(); more; more = m_zip->goToNextFile()) {
        QuaZipFileInfo64 info;
        if (m_zip->getCurrentFileInfo(&info))
            names.append(info.name);
    }
    return true;
}

bool CZip::isSafeEntryName(const QString &name, QString *reason)
{
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    QString path = name;
    // Folding backslashes first lets the later tests look for one separator only: "\x" becomes
    // "/x" and is refused as rooted.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return refuse(tr("empty name"));
    if (path.startsWith(QLatin1Char('/')) || (path.size() >= 2 && path.at(1) == QLatin1Char(':')))
        return refuse(tr("the name starts at a root"));
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        // Whole parts are compared, so "a..b" passes, while "a/../b" is refused though it would
        // stay inside the folder.
        if (part == QLatin1String(".."))
            return refuse(tr("the name leaves the folder"));
    }
    return true;
}

bool CZip::extractCurrent(const QString &target)
{
    QuaZipFile entry(m_zip.get());
    if (!entry.open(QIODevice::ReadOnly)) {
        m_result = entry.getZipError();
        return false;
    }
    QDir().mkpath(QFileInfo(target).path());
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a broken entry
    // leaves an existing target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        m_result = UNZ_ERRNO;
        m_message = out.errorString();
        return false;
    }
    bool ok = true;
    while (!entry.atEnd()) {
        const QByteArray chunk = entry.read(1 << 16);
        if (chunk.isEmpty()) {
            ok = entry.getZipError() == 0 && entry.atEnd();
            break;
        }
        if (out.write(chunk) != chunk.size()) {
            ok = false;
            break;
        }
    }
    entry.close();
    // The checksum is compared when a fully read entry closes, so this error must be looked at
    // after close and before commit.
    if (ok && entry.getZipError() != 0)
        ok = false;
    if (!ok) {
        out.cancelWriting();
        m_result = entry.getZipError() ? entry.getZipError() : UNZ_ERRNO;
        return false;
    }
    if (!out.commit()) {
        m_result = UNZ_ERRNO;
        m_message = out.errorString();
        return false;
    }
    m_result = 0;
    return true;
}

bool CZip::extractAll(const QString &folder, bool overwrite, bool ask)
{
    m_rejected.clear();
    m_failed.clear();
    if (!m_zip || m_writing)
        return false;
    const int count = m_zip->getEntriesCount();
    if (count < 0) {
        m_result = m_zip->getZipError();
        return false;
    }
    bool allDone = true;
    int index = 0;
    // index moves on with each continue too, so progress numbers are positions in the archive: the
    // third entry reports 3 even if the first two were passed over.
    for (bool more = m_zip->goToFirstFile(); more; more = m_zip->goToNextFile(), ++index) {
        QuaZipFileInfo64 info;
        if (!m_zip->getCurrentFileInfo(&info)) {
            m_result = m_zip->getZipError();
            allDone = false;
            continue;
        }
        QString reason;
        if (!isSafeEntryName(info.name, &reason)) {
            m_rejected.append(info.name + QStringLiteral(": ") + reason);
            allDone = false;
            continue;
        }
        if (isLinkEntry(info)) {
            m_rejected.append(info.name + QStringLiteral(": ") + tr("a symbolic link"));
            allDone = false;
            continue;
        }
        QString relative = info.name;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QString target = relative;
        if (!folder.isEmpty()) {
            if (!QFileInfo::exists(folder))
                QDir().mkpath(folder);
            target = folder.endsWith(QLatin1Char('/')) ? folder + relative : folder + QLatin1Char('/') + relative;
        }
        // Tested entry by entry against the disk as it is then. It must come before the exists
        // test below, which takes a dangling link for a missing file.
        if (passesThroughLink(folder, target)) {
            m_rejected.append(info.name + QStringLiteral(": ") + tr("the target is a symbolic link"));
            allDone = false;
            continue;
        }
        if (relative.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(target);
            continue;
        }
        if (QFileInfo::exists(target)) {
            if (!overwrite)
                continue;
            if (ask) {
                m_message = target + QLatin1Char(' ') + overwriteQuestionText();
                const int answer = msgQuestion(m_message);
                if (answer == MsgCancel) {
                    // The user's Cancel is no error, so the code is zero although the return is
                    // false. Files unpacked before it stay.
                    m_result = 0;
                    return false;
                }
                if (answer == MsgNo)
                    continue;
            }
        }
        notifyProgress(ProgressUnpacking, index + 1, target);
        if (!extractCurrent(QDir::toNativeSeparators(target))) {
            m_failed.append(info.name);
            allDone = false;
            if (ask) {
                const QString why = m_message;
                m_message = target + QStringLiteral("\n\n") + continueQuestionText() + QLatin1Char(' ') + why;
                if (msgQuestion(m_message) == MsgCancel)
                    return false;
            }
        }
    }
    return allDone;
}

void CZip::notifyProgress(int, int, const QString &) {}

QString CZip::overwriteQuestionText()
{
    return tr("currently exists - Do you wish to overwrite it?");
}

QString CZip::continueQuestionText()
{
    return tr("Continue?");
}

} // namespace QT_EXT
