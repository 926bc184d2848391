#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QString>

namespace QT_EXT {

class QtLocalPeer;

// The application object of a program that runs once per user: a widget
// application that finds a copy of itself already running and hands it a
// message instead of starting a second window.
//
// The identity comes from the program's path and the user unless one is
// given. The first copy receives each later copy's message as
// messageReceived(); with an activation window set it also brings that window
// to the front on each message.
class QtSingleApplication : public QApplication
{
    Q_OBJECT

public:
    QtSingleApplication(int &argc, char **argv, bool guiEnabled = true);
    QtSingleApplication(const QString &id, int &argc, char **argv);
    ~QtSingleApplication() override;

    // True when another copy with this identity runs.
    bool isRunning();
    QString id() const;

    // Hands the message to the running copy; true when that copy took it
    // within the time-out, false when there is none or it did not answer.
    bool sendMessage(const QString &message, int timeoutMs = 5000);

    void setActivationWindow(QWidget *window, bool activateOnMessage = true);
    QWidget *activationWindow() const { return m_window; }

public slots:
    // Shows the activation window, clears its minimised state, raises and
    // activates it.
    void activateWindow();

signals:
    void messageReceived(const QString &message);

private:
    void init(const QString &id);

    QtLocalPeer *m_peer = nullptr;
    QPointer<QWidget> m_window;
    bool m_activateOnMessage = false;
};

} // namespace QT_EXT
