#pragma once

#include <QDateTime>
#include <QString>

// Small text forms shared by the records. The date forms are locale-free, so
// stored texts read back the same whatever the user's language.
namespace BASS {

// "h:mm:ss", hours without a leading zero and not wrapping at 24.
QString clockText(int seconds);

// The station lists' stored date form, "M/d/yyyy h:mm:ss AP".
QString storeDateText(const QDateTime &date);
QDateTime parseStoreDate(const QString &text);

// Qt's text date form in English, such as "Thu Mar 5 14:07:09 2009".
QString textDateText(const QDateTime &date);
QDateTime parseTextDate(const QString &text);

} // namespace BASS
