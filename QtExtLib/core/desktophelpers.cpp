/*
 * Gives the application its desktop services as free functions on top of Qt and PlatformDesktop:
 * file dialogs, opening links and files, menus, trash, folder walks, starting programs and timed
 * waits. The four dialog functions first look at one shared hook; if it is set, the request goes
 * there and no dialog appears. ScopedFileDialogAnswers uses this to feed queued answers and record
 * the requests. The other functions keep no state between calls.
 */
#include "desktophelpers.h"
#include "logcategories.h"

#include "environment.h"
#include "menurunner.h"

#include "desktop/autostart.h"
#include "desktop/trash.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <QWaitCondition>
#include <QWidget>

namespace QT_EXT {

namespace {

// Empty until setFileDialogHook fills it; an empty hook tests false, which is how the dialog
// functions know to show a real dialog. The reference lets the setter replace it in place.
FileDialogHook &fileDialogHook()
{
    static FileDialogHook hook;
    return hook;
}

// Call only with a hook set, as an empty std::function throws. The request has no field for the
// chosen filter or the options, so selectedFilter stays untouched on this path.
QStringList askHook(FileDialogRequest::Kind kind, QWidget *parent, const QString &caption,
                    const QString &dir, const QString &filter, const QString &suffix = QString())
{
    FileDialogRequest request;
    request.kind = kind;
    request.parent = parent;
    request.caption = caption;
    request.dir = dir;
    request.filter = filter;
    request.defaultSuffix = suffix;
    return fileDialogHook()(request);
}

} // namespace

FileDialogHook setFileDialogHook(FileDialogHook hook)
{
    FileDialogHook previous = fileDialogHook();
    fileDialogHook() = std::move(hook);
    return previous;
}

ScopedFileDialogAnswers::ScopedFileDialogAnswers()
{
    // The lambda keeps this, so it must not stay installed after the object is gone; the
    // destructor puts the former hook back. Nested scopes must end in reverse order, or a hook to
    // a dead object returns.
    m_previous = setFileDialogHook([this](const FileDialogRequest &request) {
        m_requests.append(request);
        return m_answers.isEmpty() ? QStringList() : m_answers.takeFirst();
    });
}

ScopedFileDialogAnswers::~ScopedFileDialogAnswers()
{
    setFileDialogHook(m_previous);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter, QString *selectedFilter,
                        QFileDialog::Options options)
{
    // value(0) turns an empty answer into an empty string, just what a cancelled dialog returns.
    if (fileDialogHook())
        return askHook(FileDialogRequest::Open, parent, caption, dir, filter).value(0);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                             QFileDialog::Options options)
{
    if (fileDialogHook())
        return askHook(FileDialogRequest::Folder, parent, caption, dir, QString()).value(0);
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter, QString *selectedFilter,
                        const QString &defaultSuffix, QFileDialog::Options options)
{
    if (fileDialogHook())
        return askHook(FileDialogRequest::Save, parent, caption, dir, filter, defaultSuffix).value(0);
    if ((options & QFileDialog::DontUseNativeDialog) || defaultSuffix.isEmpty())
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter, options);

    // The static call has no default suffix; the dialog object has.
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(options);
    dialog.setDefaultSuffix(defaultSuffix);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                             const QString &filter, QString *selectedFilter,
                             QFileDialog::Options options)
{
    if (fileDialogHook())
        return askHook(FileDialogRequest::OpenMany, parent, caption, dir, filter);
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter, selectedFilter, options);
}

