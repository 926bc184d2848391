/*
 * Drives HttpDownloadDlg against a local fake server in both of its run modes. execDownload(false)
 * runs without showing the dialog and returns 1 or 0; execDownload(true) opens it modally and
 * returns the dialog code. Both return only when the run has ended, so results, labels and errors
 * can be read straight after the call, and anything that must happen during a run is put on a
 * QTimer beforehand. init() starts a new server with its routes for every test, so request counts
 * begin at zero.
 */
#include "httpdownloaddlg.h"

#include "fakehttpserver.h"
#include "messageboxes.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using QT_EXT::HttpDownloadDlg;
using TestSupport::FakeHttpServer;

class TestHttpDownloadDlg : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        server.reset(new FakeHttpServer);
        QVERIFY(server->listen());
        server->route("GET", "/page", FakeHttpServer::Reply::text(200, "<r><message>  all fine </message></r>"));
        server->route("GET", "/missing", FakeHttpServer::Reply::text(404, "no"));
        server->route("POST", "/form", [](const FakeHttpServer::Request &r) {
            return FakeHttpServer::Reply::text(200, "posted:" + r.body);
        });
        server->route("GET", "/form", FakeHttpServer::Reply::text(200, "get"));
        // No reply comes from here, so a run on it has to be stopped from the dialog's side.
        server->silent("/hang");
    }
    void cleanup() { server.reset(); }

    void initialState()
    {
        HttpDownloadDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Http"));
        QCOMPARE(dlg.headingLabelText(), QStringLiteral("TextLabel"));
        QCOMPARE(dlg.statusLabelText(), QStringLiteral("0/100"));
        QVERIFY(!dlg.isProgressVisible());
        QCOMPARE(dlg.progressMaximum(), 100);
        QCOMPARE(dlg.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

        dlg.setRequest(server->url("/page").toString(), {}, false);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Http"));
        dlg.setUrl(server->url("/page").toString());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Downloading..."));
    }

    void hiddenRunSucceeds()
    {
        HttpDownloadDlg dlg;
        dlg.setUrl(server->url("/page").toString());
        QCOMPARE(dlg.execDownload(false), 1);
        QVERIFY(!dlg.hasError());
        QCOMPARE(dlg.responseData(), QByteArray("<r><message>  all fine </message></r>"));
        // Taken from the reply's message element with the blanks around it trimmed, while the raw
        // data above keeps them.
        QCOMPARE(dlg.responseMessage(), QStringLiteral("all fine"));
        QVERIFY(!dlg.isVisible());
    }

    void hiddenRunReportsFailure()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        HttpDownloadDlg dlg;
        dlg.setShowErrors(false);
        dlg.setUrl(server->url("/missing").toString());
        // With showErrors off, a failure is reported by the return value and the error text alone;
        // boxes would count any message box.
        QCOMPARE(dlg.execDownload(false), 0);
        QVERIFY(dlg.hasError());
        QCOMPARE(dlg.errorText(), QT_EXT::QHttpExt::networkErrorText(QNetworkReply::ContentNotFoundError));
        QCOMPARE(boxes.count(), 0);

        // A request that cannot start ends the run at once.
        dlg.setUrl(QString());
        QCOMPARE(dlg.execDownload(false), 0);
        QVERIFY(dlg.errorText().startsWith(QStringLiteral("Invalid URL")));

        // The dialog runs again after a failure.
        dlg.setUrl(server->url("/page").toString());
        QCOMPARE(dlg.execDownload(false), 1);
        QVERIFY(!dlg.hasError());
    }

    void postFieldsAreConsumed()
    {
        HttpDownloadDlg dlg;
        // The blank is sent as %20, not as a plus sign.
        dlg.setRequest(server->url("/form").toString(), {{"a", "1 2"}}, true);
        QCOMPARE(dlg.execDownload(false), 1);
        QCOMPARE(dlg.responseText(), QStringLiteral("posted:a=1%202"));
        // The second run has no fields left: nothing to post.
        QCOMPARE(dlg.execDownload(false), 1);
        QCOMPARE(server->lastRequest().body, QByteArray());

        dlg.setPostData(server->url("/form").toString(), "raw=1");
        QCOMPARE(dlg.execDownload(false), 1);
        QCOMPARE(dlg.responseText(), QStringLiteral("posted:raw=1"));
    }

    void getWithQueryFields()
    {
        server->route("GET", "/q", [](const FakeHttpServer::Request &r) {
            return FakeHttpServer::Reply::text(200, r.query);
        });
        HttpDownloadDlg dlg;
        // Without the escape to %26 the server would see the value cut at the ampersand and a
        // second field b.
        dlg.setRequest(server->url("/q").toString(), {{"s", "a&b"}}, false);
        QCOMPARE(dlg.execDownload(false), 1);
        QCOMPARE(dlg.responseText(), QStringLiteral("s=a%26b"));
    }

    void modalRunStartsAfterDelay()
    {
        HttpDownloadDlg dlg;
        dlg.setUrl(server->url("/page").toString());
        // -1 tells a timer that never fired from one that saw no request.
        int seenEarly = -1;
        QString headingEarly;
        // Runs inside the dialog's event loop, 40 ms in: the request and the heading change both
        // come after that.
        QTimer::singleShot(40, &dlg, [&] {
            seenEarly = server->requestCount();
            headingEarly = dlg.headingLabelText();
        });
        QCOMPARE(dlg.execDownload(true), int(QDialog::Accepted));
        QCOMPARE(seenEarly, 0);
        QCOMPARE(headingEarly, QStringLiteral("TextLabel"));
        QCOMPARE(server->requestCount(), 1);
        QCOMPARE(dlg.headingLabelText(), QStringLiteral("Downloading"));
        QVERIFY(dlg.isProgressVisible());
    }

    void modalRunErrorShowsBoxAndRejects()
    {
        // Answers the error box in place of a user, who would otherwise have to close it before
        // execDownload() could return.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        HttpDownloadDlg dlg;
        dlg.setUrl(server->url("/missing").toString());
        // A heading set beforehand is kept; the default "TextLabel" is what gives way to
        // "Downloading" when a run starts.
        dlg.setHeading(QStringLiteral("Fetching list"));
        QCOMPARE(dlg.execDownload(true), int(QDialog::Rejected));
        QVERIFY(dlg.hasError());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Critical);
        QCOMPARE(dlg.headingLabelText(), QStringLiteral("Fetching list"));
    }

    void modalCancelAborts()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        HttpDownloadDlg dlg;
        dlg.setShowErrors(false);
        dlg.setUrl(server->url("/hang").toString());
        // Fires once the modal loop runs. The request itself starts after a delay, so the click
        // waits until the server has it; earlier there would be no transfer to abort.
        QTimer::singleShot(0, &dlg, [&] {
            server->waitForRequests(1);
            dlg.findChild<QPushButton *>(QStringLiteral("btAbort"))->click();
        });
        QCOMPARE(dlg.execDownload(true), int(QDialog::Rejected));
        QVERIFY(!dlg.client().isBusy());
        QCOMPARE(dlg.errorText(), QT_EXT::QHttpExt::networkErrorText(QNetworkReply::OperationCanceledError));
    }

    void modalRunThatCannotStartCloses()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        HttpDownloadDlg dlg;
        dlg.setShowErrors(false);
        dlg.setUrl(QStringLiteral("http://[broken"));
        // Ends the run if the dialog does not close by itself, so the test fails instead of
        // hanging.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &dlg, &QDialog::reject);
        guard.start(3000);
        QElapsedTimer t;
        t.start();
        QCOMPARE(dlg.execDownload(true), int(QDialog::Rejected));
        // The guard's reject() gives the same result code, so the time is what tells a dialog that
        // closed by itself from the guard firing at 3000 ms.
        QVERIFY(t.elapsed() < 2000);
        QVERIFY(dlg.hasError());
    }

    void downloadProgress_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("updates");
        QTest::newRow("1024 bytes keep 0/100") << 1024 << false;
        QTest::newRow("200 KiB update") << 200 * 1024 << true;
    }
    void downloadProgress()
    {
        QFETCH(int, size);
        QFETCH(bool, updates);
        server->route("GET", "/bin", FakeHttpServer::Reply::text(200, QByteArray(size, 'z'), "application/octet-stream"));
        QTemporaryDir dir;
        const QString path = dir.filePath("out.bin");
        HttpDownloadDlg dlg;
        dlg.setDownloadFile(server->url("/bin").toString(), path, false, false);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Downloading..."));
        QCOMPARE(dlg.execDownload(false), 1);
        // The file is complete in both cases, so the untouched label of the 1024 byte row does not
        // come from a missing transfer.
        QCOMPARE(QFile(path).size(), qint64(size));
        if (updates) {
            QVERIFY(dlg.statusLabelText() != QStringLiteral("0/100"));
            QVERIFY(dlg.statusLabelText().contains(QLatin1Char('/')));
            // The bar's range is the size in bytes, 204800 for the 200 KiB row.
            QCOMPARE(dlg.progressMaximum(), size);
        } else {
            QCOMPARE(dlg.statusLabelText(), QStringLiteral("0/100"));
        }
    }

    void stopDownloadEndsHiddenRun()
    {
        HttpDownloadDlg dlg;
        dlg.setShowErrors(false);
        dlg.setUrl(server->url("/hang").toString());
        // The hidden run waits in an event loop, so this fires during it. The route never answers,
        // and nothing else in the test ends the run.
        QTimer::singleShot(100, &dlg, [&] { dlg.stopDownload(); });
        QCOMPARE(dlg.execDownload(false), 0);
    }

private:
    QScopedPointer<FakeHttpServer> server;
};

QTEST_MAIN(TestHttpDownloadDlg)
#include "tst_httpdownloaddlg.moc"
