// The backup of the user's data in the real window: "Backup settings file"
// puts the archive in the backup folder and sends it once over HTTPS, with
// its progress on the status bar; the box then tells what really happened.
#include "presets/presets.h"
#include "presets/uploadfile.h"
#include "windowplaytesthelpers.h"

#include "baseradioapi.h"
#include "czip.h"
#include "desktophelpers.h"
#include "fakehttpserver.h"
#include "messageboxes.h"
#include "qhttpext.h"

#include <QAction>
#include <QDir>
#include <QFile>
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

    // "Restore settings file" puts back what "Backup settings file" saved:
    // the archive of the backup folder is offered, the settings in it are
    // in force, and the next start of the program reads them.
    void restoreSettingsFileBringsTheBackupBack()
    {
        QTemporaryDir backups;
        AppSettings &settings = m_settings->settings();
        settings.SetBackupFolder(backups.path());
        settings.SetBackupOnline(false);
        signIn(QStringLiteral("4711"), QStringLiteral("right-one"));
        settings.SetShowCountryFlag(false);
        settings.SetMaxStationsPerPage(33);
        const QString archive = QDir(backups.path()).filePath(QStringLiteral("4711.zip"));
        {
            QT_EXT::ScopedMessageBoxAnswers boxes;
            QT_EXT::ScopedFileDialogAnswers files;
            ProgramWindow window;
            window.show();
            QAction *backup = windowAction(window, QStringLiteral("Backup settings file"));
            QAction *restore = windowAction(window, QStringLiteral("Restore settings file"));
            QVERIFY(backup && restore);
            backup->trigger();
            QCOMPARE(boxes.last().text, QStringLiteral("Settings file backed up."));
            QVERIFY(QFile::exists(archive));

            // Changed since the backup.
            settings.SetShowCountryFlag(true);
            settings.SetMaxStationsPerPage(77);

            // Cancelled at the file: nothing happens.
            boxes.clear();
            restore->trigger();
            QCOMPARE(files.count(), 1);
            QCOMPARE(files.last().caption, QStringLiteral("Restore settings file"));
            QCOMPARE(files.last().dir, archive);
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(settings.GetMaxStationsPerPage(), 77);

            // A file that is no backup: said, nothing replaced.
            const QString notAnArchive = QDir(backups.path()).filePath(QStringLiteral("notes.zip"));
            QFile junk(notAnArchive);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a zip");
            junk.close();
            files.answer(notAnArchive);
            boxes.answer(QT_EXT::MsgYes);
            restore->trigger();
            QCOMPARE(boxes.count(), 2);
            QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Warning);
            QVERIFY2(boxes.last().text.startsWith(QStringLiteral("Nothing was restored from")),
                     qPrintable(boxes.last().text));
            QCOMPARE(settings.GetMaxStationsPerPage(), 77);

            // The backup: asked, restored, the restart declined.
            boxes.clear();
            files.answer(archive);
            boxes.answer(QT_EXT::MsgYes);
            boxes.answer(QT_EXT::MsgNo);
            restore->trigger();
            QCOMPARE(boxes.count(), 2);
            QVERIFY2(boxes.requests().first().text.startsWith(QStringLiteral("Replace your settings")),
                     qPrintable(boxes.requests().first().text));
            QVERIFY2(boxes.last().text.contains(QStringLiteral("Restart now?")), qPrintable(boxes.last().text));
            QVERIFY(window.statusBar()->currentMessage().startsWith(QStringLiteral("Settings restored from")));
            // In force at once.
            QCOMPARE(settings.GetMaxStationsPerPage(), 33);
            // This computer's backup folder stays.
            QCOMPARE(settings.GetBackupFolder(), backups.path());
        }
        // The next start of the program reads the restored file.
        m_settings->restart();
        ProgramWindow window;
        QCOMPARE(AppSettings::instance().GetMaxStationsPerPage(), 33);
        QAction *flag = window.findChild<QAction *>(QStringLiteral("actionShow_Country_Flag"));
        QVERIFY(flag);
        QVERIFY(!flag->isChecked());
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
