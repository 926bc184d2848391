#include "startarguments.h"

namespace {

const QString switchUninstall = QStringLiteral("/uninstall");
const QString switchLang = QStringLiteral("/lang=");
const QString switchScheduled = QStringLiteral("/scheduled");
const QString switchPlay = QStringLiteral("/play");

} // namespace

QString StartArguments::switchOf(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return QString();
    const QString first = arguments.first().toLower();
    if (first == switchUninstall || first == switchScheduled || first == switchPlay)
        return first;
    if (first.startsWith(switchLang))
        return switchLang;
    return QString();
}

bool StartArguments::isPlayStart(const QStringList &arguments)
{
    return switchOf(arguments) == switchPlay;
}

StartArguments StartArguments::parse(const QStringList &arguments)
{
    StartArguments result;
    const QString which = switchOf(arguments);
    if (which == switchUninstall) {
        result.action = Uninstall;
    } else if (which == switchLang) {
        result.languageName = arguments.first().mid(switchLang.size());
    } else if (which == switchScheduled) {
        result.scheduled = true;
        result.startMessage = QStringLiteral("scheduled");
    }
    return result;
}
