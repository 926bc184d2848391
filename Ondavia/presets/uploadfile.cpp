/*
 * Packs the databases, the settings and two preset lists into a zip archive, puts it in a backup
 * folder or posts it to a web server, and restores such an archive. An upload checks address and
 * credentials, builds the archive and posts it; slot_ServerReply then records the outcome and
 * emits signal_Finished. Downloading waits in a local event loop and hands a file path to restore.
 * Credentials are taken out of the archived settings, and restore saves the local ones before the
 * settings file changes and writes them back afterwards. The current reply and the finished flag
 * are shared by upload, download and cancel, so one transfer at a time is assumed.
 */
#include "presets/uploadfile.h"
#include "logcategories.h"
#include "boundedreply.h"

#include "presets/presets.h"
#include "settings/appdatabase.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/stationhistorydatabase.h"

#include "baseradioapi.h"
#include "busycursor.h"
#include "czip.h"
#include "inputdialogs.h"
#include "qhttpext.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

// A value that is this computer's alone: a protected credential (anywhere in
// the value: the proxy keeps its password inside a longer text), a password
// or a service key.
bool isCredential(const QString &key, const QString &value)
{
    // Only the part after the last slash is tested, so "proxy/password" is judged as "password"
    // and a group name alone does not count.
    const QString name = key.section(QLatin1Char('/'), -1);
    if (name.contains(QLatin1String("password"), Qt::CaseInsensitive))
        return true;
    // The suffix test is case-sensitive: "apiKey" and "api_key" match, "monkey" does not.
    if (name.endsWith(QLatin1String("Key")) || name.endsWith(QLatin1String("_key")))
        return true;
    return value.contains(QLatin1String("odv1$"));
}

// The credentials the settings file holds, as stored.
QMap<QString, QVariant> heldCredentials(QSettings &settings)
{
    QMap<QString, QVariant> held;
    for (const QString &key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        if (isCredential(key, value.toString()))
            held.insert(key, value);
    }
    return held;
}

QString presetListFileName(const QString &name)
{
    // The temporary list serves only to work out the file name; an empty name keeps the list's
    // initial one.
    Presets list;
    if (!name.isEmpty())
        list.setName(name, false);
    return list.fileName();
}

// A name safe inside a quoted header parameter.
QByteArray headerValue(const QString &text)
{
    // A quote would end the parameter and a line break the header line, so they are dropped: a"b
    // becomes ab.
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "");
    bytes.replace('\r', "");
    bytes.replace('\n', "");
    return bytes;
}

void appendField(QByteArray &body, const QByteArray &name, const QByteArray &value)
{
    // The blank line after the header separates it from the value. The closing boundary is not
    // written here; postArchive adds it after the last part.
    body += "--" + UploadFile::boundary() + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
    body += value + "\r\n";
}

} // namespace

const QByteArray &UploadFile::boundary()
{
    // The boundary is 29 dashes and 13 characters. Body lines put two more dashes before it, as
    // multipart requires, while the content type header names it without them. Being static, it
    // can be returned by reference.
    static const QByteArray b = QByteArray(29, '-') + "7d935033608e2";
    return b;
}

QStringList UploadFile::archivedFileNames()
{
    // restore picks files from an archive by these names, so a file added in makeArchive must be
    // listed here too or it is never restored.
    return {QFileInfo(StationFavoritesDatabase::instance()->path()).fileName(),
            QFileInfo(StationHistoryDatabase::instance()->path()).fileName(),
            QFileInfo(AppDatabase::instance()->path()).fileName(),
            QFileInfo(AppSettings::instance().GetSettingsFileName()).fileName(),
            presetListFileName(QStringLiteral("toolbar")),
            presetListFileName(QString())};
}

