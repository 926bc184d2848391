/*
 * Turns key and value pairs into argument pairs, packs them as the lines of one message and reads
 * either form back into settings. The list from messageArguments() goes to apply(), which skips
 * what it does not accept.
 */
#include "companionsettings.h"

#include <QSettings>

namespace QT_EXT {
namespace CompanionSettings {

QStringList arguments(const QList<QPair<QString, QString>> &values)
{
    QStringList out;
    for (const auto &value : values) {
        if (!value.second.trimmed().isEmpty())
            out << QLatin1String(SettingArgument) << value.first + QLatin1Char('=') + value.second.trimmed();
    }
    return out;
}

int apply(const QStringList &arguments, const QStringList &keys, QSettings &settings)
{
    int written = 0;
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) != QLatin1String(SettingArgument))
            continue;
        // Stepping onto the pair uses it up, so it is not taken for a marker itself.
        const QString pair = arguments.at(++i);
        const int equals = pair.indexOf(QLatin1Char('='));
        // Refuses a pair without '=' (-1) or with an empty key (0). The first '=' splits: Key=a=b
        // gives the value a=b.
        if (equals <= 0)
            continue;
        const QString key = pair.left(equals);
        const QString value = pair.mid(equals + 1).trimmed();
        if (!keys.contains(key) || value.isEmpty())
            continue;
        settings.setValue(key, value);
        ++written;
    }
    return written;
}

QString startMessage(const QString &head, const QStringList &arguments)
{
    QStringList lines{head};
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) != QLatin1String(SettingArgument))
            continue;
        const QString pair = arguments.at(++i);
        if (pair.contains(QLatin1Char('\n')) || pair.contains(QLatin1Char('\r')))
            continue;
        lines << QLatin1String(SettingArgument) << pair;
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList messageArguments(const QString &message)
{
    QStringList lines = message.split(QLatin1Char('\n'));
    // split() gives at least one entry even for an empty message, so there is a head to remove.
    lines.removeFirst();
    return lines;
}

} // namespace CompanionSettings
} // namespace QT_EXT
