// The tray icon on a real X server whose notification area comes after the
// program: started without one, the window's icon shows in the area once a
// tray host (trayer) starts, goes with it when it ends and comes back when
// it starts again, as a panel that restarts does.
#include "windowplaytesthelpers.h"
#include "messageboxes.h"
#include "requirements.h"
#include "trayhost.h"

#include <QSystemTrayIcon>
#include <QtTest>

using namespace WindowPlayTest;

class TestVantreloTrayEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetTrayNoticeShown(true);
    }
    void cleanup() { m_settings.reset(); }

    void iconComesWithTheNotificationArea()
    {
        if (qEnvironmentVariableIsSet("ONDAVIA_MISSING_XVFB"))
            ONDAVIA_MISSING("xvfb-run runs the window on a real X server");
        if (!TestSupport::TrayHost::installed())
            ONDAVIA_MISSING("the trayer program gives the X server a notification area");
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSystemTrayIcon *icon = window.trayIcon();
        QVERIFY(icon);
        QVERIFY(icon->geometry().isEmpty());

        // The panel starts after the program: the icon is in it.
        TestSupport::TrayHost host;
        QVERIFY(host.start());
        QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), 10000);

        // The panel goes and comes back: so does the icon.
        QVERIFY(host.stop());
        QTRY_VERIFY_WITH_TIMEOUT(icon->geometry().isEmpty(), 10000);
        QVERIFY(host.start());
        QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), 10000);
        QCOMPARE(boxes.count(), 0);
    }

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

QTEST_MAIN(TestVantreloTrayEndToEnd)
#include "tst_vantrelotrayendtoend.moc"
