/*
 * Saves and loads track records as XML, for lists, hashes and maps alike. A save gathers pointers
 * to the records in a fixed order, writes them through one shared writer and commits a temporary
 * file; a load takes the whole file into memory, chooses how to decode it and adds the records it
 * finds to the caller's collection. The public overloads pass on to shared helpers, which settle
 * order and insertion per collection type. Failed saves and damaged loads go to one process-wide
 * handler behind a mutex; the device and byte functions do not call it.
 */
#include "tracklist.h"
#include "logcategories.h"

#include "messageboxes.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>
#include <QThread>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace BASS {

namespace {

QMutex &handlerMutex()
{
    static QMutex mutex;
    return mutex;
}

TrackListErrorHandler &handlerSlot()
{
    static TrackListErrorHandler handler;
    return handler;
}

void reportError(const QString &message)
{
    // The handler is copied under the lock and called after its release. QMutex is not recursive,
    // so a handler that itself calls setTrackListErrorHandler would otherwise deadlock.
    TrackListErrorHandler handler;
    {
        QMutexLocker lock(&handlerMutex());
        handler = handlerSlot();
    }
    if (handler) {
        handler(message);
        return;
    }
    qCWarning(lcEngine).noquote() << "Track list:" << message;
    // The error box needs the widget application and its thread.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app && QThread::currentThread() == app->thread())
        QT_EXT::msgError(message);
}

bool writeRecords(QIODevice *device, const QVector<const TrackInfo *> &records)
{
    QXmlStreamWriter writer(device);
    writer.setAutoFormatting(false);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("tracks"));
    for (const TrackInfo *record : records)
        record->writeXml(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    // The writer's error state is never reset, so this one check also covers a failure at an
    // earlier element.
    return !writer.hasError();
}

// The records of a list (its order) or a map (key order); null entries are
// skipped.
template <typename Collection>
QVector<const TrackInfo *> inOrder(const Collection &tracks)
{
    // Borrowed pointers: the collection must outlive the result and stay unchanged while it is
    // used.
    QVector<const TrackInfo *> records;
    records.reserve(tracks.size());
    for (const auto &track : tracks) {
        if (track)
            records.append(track.data());
    }
    return records;
}

QVector<const TrackInfo *> inOrder(const TrackHash &tracks)
{
    // A hash has no stable order: write it in key order like the map.
    QStringList keys = tracks.keys();
    // Plain string order, not numeric: "10" comes before "9".
    std::sort(keys.begin(), keys.end());
    QVector<const TrackInfo *> records;
    records.reserve(keys.size());
    for (const QString &key : qAsConst(keys)) {
        const auto &track = tracks.value(key);
        if (track)
            records.append(track.data());
    }
    return records;
}

void addRecord(TrackList &tracks, const QSharedPointer<TrackInfo> &record)
{
    tracks.append(record);
}

template <typename Keyed>
void addRecord(Keyed &tracks, const QSharedPointer<TrackInfo> &record)
{
    // insert replaces an existing entry, so of two records with id "7" the later one stays, also
    // when the first was in the collection before the load.
    tracks.insert(record->trackID(), record);
}

template <typename Collection>
bool readRecords(QXmlStreamReader &reader, Collection &tracks, QString *errorText)
{
    // atEnd() is true after an error as well as at the end of the document, so the loop stops in
    // both cases and hasError() tells them apart. The root's name is not checked: a well-formed
    // document without "track" elements succeeds and adds nothing.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("track")) {
            auto record = QSharedPointer<TrackInfo>::create();
            record->readXml(reader);
            addRecord(tracks, record);
        }
    }
    if (!reader.hasError())
        return true;
    if (errorText) {
        *errorText = QStringLiteral("line %1, column %2: %3")
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())
                         .arg(reader.errorString());
    }
    return false;
}

template <typename Collection>
bool saveCollection(const QString &path, const Collection &tracks, QString *errorText)
{
    QSaveFile file(path);
    // Stays null on success; each failing step sets it, and that alone decides the result.
    QString reason;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        reason = file.errorString();
    } else if (!writeRecords(&file, inOrder(tracks))) {
        reason = file.errorString();
        file.cancelWriting();
    } else if (!file.commit()) {
        reason = file.errorString();
    }
    if (reason.isNull())
        return true;
    const QString message = path + QLatin1String("\n\n") + reason;
    if (errorText)
        *errorText = message;
    reportError(message);
    return false;
}

// The first free name beside the file for keeping a damaged copy.
QString damagedCopyName(const QString &path)
{
    // For "list.xml" the names tried are "list.xml.damaged", "list.xml.damaged-2",
    // "list.xml.damaged-3" and so on; the counter starts at 2 because the first has no number.
    QString name = path + QLatin1String(".damaged");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QLatin1String(".damaged-") + QString::number(n);
    return name;
}

bool isBlank(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
}

