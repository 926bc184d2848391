// Drives the text scanner over arbitrary text. Input: a line of operation
// bytes, a line holding the marker (search text, tag or attribute name), then
// the text. Checks that the cursor never leaves 0..length, that the text never
// changes, that reads return exactly the part of the text they passed over,
// and that entity encoding and decoding round-trip.
#include "../fuzzstart.h"
#include "qtextparse.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using QT_EXT::QtTextParse;

namespace {

// A read from `from` must be the text between `from` and the cursor, or a
// prefix of what lies ahead (readUntil and the like skip past their marker).
void checkRead(const QtTextParse &p, int from, const QString &got)
{
    check(got == p.text().mid(from, got.size()));
    check(from + got.size() <= int(p.pos()) || got.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const int opsEnd = input.indexOf('\n');
    if (opsEnd < 0)
        return 0;
    const int markerEnd = input.indexOf('\n', opsEnd + 1);
    if (markerEnd < 0)
        return 0;
    const QByteArray ops = input.left(qMin(opsEnd, 64));
    const QString marker = QString::fromUtf8(input.mid(opsEnd + 1, markerEnd - opsEnd - 1));
    const QString text = QString::fromUtf8(input.mid(markerEnd + 1));
    const QChar c = marker.isEmpty() ? QChar('<') : marker.at(0);

    QtTextParse p(text);
    for (const char op : ops) {
        const int from = int(p.pos());
        const bool forward = (uchar(op) & 0x80) == 0;
        const bool cs = (uchar(op) & 0x40) != 0;
        QString got;
        bool read = false;
        switch (uchar(op) % 40) {
        case 0: p.find(marker, forward, cs); break;
        case 1: p.skipPast(marker, forward, cs); break;
        case 2: p.skipString(marker, forward, cs); break;
        case 3: got = p.readUpTo(marker, cs); read = true; break;
        case 4: got = p.readUntil(marker, cs); read = true; break;
        case 5: got = p.readUpToChar(c, cs); read = true; break;
        case 6: got = p.readUntilChar(c, cs); read = true; break;
        case 7: got = p.readUpToAnyOf(marker); read = true; break;
        case 8: got = p.readUntilAnyOf(marker); read = true; break;
        case 9: got = p.readWhileAnyOf(marker); read = true; break;
        case 10: got = p.readToEnd(); read = true; break;
        case 11: p.getAttribute(marker); break;
        case 12: p.getTagAttribute(marker, QStringLiteral("href")); break;
        case 13: p.getElementText(marker, QString(), cs); break;
        case 14: p.getTitle(); break;
        case 15: p.readHref(); break;
        case 16: p.seekChar(c, forward); break;
        case 17: p.skipChar(c, forward); break;
        case 18: p.seekPastChar(c, forward); break;
        case 19: p.seekAnyOf(marker, forward); break;
        case 20: p.skipAnyOf(marker, forward); break;
        case 21: p.skipBlanks(forward); break;
        case 22: p.skipLower(forward); break;
        case 23: p.skipUpper(forward); break;
        case 24: p.nextTag(); break;
        case 25: p.skipTag(cs); break;
        case 26: p.skipTags(cs); break;
        case 27: p.advance(uchar(op) % 7); break;
        case 28: p.retreat(uchar(op) % 7); break;
        case 29: p.setPos(uint(uchar(op) % 13)); break;
        case 30: p.toEnd(); break;
        case 31: p.rewind(); break;
        case 32: { const int n = p.countChar(c); check(n >= 0 && int(p.pos()) == from); break; }
        case 33: { const int n = p.countString(marker); check(n >= 0 && int(p.pos()) == from); break; }
        case 34: check(p.countWords() >= 0 && p.pos() == 0); break;
        case 35: p.parseFraction(); break;
        case 36: { QString out; p.appendPlainText(out); check(p.atEnd()); break; }
        case 37: p.toPlainText(); check(p.atEnd()); break;
        case 38: p.isAt(marker, cs); p.isCharAhead(c, forward); p.containsAhead(marker); break;
        default: p.step(forward); break;
        }
        check(p.pos() <= uint(text.length()));
        check(p.text() == text);
        if (read)
            checkRead(p, from, got);
    }

    // Entities: what is encoded decodes back to the same text.
    QString encoded = text;
    QT_EXT::encodeXmlEntities(encoded);
    check(QT_EXT::decodedXmlEntities(encoded) == text);
    check(QT_EXT::decodedXmlEntities(text).size() <= text.size());
    QT_EXT::encodedHtmlEntities(text);
    QString safe = text;
    QtTextParse::makeSafeName(safe);
    check(!safe.isEmpty() && safe.toUtf8().size() <= 255);
    QtTextParse::urlDecode(text);
    return 0;
}
