/*
 * Runs a suggestion lookup from typed text to ready(), leaving the address and the parsing to the
 * subclass and holding the busy cursor in between.
 */
#include "suggestor.h"

#include <QUrl>

#include "busycursor.h"
#include "networkaccess.h"

namespace QT_EXT {

Suggestor::Suggestor(QObject *parent)
    : QObject(parent)
{
}

Suggestor::~Suggestor() = default;

void Suggestor::request(const QString &text)
{
    // A text this short leaves an earlier request and its cursor as they are.
    if (text.length() <= 2)
        return;
    const QString url = requestUrl(text);
    // The new cursor first, then the old one goes: exactly one stays in force.
    std::unique_ptr<BusyCursor> next = std::make_unique<BusyCursor>();
    busy = std::move(next);
    NetworkReply *reply = NetworkAccess::instance()->get(QUrl(url));
    if (!reply) {
        busy.reset();
        return;
    }
    connect(reply, &NetworkReply::data, this, &Suggestor::slot_handleNetworkData);
}

void Suggestor::slot_handleNetworkData(QByteArray data)
{
    // Released before ready() is emitted, so a receiver sees isBusy() as false and may start a new
    // request whose cursor stays.
    busy.reset();
    QStringList list;
    parseSuggestions(list, data);
    emit ready(list);
}

} // namespace QT_EXT
