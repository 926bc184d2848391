#include "databaseenvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace DatabaseEnvironment {

namespace {
QString dataFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + "/.local/share/Ondavia";
    return folder;
}

MessageHook &messageHook()
{
    static MessageHook hook;
    return hook;
}

bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}
}

QString templateFolder()
{
    return QCoreApplication::applicationDirPath() + "/Database";
}

bool copyTemplate(const QString &templatePath, const QString &livePath)
{
    if (!QFileInfo::exists(templatePath))
        return false;
    const QFileInfo live(livePath);
    QDir().mkpath(live.absolutePath());

    QTemporaryFile part(live.absolutePath() + "/" + live.fileName() + ".XXXXXX");
    part.setAutoRemove(true);
    QFile source(templatePath);
    if (!part.open() || !source.open(QIODevice::ReadOnly))
        return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() || part.write(chunk) != chunk.size())
            return false;
    }
    if (!part.flush())
        return false;
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                        | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // A plain rename never replaces a file that appeared in the meantime.
    if (!QFile::rename(part.fileName(), livePath))
        return false;
    part.setAutoRemove(false);
    return true;
}

QString databasePath(const QString &name)
{
    const QString templatePath = templateFolder() + "/" + name + ".sqlite";
    const QString livePath = dataFolder() + "/Database/" + name + ".sqlite";
    if (!QFileInfo::exists(livePath) && !copyTemplate(templatePath, livePath))
        showError("Failed to copy database\n" + templatePath + "\n" + livePath);
    return QDir::toNativeSeparators(livePath);
}

int maxStationHistory()
{
    return 50;
}

QString stationLogoUrl(const QString &stationId)
{
    Q_UNUSED(stationId);
    return QString();
}

void setMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

void showInformation(const QString &text)
{
    if (messageHook())
        messageHook()(text);
    else if (haveWidgets())
        QMessageBox::information(nullptr, QCoreApplication::applicationName(), text);
    else
        qWarning().noquote() << text;
}

void showError(const QString &text)
{
    if (messageHook())
        messageHook()(text);
    else if (haveWidgets())
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
    else
        qWarning().noquote() << text;
}

} // namespace DatabaseEnvironment