QString UploadFile::archiveName(bool withTimeStamp)
{
    // upload and download both use the name without a time stamp, so it must depend on the account
    // alone for the download to ask for the name that was uploaded.
    QString name = BASS::BaseRadioAPI::userAccount().userId;
    // Without an account the archive still gets a name the user can see.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("backup");
    // The stamp goes on before validFileName, because a text date contains colons, which not every
    // file system accepts.
    if (withTimeStamp)
        name += QLatin1Char('_') + QDateTime::currentDateTime().toString(Qt::TextDate);
    validFileName(name);
    // A name made of dots alone is changed, so ".." becomes "--" and the archive "--.zip".
    if (name.count(QLatin1Char('.')) == name.size())
        name.replace(QLatin1Char('.'), QLatin1Char('-'));
    return name + QStringLiteral(".zip");
}

UploadFile::UploadFile(QObject *parent)
    : QObject(parent)
{
}

UploadFile::~UploadFile()
{
    // This must run while the members still exist, since aborting can call slot_ServerReply.
    cancel();
}

void UploadFile::cancel()
{
    m_finished = true;
    // Aborting finishes the reply with an error: an upload still reaches slot_ServerReply, and a
    // download leaves its event loop.
    if (m_reply)
        m_reply->abort();
}

int UploadFile::timeoutMs() const
{
    // A positive m_timeoutMs wins over the setting. The setting is in seconds and counts as at
    // least one: 30 gives 30000 ms, 0 gives 1000 ms.
    if (m_timeoutMs > 0)
        return m_timeoutMs;
    return qMax(1, AppSettings::instance().GetBackupTimeoutSecs()) * 1000;
}

QString UploadFile::cleanSettingsCopy(const QString &dir)
{
    const QString source = AppSettings::instance().GetSettingsFileName();
    // Pending changes are written out first, or the copied file would lack them.
    QSettings().sync();
    const QString copy = QDir(dir).filePath(QFileInfo(source).fileName());
    // QFile::copy does not replace an existing file, so the folder must not hold this name yet;
    // makeArchive passes a fresh temporary one.
    if (!QFile::copy(source, copy))
        return QString();
    {
        QSettings settings(copy, QSettings::IniFormat);
        const auto held = heldCredentials(settings);
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            settings.remove(it.key());
        // The removals reach the disk only with this sync. If writing fails, the copy may still
        // hold credentials, so no path is returned and the caller leaves the settings out.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return QString();
    }
    return copy;
}