// Our files are UTF-8. Such a file is decoded here, leniently, so that a few
// bad bytes cost only those characters and not every record after them; a
// file that declares another encoding is left to the XML reader.
bool declaresOtherEncoding(const QByteArray &bytes)
{
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    // The declaration can only stand at the start, so a short head will do. A byte order mark is
    // cut off because the anchored pattern would not match behind it, and Latin-1 maps each byte
    // to one character, so this conversion cannot fail.
    QByteArray head = bytes.left(200);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(head));
    if (!match.hasMatch())
        return false;
    // A declared "ISO-8859-1" gives true here; "UTF-8" in any letter case gives false, as a
    // missing declaration did above.
    const QString name = match.captured(1).toLower();
    return name != QLatin1String("utf-8") && name != QLatin1String("utf8");
}

// Reads a whole list file's bytes; false with the reason when it is damaged.
template <typename Collection>
bool readBytes(const QByteArray &bytes, Collection &tracks, QString *problem)
{
    // Without this test the XML reader would report a premature end, and an empty file would count
    // as damaged.
    if (isBlank(bytes))
        return true; // an empty list
    if (declaresOtherEncoding(bytes)) {
        QXmlStreamReader reader(bytes);
        return readRecords(reader, tracks, problem);
    }
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QXmlStreamReader reader(text);
    if (!readRecords(reader, tracks, problem))
        return false;
    // Checked after the XML, so a syntax error takes precedence as the reported problem. The
    // records are already in the collection at this point, though the result is false.
    if (state.invalidChars > 0) {
        if (problem)
            *problem = QStringLiteral("%1 bytes that are not UTF-8 were replaced").arg(state.invalidChars);
        return false;
    }
    return true;
}

template <typename Collection>
bool loadCollection(const QString &path, Collection &tracks, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    QString problem;
    if (readBytes(bytes, tracks, &problem))
        return true;

    const QString keptAs = damagedCopyName(path);
    QString message = QStringLiteral("The track list %1 is damaged (%2); the tracks it still holds were read.")
                          .arg(path, problem);
    // NewOnly refuses a name that came into being since it was chosen, so no earlier copy is
    // overwritten. A short write or a failed flush changes only the message; the records read stay
    // and the result is still true.
    QFile copy(keptAs);
    if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) && copy.write(bytes) == bytes.size() && copy.flush())
        message += QStringLiteral(" The damaged file was kept as %1.").arg(keptAs);
    else
        message += QStringLiteral(" A copy of the damaged file could not be kept as %1.").arg(keptAs);
    if (errorText)
        *errorText = message;
    reportError(message);
    return true;
}

} // namespace

void setTrackListErrorHandler(TrackListErrorHandler handler)
{
    QMutexLocker lock(&handlerMutex());
    // An empty function brings back the default of log and error box.
    handlerSlot() = std::move(handler);
}

bool saveTracks(const QString &path, const TrackList &tracks, QString *errorText)
{
    return saveCollection(path, tracks, errorText);
}

bool saveTracks(const QString &path, const TrackHash &tracks, QString *errorText)
{
    return saveCollection(path, tracks, errorText);
}

bool saveTracks(const QString &path, const TrackMap &tracks, QString *errorText)
{
    return saveCollection(path, tracks, errorText);
}

bool loadTracks(const QString &path, TrackList &tracks, QString *errorText)
{
    return loadCollection(path, tracks, errorText);
}

bool loadTracks(const QString &path, TrackHash &tracks, QString *errorText)
{
    return loadCollection(path, tracks, errorText);
}

bool loadTracks(const QString &path, TrackMap &tracks, QString *errorText)
{
    return loadCollection(path, tracks, errorText);
}

bool writeTracks(QIODevice *device, const TrackList &tracks)
{
    return writeRecords(device, inOrder(tracks));
}

bool writeTracks(QIODevice *device, const TrackHash &tracks)
{
    return writeRecords(device, inOrder(tracks));
}

bool writeTracks(QIODevice *device, const TrackMap &tracks)
{
    return writeRecords(device, inOrder(tracks));
}

bool readTracks(QIODevice *device, TrackList &tracks, QString *errorText)
{
    // No blank test here, unlike the byte-array overloads: a device with no data is an error, not
    // an empty list.
    QXmlStreamReader reader(device);
    return readRecords(reader, tracks, errorText);
}

bool readTracks(QIODevice *device, TrackHash &tracks, QString *errorText)
{
    QXmlStreamReader reader(device);
    return readRecords(reader, tracks, errorText);
}

bool readTracks(QIODevice *device, TrackMap &tracks, QString *errorText)
{
    QXmlStreamReader reader(device);
    return readRecords(reader, tracks, errorText);
}

bool readTracks(const QByteArray &bytes, TrackList &tracks, QString *errorText)
{
    return readBytes(bytes, tracks, errorText);
}

bool readTracks(const QByteArray &bytes, TrackHash &tracks, QString *errorText)
{
    return readBytes(bytes, tracks, errorText);
}

bool readTracks(const QByteArray &bytes, TrackMap &tracks, QString *errorText)
{
    return readBytes(bytes, tracks, errorText);
}

QSharedPointer<TrackInfo> findTrack(const TrackList &tracks, const QString &trackID)
{
    // A linear search; null entries are stepped over, as the list may hold them.
    for (const auto &track : tracks) {
        if (track && track->trackID() == trackID)
            return track;
    }
    return {};
}

} // namespace BASS
