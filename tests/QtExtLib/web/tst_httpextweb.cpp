// Favicons, images and the sign-in prompt of the HTTP client.
#include "qhttpext.h"

#include "fakehttpserver.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

using QT_EXT::QHttpExt;
using TestSupport::FakeHttpServer;

namespace {

// Encodes in memory, so no image file is needed. The size is what the favicon test later
// recognises the picture by.
QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The fields are copied while the signal is being handled, so no check depends on how long the
// client keeps its httpInfo.
struct Finished
{
    bool error = false;
    QString text, errorText;
};

} // namespace

// Requests run against a fake server on the loopback interface. The prompt hook is shared by all
// clients, so it is the one thing that must be restored between tests.
class TestHttpExtWeb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The suite's own guard against unanswered prompts, put back after
        // every test that answers prompts itself.
        promptGuard = QHttpExt::setAuthPromptHook(nullptr);
        // The setter returns the hook it replaces. Setting null is the way to read the current
        // one, and this call puts it straight back.
        QHttpExt::setAuthPromptHook(promptGuard);
    }
    void init()
    {
        // A new server starts without routes, so replies registered by one test cannot answer
        // another.
        server.reset(new FakeHttpServer);
        QVERIFY(server->listen());
    }
    void cleanup()
    {
        // The hooks set below capture local variables by reference and must not outlive their
        // test. cleanup runs after a failed check too, which a line at the end of the test would
        // not.
        QHttpExt::setAuthPromptHook(promptGuard);
    }

    void favIconUrls_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("pageUrl");
        QTest::addColumn<QString>("expected");
        // The page lies in a subfolder so that the two relative forms give different results:
        // /i.png resolves to the root, favicon.png to /dir/.
        const QString base = QStringLiteral("http://site.test/dir/page.html");
        // Tag and attribute names are in capitals here, since HTML ignores their case.
        QTest::newRow("icon link") << QStringLiteral("<head><LINK REL=\"icon\" type=\"image/png\" href=\"/i.png\"></head>")
                                   << base << QStringLiteral("http://site.test/i.png");
        QTest::newRow("shortcut only") << QStringLiteral("<link rel=\"shortcut icon\" href=\"/img/ico.png\">") << base
                                       << QStringLiteral("http://site.test/img/ico.png");
        QTest::newRow("no icon") << QStringLiteral("<html></html>") << base
                                 << QStringLiteral("http://site.test/favicon.ico");
        QTest::newRow("relative name, page's folder") << QStringLiteral("<link rel=\"icon\" href=\"favicon.png\">")
                                                      << base << QStringLiteral("http://site.test/dir/favicon.png");
        QTest::newRow("https page stays https") << QStringLiteral("<link rel=\"icon\" href=\"/f.ico\">")
                                                << QStringLiteral("https://secure.test/") << QStringLiteral("https://secure.test/f.ico");
        QTest::newRow("absolute https href") << QStringLiteral("<link rel=\"icon\" href=\"https://cdn.test/f.ico\">")
                                             << base << QStringLiteral("https://cdn.test/f.ico");
        // An address with an unusable scheme counts as no icon at all, and the result is the
        // site's /favicon.ico.
        QTest::newRow("script href refused") << QStringLiteral("<link rel=\"icon\" href=\"javascript:x()\">") << base
                                             << QStringLiteral("http://site.test/favicon.ico");
    }
    void favIconUrls()
    {
        QFETCH(QString, page);
        QFETCH(QString, pageUrl);
        QFETCH(QString, expected);
        // Works on the text and the address alone; no request is made.
        QCOMPARE(QHttpExt::favIconUrl(page, QUrl(pageUrl)), expected);
    }

    void favIconFromLinkAndFromRoot_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("iconPath");
        QTest::newRow("from link") << QByteArray("<link rel=\"icon\" href=\"/static/site.png\">")
                                   << QByteArray("/static/site.png");
        QTest::newRow("from /favicon.ico") << QByteArray("<html>no icon here</html>") << QByteArray("/favicon.ico");
    }
    void favIconFromLinkAndFromRoot()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, iconPath);
        server->route("GET", "/home", FakeHttpServer::Reply::text(200, page, "text/html"));
        // The icon is PNG data even where its path ends in .ico, so the picture must be recognised
        // without relying on the name.
        server->route("GET", iconPath, FakeHttpServer::Reply::text(200, pngBytes(16, 16), "image/png"));
        QHttpExt client;
        QStringList order;
        QPixmap *got = nullptr;
        QString gotUrl, gotError;
        // The pixmap is kept as a bare pointer, because the next signal has to deliver the same
        // object.
        connect(&client, &QHttpExt::signal_imageReady, this, [&](QString url, QPixmap *p, QString e) {
            order << QStringLiteral("image");
            got = p;
            gotUrl = url;
            gotError = e;
        });
        connect(&client, &QHttpExt::signal_favIconReady, this, [&](QString, QPixmap *p, QString) {
            order << QStringLiteral("favicon");
            // Comparing addresses shows that both signals hand out one pixmap. This relies on
            // signal_imageReady coming first and having set got.
            QCOMPARE(p, got);
        });
        QVERIFY(client.downloadFavIcon(server->url("/home").toString()));
        QTRY_COMPARE(order.size(), 2);
        QCOMPARE(order, (QStringList{QStringLiteral("image"), QStringLiteral("favicon")}));
        QVERIFY(got);
        QVERIFY(gotError.isEmpty());
        QCOMPARE(got->size(), QSize(16, 16));
        // The reported address is that of the icon, not of the page that was asked for.
        QCOMPARE(gotUrl, server->url(QString::fromLatin1(iconPath)).toString());
        // Deleted once, although two signals delivered it.
        delete got;
    }

    // Two kinds of failure are told apart: a 404 gives an error text and leaves the caller's
    // pixmap alone, while a 200 with undecodable data gives no error text and a null pixmap.
    void imageFailureKeepsPicture()
    {
        server->route("GET", "/bad.png", FakeHttpServer::Reply::text(404, "none"));
        server->route("GET", "/garbage.png", FakeHttpServer::Reply::text(200, "not an image", "image/png"));
        QHttpExt client;
        QList<QPair<QPixmap *, QString>> seen;
        // The pointer is recorded with the error because the two downloads may finish in either
        // order; it is what tells the results apart below.
        connect(&client, &QHttpExt::signal_imageReady, this,
                [&](QString, QPixmap *p, QString e) { seen.append({p, e}); });
        // Has a size of its own, so that a replaced or emptied picture would be noticed.
        QPixmap kept(4, 4);
        QPixmap undecoded;
        QVERIFY(client.downloadImage(server->url("/bad.png").toString(), &kept));
        QVERIFY(client.downloadImage(server->url("/garbage.png").toString(), &undecoded));
        QTRY_COMPARE(seen.size(), 2);
        for (const auto &s : qAsConst(seen)) {
            if (s.first == &kept) {
                QVERIFY(!s.second.isEmpty());
                QCOMPARE(kept.size(), QSize(4, 4));
            } else {
                QVERIFY(s.second.isEmpty());
                QVERIFY(undecoded.isNull());
            }
        }
    }

    // The prompt answered by the hook signs in; cancelled, the request fails
    // with the server's refusal (code 204).
    void signInPrompt_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("answered") << true;
        QTest::newRow("cancelled") << false;
    }
    void signInPrompt()
    {
        QFETCH(bool, accept);
        server->route("GET", "/private", [](const FakeHttpServer::Request &r) {
            // Basic authentication sends user:password in Base64. The first request has no such
            // header, so it gets the 401 whose challenge leads to the prompt.
            if (r.header("Authorization") == "Basic " + QByteArray("ann:secret").toBase64())
                return FakeHttpServer::Reply::text(200, "inside");
            return FakeHttpServer::Reply::text(401, "no").header("WWW-Authenticate", "Basic realm=\"Members\"");
        });
        QList<QHttpExt::AuthPrompt> prompts;
        // The name and password are filled in even when the prompt is cancelled, so the second row
        // proves that the return value decides and not the strings.
        QHttpExt::setAuthPromptHook([&](const QHttpExt::AuthPrompt &p, QString &user, QString &password) {
            prompts.append(p);
            user = QStringLiteral("ann");
            password = QStringLiteral("secret");
            return accept;
        });
        QHttpExt client;
        QList<Finished> finished;
        // The null check keeps an emission without details from being counted as a result.
        connect(&client, &QHttpExt::sig_Finished, this, [&](const QHttpExt::httpInfo *info) {
            if (info)
                finished.append({info->error, info->text, info->errorText});
        });
        const QString url = server->url("/private").toString();
        // A result of 0 would mean that no request was started.
        QVERIFY(client.get(url) != 0);
        QTRY_COMPARE(finished.size(), 1);
        // One prompt in both cases: correct credentials are not asked for twice, and a cancelled
        // prompt is not repeated.
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.first().realm, QStringLiteral("Members"));
        QCOMPARE(prompts.first().site, url);
        QVERIFY(!prompts.first().proxy);
        if (accept) {
            QVERIFY(!finished.first().error);
            QCOMPARE(finished.first().text, QStringLiteral("inside"));
        } else {
            QVERIFY(finished.first().error);
            QCOMPARE(finished.first().errorText,
                     QHttpExt::networkErrorText(QNetworkReply::AuthenticationRequiredError));
            // Pins the number that the comment above the test mentions.
            QCOMPARE(int(QNetworkReply::AuthenticationRequiredError), 204);
        }
    }

    // Credentials given for one host are not sent to another one that a
    // redirect leads to; there the prompt asks.
    void presetCredentialsStayWithTheirHost()
    {
        FakeHttpServer other;
        QVERIFY(other.listen());
        QByteArray sentElsewhere;
        other.route("GET", "/theirs", [&sentElsewhere](const FakeHttpServer::Request &r) {
            // Appending keeps a trace of credentials from any request, so a later request without
            // them cannot hide an earlier one that had them.
            sentElsewhere += r.header("Authorization");
            return FakeHttpServer::Reply::text(401, "no").header("WWW-Authenticate", "Basic realm=\"Other\"");
        });
        // "localhost" is a host name of its own for the client.
        const QByteArray elsewhere = "http://localhost:" + QByteArray::number(other.port()) + "/theirs";
        server->redirect("/away", elsewhere);
        int prompts = 0;
        QHttpExt::setAuthPromptHook([&](const QHttpExt::AuthPrompt &, QString &, QString &) {
            // Counts the prompt and cancels it, so the redirected request ends with the refusal
            // instead of trying again.
            ++prompts;
            return false;
        });
        QHttpExt client;
        // No host is named here. The credentials are tied to the host of the first request, which
        // credentialsHost reports below.
        client.setCredentials(QStringLiteral("ann"), QStringLiteral("secret"));
        int finished = 0;
        connect(&client, &QHttpExt::sig_Finished, this, [&](const QHttpExt::httpInfo *) { ++finished; });
        client.get(server->url("/away").toString());
        QTRY_COMPARE(finished, 1);
        QCOMPARE(client.credentialsHost(), QStringLiteral("127.0.0.1"));
        QVERIFY(sentElsewhere.isEmpty());
        QCOMPARE(prompts, 1);
    }

private:
    QScopedPointer<FakeHttpServer> server;
    // The hook found at the start, put back by cleanup.
    QHttpExt::AuthPromptHook promptGuard;
};

QTEST_MAIN(TestHttpExtWeb)
#include "tst_httpextweb.moc"
