#pragma once
// JSON text <-> QVariant.
//
// parseJson reads objects as QVariantMap, arrays as QVariantList, strings as
// QString, numbers as the QString of their text exactly as written (convert
// with toInt/toDouble), true/false as bool and null as an invalid QVariant. It
// is lenient where stored files rely on it: any number of stray commas in
// objects and arrays, words without a check of what follows them, anything
// after the top value ignored. A failure anywhere empties every container
// around it: a broken object reads as an empty map, a broken array as an empty
// list, a broken string or an empty text as an invalid QVariant. ok (when
// given) tells whether the whole value was read without failure.
//
// toJson writes without white space. Strings and keys are escaped (see
// jsonEscape); every integer type is written as its decimal number; doubles
// are written so that they read back the same (not finite: null); a null or
// invalid variant and any type JSON has no form for are written as null.

#include <QPair>
#include <QString>
#include <QStringRef>
#include <QVariant>
#include <QVector>

namespace QT_EXT {

QVariant parseJson(const QString &text, bool *ok = nullptr);
QString toJson(const QVariant &value);

// The members of an object whose keys have no escapes and whose values are
// strings, numbers, true, false or null, in their order, without building a
// map: each key a reference into text, each value as parseJson's value
// would give it with toString(). False, with members unfilled or part
// filled, for any other text (read those with parseJson); the same leniency
// as parseJson otherwise.
bool readFlatJsonObject(const QString &text, QVector<QPair<QStringRef, QString>> *members);

// Escapes a text for a JSON string: backslash, "'", the double quote and every
// character below U+0020 as \u00XX; everything else, "/" and non-ASCII
// included, unchanged.
QString jsonEscape(const QString &s);

// Entity replacement for text inside JSON replies.
void htmlEscape(QString &s);
void htmlUnescape(QString &s);

} // namespace QT_EXT
