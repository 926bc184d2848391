#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QWebPage>

class QNetworkReply;
class QWebFrame;

namespace QT_EXT {

// The library's web page: a settable user agent, and link clicks that the
// owner may refuse through signal_acceptNavigationRequest.
class WebPage : public QWebPage
{
    Q_OBJECT
public:
    explicit WebPage(QObject *parent = nullptr);

    void setUserAgent(const QString &agent) { userAgent = agent; }
    QString userAgentText() const { return userAgent; }

signals:
    void signal_acceptNavigationRequest(QWebFrame *frame, QNetworkRequest request,
                                        QWebPage::NavigationType type, bool &accept);

protected:
    QString userAgentForUrl(const QUrl &url) const override;
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;

private slots:
    void slot_unsupportedContent(QNetworkReply *reply);

private:
    QString userAgent;
};

} // namespace QT_EXT
