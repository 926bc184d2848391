/*
 * Checks that credentials are sealed in the settings files and still read back unchanged. Values
 * go in through the AppSettings setters, or as plain text through writeValue to imitate older
 * files; the tests then look at the raw file and at what the getters return. SecretStore does the
 * sealing with a key from a provider, either a key file or the desktop's secret service. The store
 * is shared by the whole process, so tests that need a different provider or a new start replace
 * it first with install(nullptr) or restart the fixture.
 */
#include "settings/appsettings.h"
#include "settings/secretstore.h"
#include "settingsfixture.h"

#include "networkaccessmanager.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>
#include "requirements.h"

namespace {

// Every file under the folder that holds the bytes, in UTF-8 or UTF-16.
QStringList filesContaining(const QString &folder, const QString &secret)
{
    QStringList hits;
    const QByteArray utf8 = secret.toUtf8();
    // The UTF-16 bytes are in the machine's own byte order and leave out the terminating zero,
    // which need not follow the text in a file.
    const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        // The percent-encoded form catches a secret written as part of a URL: "pr0xyP@ss:word"
        // would stand there as "pr0xyP%40ss%3Aword".
        if (bytes.contains(utf8) || bytes.contains(utf16) || bytes.contains(QUrl::toPercentEncoding(secret)))
            hits << path;
    }
    return hits;
}

// Gives only the permission bits, without the file type, so results compare directly with octal
// values such as 0600. A failed stat gives -1, which equals no mode.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Reads the file through a separate QSettings, past the AppSettings getters, so a sealed value is
// seen in its sealed form.
QString stored(AppSettings &s, const QString &key)
{
    return QSettings(s.GetSettingsFileName(), QSettings::IniFormat).value(key).toString();
}

} // namespace

