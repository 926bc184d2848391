#pragma once
// The backup of the user's own data: the station favourites and history
// databases, the application database, the settings file and the two preset
// list files, packed into one zip archive named after the station-service
// user id. A copy goes to the backup folder; the archive is uploaded to the
// station web service as a multipart form and can be fetched back and
// restored.
//
// The settings file in the archive is a copy without the protected
// credentials and service keys: they are bound to this computer's key and
// stay here. A restore keeps this computer's credentials, backup folder and
// recordings folders.
//
// The archive travels only to the configured HTTPS addresses
// ("BackupUploadUrl", "BackupDownloadUrl"), with the user id and the
// password in the body of a POST; the password is the one the user typed at
// sign-in or is asked for now, and is never stored or logged.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class UploadFile : public QObject
{
    Q_OBJECT
public:
    // How the last folder backup or upload ended.
    struct Outcome
    {
        enum State { NotSetUp, Pending, Done, Failed };
        State state = NotSetUp;
        QString text;       // the failure, or where the archive went
    };

    // The multipart boundary of the upload.
    static const QByteArray &boundary();
    // The six file names the archive holds (what a restore takes from it).
    static QStringList archivedFileNames();
    // The user id, with "_" and the local time when time-stamped, made a file name, ".zip".
    static QString archiveName(bool withTimeStamp);

    explicit UploadFile(QObject *parent = nullptr);
    ~UploadFile() override;

    void cancel();
    QString errorText() const { return m_errorText; }
    bool isFinished() const { return m_finished; }

    // The archive's full path in the folder (empty: the cache folder), or
    // empty when no archive could be made.
    QString makeArchive(const QString &folder, bool withTimeStamp);
    // An archive in the backup folder when one is set; true.
    bool backupToFolder(bool withTimeStamp);
    // With "BackupOnline" on, the upload. interactive: the user is there,
    // so the password may be asked for and the reply is waited for; an
    // automatic run sends only for a signed-in user whose password is known.
    void autoUpload(bool interactive = false);
    // The archive in the cache folder, sent; wait blocks until the reply.
    bool upload(bool wait);

    // How the last backupToFolder and the last upload ended.
    Outcome folderOutcome() const { return m_folderOutcome; }
    Outcome uploadOutcome() const { return m_uploadOutcome; }

    // Fetches the user's archive into the cache folder ("db_temp.zip"); its path.
    virtual QString download();
    // Unpacks the archive's six files (empty path: download first) and puts
    // them in place; the number of entries the archive holds, 0 when it
    // cannot be opened.
    int restore(const QString &archivePath, bool overwrite);

    // Milliseconds an upload or download may take; 0: from the settings.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const;

public slots:
    virtual bool sendArchive(const QString &archivePath);
    virtual bool postArchive(const QString &archivePath);
    void slot_UploadProgress(qint64 sent, qint64 total);
    void slot_ServerReply(QNetworkReply *reply);

signals:
    void signal_Finished(const QString &text);
    void signal_Progress(const QString &text);

private:
    // The address the archive goes to; empty with the reason when it may not.
    QString checkedAddress(const QString &base, const QString &path, QString &reason) const;
    // The user id and password for a request; false (reason set) when there are none.
    bool credentials(QString &userId, QString &password, bool interactive, QString &reason) const;
    // The settings file in force, without credentials and keys, under dir.
    QString cleanSettingsCopy(const QString &dir);
    void fail(const QString &reason);

    QString m_errorText;
    bool m_finished = false;
    bool m_timedOut = false;
    bool m_interactive = false;
    int m_timeoutMs = 0;
    QString m_pendingId;
    QString m_pendingPassword;
    Outcome m_folderOutcome;
    Outcome m_uploadOutcome;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timeout = nullptr;
};
