#pragma once
// Records the addresses the program hands to the desktop (QT_EXT::openUrl and
// every other QDesktopServices::openUrl) for http, https and file instead of
// opening them. One capture at a time; it removes its handlers when it ends.
//
//     TestSupport::UrlCapture urls;
//     QTest::mouseClick(label, Qt::LeftButton);
//     QCOMPARE(urls.urls(), QList<QUrl>{QUrl("https://example.org/")});

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace TestSupport {

class UrlCapture : public QObject
{
    Q_OBJECT

public:
    explicit UrlCapture(const QStringList &schemes = {"http", "https", "file"})
        : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "handleUrl");
    }
    ~UrlCapture() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    const QList<QUrl> &urls() const { return m_urls; }
    QStringList texts() const
    {
        QStringList out;
        for (const QUrl &url : m_urls)
            out << url.toString();
        return out;
    }
    int count() const { return m_urls.size(); }
    QUrl last() const { return m_urls.isEmpty() ? QUrl() : m_urls.last(); }
    void clear() { m_urls.clear(); }

public slots:
    void handleUrl(const QUrl &url) { m_urls.append(url); }

private:
    QStringList m_schemes;
    QList<QUrl> m_urls;
};

} // namespace TestSupport