// An empty result means no archive. A path together with a non-empty m_errorText means that the
// archive exists but lacks a file, so callers have to look at both.
QString UploadFile::makeArchive(const QString &folder, bool withTimeStamp)
{
    m_errorText.clear();
    AppSettings &app = AppSettings::instance();
    const QString name = archiveName(withTimeStamp);
    QString path;
    // Without a folder the archive goes to the cache, which is the way upload calls this.
    if (folder.isEmpty()) {
        path = app.GetCacheFilePath(name);
    } else {
        QDir().mkpath(folder);
        path = QDir(folder).filePath(name);
    }
    QDir().mkpath(QFileInfo(path).path());

    // The folder and the settings copy in it vanish on return. It is declared before the zip
    // object, so it outlives it.
    QTemporaryDir scratch;
    const QString settingsCopy = scratch.isValid() ? cleanSettingsCopy(scratch.path()) : QString();

    QT_EXT::CZip zip;
    if (!zip.create(path))
        return QString();
    const QStringList checked{StationFavoritesDatabase::instance()->path(), StationHistoryDatabase::instance()->path(),
                              AppDatabase::instance()->path()};
    for (const QString &file : checked) {
        if (!zip.addFile(file))
            m_errorText += tr("Failed to zip") + QStringLiteral(": ") + file;
    }
    // The settings file is never archived as it stands (it holds this
    // computer's credentials): without a clean copy it is left out.
    if (settingsCopy.isEmpty() || !zip.addFile(settingsCopy))
        m_errorText += tr("Failed to zip") + QStringLiteral(": ") + app.GetSettingsFileName();
    // The preset lists are optional: failing to add one puts no message in m_errorText.
    zip.addFile(app.GetDataFilePath(presetListFileName(QStringLiteral("toolbar"))));
    zip.addFile(app.GetDataFilePath(presetListFileName(QString())));
    zip.close();
    // The result is read after closing, so that errors in finishing the file count too. A failed
    // archive is deleted rather than left in the backup folder.
    if (zip.result() != 0) {
        m_errorText += tr("Failed to zip") + QStringLiteral(": ") + path;
        QFile::remove(path);
        return QString();
    }
    // It holds the settings and the databases: the user's alone, like the settings file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// The result lies in m_folderOutcome, not in the return value, which is true even when the archive
// failed. Without a backup folder the outcome keeps its default state.
bool UploadFile::backupToFolder(bool withTimeStamp)
{
    m_folderOutcome = Outcome();
    const QString folder = AppSettings::instance().GetBackupFolder();
    if (folder.isEmpty())
        return true;
    const QString path = makeArchive(folder, withTimeStamp);
    if (path.isEmpty())
        m_folderOutcome = {Outcome::Failed, m_errorText.isEmpty() ? tr("The archive cannot be created in %1").arg(folder)
                                                                   : m_errorText};
    else if (!m_errorText.isEmpty())
        m_folderOutcome = {Outcome::Failed, m_errorText};
    else
        m_folderOutcome = {Outcome::Done, path};
    return true;
}

void UploadFile::autoUpload(bool interactive)
{
    m_uploadOutcome = Outcome();
    if (!AppSettings::instance().GetBackupOnline())
        return;
    // A blank address silently skips the automatic upload, whereas upload itself reports it as a
    // failure.
    if (AppSettings::instance().GetBackupUploadUrl().trimmed().isEmpty())
        return;
    m_interactive = interactive;
    // An interactive call also waits for the server, while a background call returns once the
    // request is posted.
    upload(interactive);
    m_interactive = false;
}

bool UploadFile::upload(bool wait)
{
    const bool interactive = m_interactive || wait;
    m_uploadOutcome = Outcome();
    QString reason;
    // The address is checked first, so a bad one fails before the user is asked for a password and
    // before an archive is built.
    if (checkedAddress(AppSettings::instance().GetBackupUploadUrl(), QStringLiteral("/station.aspx"), reason).isEmpty()) {
        fail(reason);
        return false;
    }
    QString id;
    QString password;
    if (!credentials(id, password, interactive, reason)) {
        fail(reason);
        return false;
    }
    // A failed archive gives an empty path, which postArchive turns into a failed outcome and a
    // signal_Finished.
    const QString path = makeArchive(QString(), false);
    m_finished = false;
    // The credentials just checked (the password perhaps just typed) go
    // with this one request and are dropped once its body is made.
    m_pendingId = id;
    m_pendingPassword = password;
    password.fill(QLatin1Char(' '));
    const bool sent = sendArchive(path);
    m_pendingPassword.fill(QLatin1Char(' '));
    m_pendingPassword.clear();
    m_pendingId.clear();
    if (!sent)
        return false;
    if (wait) {
        QT_EXT::BusyCursor busy;
        QEventLoop loop;
        connect(this, &UploadFile::signal_Finished, &loop, &QEventLoop::quit);
        // If the reply has already been handled, no further signal_Finished would come to end the
        // loop.
        if (!m_finished)
            loop.exec();
    }
    return true;
}

bool UploadFile::sendArchive(const QString &archivePath)
{
    return postArchive(archivePath);
}

QString UploadFile::checkedAddress(const QString &base, const QString &path, QString &reason) const
{
    const QUrl url(base.trimmed());
    if (base.trimmed().isEmpty()) {
        reason = tr("No backup address is set");
        return QString();
    }
    // The requests carry the account password, so plain http is refused.
    if (!url.isValid() || url.host().isEmpty() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        reason = tr("The backup address must be an https:// address");
        return QString();
    }
    // The query, the fragment and trailing slashes go, because path brings its own leading slash:
    // a base ending in "/app//?x=1" becomes "/app/station.aspx".
    QString text = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text + path;
}

bool UploadFile::credentials(QString &userId, QString &password, bool interactive, QString &reason) const
{
    const UserInfo &account = BASS::BaseRadioAPI::userAccount();
    userId = account.userId.trimmed();
    if (userId.isEmpty()) {
        reason = tr("Sign in to the station service first");
        return false;
    }
    password = account.password;
    // The user is asked only when no password is stored and the call is interactive. A cancelled
    // prompt ends like a missing password.
    if (password.isEmpty() && interactive) {
        bool ok = false;
        password = QT_EXT::inputText(nullptr, tr("Online backup"), tr("Password:"), QString(), &ok, QLineEdit::Password);
        if (!ok)
            password.clear();
    }
    if (password.isEmpty()) {
        reason = tr("No password was given");
        return false;
    }
    return true;
}

void UploadFile::fail(const QString &reason)
{
    m_uploadOutcome = {Outcome::Failed, reason};
}

bool UploadFile::postArchive(const QString &archivePath)
{
    QFile file(archivePath);
    if (archivePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        // An empty path comes from makeArchive, whose messages are in m_errorText; otherwise the
        // file itself knows why it did not open.
        const QString text = archivePath.isEmpty() ? m_errorText : file.errorString();
        fail(text);
        m_finished = true;
        emit signal_Finished(text);
        return false;
    }
    QString reason;
    const QString address =
        checkedAddress(AppSettings::instance().GetBackupUploadUrl(), QStringLiteral("/station.aspx"), reason);
    QString id = m_pendingId;
    QString password = m_pendingPassword;
    // Credentials handed over by upload are used as they are, so the user is not asked twice;
    // without them they are fetched here.
    if (address.isEmpty() || (password.isEmpty() && !credentials(id, password, m_interactive, reason))) {
        fail(reason);
        m_finished = true;
        emit signal_Finished(reason);
        return false;
    }

    const QString fileName = QFileInfo(archivePath).fileName();
    QByteArray body = "\r\n";
    appendField(body, "user_id", id.toUtf8());
    appendField(body, "password", password.toUtf8());
    password.fill(QLatin1Char(' '));
    body += "--" + boundary() + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + headerValue(fileName) + "\"; filename=\"" +
            headerValue(fileName) + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    // The whole archive is held in memory as part of the body, whose size is sent as the content
    // length.
    body += file.readAll();
    // The line break ends the file data, and the two dashes after the boundary mark the end of the
    // whole body.
    body += "\r\n--" + boundary() + "--\r\n";

    m_finished = false;
    m_timedOut = false;
    m_uploadOutcome = {Outcome::Pending, QString()};
    // Each upload has its own manager, which slot_ServerReply deletes together with the reply.
    auto *manager = new QT_EXT::BoundedNetworkAccessManager(this);
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=") + boundary());
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    QT_EXT::QHttpExt::applySslConfiguration(request);
    connect(manager, &QNetworkAccessManager::finished, this, &UploadFile::slot_ServerReply);
    QNetworkReply *reply = manager->post(request, body);
    body.fill('\0');
    m_reply = reply;
    connect(reply, &QNetworkReply::uploadProgress, this, &UploadFile::slot_UploadProgress);
    // The timer is created and connected once and then reused, so its handler reads m_reply
    // instead of capturing one particular reply.
    if (!m_timeout) {
        m_timeout = new QTimer(this);
        m_timeout->setSingleShot(true);
        connect(m_timeout, &QTimer::timeout, this, [this] {
            // Set before the abort, because slot_ServerReply may run inside it and would otherwise
            // report a cancelled operation instead of a timeout.
            m_timedOut = true;
            if (m_reply)
                m_reply->abort();
        });
    }
    m_timeout->start(timeoutMs());
    return true;
}

void UploadFile::slot_UploadProgress(qint64 sent, qint64 total)
{
    qCDebug(lcStations) << "UploadFile::slot_UploadProgress" << sent << total;
    // The total is -1 when the size is unknown, and 0 would divide by zero. With 512 of 2048 bytes
    // sent the text shows 25%.
    if (total <= 0)
        return;
    emit signal_Progress(tr("Uploading") + QStringLiteral(" %1%").arg(sent * 100 / total));
    if (sent >= total)
        emit signal_Progress(tr("Waiting for reply") + QStringLiteral("..."));
}

void UploadFile::slot_ServerReply(QNetworkReply *reply)
{
    if (!reply)
        return;
    if (m_timeout)
        m_timeout->stop();
    const QString text = QString::fromUtf8(reply->readAll());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The timeout is tested first, since its abort also leaves an error on the reply. A missing
    // status reads as 0 and passes the test for 400.
    if (m_timedOut)
        fail(tr("The server did not answer in time"));
    else if (reply->error() != QNetworkReply::NoError)
        fail(reply->errorString());
    else if (status >= 400)
        fail(tr("The server answered %1").arg(status));
    else
        m_uploadOutcome = {Outcome::Done, text};
    // Both objects are still emitting their finished signals here, so they are deleted later from
    // the event loop.
    reply->deleteLater();
    reply->manager()->deleteLater();
    // Another request may have replaced m_reply in the meantime; its pointer must stay.
    if (m_reply == reply)
        m_reply = nullptr;
    m_finished = true;
    // The signal carries the server's text if there is any, even after a failure, and the failure
    // reason only when that text is empty. Whether the upload worked is told by m_uploadOutcome.
    emit signal_Finished(text.isEmpty() && m_uploadOutcome.state == Outcome::Failed ? m_uploadOutcome.text : text);
}

// The same cache path is returned on success and on failure; a non-empty m_errorText tells them
// apart. The old file is removed first, so a failed request cannot leave an earlier download to be
// restored.
QString UploadFile::download()
{
    m_errorText.clear();
    AppSettings &app = AppSettings::instance();
    const QString local = app.GetCacheFilePath(QStringLiteral("db_temp.zip"));
    QFile::remove(local);
    QDir().mkpath(QFileInfo(local).path());
    QString reason;
    const QString address =
        checkedAddress(app.GetBackupDownloadUrl(), QStringLiteral("/sqlite/") + archiveName(false), reason);
    QString id;
    QString password;
    if (address.isEmpty() || !credentials(id, password, true, reason)) {
        m_errorText = reason;
        return local;
    }
    // Encoding keeps the form fields apart: a password "a&b" is sent as "a%26b".
    QByteArray body = "user_id=" + QUrl::toPercentEncoding(id) + "&password=" + QUrl::toPercentEncoding(password);
    password.fill(QLatin1Char(' '));
    QT_EXT::BoundedNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    QT_EXT::QHttpExt::applySslConfiguration(request);
    QNetworkReply *reply = manager.post(request, body);
    body.fill('\0');
    m_reply = reply;
    m_finished = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs());
    // A reply that has already finished emits no further signal, and the loop would then wait for
    // the timeout.
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut)
        m_errorText = tr("The server did not answer in time");
    else if (reply->error() != QNetworkReply::NoError)
        m_errorText = reply->errorString();
    else if (status >= 400)
        m_errorText = tr("The server answered %1").arg(status);
    else {
        // The file is closed at the end of this block, so its data is written before restore opens
        // it.
        QFile out(local);
        if (!out.open(QIODevice::WriteOnly) || out.write(reply->readAll()) < 0)
            m_errorText = out.errorString();
    }
    // Cleared before the reply is deleted, so a later cancel does not touch a dead pointer.
    m_reply = nullptr;
    m_finished = true;
    delete reply;
    return local;
}

