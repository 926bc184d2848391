#pragma once
// Records the debug output of logging categories for a scope: the categories
// matching the rule are switched on, every message is kept (and still passed
// to the previous handler), and both are put back when the capture ends.
//
//     TestSupport::LogCapture log(QStringLiteral("ondavia.htmlviews"));
//     ... load a page ...
//     QVERIFY(log.contains("acceptNavigationRequest"));

#include <QLoggingCategory>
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
        QLoggingCategory::setFilterRules(category + QStringLiteral(".debug=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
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
        if (capture->m_previous)
            capture->m_previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

} // namespace TestSupport
