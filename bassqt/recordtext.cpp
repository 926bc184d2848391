/*
 * Each date form has a writer and a reader that share one format and the C locale, so written
 * texts read back; an invalid date becomes an empty string, and unreadable text an invalid date.
 */
#include "recordtext.h"

#include <QLocale>

namespace BASS {

namespace {
const QString kStoreFormat = QStringLiteral("M/d/yyyy h:mm:ss AP");
const QString kTextFormat = QStringLiteral("ddd MMM d HH:mm:ss yyyy");
}

QString clockText(int seconds)
{
    const bool negative = seconds < 0;
    // Widened before negating, because the lowest int has no positive int counterpart; -75 gives
    // 75, then "-0:01:15".
    const qint64 total = negative ? -qint64(seconds) : qint64(seconds);
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(total / 3600)
                             .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(total % 60, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

QString storeDateText(const QDateTime &date)
{
    return date.isValid() ? QLocale::c().toString(date, kStoreFormat) : QString();
}

QDateTime parseStoreDate(const QString &text)
{
    return QLocale::c().toDateTime(text.trimmed(), kStoreFormat);
}

QString textDateText(const QDateTime &date)
{
    return date.isValid() ? QLocale::c().toString(date, kTextFormat) : QString();
}

QDateTime parseTextDate(const QString &text)
{
    // Inner runs of blanks shrink to one too, matching the single blanks in kTextFormat.
    const QString trimmed = text.simplified();
    if (trimmed.isEmpty())
        return QDateTime();
    QDateTime date = QLocale::c().toDateTime(trimmed, kTextFormat);
    if (!date.isValid())
        date = QDateTime::fromString(trimmed, Qt::TextDate);
    return date;
}

} // namespace BASS
