// The backup of the user's data in the real window: "Backup settings file"
// puts the archive in the backup folder and sends it once over HTTPS, with
// its progress on the status bar; the box then tells what really happened.
#include "presets/presets.h"
#include "presets/uploadfile.h"
#include "windowplaytesthelpers.h"

#include "baseradioapi.h"
#include "czip.h"
#include "fakehttpserver.h"
#include "messageboxes.h"
#include "qhttpext.h"

#include <QAction>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace WindowPlayTest;
using TestSupport::FakeHttpServer;

namespace {

QAction *windowAction(Vantrelo &window, const QString &text)
{
    for (QAction *action : window.findChildren<QAction *>()) {
        // Menu entries carry their accelerator mark.
        if (QString(action->text()).remove(QLatin1Char('&')) == text)
            return action;
    }
    return nullptr;
}

void signIn(const QString &id, const QString &password)
{
    UserInfo user;
    user.userId = id;
    user.userName = id.isEmpty() ? QString() : QStringLiteral("ann");
    AppSettings::instance().SetUserInfo(user);
    UserInfo &account = BASS::BaseRadioAPI::userAccount();
    account.userId = user.userId;
    account.userName = user.userName;
    account.password = password;
}

} // namespace

class TestVantreloStationBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    void initTestCase()
    {
        prepareWindowPlaying();
        QVERIFY(FakeHttpServer::ensureCertificate());
        QT_EXT::QHttpExt::addCaCertificate(FakeHttpServer::certificate());
    }

    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
    }

    void cleanup()
    {
        signIn(QString(), QString());
        m_settings.reset();
    }

    void backupSettingsFileFromTheWindow()
    {
        // The station web service takes the archive only from a signed-in user.
        FakeHttpServer service;
        QVERIFY(service.listenTls());
        service.route("POST", "/station.aspx", [](const FakeHttpServer::Request &request) {
            if (!request.body.contains("name=\"user_id\"\r\n\r\n4711\r\n")
                || !request.body.contains("name=\"password\"\r\n\r\nright-one\r\n"))
                return FakeHttpServer::Reply::text(401, "Not signed in");
            return FakeHttpServer::Reply::text(200, "OK");
        });
        QTemporaryDir backups;
        AppSettings &settings = m_settings->settings();
        settings.SetBackupUploadUrl(service.url("/").toString());
        // The signed-in user's two preset lists.
        signIn(QStringLiteral("4711"), QStringLiteral("right-one"));
        for (const QString &name : {QStringLiteral("toolbar"), QString()}) {
            Presets list;
            if (!name.isEmpty())
                list.setName(name, false);
            list.createEmpty(2);
            QVERIFY(list.save());
        }

        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        QAction *backup = windowAction(window, QStringLiteral("Backup settings file"));
        QVERIFY(backup);

        // Nothing set up: no folder, online backup off.
        settings.SetBackupFolder(QString());
        settings.SetBackupOnline(false);
        signIn(QStringLiteral("4711"), QStringLiteral("right-one"));
        backup->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("No backup is set up"));

        // Set up: the archive in the folder and one upload.
        settings.SetBackupFolder(backups.path());
        settings.SetBackupOnline(true);
        QStringList statusTexts;
        connect(window.statusBar(), &QStatusBar::messageChanged, this,
                [&statusTexts](const QString &text) { statusTexts << text; });
        backup->trigger();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Information);
        QCOMPARE(boxes.last().text, QStringLiteral("Settings file backed up."));
        // The first run sent nothing: this run's upload is the only request.
        QCOMPARE(service.requests().size(), 1);
        QVERIFY(service.isTls());
        QVERIFY(statusTexts.contains(QStringLiteral("Uploading 100%")));
        QVERIFY(statusTexts.contains(QStringLiteral("Waiting for reply...")));
        const QString archive = QDir(backups.path()).filePath(QStringLiteral("4711.zip"));
        QT_EXT::CZip zip;
        QStringList names;
        QVERIFY(zip.open(archive));
        QVERIFY(zip.listEntries(names));
        QCOMPARE(names, UploadFile::archivedFileNames());
        zip.close();

        // A refused upload is told as such, with the copy that was made.
        signIn(QStringLiteral("4711"), QStringLiteral("wrong-one"));
        backup->trigger();
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Warning);
        QVERIFY2(boxes.last().text.startsWith(QStringLiteral("The online backup failed")), qPrintable(boxes.last().text));
        QVERIFY(boxes.last().informativeText.contains(archive));
        QCOMPARE(service.requests().size(), 2);
    }

    void dueBackupAtStartUpCopiesLocallyWithoutLogin()
    {
        FakeHttpServer service;
        QVERIFY(service.listenTls());
        service.route("POST", "/station.aspx", FakeHttpServer::Reply::text(200, "OK"));
        QTemporaryDir backups;
        AppSettings &settings = m_settings->settings();
        settings.SetBackupUploadUrl(service.url("/").toString());
        settings.SetBackupFolder(backups.path());
        settings.SetAutoBackupOnline(true);
        settings.SetBackupOnlineDays(1);
        AppSettings::writeValue(QStringLiteral("RefreshDate"), QDate::currentDate().addDays(-3).toString(Qt::TextDate));
        QVERIFY(settings.IsOnlineBackupDue());
        signIn(QString(), QString());

        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        // As the program does once its window is up.
        window.scheduleDeferredStart();
        const QString archive = QDir(backups.path()).filePath(QStringLiteral("backup.zip"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(archive), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!settings.IsOnlineBackupDue(), 5000);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(window.backupWorker());
        QCOMPARE(window.backupWorker()->uploadOutcome().state, UploadFile::Outcome::Failed);

        // Signed in, the menu's backup is the first request the service sees.
        signIn(QStringLiteral("4711"), QStringLiteral("right-one"));
        windowAction(window, QStringLiteral("Backup settings file"))->trigger();
        QCOMPARE(boxes.last().text, QStringLiteral("Settings file backed up."));
        QCOMPARE(service.requests().size(), 1);
    }
};

QTEST_MAIN(TestVantreloStationBackup)
#include "tst_vantrelostationbackup.moc"
