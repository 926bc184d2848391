#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace QT_EXT {

// Reader of the image-search service's JSON replies: every object with the
// key "GsearchResultClass", found depth first in document order, is one
// result.
class GoogleImages : public QObject
{
    Q_OBJECT
public:
    struct Result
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
        QString tbUrl;
        int width = 0;
        int height = 0;
        int tbWidth = 0;
        int tbHeight = 0;
    };

    explicit GoogleImages(QObject *parent = nullptr);

    // Reads a reply; a text that is no JSON gives no results.
    void parse(const QString &reply);
    // Appends the results of the last parse, in reply order.
    void results(QList<Result> &list) const { list += m_results; }
    int count() const { return m_results.size(); }

private:
    QList<Result> m_results;
};

} // namespace QT_EXT