int UploadFile::restore(const QString &archivePath, bool overwrite)
{
    m_errorText.clear();
    const QString path = archivePath.isEmpty() ? download() : archivePath;
    // Kept because after a failed download the missing file also fails to open, and the download's
    // message gives the real cause.
    const QString downloadError = m_errorText;
    QT_EXT::CZip zip;
    if (!zip.open(path)) {
        m_errorText = downloadError;
        return 0;
    }
    AppSettings &app = AppSettings::instance();
    const QString backupFolder = app.GetBackupFolder();
    const QString musicFolder = app.GetMusicRecordingsFolder();
    const QString videoFolder = app.GetVideoRecordingsFolder();
    QMap<QString, QVariant> credentials;
    {
        // Read before any file is replaced, because archives made here have the credentials
        // removed from their settings.
        QSettings settings;
        credentials = heldCredentials(settings);
    }

    QStringList entries;
    zip.listEntries(entries);
    emit signal_Progress(tr("Unzipping") + QStringLiteral("..."));
    // Unpacking goes to a temporary folder, so that entries which are not wanted never reach the
    // database folder.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        m_errorText = tr("No temporary folder");
        return 0;
    }
    zip.extractAll(scratch.path(), true, false);
    for (const QString &rejected : zip.rejectedEntries())
        m_errorText += tr("Not unpacked") + QStringLiteral(": ") + rejected + QLatin1Char('\n');
    for (const QString &failed : zip.failedEntries())
        m_errorText += tr("Failed to unzip") + QStringLiteral(": ") + failed + QLatin1Char('\n');
    zip.close();

    // Only the archive's own six files are taken from it.
    const QString databaseFolder = app.GetDatabaseFolder();
    QDir().mkpath(databaseFolder);
    for (const QString &name : archivedFileNames()) {
        const QString source = QDir(scratch.path()).filePath(name);
        // A file the archive does not have is skipped without a message, and a symbolic link is
        // not followed.
        if (!QFileInfo(source).isFile() || QFileInfo(source).isSymLink())
            continue;
        const QString target = QDir(databaseFolder).filePath(name);
        if (QFileInfo::exists(target)) {
            // Without overwrite an existing file stays. With it, the old file must go first,
            // because QFile::copy does not replace files.
            if (!overwrite)
                continue;
            QFile::remove(target);
        }
        if (!QFile::copy(source, target))
            m_errorText += tr("Failed to restore") + QStringLiteral(": ") + target + QLatin1Char('\n');
    }

    app.RestoreSettingsFile();
    {
        // This computer's credentials, backup folder and recordings folders stay.
        QSettings settings;
        // This sync picks up changes made to the file on disk before the saved values are set; the
        // second one writes them out.
        settings.sync();
        for (auto it = credentials.cbegin(); it != credentials.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
    }
    // The folders are set after the settings file has been restored, since the archived settings
    // may name others.
    app.SetBackupFolder(backupFolder);
    app.SetMusicRecordingsFolder(musicFolder);
    app.SetVideoRecordingsFolder(videoFolder);

    // The loop above put the lists in the database folder, but makeArchive reads them from the
    // data path, so they are copied on to there.
    for (const QString &name : {presetListFileName(QStringLiteral("toolbar")), presetListFileName(QString())}) {
        const QString source = app.GetDatabaseFilePath(name);
        const QString target = app.GetDataFilePath(name);
        emit signal_Progress(target);
        if (!QFileInfo::exists(source))
            continue;
        if (overwrite)
            QFile::remove(target);
        if (!QFileInfo::exists(target))
            QFile::copy(source, target);
    }
    // This counts the archive's entries, not the files restored, so skipped and rejected ones are
    // included. The early returns above give 0.
    return entries.size();
}
