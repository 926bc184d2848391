/*
 * Turns videos into and out of three text forms, with one DownloadVideo record per Video as the
 * common middle. Feeds are read by a single forward-moving XML reader that is handed down from
 * readFeed to readEntry and on to readGroup and readAuthor, each of which stops on the end element
 * of its own part. The list file keeps five fields of a record, escaped so that a line splits
 * cleanly. The JSON side writes the same five fields and reads one object back into an existing
 * record.
 */
#include "video.h"

#include "core/jsonvariant.h"
#include "core/messageboxes.h"
#include "outsidepictures.h"

#include <QBuffer>
#include <QFile>
#include <QPixmap>
#include <QTextStream>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

namespace {

// The list file's separator and the characters a field may not hold as they are.
QString encodeField(const QString &text)
{
    // The percent sign is escaped as well, or a title that really holds "%7C" would come back as
    // "|". It is written as "%257C", which decodes to "%7C" again.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '%': out += QLatin1String("%25"); break;
        case '|': out += QLatin1String("%7C"); break;
        case '\r': out += QLatin1String("%0D"); break;
        case '\n': out += QLatin1String("%0A"); break;
        default: out += c; break;
        }
    }
    return out;
}

// Decodes only the four codes encodeField writes; any other "%" stays.
QString decodeField(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // The bound asks for two characters after the percent sign, so a "%" at the end of the
        // text is copied as it is. Lower-case codes are taken too, because of toUpper.
        if (text.at(i) == QLatin1Char('%') && i + 2 < text.size()) {
            const QString code = text.mid(i + 1, 2).toUpper();
            QChar decoded;
            if (code == QLatin1String("25"))
                decoded = QLatin1Char('%');
            else if (code == QLatin1String("7C"))
                decoded = QLatin1Char('|');
            else if (code == QLatin1String("0D"))
                decoded = QLatin1Char('\r');
            else if (code == QLatin1String("0A"))
                decoded = QLatin1Char('\n');
            // A null QChar means that no code matched. After a match both code characters are
            // skipped, so the result is not decoded twice: "%257C" gives "%" and then the plain
            // "7C".
            if (!decoded.isNull()) {
                out += decoded;
                i += 2;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

void showFileError(const QString &path)
{
    QString error;
    QT_EXT::lastErrorString(error);
    QT_EXT::msgError(path + QStringLiteral("\n\n") + error);
}

QString readChildText(QXmlStreamReader &reader)
{
    // Text inside nested elements is joined in, where the default mode would raise a reader error
    // on them. The reader is left on the end element of the child.
    return reader.readElementText(QXmlStreamReader::IncludeChildElements);
}

void readAuthor(QXmlStreamReader &reader, DownloadVideo &record)
{
    // Runs to the author's end element, so its children are not seen by readEntry's loop. Broken
    // or cut-off XML also makes atEnd true and ends the loop.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("author"))
            return;
        if (reader.isStartElement() && reader.name() == QLatin1String("name"))
            record.author = readChildText(reader);
    }
}

void readGroup(QXmlStreamReader &reader, DownloadVideo &record)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("group"))
            return;
        if (!reader.isStartElement())
            continue;
        // The name refers to the reader's current token, so it is compared before readChildText
        // moves the reader on. When a group has several thumbnails, the last one read stays.
        const QStringRef name = reader.name();
        if (name == QLatin1String("thumbnail"))
            record.thumbnailUrl = reader.attributes().value(QStringLiteral("url")).toString();
        else if (name == QLatin1String("title"))
            record.title = readChildText(reader);
        else if (name == QLatin1String("description"))
            record.description = readChildText(reader);
        else if (name == QLatin1String("duration"))
            record.duration = reader.attributes().value(QStringLiteral("seconds")).toString();
    }
}

} // namespace

Video::Video(QObject *parent)
    : QObject(parent)
{
}

Video::Video(const DownloadVideo &record)
    : QObject(nullptr)
    , m_record(record)
{
}

// A QObject cannot be copied, so the copy gets a fresh base without a parent. Only the record is
// taken over; the check flag starts as false.
Video::Video(const Video &other)
    : QObject(nullptr)
    , m_record(other.m_record)
{
}

Video &Video::operator=(const Video &other)
{
    if (this != &other)
        m_record = other.m_record;
    return *this;
}

Video::~Video() = default;

bool Video::hasNoThumbnail() const
{
    return !m_record.thumbnailData || m_record.thumbnailData->isEmpty();
}

void Video::loadThumbnail(QPixmap &picture) const
{
    if (m_record.thumbnailData)
        QT_EXT::loadOutsidePixmap(picture, *m_record.thumbnailData);
}

void Video::storeThumbnail(const QPixmap &picture)
{
    if (!m_record.thumbnailData)
        m_record.thumbnailData.reset(new QByteArray);
    // The buffer writes into the record's own bytes from the start, so they are emptied first;
    // otherwise a shorter picture would keep the tail of the longer one before it. A null picture
    // writes nothing, and hasNoThumbnail is then true.
    m_record.thumbnailData->clear();
    QBuffer buffer(m_record.thumbnailData.get());
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
}

QString Video::mediaNamespace()
{
    return QStringLiteral("http://search.yahoo.com/mrss/");
}

QString Video::gdataNamespace()
{
    return QStringLiteral("http://gdata.youtube.com/schemas/2007");
}

