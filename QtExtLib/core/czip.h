#pragma once
// Zip archives: create one and add files, or open one and list or unpack its
// entries (standard PKZIP, deflate). Entry names are stored and read as UTF-8.
//
// Unpacking never writes outside the target folder: an entry whose name is
// rooted ("/etc/x", "C:x"), has a ".." part ("../x", "a/../../b", "sub\..\x";
// a backslash counts as a folder separator), or is a symbolic link is passed
// over and reported in rejectedEntries(); so is an entry whose target is a
// link already on disk.
#include <QString>
#include <QStringList>

#include <memory>

class QuaZip;

namespace QT_EXT {

class CZip
{
public:
    // The code notifyProgress gets before each entry is unpacked.
    static constexpr int ProgressUnpacking = 1026;

    CZip();
    virtual ~CZip();
    CZip(const CZip &) = delete;
    CZip &operator=(const CZip &) = delete;

    // Closes the open archive (a written one is finished); nothing without one.
    void close();
    // A new archive at the path (a file of that name is replaced).
    bool create(const QString &archivePath);
    // An existing archive, for reading.
    bool open(const QString &archivePath);
    // The file's contents as an entry named by the file's name without folders.
    bool addFile(const QString &filePath);
    // Appends the entry names in archive order.
    bool listEntries(QStringList &names);
    // Unpacks every entry into the folder (created when missing; empty: the
    // current folder). An existing target is kept without overwrite; with
    // overwrite and ask the user is asked (Yes, No, Cancel), without ask it
    // is replaced. After a failed entry with ask set the user may cancel.
    // True only when every entry was either unpacked or passed over by the
    // user's choice (overwrite off, No); false when one failed or was refused
    // and when the user cancelled.
    bool extractAll(const QString &folder, bool overwrite, bool ask);

    int result() const { return m_result; }
    QString message() const { return m_message; }
    bool isOpen() const { return m_zip != nullptr; }
    // The entries the last extractAll refused, each as "name: reason".
    QStringList rejectedEntries() const { return m_rejected; }
    // The entries the last extractAll failed to write.
    QStringList failedEntries() const { return m_failed; }
    // Whether a name may be unpacked below a folder; why not, in reason.
    static bool isSafeEntryName(const QString &name, QString *reason = nullptr);

protected:
    virtual void notifyProgress(int code, int number, const QString &path);
    virtual QString overwriteQuestionText();
    virtual QString continueQuestionText();

private:
    bool extractCurrent(const QString &target);

    QString m_message;
    int m_result = 0;
    std::unique_ptr<QuaZip> m_zip;
    bool m_writing = false;
    QStringList m_rejected;
    QStringList m_failed;
};

} // namespace QT_EXT
