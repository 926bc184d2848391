/*
 * Turns sizes, durations, dates and pictures into display text, edits the mnemonics and trailing
 * dots of actions and buttons, and mixes colours and paints badges for item views. No function
 * keeps state between calls; the one static is a constant lookup table. Where two overloads share
 * a name, one does the work and the other wraps it, supplying either the output string or the
 * current time.
 */
#include "formatting.h"

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QFontMetrics>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QStyleOptionViewItem>

namespace QT_EXT {

namespace {

// Pads to at least two digits but does not cut: 7 gives "07", 123 gives "123".
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// The larger the unit, the more decimals. The kb branch divides integers and so rounds down: 2047
// bytes gives "1 kb".
void formatSize(quint64 bytes, QString &out)
{
    const QString format = QStringLiteral("%1 %2");
    if (bytes >= (quint64(1) << 40))
        out = format.arg(QString::number(double(bytes) / double(quint64(1) << 40), 'f', 3), QObject::tr("tb"));
    else if (bytes >= (quint64(1) << 30))
        out = format.arg(QString::number(double(bytes) / double(quint64(1) << 30), 'f', 2), QObject::tr("gb"));
    else if (bytes >= (quint64(1) << 20))
        out = format.arg(QString::number(double(bytes) / double(quint64(1) << 20), 'f', 1), QObject::tr("mb"));
    else if (bytes >= 1024)
        out = format.arg(QString::number(bytes / 1024), QObject::tr("kb"));
    else
        out = QStringLiteral("%1").arg(bytes);
}

QString formatSize(quint64 bytes)
{
    QString out;
    formatSize(bytes, out);
    return out;
}

QString formatSizeShort(quint32 bytes)
{
    if (bytes == 0)
        return QString();
    // The decimal is the rest in Kb cut down to one digit. For 1572864 the rest is 512, and 512 /
    // 102.4 gives 5, hence "1.5 Mb". Dividing by 102.4 keeps the largest rest, 1023, at 9, where
    // dividing by 100 would give 10.
    if (bytes >= (1u << 20))
        return QStringLiteral("%1.%2 Mb").arg(bytes >> 20).arg(int(((bytes >> 10) % 1024) / 102.4));
    if (bytes >= 1024)
        return QStringLiteral("%1 Kb").arg(bytes >> 10);
    return QString::number(bytes);
}

void secondsToTimeText(int seconds, QString &out)
{
    seconds = qMax(0, seconds);
    // Below an hour the minutes need no modulo; from an hour on they do: 3661 gives "01:01:01".
    if (seconds >= 3600)
        out = QStringLiteral("%1:%2:%3").arg(twoDigits(seconds / 3600), twoDigits(seconds / 60 % 60), twoDigits(seconds % 60));
    else
        out = QStringLiteral("%1:%2").arg(twoDigits(seconds / 60), twoDigits(seconds % 60));
}

QString secondsToTimeText(int seconds)
{
    QString out;
    secondsToTimeText(seconds, out);
    return out;
}

QString secondsToClock(int seconds)
{
    seconds = qMax(0, seconds);
    const int hours = seconds / 3600;
    const QString hourPart = hours ? twoDigits(hours) + QLatin1Char(':') : QString();
    return QStringLiteral("%1%2:%3").arg(hourPart, twoDigits(seconds / 60 % 60), twoDigits(seconds % 60));
}

// Negative input is not clamped here, unlike in the functions above. The returned reference is the
// caller's own `out`.
QString &formatHms(int seconds, QString &out)
{
    out = QString::asprintf("%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return out;
}

QString durationToWords(int seconds)
{
    int hours = 0, minutes, rest;
    if (seconds <= 3600) {
        minutes = seconds / 60;
        rest = seconds % 60;
    } else {
        // Past an hour the seconds are dropped: 7530 becomes 2 hours and 5 minutes, and the
        // remaining 30 seconds are not shown.
        hours = seconds / 3600;
        minutes = (seconds % 3600) / 60;
        rest = 0;
    }
    QString out;
    if (hours > 0)
        out += QString::number(hours) + QLatin1Char(' ')
               + QStringLiteral("%1 ").arg(hours == 1 ? QObject::tr("hour ") : QObject::tr("hours "));
    if (minutes > 0) {
        // The unit word ends in a blank of its own and the pattern adds another, which gives the
        // wide gaps in the result.
        out += QString::number(minutes) + QLatin1Char(' ')
               + QStringLiteral("%1 ").arg(minutes == 1 ? QObject::tr("minute ") : QObject::tr("minutes "));
        if (rest > 0)
            out += QLatin1Char(' ') + QString::number(rest) + QLatin1Char(' ') + QObject::tr("seconds");
    } else if (hours == 0) {
        out += QObject::tr("less than a minute");
    }
    return out;
}

QString timeAgoText(const QDateTime &when, bool withSuffix)
{
    // Reads the real clock, so a ScopedClock has no effect here; pass `now` to the other overload
    // for a fixed time.
    return timeAgoText(when, withSuffix, QDateTime::currentDateTime());
}

QString timeAgoText(const QDateTime &when, bool withSuffix, const QDateTime &now)
{
    if (when.toSecsSinceEpoch() == 0)
        return QString();
    const QString suffix = withSuffix ? QStringLiteral(" %1").arg(QObject::tr("ago")) : QString();
    const qint64 seconds = when.secsTo(now);
    const qint64 minutes = seconds / 60;
    const qint64 hours = seconds / 3600;
    // Days are counted by local calendar date, while minutes and hours are elapsed time. From
    // 23:00 to 01:00 the next morning is 1 day but only 2 hours, which is why a single day is also
    // checked against 24 hours below.
    const qint64 days = when.toLocalTime().date().daysTo(now.toLocalTime().date());
    const qint64 weeks = days / 7;
    // An average month length, rounded down: 30 days is still 0 months and shows as 4 weeks, 31
    // days is 1 month. Years follow from months, so 365 days gives 11 months and 366 gives 1 year.
    const qint64 months = qint64(days / 30.42);
    const qint64 years = months / 12;

    qint64 count = 0;
    const char *unit = nullptr;
    const char *units = nullptr;
    // Covers anything under a minute old and also times in the future, whose difference is
    // negative. No suffix is added.
    if (minutes <= 0)
        return QObject::tr("just now");
    // The largest unit that is not zero wins, so the order of these tests matters. An age of
    // exactly one minute falls through to the last branch.
    if (years > 0)
        count = years, unit = "year", units = "years";
    else if (months > 0)
        count = months, unit = "month", units = "months";
    else if (weeks > 0)
        count = weeks, unit = "week", units = "weeks";
    else if (days > 1)
        count = days, unit = "day", units = "days";
    else if (days == 1 && hours >= 24)
        count = 1, unit = "day", units = "days";
    else if (hours > 0)
        count = hours, unit = "hour", units = "hours";
    else if (minutes > 1)
        count = minutes, unit = "minute", units = "minutes";
    else
        return QObject::tr("just now");
    // The suffix brings its own leading blank, so nothing separates %2 from %3.
    return QObject::tr("%1 %2%3").arg(count).arg(QLatin1String(count == 1 ? unit : units), suffix);
}

QString audioMimeType(const QString &extension)
{
    static const QHash<QString, QString> table = {
        {"mp3", "audio/mpeg"}, {"ogg", "application/ogg"}, {"oga", "application/ogg"},
        {"flac", "audio/flac"}, {"mpc", "audio/x-musepack"}, {"wma", "audio/x-ms-wma"},
        {"aac", "audio/mp4"}, {"m4a", "audio/mp4"}, {"mp4", "audio/mp4"},
    };
    // The lookup is case-sensitive: "MP3" gives "unknown".
    return table.value(extension, QStringLiteral("unknown"));
}

QString imageToHtml(const QPixmap &image)
{
    QByteArray bytes;
    // A null image skips the encoding and yields an <img> element with an empty data part.
    if (!image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return QStringLiteral("<img src=\"data:image/png;base64,%1\"/>").arg(QString::fromLatin1(bytes.toBase64()));
}

// Works in list order, and an earlier action keeps its letter. With "&Open" and then "&Options",
// the second loses its mark because "o" is taken and becomes "O&ptions". An action without a mark
// can likewise claim a letter that a later one had marked. If no free character is left, the text
// stays without a mnemonic.
void setMenuAccelerators(const QList<QAction *> &actions, bool allowLast)
{
    QSet<QChar> taken;
    for (QAction *action : actions) {
        if (!action)
            continue;
        QString text = action->text();
        bool done = false;
        const int amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size()) {
            const QChar c = text.at(amp + 1).toLower();
            if (c == QLatin1Char('&')) {
                // an escaped ampersand: not a mnemonic
            } else if (taken.contains(c)) {
                text.remove(QLatin1Char('&'));
            } else {
                taken.insert(c);
                done = true;
            }
        }
        if (!done) {
            // With an empty text and allowLast false this is -1, and the loop does not run.
            const int last = allowLast ? text.size() : text.size() - 1;
            for (int i = 0; i < last; ++i) {
                const QChar c = text.at(i).toLower();
                if (c == QLatin1Char(' ') || taken.contains(c))
                    continue;
                taken.insert(c);
                text.insert(i, QLatin1Char('&'));
                break;
            }
        }
        action->setText(text);
        // The recursive call starts with an empty `taken`, so a sub-menu may reuse the letters of
        // its parent.
        if (QMenu *menu = action->menu())
            setMenuAccelerators(menu->actions(), allowLast);
    }
}

void removeMenuAccelerators(const QList<QAction *> &actions, bool recursive)
{
    for (QAction *action : actions) {
        if (!action)
            continue;
        QString text = action->text();
        const int amp = text.indexOf(QLatin1Char('&'));
        // Only the first ampersand is tested: if it is doubled, it stands for a literal "&" and
        // the whole text is left unchanged.
        if (amp >= 0 && !(amp + 1 < text.size() && text.at(amp + 1) == QLatin1Char('&'))) {
            text.remove(QLatin1Char('&'));
            action->setText(text);
        }
        if (recursive && action->menu())
            removeMenuAccelerators(action->menu()->actions(), recursive);
    }
}

void insertMnemonic(QString &text, int position)
{
    // A position equal to the length is refused too, since a mnemonic mark needs a character after
    // it.
    if (position >= 0 && position < text.size())
        text.insert(position, QLatin1Char('&'));
}

void setButtonMnemonic(QAbstractButton *button, int position)
{
    QString text = button->text();
    insertMnemonic(text, position);
    button->setText(text);
}

void addEllipsis(QAbstractButton *button)
{
    // Makes repeated calls harmless: the dots are added once.
    if (!button->text().endsWith(QLatin1String("...")))
        button->setText(button->text() + QLatin1String("..."));
}

QString appendPeriod(const QString &text)
{
    return QStringLiteral("%1.").arg(text);
}

QString appendEllipsisText(const QString &text)
{
    return QStringLiteral("%1...").arg(text);
}

// Doubles single quotes, so "it's" becomes "it''s". The enclosing quotes are left to the caller.
QString sqlQuote(const QString &text)
{
    return QString(text).replace(QLatin1Char('\''), QLatin1String("''"));
}

QColor blendColors(const QColor &first, const QColor &second, float weight)
{
    if (weight < 0.3f)
        weight = 0.3f;
    // Truncates to whole numbers: 200 and 101 at weight 0.5 give 150. The weight has no upper
    // limit here, so callers keep it at 1 or below. The alpha of both colours is ignored.
    const auto mix = [weight](int a, int b) { return int(a * weight + b * (1 - weight)); };
    return QColor(mix(first.red(), second.red()), mix(first.green(), second.green()),
                  mix(first.blue(), second.blue()), 255);
}

void drawRoundedLabel(const RoundedLabelParams &p)
{
    p.painter->save();
    QRect rect = p.option.rect;
    const QFontMetrics metrics = p.painter->fontMetrics();
    const int width = metrics.horizontalAdvance(p.text) + 10;
    const int height = metrics.height() + 2;
    const int align = int(p.alignment);
    if (align & (0x84 | 0x1)) {
        const QRect cell = p.option.rect;
        // Any bit of 0x84 centres the badge: in a cell 100 wide, a badge 50 wide starts 25 in. The
        // left edge is set before the width because setLeft keeps the right edge in place and so
        // changes the width.
        rect.setLeft((align & 0x84) ? cell.left() + (cell.width() - width) / 2 : cell.left() + 2);
        rect.setWidth(width);
        rect.setTop((align & 0x20) ? cell.top() + 4 : cell.top() + (cell.height() - height) / 2);
        rect.setHeight(height);
    } else {
        rect.setTop(rect.top() + 2);
        rect.setLeft(rect.left() + 2);
        rect.setRight(rect.right() - 4);
        rect.setHeight(height);
        rect.setWidth(width);
    }
    QFont font = p.option.font;
    font.setBold(true);
    p.painter->setFont(font);
    p.painter->setRenderHint(QPainter::Antialiasing);
    p.painter->setBrush(p.fillColor);
    // The outline takes the fill colour so that no border shows; the pen changes again below
    // because drawText draws with it.
    p.painter->setPen(p.fillColor);
    p.painter->drawRoundedRect(rect, 8, 8, Qt::AbsoluteSize);
    p.painter->setPen(p.textColor);
    p.painter->drawText(rect, Qt::AlignCenter, p.text);
    p.painter->restore();
}

QString countText(int count, const QString &one, const QString &many)
{
    // The number goes in first, so a "%" sequence in the words is not taken for a place marker.
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

} // namespace QT_EXT
