/*
 * Sorts the first command-line argument into a switch or something to play. parse() asks
 * switchOf() what it is and passes anything that is no switch to targetOf(), which checks it.
 * targetOfMessage() takes back out of a start message the target that parse() put in.
 */
#include "startarguments.h"

#include "playlistparser.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString switchUninstall = QStringLiteral("/uninstall");
const QString switchLang = QStringLiteral("/lang=");
const QString switchScheduled = QStringLiteral("/scheduled");
const QString switchPlay = QStringLiteral("/play");

// The file or stream address an argument names; empty for anything else (a
// file that is not there, an unknown switch).
QString targetOf(const QString &argument, const QString &workingFolder)
{
    const QString text = argument.trimmed();
    if (text.isEmpty())
        return QString();
    // Tested before the disk, so a stream address is not looked up as a relative file name.
    if (BASS::PlaylistParser::IsStreamURL(text))
        return text;
    QString path = text;
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(text);
        if (!url.isLocalFile())
            return QString();
        path = url.toLocalFile();
    }
    // An absolute path ignores the folder; "a.pls" started in C:/Music becomes C:/Music/a.pls.
    // Folders fail isFile().
    const QFileInfo file(QDir(workingFolder), path);
    return file.isFile() ? file.absoluteFilePath() : QString();
}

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

QString StartArguments::targetOfMessage(const QString &message)
{
    // "Ondavia", a line end and "C:/a.mp3" give "C:/a.mp3".
    const int lineEnd = message.indexOf(QLatin1Char('\n'));
    return lineEnd < 0 ? QString() : message.mid(lineEnd + 1);
}

StartArguments StartArguments::parse(const QStringList &arguments, const QString &workingFolder)
{
    StartArguments result;
    const QString which = switchOf(arguments);
    if (which == switchUninstall) {
        result.action = Uninstall;
    } else if (which == switchLang) {
        // Cut from the original argument, as switchOf() lowers the case: "/lang=Deutsch" loses 6
        // characters and leaves "Deutsch".
        result.languageName = arguments.first().mid(switchLang.size());
    } else if (which == switchScheduled) {
        result.scheduled = true;
        result.startMessage = QStringLiteral("scheduled");
    } else if (which.isEmpty() && !arguments.isEmpty()) {
        // "/play" enters no branch and leaves the defaults; isPlayStart() reports it.
        result.target = targetOf(arguments.first(), workingFolder);
        if (!result.target.isEmpty())
            result.startMessage += QLatin1Char('\n') + result.target;
    }
    return result;
}
