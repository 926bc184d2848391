// The backup of the user's data: the archive's six files and its clean
// settings copy, the upload's form over HTTPS with its progress texts, the
// refusals that send nothing, the time-out, and a restore that keeps this
// computer's credentials and folders and takes only the archive's own files.
#include "presets/presets.h"
#include "settings/appdatabase.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/stationhistorydatabase.h"
#include "presets/uploadfile.h"

#include "baseradioapi.h"
#include "czip.h"
#include "fakehttpserver.h"
#include "fixturefile.h"
#include "inputdialogs.h"
#include "messageboxes.h"
#include "qhttpext.h"
#include "settingsfixture.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using TestSupport::FakeHttpServer;

namespace {

// Planted in the settings by init() and later searched for as raw bytes, so each value is
// distinctive enough not to turn up by chance.
const char *const kFtpPassword = "ftp-Secret-1";
const char *const kLastFmDigest = "0123456789abcdef0123456789abcdef";
const char *const kSessionKey = "session-Key-77";
const char *const kProxyPassword = "proxy-Pass-9";
const char *const kApiKey = "api-key-value-3";

// A file that can't be opened gives the same empty result as an empty file, so a caller that needs
// content must check for it.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folder first, because opening a file does not. An existing file is emptied
// before writing, and a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Asks a preset list for its file name, so the tests follow the program's own naming. An empty
// name leaves the list at its default, which is the main list; nothing is read or written.
QString presetFile(const QString &name)
{
    Presets list;
    if (!name.isEmpty())
        list.setName(name, false);
    return AppSettings::instance().GetDataFilePath(list.fileName());
}

// Overwrites the account shared by the whole process, so it outlasts a test unless cleanup()
// clears it. An empty id also empties the user name.
void signIn(const QString &id, const QString &password)
{
    UserInfo &account = BASS::BaseRadioAPI::userAccount();
    account.userId = id;
    account.userName = id.isEmpty() ? QString() : QStringLiteral("ann");
    account.password = password;
}

// The archive's bytes, cut from a multipart body.
QByteArray filePart(const QByteArray &body)
{
    // The blank line at the end belongs to the search text: it closes the part's headers, and the
    // file's bytes start right after it.
    const int head = body.indexOf("Content-Type: application/octet-stream\r\n\r\n");
    if (head < 0)
        return QByteArray();
    const int start = head + int(strlen("Content-Type: application/octet-stream\r\n\r\n"));
    // Searches from the end for the closing delimiter, which is a line break, two dashes, the
    // boundary and two more dashes.
    const int end = body.lastIndexOf("\r\n--" + UploadFile::boundary() + "--");
    // Also covers a missing delimiter, where end is -1. With the header found at 200 and 42 bytes
    // long, start is 242; an end of 1242 then gives 1000 bytes.
    return end > start ? body.mid(start, end - start) : QByteArray();
}

} // namespace

// Every test gets a fresh settings folder with known files and credentials, a local HTTPS server
// and a signed-in user. It then drives an UploadFile and checks both sides: what the object
// reports and what the server received.
class TestUploadFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_fixture;
    // Declared after the fixture and so destroyed before it, the same order that cleanup() uses.
    std::unique_ptr<FakeHttpServer> m_server;

    // Usable only between init() and cleanup(), as it goes through the fixture pointer.
    AppSettings &settings() { return m_fixture->settings(); }