bool openUrl(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

QString webAddress(const QString &link)
{
    QString text = link.trimmed();
    if (text.isEmpty())
        return QString();
    if (text.contains(QLatin1String("www.")) && !text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return text;
}

bool openWebAddress(const QString &link)
{
    const QString address = webAddress(link);
    return !address.isEmpty() && openUrl(address);
}

void openLocalFile(const QString &path)
{
    // fromLocalFile takes # and % in a file name literally, where parsing the path as a URL would
    // read a fragment or an escape.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void bringToFront(QWidget *window)
{
    qCDebug(lcDesktop) << "void __cdecl QT_EXT::bringToFront(class QWidget *)";
    if (!window)
        return;
    window->show();
    window->activateWindow();
    window->raise();
}

QAction *execMenuAtCursor(const QList<QAction *> &actions, bool unused, int x, int y)
{
    Q_UNUSED(unused);
    auto *tool = new QWidget(nullptr, Qt::Tool);
    tool->setGeometry(10, 10, 10, 10);
    tool->hide();

    QPoint pos = QCursor::pos();
    // Zero is a real coordinate, so negative means keep the cursor's: with the cursor at 300, 200,
    // x 0 and y -1 give 0, 200.
    if (x >= 0)
        pos.setX(x);
    if (y >= 0)
        pos.setY(y);
    tool->move(pos);

    QAction *chosen = nullptr;
    {
        QMenu menu;
        // addActions leaves ownership with the caller, so chosen outlives the menu, which is
        // destroyed at the end of this block.
        menu.addActions(actions);
        chosen = execMenu(&menu, pos);
    }
    delete tool;
    return chosen;
}

bool moveToRecycleBin(const QString &path, bool allowUndo, bool noConfirmation)
{
    Q_UNUSED(noConfirmation);
    const bool shiftDown = QGuiApplication::instance()
            && (keyboardModifiers() & Qt::ShiftModifier);
    // A failed move to the trash is returned as it is and does not turn into permanent deletion.
    if (allowUndo && !shiftDown)
        return PlatformDesktop::Trash::moveToTrash(path);
    return PlatformDesktop::Trash::deletePermanently(path);
}

void listFilesRecursive(QStringList &files, const QString &folder, const QStringList &nameFilters)
{
    QDir dir(folder);
    dir.setNameFilters(nameFilters);
    // AllDirs lists folders whatever the name filters say; with Dirs, a filter such as *.txt would
    // hide the subfolders and the walk would not reach them.
    dir.setFilter(QDir::AllDirs | QDir::Files);
    dir.setSorting(QDir::Unsorted);
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        // The filter lets these two through, and entering them would recurse without end.
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (info.isDir()) {
            if (!info.isSymLink())
                listFilesRecursive(files, info.filePath(), nameFilters);
        } else {
            files.append(info.absoluteFilePath());
        }
    }
}

bool removeDirRecursive(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return true;
    bool ok = true;
    const QFileInfoList entries = dir.entryInfoList(
            QDir::NoDotAndDotDot | QDir::Dirs | QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        // The deletion stands before "&& ok" so that one failure does not stop the rest; the other
        // way round, later entries would be skipped.
        if (info.isDir())
            ok = removeDirRecursive(info.absoluteFilePath()) && ok;
        else
            ok = QFile::remove(info.absoluteFilePath()) && ok;
    }
    // rmdir removes only an empty folder, so whatever the listing left out, such as links and
    // hidden files, makes the result false.
    ok = dir.rmdir(dir.absolutePath()) && ok;
    return ok;
}

int windowsVersionInfo(QString *text, int *code)
{
    Q_UNUSED(code);
    if (text)
        text->clear();
    return 0;
}

int windowsVersion()
{
    int code = 0;
    windowsVersionInfo(nullptr, &code);
    return code;
}

bool isWow64()
{
    return false;
}

bool runElevated(const QString &program, const QStringList &arguments, bool elevate)
{
    Q_UNUSED(elevate);
    if (program.isEmpty())
        return false;
    // True means the program was started; how it ends is not known here.
    return QProcess::startDetached(program, arguments);
}

bool isAutoRunEnabled(const QString &valueName, const QString &programPath)
{
    Q_UNUSED(programPath);
    return PlatformDesktop::AutoStart::isEnabled(valueName);
}

void setAutoRun(const QString &valueName, const QString &programPath, const QString &arguments,
                bool on)
{
    // splitCommand honours double quotes: -a "b c" becomes the two arguments -a and b c.
    PlatformDesktop::AutoStart::setEnabled(valueName, QDir::toNativeSeparators(programPath),
                                           QProcess::splitCommand(arguments), on);
}

void waitMs(int ms, bool processEvents)
{
    // A mutex and condition of each call's own: a wait that processes events
    // may run another wait from an event handler, which must not block on
    // the first one's lock.
    QMutex mutex;
    QWaitCondition never;
    QMutexLocker lock(&mutex);
    // Nothing signals the condition, so the waits run to their timeout and the total rounds up:
    // 250 counts down as 250, 150, 50, which makes 300 ms plus the time spent in event handlers.
    // Zero or less returns at once, without processing events.
    for (int left = ms; left > 0; left -= 100) {
        never.wait(&mutex, 100);
        // Handlers run inside this call and may change or delete what the caller is using, so
        // callers must check their state again afterwards.
        if (processEvents && QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace QT_EXT
