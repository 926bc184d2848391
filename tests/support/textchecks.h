#pragma once
// Checks on texts the program shows, shared by the suites and the fuzz
// targets (header only: the fuzz targets do not link the test support).

#include <QChar>
#include <QString>

namespace TestSupport {

// Characters no shown title may hold: undecodable bytes, controls (tab and
// line breaks included: a title is one line), surrogates without their pair.
inline bool holdsNoText(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QChar::ReplacementCharacter || c.category() == QChar::Other_Control)
            return true;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace TestSupport
