#pragma once
// The pointer and the keys of the suites that run the window on the X server
// of xvfb-run, as a user would use them, through the xdotool program.
//
//     ONDAVIA_NEEDS_XDOTOOL();               // in initTestCase
//     QVERIFY(TestSupport::XdoTool::clickAt(button, button->rect().center()));
//     QVERIFY(TestSupport::XdoTool::run({"key", "ctrl+f"}));

#include "requirements.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QPoint>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace TestSupport {

struct XdoTool
{
    // The program's path, empty when it is not installed.
    static QString path() { return QStandardPaths::findExecutable(QStringLiteral("xdotool")); }

    // Runs xdotool with the arguments; false (and a warning with its
    // errors) when it did not run or failed.
    static bool run(const QStringList &arguments)
    {
        QProcess xdotool;
        xdotool.start(path(), arguments);
        if (!xdotool.waitForFinished(10000) || xdotool.exitStatus() != QProcess::NormalExit
            || xdotool.exitCode() != 0) {
            qWarning("xdotool %s: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                     xdotool.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    // The same while this program's events go on being handled: for a drag
    // between programs, whose every step waits for the other side's answer.
    static bool runProcessingEvents(const QStringList &arguments)
    {
        QProcess xdotool;
        xdotool.start(path(), arguments);
        const bool ended = xdotool.waitForStarted(10000)
            && QTest::qWaitFor([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 10000);
        if (!ended || xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0) {
            qWarning("xdotool %s: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                     xdotool.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    // One xdotool run that presses at `from`, moves in ten steps to `to` and
    // lets go: a drag runs a loop of its own inside this program, so the
    // whole gesture has to come from the outside in one go.
    static bool dragBetween(const QPoint &from, const QPoint &to)
    {
        const auto number = [](int n) { return QString::number(n); };
        QStringList steps{QStringLiteral("mousemove"), number(from.x()), number(from.y()),
                          QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                          QStringLiteral("0.3")};
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + (to - from) * step / 10;
            steps << QStringLiteral("mousemove") << number(at.x()) << number(at.y()) << QStringLiteral("sleep")
                  << QStringLiteral("0.08");
        }
        steps << QStringLiteral("sleep") << QStringLiteral("0.4") << QStringLiteral("mouseup") << QStringLiteral("1");
        return runProcessingEvents(steps);
    }

    // The pointer to a point of the screen, or of a widget (its coordinates).
    static bool moveTo(const QPoint &global)
    {
        return run({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    }
    static bool moveTo(const QWidget *widget, const QPoint &at) { return moveTo(widget->mapToGlobal(at)); }

    // Moves there and clicks the button, `clicks` times.
    static bool clickAt(const QPoint &global, int clicks = 1, int button = 1)
    {
        QStringList click{QStringLiteral("click")};
        if (clicks > 1)
            click << QStringLiteral("--repeat") << QString::number(clicks) << QStringLiteral("--delay")
                  << QStringLiteral("80");
        click << QString::number(button);
        return moveTo(global) && run(click);
    }
    static bool clickAt(const QWidget *widget, const QPoint &at, int clicks = 1, int button = 1)
    {
        return clickAt(widget->mapToGlobal(at), clicks, button);
    }

    // Another program's windows: the first visible one with exactly that
    // title (0 when there is none) and its place on the screen.
    static qulonglong windowNamed(const QString &title)
    {
        QProcess xdotool;
        xdotool.start(path(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                               QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
        xdotool.waitForFinished(10000);
        return QString::fromLatin1(xdotool.readAllStandardOutput()).split(QLatin1Char('\n')).value(0).trimmed().toULongLong();
    }
    static QRect windowGeometry(qulonglong window)
    {
        QProcess xdotool;
        xdotool.start(path(), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
        xdotool.waitForFinished(10000);
        QMap<QString, int> values;
        for (const QString &line : QString::fromLatin1(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                values.insert(line.left(eq), line.mid(eq + 1).toInt());
        }
        return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                     values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    }
};

// Picks an entry of the next pop-up menu (it runs its own loop) from a
// timer: the entry becomes active and Return, typed with xdotool, chooses
// it. entries holds what that menu showed (texts without "&", separators
// left out).
//
//     TestSupport::MenuPicker pick(QStringLiteral("Copy track name"));
//     QVERIFY(TestSupport::XdoTool::clickAt(label, QPoint(4, 4)));
//     QTRY_VERIFY(pick.picked && !QApplication::activePopupWidget());
// Puts the window at the screen's top left corner with the size, in front
// and active, so that xdotool's screen positions land on it; false when it
// was never exposed.
inline bool showAtOrigin(QWidget &window, const QSize &size)
{
    window.move(0, 0);
    window.resize(size);
    window.show();
    window.raise();
    window.activateWindow();
    return QTest::qWaitForWindowExposed(&window);
}

class MenuPicker : public QObject
{
public:
    explicit MenuPicker(const QString &entry) : m_entry(entry)
    {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || picked)
                return;
            entries.clear();
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator() && action->isVisible())
                    entries << action->text().remove(QLatin1Char('&'));
            }
            for (QAction *action : menu->actions()) {
                if (action->text().remove(QLatin1Char('&')) == m_entry) {
                    picked = true;
                    menu->setActiveAction(action);
                    XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")});
                    return;
                }
            }
        });
        m_timer.start();
    }
    bool picked = false;
    QStringList entries;

private:
    QString m_entry;
    QTimer m_timer;
};

} // namespace TestSupport

// What these suites need from the machine: the X server of xvfb-run (the
// test command sets ONDAVIA_MISSING_XVFB when it has none) and xdotool.
#define ONDAVIA_NEEDS_XDOTOOL()                                                                    \
    do {                                                                                           \
        if (qEnvironmentVariableIsSet("ONDAVIA_MISSING_XVFB"))                                     \
            ONDAVIA_MISSING("the xvfb-run program gives the window its X server");                 \
        if (QGuiApplication::platformName() != QLatin1String("xcb"))                               \
            QFAIL("this suite runs under xvfb-run with QT_QPA_PLATFORM=xcb");                      \
        if (TestSupport::XdoTool::path().isEmpty())                                                \
            ONDAVIA_MISSING("the xdotool program drives the window's pointer and keys");           \
    } while (false)
