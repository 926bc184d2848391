// The persistent cookie jar: policies, domain rules, the cookie file and its
// delayed save.
#include "cookiejar.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSettings>

using QT_EXT::CookieJar;

namespace {

// Without a valid expiry the result is a session cookie. Without a domain it carries none, so the
// jar has just the URL given with it to judge it by.
QNetworkCookie cookie(const QByteArray &name, const QByteArray &value, const QDateTime &expires = QDateTime(),
                      const QString &domain = QString())
{
    QNetworkCookie c(name, value);
    if (expires.isValid())
        c.setExpirationDate(expires);
    if (!domain.isEmpty())
        c.setDomain(domain);
    return c;
}

// Sorting makes the comparisons independent of the order in which the jar returns its cookies.
// Duplicates are not removed, so a cookie stored twice would show as two equal names and fail the
// comparison.
QStringList names(const QList<QNetworkCookie> &list)
{
    QStringList out;
    for (const QNetworkCookie &c : list)
        out << QString::fromLatin1(c.name());
    out.sort();
    return out;
}

// Must run before the jar under test is constructed, because a jar reads its policies once and
// keeps them; settingsReloadTheSharedJarsPolicies shows how a later change gets through. The keys
// land in the settings file chosen by the names set in initTestCase.
void setPolicies(const QString &accept, const QString &keep)
{
    QSettings settings;
    settings.setValue(QStringLiteral("cookies/acceptCookies"), accept);
    settings.setValue(QStringLiteral("cookies/keepCookiesUntil"), keep);
}

} // namespace

