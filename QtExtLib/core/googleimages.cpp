#include "googleimages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace QT_EXT {

namespace {

int intOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toInt();
    return value.toString().toInt();
}

void walk(const QJsonValue &value, QList<GoogleImages::Result> &out, int depth)
{
    if (depth > 64)
        return;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            walk(item, out, depth + 1);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("GsearchResultClass"))) {
        GoogleImages::Result r;
        r.imageId = object.value(QLatin1String("imageId")).toString();
        r.unescapedUrl = object.value(QLatin1String("unescapedUrl")).toString();
        r.url = object.value(QLatin1String("url")).toString();
        r.visibleUrl = object.value(QLatin1String("visibleUrl")).toString();
        r.title = object.value(QLatin1String("title")).toString();
        r.titleNoFormatting = object.value(QLatin1String("titleNoFormatting")).toString();
        r.originalContextUrl = object.value(QLatin1String("originalContextUrl")).toString();
        r.content = object.value(QLatin1String("content")).toString();
        r.contentNoFormatting = object.value(QLatin1String("contentNoFormatting")).toString();
        r.tbUrl = object.value(QLatin1String("tbUrl")).toString();
        r.width = intOf(object.value(QLatin1String("width")));
        r.height = intOf(object.value(QLatin1String("height")));
        r.tbWidth = intOf(object.value(QLatin1String("tbWidth")));
        r.tbHeight = intOf(object.value(QLatin1String("tbHeight")));
        out.append(r);
    }
    // QJsonObject iterates its keys sorted; document order of the members
    // is lost, but results are nested in arrays, whose order is kept.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        walk(it.value(), out, depth + 1);
}

} // namespace

GoogleImages::GoogleImages(QObject *parent)
    : QObject(parent)
{
}

void GoogleImages::parse(const QString &reply)
{
    m_results.clear();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    if (document.isArray())
        walk(document.array(), m_results, 0);
    else if (document.isObject())
        walk(document.object(), m_results, 0);
}

} // namespace QT_EXT
