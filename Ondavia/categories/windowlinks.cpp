/*
 * Looks up both ends by signature in the objects' run-time meta-data and connects the two methods
 * found, so neither class has to be known here.
 */
#include "categories/windowlinks.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>

bool connectToWindow(QObject *sender, const char *signal, QObject *window, const char *slot,
                     Qt::ConnectionType type)
{
    if (!sender || !window)
        return false;
    // The look-ups compare normalized text: "changed( const QString & )" has to become
    // "changed(QString)" to be found.
    const QByteArray signalName = QMetaObject::normalizedSignature(signal);
    const QByteArray slotName = QMetaObject::normalizedSignature(slot);
    const int signalIndex = sender->metaObject()->indexOfSignal(signalName.constData());
    const int slotIndex = window->metaObject()->indexOfMethod(slotName.constData());
    if (signalIndex < 0 || slotIndex < 0)
        return false;
    return bool(QObject::connect(sender, sender->metaObject()->method(signalIndex), window,
                                 window->metaObject()->method(slotIndex), type));
}