private slots:
    // Runs once, before the first init(). The certificate has to exist before it can be given to
    // the HTTP client, and without that the client would have no reason to accept the local
    // server's certificate.
    void initTestCase()
    {
        QVERIFY(FakeHttpServer::ensureCertificate());
        QT_EXT::QHttpExt::addCaCertificate(FakeHttpServer::certificate());
    }

    // Sets up the state that the tests start from. The fixture comes first because the files and
    // settings below are placed through it; a failed check here makes QtTest skip the test itself.
    void init()
    {
        m_fixture = std::make_unique<SettingsFixture>();
        // The user's files: three databases, both preset lists.
        m_fixture->installDatabaseTemplates(databaseTemplateDir());
        for (const QString &db : {StationFavoritesDatabase::instance()->path(),
                                  StationHistoryDatabase::instance()->path(), AppDatabase::instance()->path()})
            QVERIFY2(QFile::exists(db), qPrintable(db));
        // The two lists have different contents, so a restored file can be told from the other one
        // and from a changed one.
        QVERIFY(writeFile(presetFile("toolbar"), "<stations toolbar/>"));
        QVERIFY(writeFile(presetFile(QString()), "<stations main/>"));
        // This computer's credentials and keys.
        settings().SetFtpLogin({"ftp.example.org", "ftpuser", kFtpPassword});
        settings().SetLastFMLogin("fmuser", kLastFmDigest);
        settings().SetLastFMSessionKey(kSessionKey);
        // This password sits inside a longer address and not under a key of its own, so leaving
        // out password keys alone would not remove it from a copy.
        settings().SetProxy(QStringLiteral("puser:%1@proxy.example.org:3128").arg(kProxyPassword));
        settings().SetLastFMApiKey(kApiKey);
        // An ordinary value used as a marker: it must appear in the archived settings and come
        // back after a restore, when the setting has been changed to 44 or 55.
        settings().SetScheduleDelaySecs(33);
        // QSettings may hold changes back for a while; this writes them out so that the settings
        // file has them.
        QSettings().sync();

        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listenTls());
        m_server->route("POST", "/station.aspx", FakeHttpServer::Reply::text(200, "Backup stored"));
        // Only the base address is set. The page name "/station.aspx" is added by the upload, as
        // the recorded request path shows.
        settings().SetBackupUploadUrl(m_server->url("/").toString());
        signIn(QStringLiteral("4711"), QStringLiteral("typed-At-Sign-In"));
    }

    // Clears the process-wide account first, since destroying the fixture would not, then stops
    // the server before the settings go.
    void cleanup()
    {
        signIn(QString(), QString());
        m_server.reset();
        m_fixture.reset();
    }

    // Unpacks a finished archive and searches its settings copy for credentials both by value and
    // by key name, then makes sure that the settings in use were left alone.
    void archiveHoldsTheSixFilesWithoutCredentials()
    {
        QTemporaryDir out;
        UploadFile upload;
        const QString archive = upload.makeArchive(out.path(), false);
        QCOMPARE(archive, out.filePath("4711.zip"));
        QCOMPARE(upload.errorText(), QString());
        // Qt reports the rights of the current user as well as those of the owner, so the user
        // bits are masked out. What remains must be owner read and write only, with nothing for
        // group or others.
        QCOMPARE(QFile::permissions(archive) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QT_EXT::CZip zip;
        QVERIFY(zip.open(archive));
        QStringList names;
        QVERIFY(zip.listEntries(names));
        const QString settingsName = QFileInfo(settings().GetSettingsFileName()).fileName();
        // Comparing lists checks the order of the entries too, not just their names.
        QCOMPARE(names, (QStringList{"stationfavorites.sqlite", "stationhistory.sqlite", "Application.sqlite",
                                     settingsName, QFileInfo(presetFile("toolbar")).fileName(),
                                     QFileInfo(presetFile(QString())).fileName()}));
        QVERIFY(zip.extractAll(out.filePath("x"), false, false));

        const QByteArray copy = readFile(out.filePath("x/" + settingsName));
        // Proves that the copy has real content. Without this, an empty or missing copy would pass
        // the searches below.
        QVERIFY(copy.contains("ScheduleDelaySecs=33"));
        for (const char *secret : {kFtpPassword, kLastFmDigest, kSessionKey, kProxyPassword, kApiKey, "odv1$"})
            QVERIFY2(!copy.contains(secret), secret);
        // The keys must be gone altogether; a key left behind with an empty value would fail here.
        for (const char *key : {"ftp_password", "LastFM_Password", "LastFMSessionKey", "LastFMApiKey"})
            QVERIFY2(!copy.contains(key), key);
        // The settings in force keep them.
        AppSettings::FtpLogin login;
        settings().GetFtpLogin(login);
        QCOMPARE(login.password, QString::fromLatin1(kFtpPassword));
        QCOMPARE(settings().GetLastFMSessionKey(), QString::fromLatin1(kSessionKey));
    }

    void uploadPostsTheFormOverHttps()
    {
        UploadFile upload;
        // Both spies are attached before the upload starts, so the first progress text is not
        // lost.
        QSignalSpy progress(&upload, &UploadFile::signal_Progress);
        QSignalSpy finished(&upload, &UploadFile::signal_Finished);
        QT_EXT::ScopedInputAnswers answers;
        QVERIFY(upload.upload(true));
        // There is no waiting in between, so upload() itself must return only after the reply has
        // been handled.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toString(), QStringLiteral("Backup stored"));
        QCOMPARE(upload.uploadOutcome().state, UploadFile::Outcome::Done);
        QCOMPARE(answers.count(), 0);     // the sign-in password is known

        QCOMPARE(m_server->requests().size(), 1);
        const FakeHttpServer::Request request = m_server->lastRequest();
        QCOMPARE(request.path, QByteArray("/station.aspx"));
        QCOMPARE(request.header("Content-Type"),
                 QByteArray("multipart/form-data; boundary=-----------------------------7d935033608e2"));
        const QByteArray body = request.body;
        // The declared length must match the bytes received, archive included.
        QCOMPARE(request.header("Content-Length").toInt(), body.size());
        QVERIFY(body.contains("name=\"user_id\"\r\n\r\n4711\r\n"));
        QVERIFY(body.contains("name=\"password\"\r\n\r\ntyped-At-Sign-In\r\n"));
        // The form field is the archive's file name, never its local path.
        QVERIFY(body.contains("Content-Disposition: form-data; name=\"4711.zip\"; filename=\"4711.zip\"\r\n"));
        // The path of the cache folder is looked for anywhere in the body, which covers every
        // field and not just the file name.
        QVERIFY(!body.contains(settings().GetCacheFolder().toUtf8()));
        // In the body the boundary is preceded by two dashes, and the last delimiter has two more
        // at its end; the header gives it without either.
        QVERIFY(body.endsWith("\r\n-------------------------------7d935033608e2--\r\n"));
        QTemporaryDir dir;
        // The archive is opened from a path, so the cut-out bytes go to a file first. A readable
        // listing of six entries shows that the binary data got through the form intact.
        QVERIFY(writeFile(dir.filePath("sent.zip"), filePart(body)));
        QT_EXT::CZip zip;
        QStringList names;
        QVERIFY(zip.open(dir.filePath("sent.zip")));
        QVERIFY(zip.listEntries(names));
        QCOMPARE(names.size(), 6);

        // The progress ends with the whole archive sent, then the wait.
        QVERIFY(progress.count() >= 2);
        QCOMPARE(progress.at(progress.count() - 2).first().toString(), QStringLiteral("Uploading 100%"));
        QCOMPARE(progress.last().first().toString(), QStringLiteral("Waiting for reply..."));
    }

    void progressTexts_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QStringList>("texts");
        // A total of zero means the size is not known yet. No text is sent, as there is nothing to
        // divide by.
        QTest::newRow("nothing known") << qint64(10) << qint64(0) << QStringList();
        QTest::newRow("a quarter") << qint64(50) << qint64(200) << QStringList{"Uploading 25%"};
        // Reaching the total sends two texts from a single call: the full percentage, then the
        // note that the reply is awaited.
        QTest::newRow("all sent") << qint64(200) << qint64(200) << QStringList{"Uploading 100%", "Waiting for reply..."};
        // 3 GiB is 3221225472, more than a signed 32-bit number holds, so the percentage needs
        // 64-bit arithmetic. The cast on the first factor makes these products 64-bit too.
        QTest::newRow("beyond 2 GiB") << qint64(3) * 1024 * 1024 * 1024 << qint64(4) * 1024 * 1024 * 1024
                                      << QStringList{"Uploading 75%"};
    }

    void progressTexts()
    {
        QFETCH(qint64, sent);
        QFETCH(qint64, total);
        QFETCH(QStringList, texts);
        UploadFile upload;
        QSignalSpy progress(&upload, &UploadFile::signal_Progress);
        // Calls the slot directly, so the texts are checked without a network and with sizes no
        // test would really send.
        upload.slot_UploadProgress(sent, total);
        QStringList got;
        for (const QList<QVariant> &args : progress)
            got << args.first().toString();
        QCOMPARE(got, texts);
    }

    // Each case breaks one condition and leaves the others in order where it can, so the refusal
    // can be traced to that condition.
    void refusalsSendNothing_data()
    {
        QTest::addColumn<QString>("address");     // "tls": the fake's https address
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("typed");       // answer to the prompt; empty: cancel
        QTest::addColumn<int>("prompts");

        QTest::newRow("plain http") << "http://127.0.0.1:1/" << "4711" << "pw" << true << "" << 0;
        QTest::newRow("empty id") << "tls" << "" << "pw" << true << "" << 0;
        // Three spaces are not an empty string, yet they must be refused just as an empty id is.
        QTest::newRow("blank id") << "tls" << "   " << "pw" << true << "" << 0;
        // An automatic run may not ask the user anything, so it fails with no prompt; the next
        // case differs in being interactive and prompts once.
        QTest::newRow("automatic run without a known password") << "tls" << "4711" << "" << false << "" << 0;
        QTest::newRow("password prompt cancelled") << "tls" << "4711" << "" << true << "" << 1;
    }

    // Runs the refused upload, then a good one on the same object. The good one makes the silence
    // provable: had the refused run sent anything, a server would have counted it.
    void refusalsSendNothing()
    {
        QFETCH(QString, address);
        QFETCH(QString, userId);
        QFETCH(QString, password);
        QFETCH(bool, interactive);
        QFETCH(QString, typed);
        QFETCH(int, prompts);

        FakeHttpServer plain;
        QVERIFY(plain.listen());
        plain.route("POST", "/station.aspx", FakeHttpServer::Reply::text(200, "Backup stored"));
        // The address column works as a switch: "tls" selects the HTTPS server, and any other text
        // the plain server started above, whatever address it spells.
        if (address == QLatin1String("tls"))
            settings().SetBackupUploadUrl(m_server->url("/").toString());
        else
            settings().SetBackupUploadUrl(plain.url("/").toString());
        signIn(userId, password);

        UploadFile upload;
        QT_EXT::ScopedInputAnswers answers;
        upload.autoUpload(interactive);
        // A refusal is reported as Failed, which is distinct from the NotSetUp state of a backup
        // that is switched off or has no address.
        QCOMPARE(upload.uploadOutcome().state, UploadFile::Outcome::Failed);
        QCOMPARE(answers.count(), prompts);

        // A good upload afterwards is the first request either server sees.
        settings().SetBackupUploadUrl(m_server->url("/").toString());
        signIn(QStringLiteral("4711"), QStringLiteral("later"));
        QVERIFY(upload.upload(true));
        QCOMPARE(m_server->requests().size(), 1);
        // The new password marks the request as the second upload's, so the single request counted
        // can't be the refused one.
        QVERIFY(m_server->lastRequest().body.contains("\r\n\r\nlater\r\n"));
        QCOMPARE(plain.requests().size(), 0);
    }

    // With no password known, an interactive run asks once, and what is typed may appear in the
    // request body and nowhere else: not in the address, the headers, the account or the settings
    // file.
    void promptedPasswordGoesInTheBodyOnly()
    {
        signIn(QStringLiteral("4711"), QString());
        UploadFile upload;
        QT_EXT::ScopedInputAnswers answers;
        // Queued before the upload, because the prompt opens and is answered inside the call
        // below.
        answers.answerText(QStringLiteral("Typed-Now-5"));
        upload.autoUpload(true);
        QCOMPARE(answers.count(), 1);
        // The prompt must hide what is typed.
        QCOMPARE(answers.last().echo, QLineEdit::Password);
        QCOMPARE(m_server->requests().size(), 1);
        const FakeHttpServer::Request request = m_server->lastRequest();
        QVERIFY(request.body.contains("name=\"password\"\r\n\r\nTyped-Now-5\r\n"));
        QVERIFY(!request.target.contains("Typed-Now-5"));
        QVERIFY(!request.rawHeaders.contains("Typed-Now-5"));
        // Never kept.
        QVERIFY(BASS::BaseRadioAPI::userAccount().password.isEmpty());
        QVERIFY(!readFile(settings().GetSettingsFileName()).contains("Typed-Now-5"));
    }

    // Takes one object through three states: switched off, switched on without an address, and
    // fully set up. Only the last may reach the server, so three calls leave one request.
    void switchedOffOrUnsetSendsNothing()
    {
        UploadFile upload;
        settings().SetBackupOnline(false);
        upload.autoUpload(true);
        QCOMPARE(upload.uploadOutcome().state, UploadFile::Outcome::NotSetUp);
        settings().SetBackupOnline(true);
        settings().SetBackupUploadUrl(QString());
        upload.autoUpload(true);
        QCOMPARE(upload.uploadOutcome().state, UploadFile::Outcome::NotSetUp);
        settings().SetBackupUploadUrl(m_server->url("/").toString());
        upload.autoUpload(true);
        QCOMPARE(upload.uploadOutcome().state, UploadFile::Outcome::Done);
        QCOMPARE(m_server->requests().size(), 1);
    }

    void silentServerTimesOut()
    {
        // Replaces the answer that init() set for this path with a server that takes the request
        // and says nothing.
        m_server->silent("/station.aspx");
        UploadFile upload;
        // Keeps the test short; the limit must be set before the upload starts.
        upload.setTimeoutMs(300);
        QSignalSpy finished(&upload, &UploadFile::signal_Finished);
        // True here does not mean success: the call returns true even though the upload times out.
        // The result has to be read from uploadOutcome().
        QVERIFY(upload.upload(true));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(upload.uploadOutcome().state, UploadFile::Outcome::Failed);
        QCOMPARE(upload.uploadOutcome().text, QStringLiteral("The server did not answer in time"));
        QVERIFY(upload.isFinished());
    }

    // Restores an archive with one foreign entry after this computer's settings have changed.
    // Ordinary values return to the archived state, while folders and credentials keep what this
    // computer has.
    void restoreKeepsThisComputersValuesAndTakesOnlyItsFiles()
    {
        QTemporaryDir out;
        UploadFile upload;
        const QString archive = upload.makeArchive(out.path(), false);
        QVERIFY(!archive.isEmpty());
        // A stray entry beside the six.
        QVERIFY(writeFile(out.filePath("stray.txt"), "not ours"));
        {
            QT_EXT::CZip zip;
            QT_EXT::CZip reader;
            QVERIFY(reader.open(archive));
            QVERIFY(reader.extractAll(out.filePath("parts"), false, false));
            reader.close();
            QVERIFY(zip.create(out.filePath("with-stray.zip")));
            // Repacks by the class's own list of names, so the new archive has the expected six
            // files plus the stray one.
            const QStringList names = UploadFile::archivedFileNames();
            for (const QString &name : names)
                QVERIFY(zip.addFile(out.filePath("parts/" + name)));
            QVERIFY(zip.addFile(out.filePath("stray.txt")));
            // A zip file's directory is written at its end, so the archive must be closed before
            // restore() can read it.
            zip.close();
        }

        // This computer since: other folders, other values.
        const QString backupFolder = out.filePath("my-backups");
        settings().SetBackupFolder(backupFolder);
        settings().SetMusicRecordingsFolder(out.filePath("my-music"));
        // The archive holds 33, so reading 33 after the restore shows that the archived value
        // replaced this one.
        settings().SetScheduleDelaySecs(44);
        QVERIFY(writeFile(presetFile("toolbar"), "<changed/>"));
        QSettings().sync();

        // The number counts the stray entry as well, six and one; it says nothing about the stray
        // file being put in place, which the next line rules out.
        QCOMPARE(upload.restore(out.filePath("with-stray.zip"), true), 7);
        QVERIFY(!QFile::exists(QDir(settings().GetDatabaseFolder()).filePath("stray.txt")));
        QCOMPARE(readFile(presetFile("toolbar")), QByteArray("<stations toolbar/>"));
        QSettings().sync();
        QCOMPARE(settings().GetScheduleDelaySecs(), 33);
        // The folder was set after the archive was made, so this value can only have come from
        // this computer.
        QCOMPARE(settings().GetBackupFolder(), backupFolder);
        QCOMPARE(settings().GetMusicRecordingsFolder(), out.filePath("my-music"));
        AppSettings::FtpLogin login;
        settings().GetFtpLogin(login);
        // The archive holds no credentials, so a restore that simply swapped the settings file
        // would lose this password and the keys below.
        QCOMPARE(login.password, QString::fromLatin1(kFtpPassword));
        QCOMPARE(settings().GetLastFMSessionKey(), QString::fromLatin1(kSessionKey));
        QCOMPARE(settings().GetLastFMApiKey(), QString::fromLatin1(kApiKey));
    }

    // An empty path makes restore() fetch the archive from the download address. The test covers
    // the fetch over HTTPS, the refusal over plain HTTP, and that the same object can fetch again
    // after the refusal.
    void restoreFetchesTheArchiveOverHttps()
    {
        QTemporaryDir out;
        UploadFile upload;
        // The bytes are kept in memory and copied into the route's handler, so the server does not
        // depend on the file.
        const QByteArray archive = readFile(upload.makeArchive(out.path(), false));
        QVERIFY(!archive.isEmpty());
        m_server->route("POST", "/sqlite/4711.zip", [archive](const FakeHttpServer::Request &request) {
            const QUrlQuery form(QString::fromUtf8(request.body));
            // The handler answers 401 unless both form fields in the body are right, so a
            // successful restore also proves that the credentials were sent there.
            if (form.queryItemValue("user_id") != "4711" || form.queryItemValue("password") != "typed-At-Sign-In")
                return FakeHttpServer::Reply::text(401, "Not signed in");
            return FakeHttpServer::Reply::text(200, archive, "application/zip");
        });
        settings().SetBackupDownloadUrl(m_server->url("/").toString());
        // Differs from the archived 33, so the check after the restore can't pass on an unchanged
        // value.
        settings().SetScheduleDelaySecs(55);
        QSettings().sync();

        QCOMPARE(upload.restore(QString(), true), 6);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(!m_server->lastRequest().target.contains("typed-At-Sign-In"));
        QSettings().sync();
        QCOMPARE(settings().GetScheduleDelaySecs(), 33);

        // Over plain HTTP nothing is fetched and nothing restored.
        FakeHttpServer plain;
        QVERIFY(plain.listen());
        // This server would hand out the same good archive without asking for a password, so a
        // result of 0 comes from the refusal and not from a bad reply.
        plain.route("POST", "/sqlite/4711.zip", FakeHttpServer::Reply::text(200, archive, "application/zip"));
        settings().SetBackupDownloadUrl(plain.url("/").toString());
        QCOMPARE(upload.restore(QString(), true), 0);
        QVERIFY(!upload.errorText().isEmpty());
        // The refused download was not merely slow: a later fetch over HTTPS is the next request.
        settings().SetBackupDownloadUrl(m_server->url("/").toString());
        QCOMPARE(upload.restore(QString(), true), 6);
        // Two requests in total, one for each fetch over HTTPS; the refused one shows up on
        // neither server.
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(plain.requests().size(), 0);
    }
};

QTEST_MAIN(TestUploadFile)
#include "tst_uploadfile.moc"