void Video::readFeed(const QByteArray &feed, SharedList &videos)
{
    QXmlStreamReader reader(feed);
    bool inFeed = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // Entries count only after a "feed" start element was met, so XML of another kind appends
        // nothing.
        if (!inFeed) {
            inFeed = reader.name() == QLatin1String("feed");
            continue;
        }
        if (reader.name() != QLatin1String("entry"))
            continue;
        DownloadVideo record;
        // readEntry consumes the whole entry, which keeps the loop here from seeing its inner
        // elements.
        readEntry(reader, record);
        QSharedPointer<Video> video(new Video);
        video->setVideo(record);
        videos.append(video);
    }
}

void Video::readEntry(QXmlStreamReader &reader, DownloadVideo &record)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("entry"))
            return;
        if (!reader.isStartElement())
            continue;
        // Names are compared without their prefix. Only "statistics" and "group" are also tied to
        // a namespace. The title comes from the group alone, as an entry's own title element
        // matches no branch, and the video id is not filled here.
        const QStringRef name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == QLatin1String("link")) {
            // An entry can carry several links; the HTML page is the one that is both "alternate"
            // and "text/html".
            if (attributes.value(QStringLiteral("rel")) == QLatin1String("alternate")
                && attributes.value(QStringLiteral("type")) == QLatin1String("text/html")) {
                QString href = attributes.value(QStringLiteral("href")).toString();
                href.remove(QStringLiteral("&feature=youtube_gdata"));
                record.url = href;
            }
        } else if (name == QLatin1String("accessControl")) {
            // Rules for other actions leave embedAllowed as it was. For "embed", any permission
            // but "allowed" turns it off.
            if (attributes.value(QStringLiteral("action")) == QLatin1String("embed"))
                record.embedAllowed = attributes.value(QStringLiteral("permission")) == QLatin1String("allowed");
        } else if (name == QLatin1String("author")) {
            readAuthor(reader, record);
        } else if (name == QLatin1String("published")) {
            record.published = QDateTime::fromString(readChildText(reader), Qt::ISODate);
        } else if (name == QLatin1String("statistics") && reader.namespaceUri() == gdataNamespace()) {
            record.viewCount = attributes.value(QStringLiteral("viewCount")).toInt();
        } else if (name == QLatin1String("group") && reader.namespaceUri() == mediaNamespace()) {
            readGroup(reader, record);
        }
    }
}

bool Video::saveList(const QList<Video *> &videos, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Text)) {
        showFileError(path);
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    const QString separator = QStringLiteral("|");
    for (const Video *video : videos) {
        if (!video)
            continue;
        stream << encodeField(video->videoId()) << separator << encodeField(video->url()) << separator
               << encodeField(video->thumbnailUrl()) << separator << encodeField(video->title()) << separator
               << encodeField(video->duration()) << '\n';
    }
    // The stream holds text back until it is flushed, so a failed write would not show in the
    // status checked next.
    stream.flush();
    return stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
}

bool Video::loadList(QList<Video *> &videos, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showFileError(path);
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        auto *video = new Video;
        // The line is split before its fields are decoded. In "a1|u|t|Rock %7C Live|200" this
        // gives five pieces and the title "Rock | Live"; decoding first would give six.
        const QStringList pieces = line.split(QLatin1Char('|'));
        DownloadVideo &record = video->m_record;
        // The order must match the one saveList writes. A short line leaves the remaining fields
        // at their defaults, and pieces after the fifth are ignored.
        QString *fields[] = {&record.videoId, &record.url, &record.thumbnailUrl, &record.title, &record.duration};
        for (int i = 0; i < 5 && i < pieces.size(); ++i)
            *fields[i] = decodeField(pieces.at(i));
        videos.append(video);
    }
    return true;
}

void Video::fromJson(const QString &text)
{
    const QVariantMap map = QT_EXT::parseJson(text).toMap();
    // Only the id is cleared, so text without one cannot leave the old id in place. The other
    // fields keep their values when their key is absent.
    m_record.videoId.clear();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        QString value = it.value().toString();
        QT_EXT::htmlUnescape(value);
        const QString &key = it.key();
        if (key == QLatin1String("id"))
            m_record.videoId = value;
        else if (key == QLatin1String("title"))
            m_record.title = value;
        else if (key == QLatin1String("url"))
            m_record.url = value;
        else if (key == QLatin1String("thumbnail"))
            m_record.thumbnailUrl = value;
        else if (key == QLatin1String("duration"))
            m_record.duration = value;
    }
    m_record.file = text;
}

void Video::toJson(const QList<Video *> &videos, QString &out, int limit, bool reverse)
{
    if (videos.isEmpty())
        return;
    QVariantList entries;
    const int count = videos.size();
    for (int step = 0; step < count; ++step) {
        // The limit counts entries written, not places visited, so null pointers do not use it up.
        // Five videos with limit 2 and reverse set give the ones at 4 and 3.
        if (limit > 0 && entries.size() >= limit)
            break;
        const Video *video = videos.at(reverse ? count - 1 - step : step);
        if (!video)
            continue;
        QVariantMap entry;
        entry.insert(QStringLiteral("id"), video->videoId());
        entry.insert(QStringLiteral("url"), video->url());
        entry.insert(QStringLiteral("thumbnail"), video->thumbnailUrl());
        entry.insert(QStringLiteral("title"), video->title());
        entry.insert(QStringLiteral("duration"), video->duration());
        entries.append(entry);
    }
    QVariantMap root;
    root.insert(QStringLiteral("entry"), entries);
    out = QT_EXT::toJson(root);
}

void Video::historyToJson(const SharedList &videos, QString &out)
{
    // The plain pointers are borrowed for this call only; the shared list keeps the videos alive
    // meanwhile.
    QList<Video *> plain;
    plain.reserve(videos.size());
    for (const QSharedPointer<Video> &video : videos)
        plain.append(video.data());
    toJson(plain, out, 0, false);
}
