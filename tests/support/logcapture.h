#pragma once
// Records the debug output of a logging category for a scope: the category
// (and those below it, "name.*") is switched on whatever the logging rules
// of the environment say, every message is kept (and still passed to the
// previous handler), and both are put back when the capture ends.
//
//     TestSupport::LogCapture log(QStringLiteral("ondavia.htmlviews"));
//     ... load a page ...
//     QVERIFY(log.contains("acceptNavigationRequest"));
//
// The category "*" switches every category on: a check that no log line at
// all holds some text.

#include <QLoggingCategory>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace TestSupport {

class LogCapture
{
public:
    explicit LogCapture(const QString &category)
    {
        current() = this;
        m_category = category.toUtf8();
        m_previousHandler = qInstallMessageHandler(&LogCapture::handle);
        m_previousFilter = QLoggingCategory::installFilter(&LogCapture::filter);
    }
    ~LogCapture()
    {
        QLoggingCategory::installFilter(m_previousFilter);
        qInstallMessageHandler(m_previousHandler);
        current() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &messages() const { return m_messages; }
    bool contains(const QString &text) const
    {
        for (const QString &message : m_messages)
            if (message.contains(text))
                return true;
        return false;
    }
    void clear() { m_messages.clear(); }

private:
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *capture = current();
        if (!capture)
            return;
        capture->m_messages << message;
        if (capture->m_previousHandler)
            capture->m_previousHandler(type, context, message);
    }
    static void filter(QLoggingCategory *category)
    {
        LogCapture *capture = current();
        if (capture && capture->m_previousFilter)
            capture->m_previousFilter(category);
        if (!capture)
            return;
        const QByteArray name(category->categoryName());
        if (capture->m_category == "*" || name == capture->m_category || name.startsWith(capture->m_category + '.'))
            category->setEnabled(QtDebugMsg, true);
    }

    QByteArray m_category;
    QtMessageHandler m_previousHandler = nullptr;
    QLoggingCategory::CategoryFilter m_previousFilter = nullptr;
    QStringList m_messages;
};

} // namespace TestSupport
