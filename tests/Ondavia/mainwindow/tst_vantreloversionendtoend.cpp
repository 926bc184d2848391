// The real window on the X server of xvfb-run, without a tray: the makers'
// site at 1.90 brings up the new-version dialog once at start-up, closed
// with a click on its Cancel button; started again on the same home, the
// window shows nothing for the same version.
#include "fakehttpserver.h"
#include "messageboxes.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {
const QByteArray PagePath = "/ondavia/whatsnew.html";

QByteArray page(const QByteArray &version)
{
    return "<html><body><div><h2>Version " + version + "</h2><p>Notes</p></div></body></html>";
}

// Counts the new-version dialogs that show and closes each with a click on
// its Cancel button; the dialog runs a loop of its own, so the click comes
// from a timer running in that loop.
class DialogCloser : public QObject
{
public:
    DialogCloser()
    {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String("NewVersionDlgClass") || !dialog->isVisible())
                return;
            if (m_seen.contains(dialog))
                return;
            m_seen << dialog;
            titles << dialog->windowTitle();
            auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("btCancel"));
            if (cancel && QTest::qWaitForWindowExposed(dialog))
                XdoTool::clickAt(cancel, cancel->rect().center());
        });
        m_timer.start();
    }
    QStringList titles;

private:
    QTimer m_timer;
    QList<QObject *> m_seen;
};
} // namespace

class TestVantreloVersionEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ONDAVIA_NEEDS_XDOTOOL();
        prepareWindowPlaying();
    }

    void theSiteAtANewerVersionIsToldOnce()
    {
        QTemporaryDir home;
        FakeHttpServer site;
        QVERIFY(site.listen());
        site.route("GET", PagePath, FakeHttpServer::Reply::text(200, page("1.90"), "text/html"));
        {
            SettingsFixture settings(home.path());
            installDatabaseTemplates(settings);
            settings.settings().SetWebServerUrl(site.url("/").toString());
            settings.settings().SetAutoCheckNewVersion(true);
            DialogCloser closer;
            ProgramWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.scheduleDeferredStart();
            QVERIFY(site.waitForRequests(1, 20000));
            QTRY_COMPARE_WITH_TIMEOUT(closer.titles, QStringList{QStringLiteral("New Version Found")}, 20000);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(settings.settings().GetCheckedVersion(), QStringLiteral("1.90"));
            QCOMPARE(site.requests().size(), 1);
        }
        // Started again: the same version is not told again. The user's own
        // check afterwards (the site now at 1.85) is the marker.
        SettingsFixture again(home.path());
        QCOMPARE(again.settings().GetCheckedVersion(), QStringLiteral("1.90"));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        DialogCloser closer;
        ProgramWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.scheduleDeferredStart();
        QVERIFY(site.waitForRequests(2, 20000));
        site.route("GET", PagePath, FakeHttpServer::Reply::text(200, page("1.85"), "text/html"));
        QTimer::singleShot(0, &window, [&window] {
            window.findChild<QAction *>(QStringLiteral("actionCheck_for_new_version"))->trigger();
        });
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 20000);
        QCOMPARE(boxes.last().text, QStringLiteral("No new version found"));
        QVERIFY(closer.titles.isEmpty());
    }
};

QTEST_MAIN(TestVantreloVersionEndToEnd)
#include "tst_vantreloversionendtoend.moc"
