#include "recordingnames.h"

#include <stringhelpers.h>

#include <QFileInfo>
#include <QLocale>

#include <limits>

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

qint64 RecordingNames::firstFreeNumber(const std::function<bool(qint64)> &taken)
{
    // Numbers are taken from 1 on without gaps as a rule: doubling finds a
    // free one, halving the step between the last taken and that one finds
    // the first free after the run. A gap left by a deleted file may be
    // passed over; a number found is free in every case.
    qint64 low = 0; // taken (0 stands for the name without a number)
    qint64 high = 1;
    while (taken(high)) {
        low = high;
        if (high > (std::numeric_limits<qint64>::max() >> 1))
            return -1;
        high <<= 1;
    }
    while (high - low > 1) {
        const qint64 middle = low + (high - low) / 2;
        if (taken(middle))
            low = middle;
        else
            high = middle;
    }
    return high;
}

QString RecordingNames::uniquePath(const QString &path, const QString &extension)
{
    auto isTaken = [](const QString &candidate) {
        const QFileInfo info(candidate);
        return info.exists() || info.isSymLink();
    };
    if (!isTaken(path))
        return path;
    // The counter goes before the extension: "Name (2).mp3".
    const bool hasExtension = !extension.isEmpty() && path.endsWith(extension, Qt::CaseInsensitive)
        && path.size() > extension.size();
    const QString stem = hasExtension ? path.left(path.size() - extension.size()) : path;
    const QString suffix = hasExtension ? path.right(extension.size()) : extension;
    auto numbered = [&](qint64 n) { return stem + QStringLiteral(" (%1)").arg(n) + suffix; };
    const qint64 free = firstFreeNumber([&](qint64 n) { return isTaken(numbered(n)); });
    return free > 0 ? numbered(free) : path;
}

} // namespace BASS
