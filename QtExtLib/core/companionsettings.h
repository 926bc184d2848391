#pragma once
// The addresses a companion program (the video player, the browser helper)
// takes from the main program's settings, so that the user sets each one
// once, on the main program's Services page. The main program hands them
// over when it starts the companion, as two arguments a key:
//
//     MiniVideoPlayerOD --setting PlayerSiteUrl=http://site.test --setting VideoSiteUrl=
//
// and the companion keeps them in its own settings, where a later start by
// hand finds them. An address the main program has not set is not handed
// over (nor is an empty value taken): the companion keeps what it has, so
// nothing a user set there is lost. A key the companion does not take, or an
// argument of another form, is left alone.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QSettings;

namespace QT_EXT {
namespace CompanionSettings {

// The argument that comes before each "Key=value".
constexpr const char *SettingArgument = "--setting";

// The arguments for the values that are not empty, in their order.
QStringList arguments(const QList<QPair<QString, QString>> &values);
// Writes the values the arguments hand over for the keys taken (exact
// names, values not empty) into the settings; the number of values written.
int apply(const QStringList &arguments, const QStringList &keys, QSettings &settings);

// A second start of a companion that is running already hands its values to
// the running copy in its start message: the head on the first line, then
// the "--setting" pairs of its arguments, one a line (an argument holding a
// line break is left out).
QString startMessage(const QString &head, const QStringList &arguments);
// The "--setting" pairs a start message carries, ready for apply().
QStringList messageArguments(const QString &message);

} // namespace CompanionSettings
} // namespace QT_EXT
