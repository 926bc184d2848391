#pragma once

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QWidget;

namespace QT_EXT {

// File dialogs. Without QFileDialog::DontUseNativeDialog the desktop's own
// dialog is used where Qt has one.
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter, QString *selectedFilter = nullptr,
                        QFileDialog::Options options = {});
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter, QString *selectedFilter = nullptr,
                        const QString &defaultSuffix = QString(),
                        QFileDialog::Options options = {});
QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                             const QString &filter, QString *selectedFilter = nullptr,
                             QFileDialog::Options options = {});
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                             QFileDialog::Options options = QFileDialog::ShowDirsOnly);

// Tests answer the file dialogs through a hook instead of showing them: it
// gets what would have been asked and returns the chosen paths (none for a
// cancelled dialog). ScopedFileDialogAnswers installs one for a scope.
struct FileDialogRequest
{
    enum Kind { Open, Save, OpenMany, Folder };
    Kind kind = Open;
    QWidget *parent = nullptr;
    QString caption;
    QString dir;
    QString filter;
    QString defaultSuffix;
};
using FileDialogHook = std::function<QStringList(const FileDialogRequest &)>;
FileDialogHook setFileDialogHook(FileDialogHook hook);

class ScopedFileDialogAnswers
{
public:
    ScopedFileDialogAnswers();
    ~ScopedFileDialogAnswers();
    ScopedFileDialogAnswers(const ScopedFileDialogAnswers &) = delete;
    ScopedFileDialogAnswers &operator=(const ScopedFileDialogAnswers &) = delete;
    // The paths the next dialog returns; an empty list cancels it. With no
    // answer left, dialogs are cancelled.
    void answer(const QStringList &paths) { m_answers.append(paths); }
    void answer(const QString &path) { m_answers.append(QStringList{path}); }
    const QList<FileDialogRequest> &requests() const { return m_requests; }
    int count() const { return m_requests.size(); }
    FileDialogRequest last() const { return m_requests.isEmpty() ? FileDialogRequest() : m_requests.last(); }

private:
    QList<QStringList> m_answers;
    QList<FileDialogRequest> m_requests;
    FileDialogHook m_previous;
};

// Opens a URL or a local file with the desktop's default application.
bool openUrl(const QString &url);
// The address a link from outside text may open: a link with "www." but no
// scheme gets "http://" in front; only http and https addresses with a host
// qualify ("file:", "javascript:" and the like do not). Empty otherwise.
QString webAddress(const QString &link);
// Opens the link by that rule; false when it was refused or not opened.
bool openWebAddress(const QString &link);
void openLocalFile(const QString &path);

// Shows, raises and activates a window.
void bringToFront(QWidget *window);

// Runs a pop-up menu of the actions at the cursor; x or y of 0 or more
// replace the cursor's coordinate. Returns the chosen action or none.
QAction *execMenuAtCursor(const QList<QAction *> &actions, bool unused = false, int x = -1,
                          int y = -1);

// Moves a file or folder to the trash. Without allowUndo, or while Shift is
// held down, it is deleted for good instead. The trash never asks, so
// noConfirmation changes nothing.
bool moveToRecycleBin(const QString &path, bool allowUndo = true, bool noConfirmation = false);

// Appends the full paths of the files under a folder (not hidden ones) that
// match the name filters; links to folders are listed by name only and not
// followed, so a link loop cannot recurse for ever.
void listFilesRecursive(QStringList &files, const QString &folder,
                        const QStringList &nameFilters = QStringList());

// Deletes a folder tree; true when everything went or the folder did not
// exist. Hidden entries and links are not deleted, so a folder holding one
// stays (and the result is false).
bool removeDirRecursive(const QString &folder);

// There is no Windows here: no platform id (0), no text, no version code.
int windowsVersionInfo(QString *text, int *code);
int windowsVersion();
bool isWow64();

// Starts a program detached with the arguments as a list (no shell). There
// is no elevation on this desktop; the flag changes nothing.
bool runElevated(const QString &program, const QStringList &arguments, bool elevate = false);

// Starting with the desktop session: an autostart entry named valueName
// that runs the program with the argument text (split like a command line).
bool isAutoRunEnabled(const QString &valueName, const QString &programPath = QString());
void setAutoRun(const QString &valueName, const QString &programPath, const QString &arguments,
                bool on);

// Waits in steps of 100 ms, letting the interface run between them when
// asked.
void waitMs(int ms, bool processEvents = true);

} // namespace QT_EXT
