// The new-version dialog: its texts, the links of the notes, and the
// package download checked against the SHA-256 beside it on the site.
#include "desktophelpers.h"
#include "dialogs/newversiondlg.h"
#include "fakehttpserver.h"
#include "messageboxes.h"
#include "qhttpext.h"
#include "settingsfixture.h"
#include "urlcapture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using TestSupport::FakeHttpServer;

namespace {
// The checks compare bytes and hashes only, so this need not be an installable package.
const QByteArray Package = "!<arch>\ndebian-binary   pretend package";
const QByteArray PackagePath = "/downloads/ondavia_setup.deb";

// Gives the digest as 64 lowercase hex digits, the text form a checksum file uses, not as 32 raw
// bytes.
QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}
} // namespace

// The certificate is prepared once for the whole run, while settings and server are new for each
// test. The server speaks TLS because the dialog refuses to download over plain HTTP.
class TestNewVersionDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void titleAndInfo();
    void notesLinksOpenOnlyWebAddresses_data();
    void notesLinksOpenOnlyWebAddresses();
    void download_data();
    void download();
    void plainHttpIsRefused();
    void cancelledSaveDialogKeepsTheDialogOpen();
    void portableCopyFetchesThePortablePackage();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeHttpServer> m_server;
};

// Runs once before the first init(). The server's certificate is registered as a certificate
// authority so that the HTTP client accepts the loopback connection; without it the TLS handshake
// would fail and even the row with the right sum could not keep its file.
void TestNewVersionDlg::initTestCase()
{
    QVERIFY(FakeHttpServer::ensureCertificate());
    QT_EXT::QHttpExt::addCaCertificate(FakeHttpServer::certificate());
}

void TestNewVersionDlg::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_server = std::make_unique<FakeHttpServer>();
    QVERIFY(m_server->listenTls());
    // Comes after listenTls() because the address includes the port, which is known only then.
    m_settings->settings().SetWebServerUrl(m_server->url("/").toString());
}

void TestNewVersionDlg::cleanup()
{
    m_server.reset();
    m_settings.reset();
}

void TestNewVersionDlg::titleAndInfo()
{
    NewVersionDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New Version"));
    dialog.setInfo(QStringLiteral("1.90"), QStringLiteral("<p>Version 1.90</p>"));
    // setInfo() changes the title as well as the notes; before it the dialog has the neutral title
    // checked above.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New Version Found"));
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblInfo"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("<p>Version 1.90</p>"));
    // With this off, QLabel does not open links by itself but emits linkActivated, which gives the
    // dialog the chance to filter them by scheme.
    QVERIFY(!label->openExternalLinks());
    for (const char *name : {"btWebsite", "btDownload", "btCancel"})
        QVERIFY2(dialog.findChild<QPushButton *>(QLatin1String(name)), name);

    // Must exist before the click, so that the address the button opens is recorded here.
    TestSupport::UrlCapture urls;
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btWebsite")), Qt::LeftButton);
    QCOMPARE(urls.texts(), QStringList{m_server->url("/ondavia.aspx").toString()});
}

// The scheme decides: http and https are opened, file and javascript are not. A relative link has
// no scheme at all and is dropped too.
void TestNewVersionDlg::notesLinksOpenOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://example.org/notes" << true;
    QTest::newRow("http") << "http://example.org/notes" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("relative") << "notes.html" << false;
}

void TestNewVersionDlg::notesLinksOpenOnlyWebAddresses()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    TestSupport::UrlCapture urls;
    NewVersionDlg dialog;
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblInfo"));
    // Emitting the signal directly stands in for a click on a link, so the link need not be part
    // of the label's text or have a position on screen.
    emit label->linkActivated(link);
    QCOMPARE(urls.texts(), opened ? QStringList{link} : QStringList());
}

void TestNewVersionDlg::download_data()
{
    QTest::addColumn<QByteArray>("sum"); // empty: no ".sha256" on the site
    QTest::addColumn<bool>("kept");
    // A checksum line with two spaces and a file name after the digest, so the dialog must compare
    // only the digest. The name is the one on the site, not "ondavia.deb", under which the test
    // saves.
    QTest::newRow("right sum") << sha256(Package) + "  ondavia_setup.deb\n" << true;
    // A well-formed digest of other data, so the row fails on the comparison and not on the
    // format.
    QTest::newRow("wrong sum") << sha256("something else") << false;
    QTest::newRow("no sum") << QByteArray() << false;
}

