// The texts of a run menu's entries, as the tests compare them.
#pragma once

#include "menurunner.h"

#include <QStringList>

namespace TestSupport {

// Every entry's text in menu order, a separator as "-".
inline QStringList menuTexts(const QList<QT_EXT::MenuEntry> &entries)
{
    QStringList texts;
    for (const QT_EXT::MenuEntry &entry : entries)
        texts << (entry.separator ? QStringLiteral("-") : entry.text);
    return texts;
}

// The entries' texts without the separators.
inline QStringList actionTexts(const QList<QT_EXT::MenuEntry> &entries)
{
    QStringList texts;
    for (const QT_EXT::MenuEntry &entry : entries) {
        if (!entry.separator)
            texts << entry.text;
    }
    return texts;
}

} // namespace TestSupport
