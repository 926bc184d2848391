/*
 * Turns a video id into the list of formats its watch page offers. requestVideoPage starts an HTTP
 * request, slot_Finished hands the page text to readPage, and readPage cuts the stream map out,
 * decodes it and splits it into one VideoFormat per itag. Results collect in m_found, which is
 * emptied before each reading, and signal_Ready tells listeners that they can fetch them. The
 * catalogue is built once in the constructor, and found formats link to it by itag.
 */
#include "videohtmlinfo.h"

#include "appsettings.h"
#include "jsonvariant.h"
#include "qtextparse.h"

#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

namespace {

const char CatalogueText[] = "{\"5\":\"FLV 240p\",\"18\":\"MP4 360p\",\"22\":\"MP4 720p (HD)\",\"34\":\"FLV 360p\","
                             "\"35\":\"FLV 480p\",\"37\":\"MP4 1080p (HD)\",\"38\":\"MP4 Original (HD)\","
                             "\"43\":\"WebM 480p\",\"45\":\"WebM 720p (HD)\"}";

// Accepts ASCII 0 to 9 only. Other Unicode digits and the letters a to f give -1, which makes
// decodeEscapes leave the sequence as it stands.
int decimalDigit(QChar c)
{
    const ushort u = c.unicode();
    return u >= '0' && u <= '9' ? u - '0' : -1;
}

} // namespace

VideoHtmlInfo::VideoHtmlInfo(QObject *parent) : QObject(parent), m_http(new QT_EXT::QHttpExt)
{
    connect(m_http, &QT_EXT::QHttpExt::sig_Started, this, &VideoHtmlInfo::slot_Started);
    connect(m_http, &QT_EXT::QHttpExt::sig_Finished, this, &VideoHtmlInfo::slot_Finished);
    connect(m_http, &QT_EXT::QHttpExt::sig_ReadProgress, this, &VideoHtmlInfo::slot_readProgress);
    // JSON object keys are strings, so each is converted to an int. The catalogue then sorts by
    // number, with 5 before 18, where the text keys would sort "18" first.
    const QVariantMap labels = QT_EXT::parseJson(QString::fromLatin1(CatalogueText)).toMap();
    for (auto it = labels.constBegin(); it != labels.constEnd(); ++it) {
        auto entry = VideoFormatPtr::create();
        entry->itag = it.key().toInt();
        entry->label = it.value().toString();
        m_catalogue.insert(entry->itag, entry);
    }
}

VideoHtmlInfo::~VideoHtmlInfo()
{
    // The HTTP object is created without a parent, so Qt's object tree does not delete it.
    delete m_http;
}

QString VideoHtmlInfo::formatExtension(int itag) const
{
    switch (itag) {
    case 5:
    case 34:
    case 35:
        return QStringLiteral(".flv");
    default:
        return QStringLiteral(".mp4");
    }
}

QString VideoHtmlInfo::formatName(int itag) const
{
    switch (itag) {
    case 5:
        return QStringLiteral("FLV 240");
    case 18:
        return QStringLiteral("MP4 360");
    case 22:
        return QStringLiteral("MP4 720");
    case 34:
        return QStringLiteral("FLV 360");
    case 35:
        return QStringLiteral("FLV 480");
    case 37:
        return QStringLiteral("MP4 1080");
    case 38:
        return QStringLiteral("MP4 Original");
    default:
        return QString();
    }
}

void VideoHtmlInfo::requestVideoPage(const QString &videoId)
{
    m_videoId = videoId;
    const QString site = AppSettings::videoSiteUrl();
    if (site.isEmpty()) {
        // No watch pages to read from: no formats.
        m_requestId = 0;
        m_found.clear();
        // Emitted before requestVideoPage returns, so a listener has to be connected before the
        // call.
        emit signal_Ready();
        return;
    }
    // Percent-encoding keeps an "&", "=" or "#" in the id from being read as part of the URL's own
    // structure.
    const QString url = site + QStringLiteral("/watch?v=")
        + QString::fromLatin1(QUrl::toPercentEncoding(videoId));
    m_requestId = m_http->get(url, false);
}

void VideoHtmlInfo::slot_readProgress(qint64 received, qint64 total)
{
    Q_UNUSED(received)
    Q_UNUSED(total)
}

void VideoHtmlInfo::slot_Started(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (info)
        m_found.clear();
}

void VideoHtmlInfo::slot_Finished(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    // Cleared before signal_Ready, so a listener that requests another page from its slot keeps
    // the new request's id.
    m_requestId = 0;
    readPage(info->text);
    emit signal_Ready();
}

QString VideoHtmlInfo::streamMapText(const QString &page)
{
    // Captures up to the next double quote and allows white space after the colon. The text scan
    // below is tried only when this finds nothing.
    static const QRegularExpression map(QStringLiteral("\"url_encoded_fmt_stream_map\":\\s*\"([^\"]+)\""));
    const QString found = map.match(page).captured(1);
    if (!found.isEmpty())
        return found;
    QT_EXT::QtTextParse scan(page);
    scan.skipPast(QStringLiteral("\"url_encoded_fmt_stream_map\": \""));
    return scan.readUpTo(QStringLiteral(");"));
}

QString VideoHtmlInfo::decodeEscapes(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // An escape takes six characters, so the last one, at i + 5, must still lie inside the
        // text. A shorter tail is copied unchanged.
        if (c == QLatin1Char('\\') && i + 5 < n && text.at(i + 1) == QLatin1Char('u')) {
            int code = 0;
            bool digits = true;
            for (int k = 2; k < 6; ++k) {
                const int d = decimalDigit(text.at(i + k));
                if (d < 0) {
                    digits = false;
                    break;
                }
                code = code * 16 + d;
            }
            if (digits) {
                out += QChar(ushort(code));
                i += 6;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

void VideoHtmlInfo::readPage(const QString &page)
{
    const QString map = decodeEscapes(streamMapText(page));
    m_found.clear();
    if (map.isEmpty())
        return;
    const QVector<QStringRef> parts = map.splitRef(QLatin1Char(','));
    for (const QStringRef &part : parts) {
        QString url;
        int itag = 0;
        const QVector<QStringRef> pieces = part.split(QLatin1Char('&'));
        for (const QStringRef &piece : pieces) {
            const int eq = piece.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QStringRef key = piece.left(eq);
            // One percent-decoding of each value, after the split: an
            // encoded "&" stays inside its value.
            const QString value = QUrl::fromPercentEncoding(piece.mid(eq + 1).toUtf8());
            if (key == QLatin1String("url"))
                url = value;
            else if (key == QLatin1String("itag"))
                itag = value.toInt();
        }
        // An entry without an address is not offered, even if it names an itag.
        if (url.isEmpty())
            continue;
        auto format = VideoFormatPtr::create();
        format->itag = itag;
        format->page = page;
        format->name = formatName(itag);
        format->extension = formatExtension(itag);
        // Null when the catalogue does not know the itag. The insert below replaces an earlier
        // format with the same itag, so the last entry wins.
        format->catalogueEntry = m_catalogue.value(itag);
        m_found.insert(itag, format);
    }
}
