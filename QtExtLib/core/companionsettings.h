#pragma once
// The addresses a companion program (the video player, the browser helper)
// takes from the main program's settings, so that the user sets each one
// once, on the main program's Services page. The main program hands them
// over when it starts the companion, as two arguments a key:
//
//     MiniVideoPlayerOD --setting PlayerSiteUrl=http://site.test --setting VideoSiteUrl=
//
// and the companion keeps them in its own settings, where a later start by
// hand finds them. An empty value hands over "not set". A key the
// companion does not take, or an argument of another form, is left alone.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QSettings;

namespace QT_EXT {
namespace CompanionSettings {

// The argument that comes before each "Key=value".
constexpr const char *SettingArgument = "--setting";

// The arguments for the values, in their order.
QStringList arguments(const QList<QPair<QString, QString>> &values);
// Writes the values the arguments hand over for the keys taken (exact
// names) into the settings; the number of values written.
int apply(const QStringList &arguments, const QStringList &keys, QSettings &settings);

} // namespace CompanionSettings
} // namespace QT_EXT
