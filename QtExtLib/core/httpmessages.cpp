/*
 * Writes each message text to Qt's warning log without its title; the overwrite question asks
 * nobody and answers no.
 */
#include "httpmessages.h"

#include <QDebug>

namespace QT_EXT {
namespace HttpMessages {

void critical(const QString &text)
{
    qWarning() << text;
}

void error(const QString &text)
{
    qWarning() << text;
}

void information(const QString &, const QString &text)
{
    qWarning() << text;
}

bool confirmOverwrite(const QString &, const QString &)
{
    return false;
}

} // namespace HttpMessages
} // namespace QT_EXT