class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void credentialsAreNeverInClear()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        const QString ftp = QStringLiteral("ftp-S3cret-\u00e9");
        const QString digest = QStringLiteral("0c9669ec677a29edba9daea8a68227df");
        const QString session = QStringLiteral("sessionKeyQwerty123");
        const QString proxyPassword = QStringLiteral("pr0xyP@ss:word");

        s.SetFtpLogin({QStringLiteral("ftp.example.org"), QStringLiteral("anna"), ftp});
        s.SetLastFMLogin(QStringLiteral("anna"), digest);
        s.SetLastFMSessionKey(session);
        s.SetProxy(QStringLiteral("anna:%1@proxy.local:3128").arg(proxyPassword));
        // The backup is made before the search, so that a copy written under the fixture's root is
        // searched as well.
        s.BackupSettingsFile();

        // The start of the proxy password is looked for on its own too, because the "@" and ":"
        // after it could be escaped in a way that hides the full text. Comparing with an empty
        // list makes a failure of any secret stop the test.
        for (const QString &secret : {ftp, digest, session, proxyPassword, QStringLiteral("pr0xyP")})
            QCOMPARE(filesContaining(fx.root(), secret), QStringList());

        AppSettings::FtpLogin login;
        s.GetFtpLogin(login);
        QCOMPARE(login.host, QStringLiteral("ftp.example.org"));
        QCOMPARE(login.userName, QStringLiteral("anna"));
        QCOMPARE(login.password, ftp);
        QString user, readDigest;
        s.GetLastFMLogin(user, readDigest);
        QCOMPARE(user, QStringLiteral("anna"));
        QCOMPARE(readDigest, digest);
        QCOMPARE(s.GetLastFMSessionKey(), session);
        QVERIFY(s.HasLastFMSessionKey());
        QVERIFY(s.HasLastFMLogin());
        QCOMPARE(s.GetProxy(), QStringLiteral("anna:%1@proxy.local:3128").arg(proxyPassword));
        QVERIFY(stored(s, QStringLiteral("Proxy")).startsWith(QStringLiteral("anna:odv1$")));
        QVERIFY(stored(s, QStringLiteral("Proxy")).endsWith(QStringLiteral("@proxy.local:3128")));

        // Readable again at the next start, by the same user.
        AppSettings &next = fx.restart();
        QCOMPARE(next.GetLastFMSessionKey(), session);
        QCOMPARE(next.GetProxy(), QStringLiteral("anna:%1@proxy.local:3128").arg(proxyPassword));
    }

    void keyFileIsPrivate()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        // Storing a first secret is what creates the key file, so this has to come before the
        // checks on it.
        s.SetLastFMSessionKey(QStringLiteral("k"));
        QVERIFY(QFileInfo::exists(fx.keyFile()));
        QCOMPARE(modeOf(fx.keyFile()), 0600);
        QCOMPARE(modeOf(QFileInfo(fx.keyFile()).path()), 0700);
        // The key is kept outside the data folder, so a copy of that folder alone does not carry
        // the key along with the sealed values.
        QVERIFY(!fx.keyFile().startsWith(s.GetDataFolder()));

        // A key file that others could read is tightened, and still used.
        ::chmod(QFile::encodeName(fx.keyFile()).constData(), 0644);
        // The restart makes the settings load the key file again with its loosened mode. From here
        // on the test uses the returned reference and no longer the one from before.
        AppSettings &next = fx.restart();
        QCOMPARE(next.GetLastFMSessionKey(), QStringLiteral("k"));
        QCOMPARE(modeOf(fx.keyFile()), 0600);
    }

    void plainValuesFromOlderFilesAreReadThenProtected_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("plain");
        QTest::newRow("ftp") << "ftp_password" << "oldFtp";
        QTest::newRow("lastfm digest") << "LastFM_Password" << "0c9669ec677a29edba9daea8a68227df";
        QTest::newRow("session key") << "LastFMSessionKey" << "oldSession";
    }

    // Reading is what protects an old value: the getter returns the plain text and the file holds
    // the sealed form afterwards. Each row does this for one key.
    void plainValuesFromOlderFilesAreReadThenProtected()
    {
        QFETCH(QString, key);
        QFETCH(QString, plain);
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        AppSettings::writeValue(QStringLiteral("LastFM_Username"), QStringLiteral("u"));
        // writeValue stores the text as given, without the sealing that the setters do.
        AppSettings::writeValue(key, plain);

        AppSettings::FtpLogin login;
        QString user, digest;
        s.GetFtpLogin(login);
        s.GetLastFMLogin(user, digest);
        const QString session = s.GetLastFMSessionKey();
        // Only one of the three secrets is set in a row and the others read as empty, so the
        // joined text equals the plain value whichever key is tested: "oldFtp" + "" + "" for the
        // first row.
        QCOMPARE(login.password + digest + session, plain);
        QVERIFY(SecretStore::isProtected(stored(s, key)));
        QCOMPARE(filesContaining(fx.root(), plain), QStringList());
    }

    void plainProxyPasswordIsReadThenProtected()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        AppSettings::writeValue(QStringLiteral("Proxy"), QStringLiteral("bob:hunter22@10.0.0.1:8080"));
        QCOMPARE(s.GetProxy(), QStringLiteral("bob:hunter22@10.0.0.1:8080"));
        QCOMPARE(filesContaining(fx.root(), QStringLiteral("hunter22")), QStringList());
        // The first read took the plain form and this one takes the sealed form; the caller must
        // not notice a difference.
        QCOMPARE(s.GetProxy(), QStringLiteral("bob:hunter22@10.0.0.1:8080"));
    }

    // The web views' proxy ("proxy" group) reads its password through the
    // protected store: a plain one is used once and sealed in the file.
    void webViewProxyPasswordIsProtected()
    {
        SettingsFixture fx;
        AppSettings::writeValue(QStringLiteral("proxy/proxy_enabled"), true);
        AppSettings::writeValue(QStringLiteral("proxy/proxy_hostname"), QStringLiteral("10.0.0.2"));
        AppSettings::writeValue(QStringLiteral("proxy/proxy_username"), QStringLiteral("carl"));
        AppSettings::writeValue(QStringLiteral("proxy/proxy_password"), QStringLiteral("wallaby77"));
        {
            // The inner block destroys the manager before the file is searched. No type or port
            // was written, so the test also fixes the defaults: SOCKS5 on port 1080.
            QT_EXT::NetworkAccessManager manager;
            QCOMPARE(manager.proxy().type(), QNetworkProxy::Socks5Proxy);
            QCOMPARE(int(manager.proxy().port()), 1080);
            QCOMPARE(manager.proxy().password(), QStringLiteral("wallaby77"));
        }
        QCOMPARE(filesContaining(fx.root(), QStringLiteral("wallaby77")), QStringList());
        QVERIFY(SecretStore::isProtected(QSettings().value(QStringLiteral("proxy/proxy_password")).toString()));
        // The second manager finds the sealed password in the settings and must open it to the
        // same text.
        QT_EXT::NetworkAccessManager again;
        QCOMPARE(again.proxy().password(), QStringLiteral("wallaby77"));
    }

    // Without a password there is nothing to seal, so the first three forms are stored unchanged.
    // The last one has an "@" inside the password, which must not be lost or mistaken for the end
    // when the text is put together again.
    void proxyForms_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<bool>("storedAsIs");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("host only") << "proxy.local:3128" << true;
        QTest::newRow("user only") << "anna@proxy.local:3128" << true;
        QTest::newRow("password with at sign") << "anna:p@ss@proxy.local:3128" << false;
    }

    void proxyForms()
    {
        QFETCH(QString, proxy);
        QFETCH(bool, storedAsIs);
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        s.SetProxy(proxy);
        QCOMPARE(stored(s, QStringLiteral("Proxy")) == proxy, storedAsIs);
        QCOMPARE(s.GetProxy(), proxy);
    }

    void emptyValuesStayEmpty()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        s.SetLastFMLogin(QStringLiteral("anna"), QString());
        // An empty secret is stored as empty text and not as a sealed empty value, so "not set"
        // can still be told from the file. A user name alone does not count as a login.
        QCOMPARE(stored(s, QStringLiteral("LastFM_Password")), QString());
        QVERIFY(!s.HasLastFMLogin());
        QVERIFY(!s.HasLastFMSessionKey());
        QVERIFY(!QFileInfo::exists(fx.keyFile())); // no key is made for nothing
    }

    void tamperedOrMovedValuesDoNotOpen()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        s.SetLastFMSessionKey(QStringLiteral("secret-session"));
        const QString sealed = stored(s, QStringLiteral("LastFMSessionKey"));

        // Copied under another key: bound to its own name, it does not open there.
        AppSettings::writeValue(QStringLiteral("ftp_password"), sealed);
        AppSettings::FtpLogin login;
        s.GetFtpLogin(login);
        QCOMPARE(login.password, QString());

        QString flipped = sealed;
        // One character near the end is exchanged: "A" becomes "B" and anything else becomes "A",
        // so the text always changes while its length stays the same.
        const int i = flipped.size() - 3;
        flipped[i] = flipped[i] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        AppSettings::writeValue(QStringLiteral("LastFMSessionKey"), flipped);
        // A value that does not open reads as empty, just like one never set; the getter hands out
        // no garbled text.
        QCOMPARE(s.GetLastFMSessionKey(), QString());

        // Another user's key (the key file replaced): nothing opens, nothing leaks.
        AppSettings::writeValue(QStringLiteral("LastFMSessionKey"), sealed);
        // The intact value was put back first, so the missing key is the only reason left for it
        // not to open. The restart is needed so that the key is fetched anew.
        QFile::remove(fx.keyFile());
        AppSettings &next = fx.restart();
        QCOMPARE(next.GetLastFMSessionKey(), QString());
    }

    // With a session bus that does not answer, the store falls back to the key
    // file at once; a key file that exists is used before any secret service.
    void fallsBackToTheKeyFile()
    {
        SettingsFixture fx;
        qunsetenv("ONDAVIA_SECRET_STORE");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ondavia-test-bus");
        // Drops the current store, so that the next instance() call builds one and chooses its
        // provider under the environment set just above.
        SecretStore::install(nullptr);
        QElapsedTimer timer;
        timer.start();
        const QString sealed = SecretStore::instance().protect(QStringLiteral("k"), QStringLiteral("v"));
        // The limit lies well under the usual D-Bus reply timeout of 25 seconds, so waiting for a
        // silent bus even once would fail the test.
        QVERIFY(timer.elapsed() < 10000);
        QVERIFY(SecretStore::isProtected(sealed));
        // The cast gives null for any other kind of provider, which makes it a check of which one
        // was chosen.
        QVERIFY(dynamic_cast<FileSecretKeyProvider *>(&SecretStore::instance().provider()));
        QVERIFY(QFileInfo::exists(fx.keyFile()));

        SecretStore::install(nullptr);
        QVERIFY(dynamic_cast<FileSecretKeyProvider *>(&SecretStore::instance().provider()));
        // The second store must open what the first one sealed, which shows that it read the
        // existing key file and did not make a new key. value_or turns a failed unprotect into an
        // empty text, so the comparison fails cleanly.
        QCOMPARE(SecretStore::instance().unprotect(QStringLiteral("k"), sealed).value_or(QString()), QStringLiteral("v"));
    }

    // A real desktop secret service in a private session bus: the key lives
    // there and no key file is written. Runs where gnome-keyring is installed.
    void desktopSecretService()
    {
        const QString bus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (bus.isEmpty() || keyring.isEmpty())
            ONDAVIA_MISSING("needs dbus-run-session and gnome-keyring-daemon");
        QTemporaryDir dir;
        const QString runtime = dir.path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        // The runtime folder must belong to the user and be closed to others, as the XDG rules for
        // XDG_RUNTIME_DIR demand.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home, data and configuration folders all point into the temporary folder, so neither the
        // keyring nor a key file touches the user's real ones.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("ONDAVIA_KEYCHAIN_CHILD"), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The piped word is the password that unlocks the new keyring, and the pause gives the
        // daemon time to appear on the bus. With bash -c, the first argument after the script is
        // $0, here the path of this program; exec replaces the shell, so the exit code is that of
        // the test.
        const QString script = QStringLiteral(
            "printf ondavia | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1; "
            "sleep 1; exec \"$0\" keychainChild");
        child.start(bus, {QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"), script,
                          QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForStarted());
        if (!child.waitForFinished(60000)) {
            // The child is killed before QFAIL, because that macro returns from the function at
            // once.
            child.kill();
            QFAIL("the secret-service child did not finish");
        }
        const QByteArray output = child.readAll();
        // A skipped test also ends with exit code 0, so the skip is looked for first and the PASS
        // line is required below.
        if (output.contains("SKIP   : TestSecretStore::keychainChild()"))
            QSKIP(qPrintable(QStringLiteral("no secret service in the private session: %1").arg(QString::fromLocal8Bit(output.right(300)))));
        QVERIFY2(child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestSecretStore::keychainChild()"), output.constData());
    }

    void keychainChild()
    {
        // In a normal run of the whole program this slot skips itself; only the child process has
        // the variable set.
        if (qgetenv("ONDAVIA_KEYCHAIN_CHILD") != "1")
            QSKIP("runs inside desktopSecretService");
        qunsetenv("ONDAVIA_SECRET_STORE");
        SecretStore::install(nullptr);
        SecretStore &store = SecretStore::instance();
        // Another provider here means that the store fell back, so the checks on the secret
        // service would not apply.
        if (!dynamic_cast<KeychainSecretKeyProvider *>(&store.provider()))
            QSKIP("the secret service did not answer");
        const QString sealed = store.protect(QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY(SecretStore::isProtected(sealed));
        // With the key held by the secret service, no key file may appear, neither after sealing
        // nor after the new start below.
        QVERIFY(!QFileInfo::exists(FileSecretKeyProvider::defaultPath()));
        SecretStore::install(nullptr); // a new start reads the same key back
        QCOMPARE(SecretStore::instance().unprotect(QStringLiteral("k"), sealed).value_or(QString()), QStringLiteral("v"));
        QVERIFY(!QFileInfo::exists(FileSecretKeyProvider::defaultPath()));
    }

    // Sealing the same text twice under the same name must give two different results, so equal
    // secrets cannot be recognised by comparing stored values. Both must still open.
    void eachProtectionIsFresh()
    {
        SettingsFixture fx;
        SecretStore &store = SecretStore::instance();
        const QString a = store.protect(QStringLiteral("k"), QStringLiteral("same"));
        const QString b = store.protect(QStringLiteral("k"), QStringLiteral("same"));
        QVERIFY(a != b);
        QCOMPARE(store.unprotect(QStringLiteral("k"), a).value_or(QString()), QStringLiteral("same"));
        QCOMPARE(store.unprotect(QStringLiteral("k"), b).value_or(QString()), QStringLiteral("same"));
        // A bare prefix with nothing after it, and text without the prefix, give no value at all.
        // That differs from an empty text, so callers can tell "not opened" from "opened and
        // empty".
        QVERIFY(!store.unprotect(QStringLiteral("k"), QStringLiteral("odv1$")).has_value());
        QVERIFY(!store.unprotect(QStringLiteral("k"), QStringLiteral("plain")).has_value());
    }
};

QTEST_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
