// Timed network replies and the web views' network access manager, against
// the loopback fake server.
#include "networkaccess.h"
#include "networkaccessmanager.h"

#include "fakehttpserver.h"
#include "messageboxes.h"

#include <QCoreApplication>
#include <QNetworkDiskCache>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using QT_EXT::NetworkAccess;
using QT_EXT::NetworkAccessManager;
using QT_EXT::NetworkReply;
using TestSupport::FakeHttpServer;

namespace {

// What a receiver of one wrapper saw, in order.
struct Watch
{
    // Entries are appended and never cleared, so tests can compare the whole sequence: a signal
    // sent twice or in the wrong order fails the comparison.
    QStringList events;
    // Each data signal overwrites this, so it holds the last payload. It is empty both before data
    // arrives and when data carries nothing; only events tells the two cases apart.
    QByteArray body;
    // Call this right after the request is started, before the event loop runs again. The lambdas
    // capture this and the connections have no receiver object to end them, so the Watch must
    // outlive every signal of the reply.
    void attach(NetworkReply *reply)
    {
        QObject::connect(reply, &NetworkReply::error, [this](QNetworkReply *) { events << QStringLiteral("error"); });
        QObject::connect(reply, &NetworkReply::data, [this](const QByteArray &d) {
            events << QStringLiteral("data");
            body = d;
        });
        // The signal is overloaded, so qOverload has to pick the variant that carries the reply.
        QObject::connect(reply, qOverload<QNetworkReply *>(&NetworkReply::finished),
                         [this](QNetworkReply *) { events << QStringLiteral("finished"); });
    }
    // True after success and after failure alike; whether an error came first has to be read from
    // events.
    bool done() const { return events.contains(QStringLiteral("finished")); }
};

} // namespace

class TestNetAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Must be set before the first QSettings is created, so that the proxy keys written below
        // land in the temporary folder and not in the user's own configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        QCoreApplication::setOrganizationName(QStringLiteral("OndaviaNetTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_netaccess"));
    }

    // Qt Test runs this before every test function and every data row. Routes and request counts
    // therefore start empty each time, and a time-out changed by one test does not reach the next.
    void init()
    {
        server.reset(new FakeHttpServer);
        QVERIFY(server->listen());
        NetworkReply::setTimeoutMs(0);
    }

    void browserHeaders()
    {
        server->route("GET", "/h", FakeHttpServer::Reply::text(200, "ok"));
        Watch w;
        w.attach(NetworkAccess::instance()->get(server->url("/h")));
        QTRY_VERIFY(w.done());
        const FakeHttpServer::Request r = server->lastRequest();
        // The header that arrived at the server is compared, not the request object, so anything
        // changed on the way out would show.
        QCOMPARE(r.header("User-Agent"), NetworkAccess::userAgent().toUtf8());
        QVERIFY(r.header("User-Agent").contains("Chrome/14.0.835.202"));
        QCOMPARE(r.header("Accept-Charset"), QByteArray("ISO-8859-1,utf-8;q=0.7,*;q=0.7"));
        QCOMPARE(r.header("Accept-Language"), QByteArray("en-us,en;q=0.5"));
        QCOMPARE(w.events, (QStringList{QStringLiteral("data"), QStringLiteral("finished")}));
        QCOMPARE(w.body, QByteArray("ok"));
    }

    void unknownOperationGivesNull()
    {
        // The operation is passed as a plain number. For 3 the result is expected to be null, so a
        // caller has to test it before connecting signals.
        QVERIFY(!NetworkAccess::instance()->send(NetworkAccess::instance()->makeRequest(server->url("/x")), 3));
    }

    // A silent endpoint is asked once more after the time-out; when the
    // second attempt stays silent too, the receiver gets the failure.
    void silentEndpointIsResentOnce()
    {
        server->silent("/hang");
        Watch w;
        w.attach(NetworkAccess::instance()->get(server->url("/hang")));
        // Checks first that the request reached the server at all; otherwise a connection problem
        // would look like a time-out in the longer wait that follows.
        QVERIFY(server->waitForRequests(1, 5000));
        // The limit has to cover two complete time-outs, one for each attempt.
        QTRY_VERIFY_WITH_TIMEOUT(w.done(), 30000);
        QCOMPARE(server->requestCount("/hang"), 2);
        // The error is reported once, not once per attempt, and data is still sent, with an empty
        // body, before finished.
        QCOMPARE(w.events, (QStringList{QStringLiteral("error"), QStringLiteral("data"), QStringLiteral("finished")}));
        QVERIFY(w.body.isEmpty());
    }

    // The first attempt stays silent, the second answers: only its answer counts.
    void resendAnswersFromTheLastAttempt()
    {
        // Shortens the wait for the first attempt; init() sets the value back to 0 before the next
        // test.
        NetworkReply::setTimeoutMs(2500);
        // The route handler holds a reference to this local, so no request for /slow may arrive
        // after the function returns.
        int seen = 0;
        server->route("GET", "/slow", [&seen](const FakeHttpServer::Request &) {
            FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(200, "second");
            // The first call raises seen to 1 and stays silent; the second raises it to 2 and
            // sends the text.
            if (++seen == 1)
                reply.silent = true;
            return reply;
        });
        Watch w;
        w.attach(NetworkAccess::instance()->get(server->url("/slow")));
        QTRY_VERIFY_WITH_TIMEOUT(w.done(), 20000);
        // No error entry: the receiver is not told about the attempt that timed out.
        QCOMPARE(w.events, (QStringList{QStringLiteral("data"), QStringLiteral("finished")}));
        QCOMPARE(w.body, QByteArray("second"));
        QCOMPARE(seen, 2);
    }

    void lateFirstByteIsNotRepeated()
    {
        FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(200, "late");
        // The server holds back its first byte for 1.5 seconds. The count of 1 below shows that
        // this delay was not mistaken for silence and did not cause a resend.
        reply.firstByteDelayMs = 1500;
        server->route("GET", "/late", reply);
        Watch w;
        w.attach(NetworkAccess::instance()->get(server->url("/late")));
        QTRY_VERIFY_WITH_TIMEOUT(w.done(), 20000);
        QCOMPARE(w.body, QByteArray("late"));
        QCOMPARE(server->requestCount("/late"), 1);
    }

    void redirectsRelativeAndBounded_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<bool>("ok");
        QTest::newRow("relative chain") << QByteArray("/r1") << true;
        QTest::newRow("loop") << QByteArray("/loop") << false;
        QTest::newRow("other scheme") << QByteArray("/file") << false;
    }
    void redirectsRelativeAndBounded()
    {
        QFETCH(QByteArray, start);
        QFETCH(bool, ok);
        // The location "r2" is relative and resolves against /r1 to /r2, which in turn answers
        // with an absolute address. The chain thus covers both forms before it ends at /r3.
        server->redirect("/r1", "r2");
        server->redirect("/r2", server->url("/r3").toString().toUtf8());
        server->route("GET", "/r3", FakeHttpServer::Reply::text(200, "end"));
        // Points to itself, so only the redirect limit can end this row.
        server->redirect("/loop", "/loop");
        // The server can be asked just once here; following the redirect would mean reading a
        // local file, so an empty body and an error are expected.
        server->redirect("/file", "file:///etc/hostname");
        Watch w;
        w.attach(NetworkAccess::instance()->get(server->url(QString::fromLatin1(start))));
        QTRY_VERIFY_WITH_TIMEOUT(w.done(), 20000);
        if (ok) {
            QCOMPARE(w.body, QByteArray("end"));
            QCOMPARE(w.events, (QStringList{QStringLiteral("data"), QStringLiteral("finished")}));
        } else {
            QVERIFY(w.body.isEmpty());
            QCOMPARE(w.events.first(), QStringLiteral("error"));
            // The first request plus one for each permitted redirect. The count belongs to this
            // row alone because init() made a new server for it.
            QVERIFY(server->requestCount() <= NetworkReply::maxRedirects() + 1);
        }
    }

    void failedRequestReportsErrorDataFinished()
    {
        server->route("GET", "/gone", FakeHttpServer::Reply::text(404, "nope"));
        Watch w;
        w.attach(NetworkAccess::instance()->get(server->url("/gone")));
        QTRY_VERIFY(w.done());
        // A 404 follows the same order as a time-out: the error comes before data, and finished
        // closes the sequence.
        QCOMPARE(w.events, (QStringList{QStringLiteral("error"), QStringLiteral("data"), QStringLiteral("finished")}));
    }

    // ---------------------------------------------------------------- manager

    void proxySettings_data()
    {
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("password");
        // There is no proxy_port key, so the first row checks the default port, 1080.
        QVariantMap socks{{QStringLiteral("proxy_enabled"), true}, {QStringLiteral("proxy_type"), 0},
                          {QStringLiteral("proxy_hostname"), QStringLiteral("proxy.test")},
                          {QStringLiteral("proxy_username"), QStringLiteral("me")},
                          {QStringLiteral("proxy_password"), QStringLiteral("sealed")}};
        // The test's reader returns "opened:" plus the key it was given. The expected text
        // therefore proves both that the reader was used and that it was asked for
        // proxy/proxy_password.
        QTest::newRow("SOCKS 5, default port") << socks << int(QNetworkProxy::Socks5Proxy) << 1080
                                               << QStringLiteral("opened:proxy/proxy_password");
        QVariantMap http = socks;
        http.insert(QStringLiteral("proxy_type"), 1);
        http.insert(QStringLiteral("proxy_port"), 3128);
        QTest::newRow("HTTP") << http << int(QNetworkProxy::HttpProxy) << 3128
                              << QStringLiteral("opened:proxy/proxy_password");
        // Host, user and password stay in place, so the enabled switch alone has to keep the proxy
        // from being set.
        QVariantMap off = socks;
        off.insert(QStringLiteral("proxy_enabled"), false);
        QTest::newRow("disabled") << off << int(QNetworkProxy::DefaultProxy) << 0 << QString();
    }
    void proxySettings()
    {
        QFETCH(QVariantMap, keys);
        QFETCH(int, type);
        QFETCH(int, port);
        QFETCH(QString, password);
        {
            // The inner scope destroys this object, which writes its changes out, before a manager
            // is built from the settings.
            QSettings settings;
            // Clears the keys of the previous row; otherwise the port 3128 of one row could hide a
            // missing default in another.
            settings.remove(QStringLiteral("proxy"));
            for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
                settings.setValue(QStringLiteral("proxy/") + it.key(), it.value());
        }
        // The password comes only through the protected store's reader.
        QT_EXT::setSecretReader([](QSettings &, const QString &key) { return QStringLiteral("opened:") + key; });
        NetworkAccessManager manager;
        // The reader is global, and a failing QCOMPARE returns from the function at once, so it is
        // removed before the first check. The password compared below must therefore have been
        // read while the manager was being constructed.
        QT_EXT::setSecretReader(nullptr);
        QCOMPARE(int(manager.proxy().type()), type);
        // The disabled row has no host, user or password to compare.
        if (type == QNetworkProxy::DefaultProxy)
            return;
        QCOMPARE(manager.proxy().hostName(), QStringLiteral("proxy.test"));
        QCOMPARE(int(manager.proxy().port()), port);
        QCOMPARE(manager.proxy().user(), QStringLiteral("me"));
        QCOMPARE(manager.proxy().password(), password);

        // Without a reader the stored text is never used as the password.
        NetworkAccessManager plain;
        QVERIFY(plain.proxy().password().isEmpty());
    }

    void noPipeliningAndOneCachePreference()
    {
        // Drops the proxy keys left by the previous test, so that the manager reaches the loopback
        // server directly.
        QSettings().remove(QStringLiteral("proxy"));
        // Declared before the manager, so the folder is removed only after the manager using it
        // has been destroyed.
        QTemporaryDir cacheDir;
        FakeHttpServer::Reply page = FakeHttpServer::Reply::text(200, "cached page");
        // Keeps the stored reply fresh for an hour, so the second fetch needs no check with the
        // server.
        page.header("Cache-Control", "max-age=3600");
        server->route("GET", "/c", page);
        NetworkAccessManager manager;
        QCOMPARE(manager.cacheLoad(), int(QNetworkRequest::PreferNetwork));
        manager.setCacheDirectory(cacheDir.path());
        QCOMPARE(manager.cacheLoad(), int(QNetworkRequest::PreferCache));
        // Connected before the first fetch, so that both replies pass through requestFinished.
        connect(&manager, &QNetworkAccessManager::finished, &manager, &NetworkAccessManager::requestFinished);
        auto fetch = [&] {
            QNetworkRequest request(server->url("/c"));
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            QNetworkReply *reply = manager.get(request);
            QSignalSpy done(reply, &QNetworkReply::finished);
            // QVERIFY contains a plain return, which does not compile in a lambda returning a byte
            // array, hence the inner lambda. A time-out is recorded as a failure, but fetch still
            // runs on.
            [&] { QVERIFY(done.wait(5000)); }();
            // Deletion waits for the event loop, so the reply can still be read on the next line.
            reply->deleteLater();
            return reply->readAll();
        };
        QCOMPARE(fetch(), QByteArray("cached page"));
        QCOMPARE(fetch(), QByteArray("cached page"));
        // The request's own AlwaysNetwork gave way to the manager's preference.
        QCOMPARE(server->requestCount("/c"), 1);
        // Two fetches finished and one came from the cache, which matches the single request the
        // server saw.
        QCOMPARE(manager.requestCount, qint64(2));
        QCOMPARE(manager.fromCacheCount, qint64(1));
        QCOMPARE(manager.pipelinedCount, qint64(0));
    }

    void siteAuthenticationEndsWithErrorBox()
    {
        // The WWW-Authenticate header is what makes Qt ask the manager for credentials when the
        // 401 arrives.
        server->route("GET", "/auth", FakeHttpServer::Reply::text(401, "no").header("WWW-Authenticate",
                                                                                 "Basic realm=\"r\""));
        // In place before the request starts, so that it catches the box raised while the reply is
        // being handled.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        NetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(server->url("/auth")));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(int(reply->error()), 204);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Authentication Required"));
        // The caller has to dispose of the reply. If a check above returns early, the manager
        // deletes it as its parent.
        delete reply;
    }

    void sharedManagerIsOne()
    {
        // Tested first because two null pointers would also compare equal in the next line.
        QVERIFY(QT_EXT::networkAccessManager());
        QCOMPARE(QT_EXT::networkAccessManager(), QT_EXT::networkAccessManager());
    }

private:
    QTemporaryDir m_home;
    QScopedPointer<FakeHttpServer> server;
};

// The moc include below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestNetAccess)
#include "tst_netaccess.moc"
