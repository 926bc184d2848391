#include "recordingnames.h"

#include <stringhelpers.h>

#include <QFileInfo>
#include <QLocale>

namespace BASS {

namespace {

// The first count UTF-16 units, never ending inside a surrogate pair.
QString leftChars(const QString &text, int count)
{
    if (text.length() <= count)
        return text;
    if (count > 0 && text.at(count - 1).isHighSurrogate())
        --count;
    return text.left(count);
}

// The longest start of the text whose UTF-8 form has at most maxBytes bytes.
QString leftBytes(const QString &text, int maxBytes)
{
    int bytes = 0;
    for (int i = 0; i < text.length(); ++i) {
        const uint c = text.at(i).unicode();
        int n = 1;
        int units = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.length() && text.at(i + 1).isLowSurrogate()) {
            n = 4;
            units = 2;
        } else if (c >= 0x800) {
            n = 3;
        } else if (c >= 0x80) {
            n = 2;
        }
        if (bytes + n > maxBytes)
            return text.left(i);
        bytes += n;
        i += units - 1;
    }
    return text;
}

} // namespace

QString RecordingNames::stationPattern(const QString &station, const QDateTime &when)
{
    const QLocale locale;
    return QStringLiteral("%1 - %2_%3")
        .arg(station, locale.toString(when.date(), QStringLiteral("dd.MMM.yyyy")),
             locale.toString(when.time(), QStringLiteral("hh.mm")));
}

QString RecordingNames::fileName(const QString &station, const QString &artist, const QString &title, int recordMode,
                                 const QDateTime &when)
{
    QString name;
    if (recordMode == 1 && !(artist.isEmpty() && title.isEmpty())) {
        name = artist;
        if (!title.isEmpty())
            name += QStringLiteral(" - ") + title;
    }
    if (name.length() < MinSongNameLength)
        return safeName(stationPattern(station, when));
    name = safeName(name);
    // A song text that cleaning shrank to almost nothing names no file.
    if (name.length() < MinSongNameLength)
        return safeName(stationPattern(station, when));
    return name;
}

QString RecordingNames::safeName(const QString &name)
{
    return safeName(name, MaxNameLength);
}

QString RecordingNames::safeName(const QString &name, int maxChars)
{
    QString safe = leftBytes(leftChars(name, maxChars), MaxNameBytes);
    QT_EXT::makeFileNameSafe(safe);
    // No hidden files and no names that are only dots or blanks.
    int start = 0;
    while (start < safe.length() && (safe.at(start) == QLatin1Char('.') || safe.at(start).isSpace()))
        ++start;
    safe = safe.mid(start).trimmed();
    if (safe.isEmpty())
        safe = QStringLiteral("_");
    return safe;
}

QString RecordingNames::uniquePath(const QString &path, const QString &extension)
{
    QString candidate = path;
    for (qint64 counter = 1;; ++counter) {
        const QFileInfo info(candidate);
        if (!info.exists() && !info.isSymLink())
            return candidate;
        candidate = path + QStringLiteral(" (%1)").arg(counter) + extension;
    }
}

} // namespace BASS