void TestNewVersionDlg::download()
{
    QFETCH(QByteArray, sum);
    QFETCH(bool, kept);
    m_server->route("GET", PackagePath, FakeHttpServer::Reply::text(200, Package, "application/octet-stream"));
    if (!sum.isEmpty())
        m_server->route("GET", PackagePath + ".sha256", FakeHttpServer::Reply::text(200, sum));
    const QString path = m_settings->root() + QStringLiteral("/saved/ondavia.deb");
    // The save folder is new under the fixture's root and has to exist before the dialog can write
    // into it.
    QDir().mkpath(QFileInfo(path).absolutePath());

    QT_EXT::ScopedFileDialogAnswers files;
    // The answer is queued before the click, since the save dialog is asked for while the click is
    // being handled. The message box answers below serve the same purpose, so the test does not
    // stop at a modal window.
    files.answer(path);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    TestSupport::UrlCapture urls;
    NewVersionDlg dialog;
    dialog.setInfo(QStringLiteral("1.90"), QString());
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btDownload")), Qt::LeftButton);

    QCOMPARE(files.count(), 1);
    QCOMPARE(files.last().caption, QStringLiteral("Application File"));
    // Checked right after the click, so the download has ended by then. The dialog closes as
    // accepted even when the sum is wrong or missing; only the file and the message tell the
    // outcomes apart.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(QFile::exists(path), kept);
    QCOMPARE(boxes.count(), 1);
    if (kept) {
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Information);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Package);
        // Saved for the package manager, not made a program to run.
        QVERIFY(!(file.permissions() & (QFileDevice::ExeUser | QFileDevice::ExeOwner)));
        // The folder holding the package is opened, not the package itself.
        QCOMPARE(urls.urls(), QList<QUrl>{QUrl::fromLocalFile(QFileInfo(path).absolutePath())});
    } else {
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Critical);
        QVERIFY(boxes.last().text.contains(QLatin1String("deleted")));
        QVERIFY(urls.urls().isEmpty());
    }
}

void TestNewVersionDlg::plainHttpIsRefused()
{
    FakeHttpServer plain;
    QVERIFY(plain.listen());
    // The package is on offer here, so an empty request list can only come from the dialog not
    // asking.
    plain.route("GET", PackagePath, FakeHttpServer::Reply::text(200, Package));
    m_settings->settings().SetWebServerUrl(plain.url("/").toString());
    const QString path = m_settings->root() + QStringLiteral("/ondavia.deb");

    QT_EXT::ScopedFileDialogAnswers files;
    files.answer(path);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    NewVersionDlg dialog;
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btDownload")), Qt::LeftButton);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Critical);
    QVERIFY(boxes.last().text.contains(QLatin1String("HTTPS")));
    // The refusal comes before any request is sent, so not even the checksum is fetched over plain
    // HTTP.
    QVERIFY(plain.requests().isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestNewVersionDlg::cancelledSaveDialogKeepsTheDialogOpen()
{
    QT_EXT::ScopedFileDialogAnswers files;
    // An empty list of files is how a cancelled save dialog answers.
    files.answer(QStringList());
    QT_EXT::ScopedMessageBoxAnswers boxes;
    NewVersionDlg dialog;
    // Shown first, because isVisible() below would be false for a dialog that was never opened.
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btDownload")), Qt::LeftButton);
    QCOMPARE(files.count(), 1);
    QVERIFY(dialog.isVisible());
    // The save path is asked for before anything is fetched, so cancelling costs no request and
    // brings up no message.
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(boxes.count(), 0);
}

void TestNewVersionDlg::portableCopyFetchesThePortablePackage()
{
    m_server.reset();
    // The old fixture is destroyed before the next one is built. Assigning directly would
    // construct the portable one while the first still existed.
    m_settings.reset();
    m_settings = std::make_unique<SettingsFixture>(SettingsFixture::Portable);
    // No server is needed because only the address is computed. The base has no trailing slash
    // here, and the result must still have one slash before "downloads".
    m_settings->settings().SetWebServerUrl(QStringLiteral("https://example.org"));
    QCOMPARE(NewVersionDlg::packageUrl(), QStringLiteral("https://example.org/downloads/ondavia_portable_setup.deb"));
}

QTEST_MAIN(TestNewVersionDlg)
#include "tst_newversiondlg.moc"
