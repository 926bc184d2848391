/*
 * Sends image-search requests over HTTP and collects the records found in the JSON replies.
 * search() notes the id of its request in `pending`; slot_Finished() accepts only noted ids, hands
 * the text to parseReply() and then emits signal_Ready. parseReply() walks the reply through
 * examine(), which builds a record from each marked object it reaches. The service address is
 * shared by all GoogleImages objects, while results and pending ids belong to one object.
 */
#include "googleimages.h"

#include "stringhelpers.h"

#include <QLoggingCategory>

#include "jsonvariant.h"
#include "messageboxes.h"

Q_LOGGING_CATEGORY(lcImages, "ondavia.imagesearch", QtInfoMsg)

namespace QT_EXT {

namespace {

// Bounds the recursion of examine(): values at depth 256 are still read, deeper ones are ignored.
constexpr int kMaxDepth = 256;

// Returns a reference to a static, so setServiceUrl() can assign through it. The default is filled
// in on first use.
QString &serviceUrlStorage()
{
    static QString url = GoogleImages::defaultServiceUrl();
    return url;
}

} // namespace

void GoogleImageResult::fromMap(GoogleImageResult &record, const QVariantMap &map)
{
    // Each table pairs a JSON key with a pointer to a member, so a further field needs only one
    // more row. Fields whose key is absent from the map keep their value.
    struct TextField { const char *key; QString GoogleImageResult::*field; };
    struct NumberField { const char *key; int GoogleImageResult::*field; };
    static const TextField texts[] = {
        {"imageId", &GoogleImageResult::imageId},
        {"unescapedUrl", &GoogleImageResult::unescapedUrl},
        {"url", &GoogleImageResult::url},
        {"visibleUrl", &GoogleImageResult::visibleUrl},
        {"title", &GoogleImageResult::title},
        {"titleNoFormatting", &GoogleImageResult::titleNoFormatting},
        {"originalContextUrl", &GoogleImageResult::originalContextUrl},
        {"content", &GoogleImageResult::content},
        {"contentNoFormatting", &GoogleImageResult::contentNoFormatting},
        {"tbUrl", &GoogleImageResult::tbUrl},
    };
    static const NumberField numbers[] = {
        {"width", &GoogleImageResult::width},
        {"height", &GoogleImageResult::height},
        {"tbWidth", &GoogleImageResult::tbWidth},
        {"tbHeight", &GoogleImageResult::tbHeight},
    };
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        QString value = it.value().toString();
        htmlUnescape(value);
        bool stored = false;
        for (const TextField &f : texts) {
            if (it.key() == QLatin1String(f.key)) {
                record.*(f.field) = value;
                stored = true;
                break;
            }
        }
        if (stored)
            continue;
        for (const NumberField &f : numbers) {
            if (it.key() == QLatin1String(f.key)) {
                // Numbers go through text, so 300 and "300" both read as 300, while "300px" gives
                // 0.
                record.*(f.field) = value.toInt(nullptr, 10);
                break;
            }
        }
    }
}

GoogleImages::GoogleImages(QObject *parent)
    : QObject(parent)
{
    connect(&http, &QHttpExt::sig_Started, this, &GoogleImages::slot_Started);
    connect(&http, &QHttpExt::sig_Finished, this, &GoogleImages::slot_Finished);
}

GoogleImages::~GoogleImages() = default;

QString GoogleImages::defaultServiceUrl()
{
    return QStringLiteral("http://ajax.googleapis.com");
}

QString GoogleImages::serviceUrl()
{
    return serviceUrlStorage();
}

void GoogleImages::setServiceUrl(const QString &base)
{
    const QString url = serviceBase(base);
    // A base that serviceBase() reduces to an empty string restores the default address.
    serviceUrlStorage() = url.isEmpty() ? defaultServiceUrl() : url;
}

QString GoogleImages::requestUrl(const QString &query, const QString &size)
{
    QString path = QStringLiteral("/ajax/services/search/images?v=1.0&q={Q}&start=1&filter=0&rsz=8&imgsz={SIZE}");
    // Values are encoded before they are inserted; a raw "&" in the query would start a new
    // parameter.
    path.replace(QLatin1String("{Q}"), QHttpExt::encodeParam(query));
    path.replace(QLatin1String("{SIZE}"), QHttpExt::encodeParam(size));
    return serviceUrl() + path;
}

void GoogleImages::search(const QString &query, const QString &size)
{
    // An empty query returns without signal_Ready and leaves the earlier results in place.
    if (query.isEmpty())
        return;
    // Results are dropped when the request is made, not when the reply arrives, so pointers from
    // image() end here.
    m_results.clear();
    const int id = http.get(requestUrl(query, size), true);
    if (id != 0) {
        pending.append(id);
        return;
    }
    // The signal goes out before the message box. The object is used again afterwards, so a
    // directly connected slot must not delete it.
    emit signal_Ready(http.errorString(), true);
    msgCritical(http.errorString());
}

void GoogleImages::slot_Started(const QHttpExt::httpInfo *)
{
}

void GoogleImages::slot_Finished(const QHttpExt::httpInfo *info)
{
    // The client is reachable through client(), so requests not made by search() may finish here
    // too; they are ignored.
    if (!info || !pending.contains(info->id))
        return;
    pending.removeAll(info->id);
    if (info->error) {
        emit signal_Ready(info->errorText, true);
        return;
    }
    parseReply(info->text);
    // Success means that the request ended without an error. A reply that is not a JSON object
    // also arrives here with no results added, so receivers should check count().
    emit signal_Ready(QString(), false);
}

void GoogleImages::parse(const QString &text)
{
    m_results.clear();
    parseReply(text);
}

void GoogleImages::parseReply(const QString &text)
{
    const QVariant root = parseJson(text);
    if (root.userType() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = root.toMap();
    // The root object is only walked, not tested for the marker key itself.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        examine(it.key(), it.value(), 0);
}

void GoogleImages::examine(const QString &key, const QVariant &value, int depth)
{
    if (depth > kMaxDepth)
        return;
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // The whole map becomes one record as soon as the marker key is met, and the return
            // ends the walk of this object. Keys come in sorted order, so objects nested under
            // keys that sort before the marker have already been examined.
            if (it.key() == QLatin1String("GsearchResultClass")) {
                auto record = QSharedPointer<GoogleImageResult>::create();
                GoogleImageResult::fromMap(*record, map);
                m_results.append(record);
                return;
            }
            examine(it.key(), it.value(), depth + 1);
        }
        break;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // List items have no key, so an empty one is passed; the key is used only in the log line
        // below.
        for (const QVariant &item : list)
            examine(QString(), item, depth + 1);
        break;
    }
    case QMetaType::QString:
        qCDebug(lcImages).noquote() << "ParseJson string: " << key << "=" << value.toString();
        break;
    default:
        break;
    }
}

GoogleImageResult *GoogleImages::image(int index) const
{
    if (index < 0 || index >= m_results.size())
        return nullptr;
    return m_results.at(index).data();
}

// Appends without clearing the list. The pointers stay owned by this object and must not be
// deleted by the caller.
void GoogleImages::images(QList<GoogleImageResult *> &list) const
{
    for (const auto &record : m_results)
        list.append(record.data());
}

void GoogleImages::results(QList<GoogleImageResult> &list) const
{
    for (const auto &record : m_results)
        list.append(*record);
}

} // namespace QT_EXT
