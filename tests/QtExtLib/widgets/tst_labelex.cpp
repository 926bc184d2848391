/*
 * Checks LabelEx against a FakeHttpServer: which picture or text it shows and which signals it
 * emits for web addresses, cached pictures and picture files. Each test starts with a new server
 * from init, so request counts begin at zero, but the temporary folder is shared by the tests of a
 * run, which therefore use different names in it. The web tests attach their signal spies, call
 * setImage, let the event loop run until a signal arrives, and then compare pixmap, text and
 * request counts. The last tests cover mouse presses and the steady text in a status bar.
 */
#include "labelex.h"

#include "eventcounter.h"
#include "fakehttpserver.h"
#include "stringhash.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using QT_EXT::LabelEx;
using TestSupport::FakeHttpServer;

class TestLabelEx : public QObject
{
    Q_OBJECT

    QString pictureFile(const QString &name, int w, int h)
    {
        // QImage::save picks the format from the suffix of the name, so a caller has to pass one
        // such as ".png".
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = files.filePath(name);
        image.save(path);
        return path;
    }

private slots:
    // Qt Test runs this before each test function and each data row; if a check in here fails,
    // that test is not run.
    void init()
    {
        server.reset(new FakeHttpServer);
        QVERIFY(server->listen());
        // The number is twice the 1024 * 1024 that webPicture gives its label as the limit; its
        // two "too large" rows depend on that gap.
        server->pictureRoutes(2 * 1024 * 1024);
    }
    // Runs after failed tests too. The labels are locals of the test functions, so they are
    // destroyed before the server is.
    void cleanup() { server.reset(); }