// The tests imitate a program restart by letting one jar go out of scope and opening another on
// the same folder. The cookie file lives in m_folder and the policies live in QSettings, so init
// has to renew both for the tests to stay independent.
class TestCookieJar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // On Unix QSettings derives the user's configuration folder from this variable, so it is
        // set before the tests open any settings. Otherwise they would change the settings of
        // whoever runs them.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/config")));
        // A default-constructed QSettings finds its file through these two names, here and in the
        // jar's checks below.
        QCoreApplication::setOrganizationName(QStringLiteral("OndaviaCookieTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_cookiejar"));
        m_web = QWebSettings::globalSettings();
        QVERIFY(m_web);
    }

    void init()
    {
        // Removing the group key removes all keys below it, so a test that does not call
        // setPolicies begins with the default policies.
        QSettings().remove(QStringLiteral("cookies"));
        // The new folder is created before reset deletes the old one, so the two paths differ and
        // no cookie file carries over from the previous test.
        m_folder.reset(new QTemporaryDir);
        QVERIFY(m_folder->isValid());
    }

    void nullSettingsHandleDisablesTheJar()
    {
        // The folder is usable here, so the refusals that follow come from the missing settings
        // handle alone.
        CookieJar jar(nullptr, nullptr, m_folder->path());
        QVERIFY(!jar.setCookiesFromUrl({cookie("a", "1")}, QUrl(QStringLiteral("http://site.test/"))));
        QVERIFY(jar.cookiesForUrl(QUrl(QStringLiteral("http://site.test/"))).isEmpty());
        QVERIFY(jar.cookies().isEmpty());
    }

    void domainRulesUnderEveryPolicy_data()
    {
        QTest::addColumn<QString>("policy");
        QTest::newRow("AcceptAlways") << QStringLiteral("AcceptAlways");
        QTest::newRow("AcceptOnlyFromSitesNavigatedTo") << QStringLiteral("AcceptOnlyFromSitesNavigatedTo");
    }
    void domainRulesUnderEveryPolicy()
    {
        QFETCH(QString, policy);
        setPolicies(policy, QStringLiteral("KeepUntilExpire"));
        CookieJar jar(nullptr, m_web, m_folder->path());
        const QUrl url(QStringLiteral("http://www.site.test/page"));
        // A cookie for another domain is refused; one for the site's own domain is kept.
        QVERIFY(!jar.setCookiesFromUrl({cookie("planted", "x", QDateTime(), QStringLiteral(".bank.test"))}, url));
        QVERIFY(jar.setCookiesFromUrl({cookie("own", "y", QDateTime(), QStringLiteral(".site.test"))}, url));
        QCOMPARE(names(jar.cookies()), QStringList{QStringLiteral("own")});
        // Asks from the other site's side too: the refused cookie must not be served there either.
        QVERIFY(jar.cookiesForUrl(QUrl(QStringLiteral("http://bank.test/"))).isEmpty());
    }

    // Exceptions work in both directions: hosts on the allow lists get through AcceptNever, and a
    // blocked host is refused under AcceptAlways.
    void exceptionLists()
    {
        setPolicies(QStringLiteral("AcceptNever"), QStringLiteral("KeepUntilExpire"));
        // A future expiry makes these persistent cookies, which the second jar must find in the
        // file.
        const QDateTime later = QDateTime::currentDateTime().addDays(30);
        {
            // The scope ends this jar, and with it writes the pending save, before the next one
            // opens the same file.
            CookieJar jar(nullptr, m_web, m_folder->path());
            jar.setAllowForSessionCookies({QStringLiteral("session.test")});
            jar.setAllowedCookies({QStringLiteral("zeta.test"), QStringLiteral("allowed.test")});
            // The list comes back sorted: zeta, allowed goes in and allowed, zeta comes out.
            QCOMPARE(jar.allowedCookies(), (QStringList{QStringLiteral("allowed.test"), QStringLiteral("zeta.test")}));
            QVERIFY(!jar.setCookiesFromUrl({cookie("n", "1", later)}, QUrl(QStringLiteral("http://other.test/"))));
            QVERIFY(jar.setCookiesFromUrl({cookie("s", "1", later)}, QUrl(QStringLiteral("http://session.test/"))));
            QVERIFY(jar.setCookiesFromUrl({cookie("a", "1", later)}, QUrl(QStringLiteral("http://allowed.test/"))));
        }
        // A persistent cookie of an allowed-for-session host is written like any other.
        CookieJar again(nullptr, m_web, m_folder->path());
        // Constructing a jar does not read the file, and cookies() does not trigger it; the list
        // stays empty until load. cookiesForUrl does read it by itself, which the restart tests
        // below rely on.
        QCOMPARE(names(again.cookies()), QStringList());
        again.load();
        QCOMPARE(names(again.cookies()), (QStringList{QStringLiteral("a"), QStringLiteral("s")}));
        QCOMPARE(again.acceptPolicy(), CookieJar::AcceptNever);

        // A blocked host sets nothing while others may.
        setPolicies(QStringLiteral("AcceptAlways"), QStringLiteral("KeepUntilExpire"));
        // This jar shares the folder with the file written above, so the checks look at return
        // values and not at the whole cookie list.
        CookieJar blocking(nullptr, m_web, m_folder->path());
        blocking.setBlockedCookies({QStringLiteral("blocked.test")});
        QVERIFY(!blocking.setCookiesFromUrl({cookie("b", "1")}, QUrl(QStringLiteral("http://blocked.test/"))));
        QVERIFY(blocking.setCookiesFromUrl({cookie("c", "1")}, QUrl(QStringLiteral("http://free.test/"))));
    }

    // The limit is 90 days and works as a cap: an expiry 365 days ahead is cut to 90, while one 7
    // days ahead stays as it was.
    void timeLimitCapsExpiry()
    {
        setPolicies(QStringLiteral("AcceptOnlyFromSitesNavigatedTo"), QStringLiteral("KeepUntilTimeLimit"));
        CookieJar jar(nullptr, m_web, m_folder->path());
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime week = now.addDays(7);
        QVERIFY(jar.setCookiesFromUrl({cookie("year", "1", now.addDays(365)), cookie("week", "1", week)},
                                      QUrl(QStringLiteral("http://site.test/"))));
        for (const QNetworkCookie &c : jar.cookies()) {
            // The jar counts its 90 days from a moment slightly later than now, so the check
            // allows up to a minute of difference.
            if (c.name() == "year")
                QVERIFY(qAbs(c.expirationDate().secsTo(now.addDays(90))) < 60);
            else
                QCOMPARE(c.expirationDate().toSecsSinceEpoch(), week.toSecsSinceEpoch());
        }
    }

    // No policies are set here, because the end of the test checks the defaults that the jar
    // itself writes to the settings.
    void sessionCookiesStayInMemoryAndFileIsPrivate()
    {
        const QUrl url(QStringLiteral("http://site.test/"));
        QString path;
        {
            CookieJar jar(nullptr, m_web, m_folder->path());
            path = jar.fileName();
            // One call brings a session cookie, a persistent one and one that expired yesterday.
            // It reports success although the expired one is not kept.
            QVERIFY(jar.setCookiesFromUrl({cookie("session", "1"),
                                           cookie("kept", "2", QDateTime::currentDateTime().addDays(3)),
                                           cookie("old", "3", QDateTime::currentDateTime().addDays(-1))},
                                          url));
            QCOMPARE(names(jar.cookiesForUrl(url)), (QStringList{QStringLiteral("kept"), QStringLiteral("session")}));
        } // the pending save is written when the jar goes
        QVERIFY(QFile::exists(path));
        // The mask leaves just the group and other bits. A file with mode 0600 gives an empty set,
        // while 0644 would leave ReadGroup and ReadOther and fail.
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                   | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Searching the raw bytes proves more than reopening the jar would: a session cookie that
        // was written and then skipped on reading would still be found here.
        const QByteArray text = raw.readAll();
        QVERIFY(text.contains("kept"));
        QVERIFY(!text.contains("session"));

        // No load call is needed, since cookiesForUrl reads the file on its own.
        CookieJar restarted(nullptr, m_web, m_folder->path());
        QCOMPARE(names(restarted.cookiesForUrl(url)), QStringList{QStringLiteral("kept")});
        // init removed these keys and the test never sets them, so the values found here were
        // written by a jar.
        QCOMPARE(QSettings().value(QStringLiteral("cookies/acceptCookies")).toString(),
                 QStringLiteral("AcceptOnlyFromSitesNavigatedTo"));
        QCOMPARE(QSettings().value(QStringLiteral("cookies/keepCookiesUntil")).toString(),
                 QStringLiteral("KeepUntilExpire"));
    }

    // While the jar lives the cookie is served as usual; its expiry three days ahead does not
    // carry it over to the next jar.
    void keepUntilExitKeepsNothing()
    {
        setPolicies(QStringLiteral("AcceptOnlyFromSitesNavigatedTo"), QStringLiteral("KeepUntilExit"));
        const QUrl url(QStringLiteral("http://site.test/"));
        {
            CookieJar jar(nullptr, m_web, m_folder->path());
            QVERIFY(jar.setCookiesFromUrl({cookie("kept", "2", QDateTime::currentDateTime().addDays(3))}, url));
            QCOMPARE(jar.cookiesForUrl(url).size(), 1);
        }
        CookieJar restarted(nullptr, m_web, m_folder->path());
        QVERIFY(restarted.cookiesForUrl(url).isEmpty());
    }

    void unknownPolicyNamesFallBack()
    {
        // Neither name matches a policy. The fallbacks are the same values that
        // sessionCookiesStayInMemoryAndFileIsPrivate finds as defaults.
        setPolicies(QStringLiteral("Sometimes"), QStringLiteral("Forever"));
        CookieJar jar(nullptr, m_web, m_folder->path());
        QCOMPARE(jar.acceptPolicy(), CookieJar::AcceptOnlyFromSitesNavigatedTo);
        QCOMPARE(jar.keepPolicy(), CookieJar::KeepUntilExpire);
    }

    // The settings object has the shared jar read its policies again.
    void settingsReloadTheSharedJarsPolicies()
    {
        // This holds as long as no earlier test has created the shared jar, so sharedCookieJar
        // must not be called in the tests above. The cast gives both arguments the same type,
        // which QCOMPARE requires.
        QCOMPARE(QT_EXT::cookieJar(), static_cast<CookieJar *>(nullptr));
        QT_EXT::Settings::reloadCookieSettings();   // no jar yet: nothing to do
        CookieJar *jar = QT_EXT::sharedCookieJar(m_web, m_folder->path());
        QVERIFY(jar);
        QCOMPARE(QT_EXT::cookieJar(), jar);
        QCOMPARE(jar->acceptPolicy(), CookieJar::AcceptOnlyFromSitesNavigatedTo);
        setPolicies(QStringLiteral("AcceptNever"), QStringLiteral("KeepUntilTimeLimit"));
        QCOMPARE(jar->acceptPolicy(), CookieJar::AcceptOnlyFromSitesNavigatedTo);   // read once, kept
        QT_EXT::Settings::reloadCookieSettings();
        QCOMPARE(jar->acceptPolicy(), CookieJar::AcceptNever);
        QCOMPARE(jar->keepPolicy(), CookieJar::KeepUntilTimeLimit);
    }

    void storedFormAndOtherVersions()
    {
        const QList<QNetworkCookie> list{cookie("a", "1", QDateTime::currentDateTime().addDays(2)), cookie("b", "2")};
        // Cookie b has no expiry and is still encoded and counted. Leaving session cookies out of
        // the file is therefore not the work of encodeCookies.
        const QByteArray data = CookieJar::encodeCookies(list);
        // The data begins with two 32-bit numbers, the version and then the count, in
        // QDataStream's default big-endian order.
        QDataStream in(data);
        quint32 version = 0, count = 0;
        in >> version >> count;
        QCOMPARE(version, 23u);
        QCOMPARE(count, 2u);
        QCOMPARE(names(CookieJar::decodeCookies(data)), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        QByteArray other = data;
        // Byte 3 is the lowest byte of the big-endian version, so this turns 23 into 24 and leaves
        // the cookies themselves intact.
        other[3] = 24;
        QVERIFY(CookieJar::decodeCookies(other).isEmpty());
        // A cut list keeps what was complete.
        QCOMPARE(CookieJar::decodeCookies(data.left(data.size() - 3)).size(), 1);

        // A file of another version starts empty, and the next save replaces it.
        CookieJar::registerTypes();
        const QString path = m_folder->filePath(QStringLiteral("cookies.ini"));
        {
            // The scope matters: QSettings writes its changes to disk at the latest when it is
            // destroyed, and the jar must find them there.
            QSettings file(path, QSettings::IniFormat);
            file.setValue(QStringLiteral("cookies"), QVariant::fromValue(QByteArray(other)));
        }
        CookieJar jar(nullptr, m_web, m_folder->path());
        jar.load();
        QVERIFY(jar.cookies().isEmpty());
        jar.slot_Save();
        CookieJar::registerTypes();
        QSettings file(path, QSettings::IniFormat);
        // The value planted above is a plain byte array, which does not convert to a cookie list.
        // A successful conversion therefore shows that slot_Save replaced it, even though the jar
        // was empty.
        QVERIFY(file.value(QStringLiteral("cookies")).canConvert<QList<QNetworkCookie>>());
    }

    // A damaged file whose value names another stored type (here a polygon
    // of 0xffffffff points, which the settings reader would try to hold)
    // is never opened: it is kept beside, the jar starts empty, and what it
    // gets is saved and read again.
    void damagedFileIsSetAside()
    {
        const QString path = m_folder->filePath(QStringLiteral("cookies.ini"));
        // The doubled backslashes put the escape sequences into the file as text, to be
        // interpreted by whoever reads the INI file.
        const QByteArray damaged = "[General]\ncookies=@Variant(\\0\\0\\0G\\0\\xff\\xff\\xff\\xff)\n";
        {
            // Written with QFile because QSettings would escape the text again and the later byte
            // comparison could not match.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        const QUrl url(QStringLiteral("http://site.test/"));
        {
            CookieJar jar(nullptr, m_web, m_folder->path());
            // This first look-up makes the jar deal with the file, before anything is saved over
            // it.
            QVERIFY(jar.cookiesForUrl(url).isEmpty());
            QVERIFY(jar.setCookiesFromUrl({cookie("kept", "2", QDateTime::currentDateTime().addDays(3))}, url));
        }
        QFile aside(path + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damaged);
        CookieJar restarted(nullptr, m_web, m_folder->path());
        QCOMPARE(names(restarted.cookiesForUrl(url)), QStringList{QStringLiteral("kept")});
    }

    void changesJoinOneSave()
    {
        CookieJar jar(nullptr, m_web, m_folder->path());
        jar.load();
        // Flushed before the spy is attached, so that this save cannot be mistaken for the one the
        // new cookies cause.
        jar.slot_Save(); // the save that loading schedules
        QSignalSpy changed(&jar, &CookieJar::cookiesChanged);
        const QUrl url(QStringLiteral("http://site.test/"));
        const QDateTime later = QDateTime::currentDateTime().addDays(3);
        QVERIFY(jar.setCookiesFromUrl({cookie("one", "1", later)}, url));
        // Shorter than the save delay, so the second cookie arrives while the first save is still
        // pending. A delay of a second or less in the jar would break this test.
        QTest::qWait(1000);
        QVERIFY(jar.setCookiesFromUrl({cookie("two", "2", later)}, url));
        // The signal comes with the first change and not again for the second, although nothing
        // has been written yet.
        QCOMPARE(changed.count(), 1);
        // A fresh jar reads the file on each call, so this shows what is on disk and not what the
        // jar under test holds in memory.
        auto stored = [&] {
            CookieJar reader(nullptr, m_web, m_folder->path());
            return names(reader.cookiesForUrl(url));
        };
        QCOMPARE(stored(), QStringList());
        // Polls until both names are in the file; 20 seconds is an upper limit and not the
        // expected delay.
        QTRY_COMPARE_WITH_TIMEOUT(stored(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}), 20000);
        QCOMPARE(changed.count(), 1);

        // clear alone changes the jar, not the file.
        jar.clear();
        QVERIFY(jar.cookies().isEmpty());
        QCOMPARE(stored().size(), 2);
    }

    // The shared jar is never destroyed; its pending save is written when the program quits.
    void pendingSaveIsWrittenAtQuit()
    {
        const QUrl url(QStringLiteral("http://site.test/"));
        CookieJar jar(nullptr, m_web, m_folder->path());
        jar.load();
        jar.slot_Save();
        QVERIFY(jar.setCookiesFromUrl({cookie("late", "1", QDateTime::currentDateTime().addDays(3))}, url));
        // The direct connection runs the connected slots before the call returns, without ending
        // the event loop. The jar is still alive when the reader opens the file, so its destructor
        // cannot have written the cookie.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        CookieJar reader(nullptr, m_web, m_folder->path());
        QCOMPARE(names(reader.cookiesForUrl(url)), QStringList{QStringLiteral("late")});
    }

    void unusableFolderWorksInMemory()
    {
        // A regular file stands where the parent folder should be, so the subfolder cannot be
        // created whatever rights the user has.
        QFile blocker(m_folder->filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        CookieJar jar(nullptr, m_web, blocker.fileName() + QStringLiteral("/sub"));
        // An empty file name marks a jar that has nowhere to save; it still accepts cookies.
        QVERIFY(jar.fileName().isEmpty());
        QVERIFY(jar.setCookiesFromUrl({cookie("m", "1")}, QUrl(QStringLiteral("http://site.test/"))));
        QCOMPARE(jar.cookies().size(), 1);
    }

private:
    // Holds the settings for the whole run, whereas m_folder is replaced before each test.
    QTemporaryDir m_home;
    QScopedPointer<QTemporaryDir> m_folder;
    // Owned by the web library, so the tests never delete it.
    QWebSettings *m_web = nullptr;
};

// Creates the application object first, which the delayed save's event loop and the quit test
// depend on.
QTEST_MAIN(TestCookieJar)
#include "tst_cookiejar.moc"
