#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace PlatformDesktop {

// The player's remote control for the desktop (media keys, sound menus,
// panels) over D-Bus: "org.mpris.MediaPlayer2.ondavia" at
// "/org/mpris/MediaPlayer2", with the player interface's Play, Pause,
// PlayPause, Stop, Next, Previous and Volume, and Raise and Quit.
//
// The service only passes requests on (the signals below) and tells the
// desktop the state it is given; every change is announced with
// PropertiesChanged.
class MprisService : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ServiceName = "org.mpris.MediaPlayer2.ondavia";
    static constexpr const char *ObjectPath = "/org/mpris/MediaPlayer2";

    enum class Status { Stopped, Playing, Paused };

    explicit MprisService(QObject *parent = nullptr);
    ~MprisService() override;

    // Takes the name on the bus at the address (empty: the session bus); a
    // name held by another copy gets ".instance" and the process id added.
    // False when there is no bus (errorText then says why).
    bool start(const QString &busAddress = QString());
    bool isRegistered() const { return !m_registeredName.isEmpty(); }
    QString registeredName() const { return m_registeredName; }
    QString errorText() const { return m_error; }

    void setStatus(Status status);
    // What plays: title, artist and album (the station); each new track
    // gets a track id of its own.
    // `url`: the stream's or file's address (xesam:url); `artUrl`: a local
    // picture of it, the cover or the station's logo (mpris:artUrl).
    void setTrack(const QString &title, const QString &artist, const QString &album, const QString &url = QString(),
                  const QString &artUrl = QString());
    // 0.0 to 1.0.
    void setVolume(double volume);
    void setCanGoNext(bool on);

    // What the desktop is told.
    QString playbackStatus() const;
    QVariantMap metadata() const { return m_metadata; }
    double volume() const { return m_volume; }
    bool canGoNext() const { return m_canGoNext; }

signals:
    void playRequested();
    void pauseRequested();
    void playPauseRequested();
    void stopRequested();
    void nextRequested();
    void previousRequested();
    void volumeRequested(double volume);
    void raiseRequested();
    void quitRequested();
    // OpenUri: a stream's or playlist's address, or a file:// address.
    void openUriRequested(const QString &uri);

public:
    // What OpenUri plays.
    static QStringList supportedUriSchemes();
    static QStringList supportedMimeTypes();

private:
    void announce(const QVariantMap &changed);

    QDBusConnection m_bus;
    QString m_connectionName;
    QString m_registeredName;
    QString m_error;
    Status m_status = Status::Stopped;
    QVariantMap m_metadata;
    QStringList m_trackKey;
    int m_trackNumber = 0;
    double m_volume = 1.0;
    bool m_canGoNext = false;
};

} // namespace PlatformDesktop
