#pragma once
// What the player's suites share: a settings folder of their own with the
// two sites pointed at a fake, and reading the pages' logged calls.

#include "appbrowser.h"
#include "appsettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QtTest>

namespace PlayerTest {

class PlayerSettings
{
public:
    explicit PlayerSettings(const QString &site = QString())
    {
        AppSettings::setIniFolder(m_dir.path());
        AppSettings settings;
        QSettings().clear();
        if (!site.isEmpty()) {
            QSettings().setValue(QStringLiteral("PlayerSiteUrl"), site + QLatin1Char('/'));
            QSettings().setValue(QStringLiteral("VideoSiteUrl"), site);
        }
    }
    ~PlayerSettings() { AppSettings::setIniFolder(QString()); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The calls a fake page logged, in order.
inline QStringList pageCalls(AppBrowser &view)
{
    return view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("calls.join('\\u0001')")).toString().split(
        QChar(1), Qt::SkipEmptyParts);
}

inline bool waitForCalls(AppBrowser &view, int count, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&]() { return pageCalls(view).size() >= count; }, timeoutMs);
}

} // namespace PlayerTest
