#pragma once

// The settings reader turns every "@Variant(" value of an INI file into the
// type the value names, with that type's own stream reader, as soon as the
// file is read, whatever key the value stands under: a damaged or hand-made
// file naming a list or a polygon of four billion entries makes that reader
// allocate them all before anyone sees the value. The files are looked at
// before the settings reader opens them, and a value whose type is not
// accepted never reaches it.

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

namespace QT_EXT {

// The head of one "@Variant(" value as the settings reader will read it: the
// type id and, for a type of the program's own (QMetaType::User), the name
// it is registered under.
struct SettingsVariantHead
{
    int type = -1;
    QByteArray typeName;
};

using SettingsVariantFilter = std::function<bool(const SettingsVariantHead &)>;

// The types whose stream readers take no more memory than the bytes at hand
// hold: numbers, texts, byte arrays, dates and times, colours, fonts and
// geometry. Lists, maps and vectors are not among them (their readers make
// room for the count they read first).
bool isBoundedVariantType(int type);

// Where the INI text holds a "@Variant(" value that `accept` refuses: each
// line holding one, as its first byte and the byte after its end (line
// break included). A value is one that begins after "=" or "," (a "@@" is
// an escaped "@" of a plain text).
QVector<QPair<int, int>> refusedVariantLines(const QByteArray &text, const SettingsVariantFilter &accept);

// Takes the lines `accept` refuses out of the INI file at `path`, keeping the
// file as it was beside it as `path` + ".damaged". True when the file can be
// read as it now stands (nothing refused, or the lines are out).
bool removeRefusedVariants(const QString &path, const SettingsVariantFilter &accept);

// The same for a settings file of the program: the variants it keeps are
// those of isBoundedVariantType().
bool removeUnboundedVariants(const QString &path);

} // namespace QT_EXT
