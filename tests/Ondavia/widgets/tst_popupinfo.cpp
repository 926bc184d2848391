/*
 * Checks two popup windows, one that announces a stream and one that shows a message, through
 * their geometry, their hide timer and the signals their clicks send. Time is simulated: a scoped
 * clock is moved forward by hand and the timer's timeout is then raised directly, so no test waits
 * for real seconds. The two steps belong together in that order, because the popup decides at the
 * timeout whether its time is really up. Every test starts with a new settings fixture, and the
 * popup is built after the settings it depends on are stored.
 */
#include "widgets/popupinfo.h"

#include "environment.h"
#include "fakeappstream.h"
#include "settingsfixture.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

// QSignalSpy keeps signal arguments as QVariant, and value<>() can only take the reason out again
// if the type is declared.
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

namespace {

// What the window's timer does when its time has come.
void fire(QTimer *timer)
{
    // A failed check returns from this helper alone; the calling test runs on, already marked as
    // failed.
    QVERIFY(timer->isActive());
    // The signal is raised by name and its slots run before the call returns. The timer itself is
    // not touched, so whether it is still active afterwards is the popup's doing.
    QMetaObject::invokeMethod(timer, "timeout");
}

} // namespace

class TestPopupInfo : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so an orientation stored for one row does not carry
    // over to the next.
    void init() { settings.reset(new SettingsFixture); }
    void cleanup() { settings.reset(); }

    void sizeByOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("horizontal");
        // Only orientation 1 lies flat, with the picture beside the text; 0 and 2 share the
        // upright form.
        QTest::newRow("1") << 1 << QSize(350, 120) << QSize(96, 96) << true;
        QTest::newRow("0") << 0 << QSize(150, 260) << QSize(128, 128) << false;
        QTest::newRow("2") << 2 << QSize(150, 260) << QSize(128, 128) << false;
    }
    void sizeByOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(QSize, picture);
        QFETCH(bool, horizontal);
        // Must come before the popup is built, since the size is checked straight after
        // construction.
        AppSettings::instance().SetPopupInfoOrientation(orientation);
        QWidget window;
        PopupInfo popup(&window);
        // The parent is there for ownership; the popup is still a window of its own.
        QCOMPARE(popup.parent(), &window);
        QVERIFY(popup.isWindow());
        QCOMPARE(popup.objectName(), QStringLiteral("PopupInfo"));
        QCOMPARE(popup.size(), size);
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(popup.minimumSize(), size);
        QCOMPARE(popup.maximumSize(), size);
        QCOMPARE(popup.pictureSize(), picture);
        QCOMPARE(popup.pictureLabel()->minimumSize(), picture);
        auto *layout = qobject_cast<QBoxLayout *>(popup.layout());
        QVERIFY(layout);
        QCOMPARE(layout->direction(), horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::right() is the last column inside the area, so on an area 1920 wide starting at 0
        // the flat popup begins at 1919 - 350 = 1569 and ends at 1918.
        QCOMPARE(popup.pos(), QPoint(area.right() - size.width(), area.bottom() - size.height()));
        // Qt keeps the opacity in steps of 1/255, so 0.7 does not come back exactly.
        QVERIFY(qAbs(popup.windowOpacity() - 0.7) < 0.01);
    }

    // A notice shown 8 s after another stays its full 10 s.
    void newerNoticeKeepsItsTime()
    {
        QT_EXT::ScopedClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
        PopupInfo popup;
        FakeAppStream first, second;
        popup.showInfo(nullptr, "first", &first);
        QVERIFY(popup.isVisible());
        QCOMPARE(popup.hideTimer()->interval(), 10000);
        clock.advanceSecs(8);
        popup.showInfo(nullptr, "second", &second);
        QCOMPARE(popup.stream(), &second);
        clock.advanceSecs(2);  // the first notice's time is up
        // 10 s on the clock, but the second notice has had only 2 s: the popup stays and its timer
        // must keep running. At 18 s the same call hides it.
        fire(popup.hideTimer());
        QVERIFY(popup.isVisible());
        QVERIFY(popup.hideTimer()->isActive());
        clock.advanceSecs(8);
        fire(popup.hideTimer());
        QVERIFY(!popup.isVisible());
    }

    void pictures()
    {
        PopupInfo popup;
        QPixmap wide(300, 100);
        wide.fill(Qt::green);
        popup.showInfo(&wide, "<b>x</b>", nullptr);
        // Scaled to a width of 128 with the proportions kept: 128 * 100 / 300 = 42, the fraction
        // dropped.
        QCOMPARE(popup.pictureLabel()->pixmap(Qt::ReturnByValue).size(), QSize(128, 42));
        // A null pixmap and a null pointer differ: the first gets an icon, the second empties the
        // label, including the icon left by the call before.
        const QPixmap none;
        popup.showInfo(&none, "x", nullptr);
        QVERIFY(!popup.pictureLabel()->pixmap(Qt::ReturnByValue).isNull()); // the station icon
        popup.showInfo(nullptr, "x", nullptr);
        QVERIFY(popup.pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
    }

    void clicksActivate()
    {

        // The spy can record arguments only of types known to the meta-object system by the time
        // the signal arrives.
        qRegisterMetaType<AppStream *>();
        qRegisterMetaType<QSystemTrayIcon::ActivationReason>();
        PopupInfo popup;
        FakeAppStream stream;
        QSignalSpy activated(&popup, &PopupInfo::signal_Activated);

        popup.showInfo(nullptr, "now playing", &stream);
        // Mouse events of a text browser arrive at its viewport, so the click is sent there.
        // Either button works on the text, and the right one is reported as Trigger too.
        QTest::mouseClick(popup.textBrowser()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(qvariant_cast<AppStream *>(activated.at(0).at(0)), &stream);
        QCOMPARE(activated.at(0).at(1).value<QSystemTrayIcon::ActivationReason>(), QSystemTrayIcon::Trigger);
        QVERIFY(!popup.isVisible());

        // The click before hid the popup, so it has to be shown again.
        popup.showInfo(nullptr, "now playing", &stream);
        QTest::mouseClick(&popup, Qt::RightButton, {}, QPoint(1, 1)); // outside the text: nothing
        QCOMPARE(activated.count(), 1);
        QVERIFY(popup.isVisible());
        QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(activated.count(), 2);
        QVERIFY(!popup.isVisible());

        popup.showInfo(nullptr, "without a stream", nullptr);
        // Without a stream the click is still reported, with a null pointer.
        QTest::mouseClick(popup.textBrowser()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(activated.count(), 3);
        QCOMPARE(qvariant_cast<AppStream *>(activated.at(2).at(0)), nullptr);
    }

    void messageKeepsItsTimeAndReportsItsNumber()
    {
        QT_EXT::ScopedClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
        QWidget window;
        PopupWidget popup(&window);
        QCOMPARE(popup.size(), QSize(250, 120));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(popup.pos(), QPoint(area.right() - 250, area.bottom() - 120));
        QCOMPARE(popup.titleLabel()->maximumHeight(), 24);

        popup.showMessage("New Version Available", "2.1<b>", 4000, 1);
        // The text is escaped before it goes into the markup, so a tag in it is shown literally.
        QCOMPARE(popup.titleLabel()->text(), QStringLiteral("<html><b>2.1&lt;b&gt;</b></html>"));
        QCOMPARE(popup.clickNumber(), 1);
        popup.setClickNumber(3);
        QCOMPARE(popup.clickNumber(), 3);
        popup.setClickNumber(1);
        clock.advanceSecs(3);
        // The second message starts at 3 s and runs to 7 s, so the timeout at 4 s must leave it
        // visible and the one at 7 s hides it.
        popup.showMessage("again", "2.2", 4000, 7);
        clock.advanceSecs(1);
        fire(popup.hideTimer());
        QVERIFY(popup.isVisible());
        clock.advanceSecs(3);
        fire(popup.hideTimer());
        QVERIFY(!popup.isVisible());

        QSignalSpy clicked(&popup, &PopupWidget::signal_Clicked);
        popup.showMessage("x", "y", 4000, 5);
        QTest::mouseClick(popup.textBrowser()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 1);
        // The number given to showMessage comes back with the click.
        QCOMPARE(clicked.at(0).at(0).toInt(), 5);
        QVERIFY(!popup.isVisible());
    }

private:
    std::unique_ptr<SettingsFixture> settings;
};

QTEST_MAIN(TestPopupInfo)
#include "tst_popupinfo.moc"
