#pragma once
// Display texts for numbers, times and images, menu mnemonics, and a rounded
// text badge for item views. Translated words use the context QObject.

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

class QAbstractButton;
class QAction;
class QPainter;
class QPixmap;
class QStyleOptionViewItem;

namespace QT_EXT {

// 1023 -> "1023", 1024 -> "1 kb", 1048576 -> "1.0 mb", 2^30 -> "1.00 gb", 2^40 -> "1.000 tb".
void formatSize(quint64 bytes, QString &out);
QString formatSize(quint64 bytes);
// 0 -> "", 1023 -> "1023", 1536 -> "1 Kb", 1572864 -> "1.5 Mb".
QString formatSizeShort(quint32 bytes);
// "mm:ss" below an hour, else "hh:mm:ss" (every field at least two digits).
void secondsToTimeText(int seconds, QString &out);
QString secondsToTimeText(int seconds);
// "mm:ss", or "hh:mm:ss" from an hour on; negative counts as 0.
QString secondsToClock(int seconds);
// "%02d:%02d:%02d".
QString &formatHms(int seconds, QString &out);
// "1 minute   30 seconds", "2 hours  5 minutes  ", "less than a minute".
QString durationToWords(int seconds);
// "1 station found", "3 stations found": the count and the words for one
// (exactly 1) or for any other number.
QString countText(int count, const QString &one, const QString &many);
// "3 hours ago", "1 month" ...; empty for a date-time at Unix time 0.
QString timeAgoText(const QDateTime &when, bool withSuffix);
QString timeAgoText(const QDateTime &when, bool withSuffix, const QDateTime &now);
// MIME type of a lower-case audio extension ("mp3"), else "unknown".
QString audioMimeType(const QString &extension);
// An <img> element with the picture as a PNG data URL, for rich-text tooltips.
QString imageToHtml(const QPixmap &image);

// Gives every action of the list a distinct mnemonic (sub-menus each get their
// own set); with allowLast false the last character of a text is never chosen.
void setMenuAccelerators(const QList<QAction *> &actions, bool allowLast);
void removeMenuAccelerators(const QList<QAction *> &actions, bool recursive);
void insertMnemonic(QString &text, int position);
void setButtonMnemonic(QAbstractButton *button, int position);
void addEllipsis(QAbstractButton *button);
QString appendPeriod(const QString &text);
QString appendEllipsisText(const QString &text);
QString sqlQuote(const QString &text);
// first * weight + second * (1 - weight) per channel, weight at least 0.3; opaque.
QColor blendColors(const QColor &first, const QColor &second, float weight);

struct RoundedLabelParams
{
    const QStyleOptionViewItem &option;
    QPainter *painter;
    QString text;
    Qt::Alignment alignment;
    QColor fillColor;
    QColor textColor;
};
void drawRoundedLabel(const RoundedLabelParams &params);

} // namespace QT_EXT