    // What the label shows and reports for each kind of answer of the host.
    void webPicture_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("text");   // "" with a picture; "*" = the error text
        QTest::newRow("png") << "/picture.png" << true << "";
        QTest::newRow("404") << "/missing.png" << false << "*";
        QTest::newRow("no image") << "/not-a-picture.png" << false << "Failed to load image";
        QTest::newRow("announced too large") << "/huge.png" << false << "Image too large";
        QTest::newRow("unannounced too large") << "/huge-unannounced.png" << false << "Image too large";
    }
    void webPicture()
    {
        QFETCH(QString, path);
        QFETCH(bool, picture);
        QFETCH(QString, text);
        LabelEx label;
        label.setMaxImageBytes(1024 * 1024);
        // The spies have to exist before setImage, since they record only what is emitted after
        // they are attached.
        QSignalSpy errors(&label, &LabelEx::signal_setImageError);
        QSignalSpy finished(&label, &LabelEx::signal_setImageFinished);
        const QString url = server->url(path).toString();

        label.setImage(url);
        // The placeholder is set inside setImage: no event has been processed yet when it is
        // compared.
        QCOMPARE(label.text(), QStringLiteral("Getting image..."));
        // wait() needs an emission that comes after it is called, so this also requires that a
        // download is not reported finished from within setImage.
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        // The signal carries the address as it was given to setImage, which lets a receiver tell
        // which picture has ended.
        QCOMPARE(finished.at(0).at(0).toString(), url);
        if (picture) {
            QVERIFY(errors.isEmpty());
            QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(16, 16));
        } else {
            // No event runs between the wait and this check, so the error must be emitted no later
            // than the finished signal.
            QCOMPARE(errors.count(), 1);
            const QString error = errors.at(0).at(0).toString();
            QVERIFY(!error.isEmpty());
            QCOMPARE(label.text(), error);
            // The wording for a 404 is left open, but it must differ from the message for data
            // that is no image, so that the two failures can be told apart.
            if (text != "*")
                QCOMPARE(error, text);
            else
                QVERIFY2(error != "Failed to load image", qPrintable(error));
            QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
        }
        QVERIFY(!label.isDownloading());
    }

    // An "https://" address is a web picture, fetched over TLS, never a file.
    void httpsIsFetched()
    {
        FakeHttpServer tls;
        QVERIFY2(tls.listenTls(), "the TLS fake needs the openssl program");
        tls.pictureRoutes();
        // Must come before setImage: the TLS handshake checks the server's certificate against the
        // known authorities, and the fake's is made known here.
        QT_EXT::QHttpExt::addCaCertificate(FakeHttpServer::certificate());
        const QString url = tls.url("/picture.png").toString();
        QVERIFY(url.startsWith("https://"));

        LabelEx label;
        QSignalSpy errors(&label, &LabelEx::signal_setImageError);
        QSignalSpy finished(&label, &LabelEx::signal_setImageFinished);
        label.setImage(url);
        QCOMPARE(label.text(), QStringLiteral("Getting image..."));
        QVERIFY(finished.wait(5000));
        QCOMPARE(tls.requestCount("/picture.png"), 1);
        // value(0) instead of at(0), because the message may be built while the spy is empty;
        // value then yields an empty string where at would be out of range.
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(16, 16));
    }

    void cacheNamesAreHashed()
    {
        LabelEx label;
        label.setCacheFolder(files.filePath("names"), false);
        QVERIFY(QDir(files.filePath("names")).exists());
        // Both addresses end in logo.png, so names taken from the last path part would collide and
        // one station's logo would replace the other's.
        const QString a = label.cacheFileFor("http://one.example/logos/logo.png");
        const QString b = label.cacheFileFor("http://two.example/other/logo.png");
        QVERIFY(a != b);
        // The name is the decimal hash of the whole address plus ".jpg", even for a .png source. A
        // change to hashString or to the suffix would leave files cached earlier unfound.
        QCOMPARE(QFileInfo(a).fileName(),
                 QString::number(hashString("http://one.example/logos/logo.png")) + ".jpg");
        // Addresses whose last part is "..", absent or empty: used as a file name, it would leave
        // the folder or name no file. The result must still lie directly in the cache folder.
        for (const QString &source : {QStringLiteral("http://host.example/a/.."), QStringLiteral("http://host.example"),
                                      QStringLiteral("https://host.example/x/")}) {
            const QFileInfo file(label.cacheFileFor(source));
            QCOMPARE(file.absolutePath(), QFileInfo(files.filePath("names")).absoluteFilePath());
            QVERIFY(file.fileName().endsWith(".jpg"));
        }
    }

    void cacheHitNeedsNoRequest()
    {
        const QString url = server->url("/picture.png").toString();
        {
            // The inner scope destroys the first label, so the second can get the picture without
            // a request only from the folder they share.
            LabelEx first;
            first.setCacheFolder(files.filePath("cache"), true);
            QSignalSpy finished(&first, &LabelEx::signal_setImageFinished);
            first.setImage(url);
            QVERIFY(finished.wait(5000));
            // The file must already be written when the finished signal arrives.
            QVERIFY(QFile::exists(first.cacheFileFor(url)));
        }
        QCOMPARE(server->requestCount("/picture.png"), 1);

        LabelEx second;
        second.setCacheFolder(files.filePath("cache"), true);
        QSignalSpy errors(&second, &LabelEx::signal_setImageError);
        QSignalSpy finished(&second, &LabelEx::signal_setImageFinished);
        // The 16x16 picture is fitted into 8x4 with its proportions kept: the smaller factor,
        // 4/16, gives 4x4. It is compared without running the event loop, so a hit has to be shown
        // within setImage.
        second.setImage(url, 8, 4);
        QCOMPARE(second.pixmap(Qt::ReturnByValue).size(), QSize(4, 4));
        QVERIFY(!second.isDownloading());
        QVERIFY(errors.isEmpty());
        // A picture that is not in the folder is asked for; its request is
        // the only one this label sent.
        second.setImage(server->url("/missing.png").toString());
        // This spy was attached before the cache hit, so a count of one, carrying the missing
        // address, also shows that a hit emits no finished signal.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QCOMPARE(finished.at(0).at(0).toString(), server->url("/missing.png").toString());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(server->requestCount("/missing.png"), 1);
        QCOMPARE(server->requestCount("/picture.png"), 1);
        QCOMPARE(server->requestCount(), 2);
    }

    // A second picture asked for while the first is on its way: the first
    // request's end (its abort included) reports nothing.
    void lateReplyIsIgnored()
    {
        FakeHttpServer::Reply slow = FakeHttpServer::Reply::text(404, "late");
        slow.firstByteDelayMs = 150;
        server->route("GET", "/slow.png", slow);
        // Asked for after the slow one and answered later than it.
        FakeHttpServer::Reply later = FakeHttpServer::Reply::text(404, "later");
        later.firstByteDelayMs = 300;
        server->route("GET", "/later.png", later);
        // One round replaces a request to /hang.png, the other one that gets its 404 after 150 ms.
        for (const QString &first : {QStringLiteral("/hang.png"), QStringLiteral("/slow.png")}) {
            LabelEx label;
            QSignalSpy errors(&label, &LabelEx::signal_setImageError);
            QSignalSpy finished(&label, &LabelEx::signal_setImageFinished);
            label.setImage(server->url(first).toString());
            // Makes sure the first request has reached the server, so that the second setImage
            // replaces a download that is really under way.
            QVERIFY(server->waitForRequests(1));
            label.setImage(server->url("/picture.png").toString());
            QVERIFY(finished.wait(5000));
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.at(0).at(0).toString(), server->url("/picture.png").toString());
            QVERIFY(errors.isEmpty());
            QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(16, 16));
            // The failure of a later picture is the one error reported.
            label.setImage(server->url("/later.png").toString());
            // /later.png answers 300 ms after a request made later than the slow one, which was
            // due after 150 ms. A stray error from the slow reply would therefore have arrived by
            // now and made the error count two.
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
            QCOMPARE(finished.at(1).at(0).toString(), server->url("/later.png").toString());
            QCOMPARE(errors.count(), 1);
            // Without this, waitForRequests(1) in the next round, or in the block after the loop,
            // would be met by old requests.
            server->clearRequests();
        }
        // A label that goes away with its download still running; a label
        // after it gets the answer to a request that was answered later.
        {
            LabelEx label;
            label.setImage(server->url("/slow.png").toString());
            QVERIFY(server->waitForRequests(1));
        }
        LabelEx next;
        QSignalSpy errors(&next, &LabelEx::signal_setImageError);
        next.setImage(server->url("/later.png").toString());
        // The event loop runs here for about 300 ms, past the 150 ms of /slow.png, so its answer
        // falls due after its label is gone.
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    }

    void filePictures()
    {
        const QString wide = pictureFile("wide.png", 200, 100);
        LabelEx label;
        QSignalSpy errors(&label, &LabelEx::signal_setImageError);
        // A width of 0 sets no bound: the height alone decides, and 100 of 100 keeps 200x100. With
        // 50x50 below, the smaller factor 50/200 gives 50x25.
        label.setImage(wide, 0, 100);
        QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(200, 100));
        label.setImage(wide, 50, 50);
        QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(50, 25));
        label.setText("kept");
        // Unlike a failed download, a missing file leaves the label as it was and emits no error.
        // Nothing in the shared folder may be named none.png.
        label.setImage(files.filePath("none.png"));
        QCOMPARE(label.text(), QStringLiteral("kept"));
        QVERIFY(errors.isEmpty());
        QCOMPARE(server->requestCount(), 0);
    }

    void pressesAreReported()
    {
        LabelEx label;
        label.resize(40, 20);
        label.show();
        QSignalSpy left(&label, &LabelEx::signal_mouseButtonLeft);
        QSignalSpy right(&label, &LabelEx::signal_mouseButtonRight);
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 6));
        // The releases are sent as well, so the counts of one show that only the press is
        // reported.
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 6));
        QTest::mousePress(&label, Qt::RightButton, {}, QPoint(7, 8));
        QTest::mouseRelease(&label, Qt::RightButton, {}, QPoint(7, 8));
        QCOMPARE(left.count(), 1);
        QCOMPARE(left.at(0).at(1).toPoint(), label.mapToGlobal(QPoint(5, 6)));
        QCOMPARE(qvariant_cast<QWidget *>(left.at(0).at(0)), &label);
        QCOMPARE(right.count(), 1);
        QCOMPARE(right.at(0).at(1).toPoint(), label.mapToGlobal(QPoint(7, 8)));
    }

    // A read-out in a window's status bar: a new text of the same size
    // repaints the label and asks the bar for no new layout, a longer one
    // and a new font give it the size they need.
    void steadyTextLaysOutOnlyForANewSize()
    {
        QMainWindow window;
        // The status bar takes ownership when the label is added, so the test does not delete it.
        auto *label = new LabelEx;
        window.statusBar()->addPermanentWidget(label);
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        label->setSteadyText(QStringLiteral("00:00:01"));
        QVERIFY(label->hasSteadySize());
        // Delivers the layout requests posted for the first text, so that none of them is left for
        // the counter created below.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(label->text(), QStringLiteral("00:00:01"));
        QCOMPARE(label->size(), label->sizeHint());

        TestSupport::EventCounter requests(window.statusBar(), QEvent::LayoutRequest);
        label->setSteadyText(QStringLiteral("00:00:02"));
        label->setSteadyText(QStringLiteral("00:00:02")); // the same text again
        // Layout requests are posted, not sent at once; without this call the count would be zero
        // even if one were waiting.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(label->text(), QStringLiteral("00:00:02"));
        QCOMPARE(requests.count, 0);

        const int narrow = label->width();
        label->setSteadyText(QStringLiteral("100:00:02 and more"));
        QTRY_VERIFY(requests.count > 0);
        QTRY_VERIFY(label->width() > narrow);
        // Minimum and maximum both equal the size hint, which fixes the label at the size its text
        // needs.
        QCOMPARE(label->minimumSize(), label->sizeHint());
        QCOMPARE(label->maximumSize(), label->sizeHint());

        QFont larger = label->font();
        larger.setPointSize(larger.pointSize() * 3);
        label->setFont(larger);
        // The new font alone must update the fixed size, with no new text set and before any event
        // is processed.
        QCOMPARE(label->minimumSize(), label->sizeHint());
        label->setSteadyText(QString());
        QCOMPARE(label->maximumSize(), label->sizeHint());
        QVERIFY(label->text().isEmpty());
    }

private:
    std::unique_ptr<FakeHttpServer> server;
    // Lives as long as the test object and is removed with its content when that is destroyed.
    QTemporaryDir files;
};

QTEST_MAIN(TestLabelEx)
#include "tst_labelex.moc"
