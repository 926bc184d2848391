/*
 * Escapes a text one UTF-16 unit at a time so it can stand between apostrophes in a script;
 * scriptLiteral() adds those apostrophes. For example, it's becomes 'it\'s'. Units without a case
 * of their own are copied as they are, so surrogate pairs stay whole.
 */
#include "scriptstring.h"

namespace QT_EXT {

QString scriptString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case 0x2028:
            out += QLatin1String("\\u2028");
            break;
        case 0x2029:
            out += QLatin1String("\\u2029");
            break;
        // Looks back in the source text, not the output; a slash after anything but "<" stays
        // plain.
        case '/':
            // "</" would end the script element were the call ever written
            // into a page.
            if (i > 0 && text.at(i - 1) == QLatin1Char('<'))
                out += QLatin1String("\\/");
            else
                out += c;
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

QString scriptLiteral(const QString &text)
{
    return QLatin1Char('\'') + scriptString(text) + QLatin1Char('\'');
}

} // namespace QT_EXT
