#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

#include "qhttpext.h"

namespace QT_EXT {

// One image of an image-search reply.
struct GoogleImageResult
{
    QString imageId;
    QString unescapedUrl;
    QString url;
    QString visibleUrl;
    QString title;
    QString titleNoFormatting;
    QString originalContextUrl;
    QString content;
    QString contentNoFormatting;
    QString tbUrl;              // the thumbnail
    int width = 0;
    int height = 0;
    int tbWidth = 0;
    int tbHeight = 0;

    // Fills the fields from one result object; entities are decoded, unknown
    // keys ignored, numbers that do not read give 0.
    static void fromMap(GoogleImageResult &record, const QVariantMap &map);
};

// Image search on the AJAX image-search service. search() asks for the first
// 8 results of a query; signal_Ready reports the end. Every object of a reply
// carrying the key "GsearchResultClass" is one result. The service's address
// is configuration: setServiceUrl() (tests point it at a loopback server).
class GoogleImages : public QObject
{
    Q_OBJECT
public:
    using Result = GoogleImageResult;

    explicit GoogleImages(QObject *parent = nullptr);
    ~GoogleImages() override;

    void search(const QString &query, const QString &size);
    // Parses one reply into the results without clearing them first.
    void parseReply(const QString &text);
    // Clears the results, then parseReply.
    void parse(const QString &text);

    int count() const { return m_results.size(); }
    // Valid until the next search or the object's end; null out of range.
    GoogleImageResult *image(int index) const;
    void images(QList<GoogleImageResult *> &list) const;
    // Copies of the results, in reply order, appended to the list.
    void results(QList<GoogleImageResult> &list) const;

    // Scheme, host and optional port of the service, e.g.
    // "http://ajax.googleapis.com"; the path and query are fixed.
    static QString serviceUrl();
    static void setServiceUrl(const QString &base);
    static QString defaultServiceUrl();
    // The request URL of a search.
    static QString requestUrl(const QString &query, const QString &size);

    QHttpExt &client() { return http; }

signals:
    void signal_Ready(QString errorText, bool failed);

public slots:
    void slot_Started(const QHttpExt::httpInfo *info);
    void slot_Finished(const QHttpExt::httpInfo *info);

private:
    void examine(const QString &key, const QVariant &value, int depth);

    QHttpExt http;
    QList<int> pending;
    QList<QSharedPointer<GoogleImageResult>> m_results;
};

} // namespace QT_EXT
