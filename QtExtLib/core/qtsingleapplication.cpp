/*
 * Wraps the application object around one QtLocalPeer that does the single-copy work. Both
 * constructors end in init(), which creates the peer and relays its messages. The first
 * isRunning() or sendMessage() call makes the peer decide its role, so the first copy receives
 * nothing until one of them has run.
 */
#include "qtsingleapplication.h"

#include "qtlocalpeer.h"

#include <QWidget>

namespace QT_EXT {

QtSingleApplication::QtSingleApplication(int &argc, char **argv, bool guiEnabled)
    : QApplication(argc, argv, guiEnabled)
{
    init(QtLocalPeer::defaultId(applicationFilePath()));
}

QtSingleApplication::QtSingleApplication(const QString &id, int &argc, char **argv)
    : QApplication(argc, argv)
{
    init(id);
}

QtSingleApplication::~QtSingleApplication() = default;

void QtSingleApplication::init(const QString &id)
{
    m_peer = new QtLocalPeer(id, this);
    connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::messageReceived);
}

bool QtSingleApplication::isRunning()
{
    return m_peer->isClient();
}

QString QtSingleApplication::id() const
{
    return m_peer->id();
}

bool QtSingleApplication::sendMessage(const QString &message, int timeoutMs)
{
    return m_peer->sendMessage(message, timeoutMs);
}

// Drops the earlier connection before making a new one, since a second connection would activate
// the window twice for each message.
void QtSingleApplication::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    m_window = window;
    if (m_activateOnMessage)
        disconnect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::activateWindow);
    m_activateOnMessage = activateOnMessage;
    if (m_activateOnMessage)
        connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::activateWindow);
}

void QtSingleApplication::activateWindow()
{
    // The QPointer turns null when the window is destroyed, so a late message does nothing.
    if (!m_window)
        return;
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}

} // namespace QT_EXT
