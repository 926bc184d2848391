/*
 * Connects the player to D-Bus in two directions. Calls from the desktop arrive at two adaptors,
 * which turn them into signals of MprisService and change no state themselves. The program reports
 * its state back through the setters, which store it, drop repeats and pass real changes to
 * announce(). The adaptors' property getters read that same stored state, so a query and an
 * announcement agree. State may be set before start(): it is kept without being sent, and can be
 * read once the object is on the bus.
 */
#include "mprisservice.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace PlatformDesktop {

namespace {

// The root interface: who the player is, Raise and Quit.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    // The service is both parent and target: as its child the adaptor is found by ExportAdaptors
    // and deleted together with the service, so m_service outlives every call made here.
    explicit MprisRootAdaptor(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service) {}
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Ondavia"); }
    QString desktopEntry() const { return QStringLiteral("ondavia"); }
    QStringList supportedUriSchemes() const { return MprisService::supportedUriSchemes(); }
    QStringList supportedMimeTypes() const { return MprisService::supportedMimeTypes(); }

public slots:
    void Raise() { emit m_service->raiseRequested(); }
    void Quit() { emit m_service->quitRequested(); }

private:
    MprisService *m_service;
};

// The player interface.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoNext)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit MprisPlayerAdaptor(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service) {}
    QString playbackStatus() const { return m_service->playbackStatus(); }
    // Serves the current, the minimum and the maximum rate alike. With all three at 1.0 the
    // desktop sees a fixed speed, which is why setRate() drops what it is given.
    double rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap metadata() const { return m_service->metadata(); }
    double volume() const { return m_service->volume(); }
    // Only a request: volume() keeps its old value until the program answers with
    // MprisService::setVolume(). The bounds apply first, so a desktop that writes 1.5 causes a
    // request for 1.0 and -0.2 one for 0.0.
    void setVolume(double value) { emit m_service->volumeRequested(qBound(0.0, value, 1.0)); }
    // No position is tracked. This goes with CanSeek being false and with the empty Seek() and
    // SetPosition() below.
    qlonglong position() const { return 0; }
    // Answers for CanGoPrevious too, so one flag switches both directions.
    bool canGoNext() const { return m_service->canGoNext(); }
    // Stands behind CanPlay, CanPause and CanControl, while no() stands behind CanSeek. A property
    // that starts to depend on state needs a getter of its own and an announce() when it changes.
    bool yes() const { return true; }
    bool no() const { return false; }

public slots:
    void Play() { emit m_service->playRequested(); }
    void Pause() { emit m_service->pauseRequested(); }
    void PlayPause() { emit m_service->playPauseRequested(); }
    void Stop() { emit m_service->stopRequested(); }
    void Next() { emit m_service->nextRequested(); }
    void Previous() { emit m_service->previousRequested(); }
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath &, qlonglong) {}
    void OpenUri(const QString &uri) { emit m_service->openUriRequested(uri); }

signals:
    void Seeked(qlonglong position);

private:
    MprisService *m_service;
};

constexpr const char *PlayerInterface = "org.mpris.MediaPlayer2.Player";

} // namespace

// QDBusConnection has no default constructor, so m_bus begins as a handle on a connection name
// that was never opened and stays unconnected until start() replaces it.
MprisService::MprisService(QObject *parent) : QObject(parent), m_bus(QStringLiteral("ondavia-mpris-none"))
{
    // Both adaptors must exist as direct children before start() registers the object, because
    // that is where ExportAdaptors looks for the interfaces.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    // Fills the metadata with the "no track" entry, so a reader gets a track id even before the
    // first real track. Nothing is sent, as no name is registered yet.
    setTrack(QString(), QString(), QString());
}

// The two tests are separate because start() sets the connection name before it owns a bus name;
// after a failed start there can be a connection to drop but nothing to unregister. Unregistering
// comes first, while the connection is still open.
MprisService::~MprisService()
{
    if (!m_registeredName.isEmpty()) {
        m_bus.unregisterObject(QLatin1String(ObjectPath));
        m_bus.unregisterService(m_registeredName);
    }
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool MprisService::start(const QString &busAddress)
{
    // A second call succeeds without looking at the address; the service stays on the bus where it
    // already is.
    if (isRegistered())
        return true;
    // A connection of the service's own: the session bus as the
    // environment names it now.
    m_connectionName = QStringLiteral("ondavia-mpris-%1").arg(quintptr(this));
    // Qt keeps connections by name and hands back an existing one for a known name. The object's
    // own address in the name therefore keeps two services in one process apart.
    m_bus = busAddress.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)
                                 : QDBusConnection::connectToBus(busAddress, m_connectionName);
    if (!m_bus.isConnected()) {
        m_error = m_bus.lastError().message();
        if (m_error.isEmpty())
            m_error = QStringLiteral("No D-Bus session bus");
        return false;
    }
    // The object goes up before the name, so a desktop that reacts to the new name at once finds
    // the interfaces already answering.
    if (!m_bus.registerObject(QLatin1String(ObjectPath), this, QDBusConnection::ExportAdaptors)) {
        m_error = QStringLiteral("The player's object is taken on the bus");
        return false;
    }
    QString name = QString::fromLatin1(ServiceName);
    if (!m_bus.registerService(name)) {
        // With process id 4242 the second try asks for
        // "org.mpris.MediaPlayer2.ondavia.instance4242". If that fails too, the object is taken
        // down again, and m_registeredName stays empty so that isRegistered() remains false.
        name += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        if (!m_bus.registerService(name)) {
            m_error = m_bus.lastError().message();
            m_bus.unregisterObject(QLatin1String(ObjectPath));
            return false;
        }
    }
    m_registeredName = name;
    m_error.clear();
    return true;
}

QString MprisService::playbackStatus() const
{
    switch (m_status) {
    case Status::Playing:
        return QStringLiteral("Playing");
    case Status::Paused:
        return QStringLiteral("Paused");
    case Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

void MprisService::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    // The announcement builds its text from m_status, so the new value has to be stored before
    // this call.
    announce({{QStringLiteral("PlaybackStatus"), playbackStatus()}});
}

QStringList MprisService::supportedUriSchemes()
{
    return {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mms"), QStringLiteral("mmsh"),
            QStringLiteral("rtsp"), QStringLiteral("file")};
}

QStringList MprisService::supportedMimeTypes()
{
    return {QStringLiteral("audio/x-scpls"), QStringLiteral("audio/x-mpegurl"), QStringLiteral("audio/x-ms-asx"),
            QStringLiteral("application/xspf+xml"), QStringLiteral("audio/mpeg"), QStringLiteral("audio/ogg"),
            QStringLiteral("audio/flac"), QStringLiteral("audio/aac")};
}

void MprisService::setTrack(const QString &title, const QString &artist, const QString &album, const QString &url,
                            const QString &artUrl)
{
    const QStringList key = {title, artist, album, url, artUrl};
    // Repeated reports of the same five values end here. Without this each repeat would use up a
    // track number and look like a new track to the desktop.
    if (key == m_trackKey && !m_metadata.isEmpty())
        return;
    m_trackKey = key;
    QVariantMap data;
    // Nothing playing is the player's "no track" id.
    const QString trackId = title.isEmpty() && artist.isEmpty() && album.isEmpty()
        ? QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")
        : QStringLiteral("/org/ondavia/track/%1").arg(++m_trackNumber);
    // The id is sent as a D-Bus object path, not as a string. The counter rises only for real
    // tracks: the first is "/org/ondavia/track/1", a stop gives NoTrack, and the same song
    // afterwards is track 2. A url or picture alone does not make a track.
    data.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId)));
    if (!title.isEmpty())
        data.insert(QStringLiteral("xesam:title"), title);
    // The artist goes out as a list even for a single name, the type that xesam:artist has. Empty
    // fields are left out of the map instead of being sent as empty text.
    if (!artist.isEmpty())
        data.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    if (!album.isEmpty())
        data.insert(QStringLiteral("xesam:album"), album);
    if (!url.isEmpty())
        data.insert(QStringLiteral("xesam:url"), url);
    if (!artUrl.isEmpty())
        data.insert(QStringLiteral("mpris:artUrl"), artUrl);
    m_metadata = data;
    announce({{QStringLiteral("Metadata"), m_metadata}});
}

void MprisService::setVolume(double volume)
{
    volume = qBound(0.0, volume, 1.0);
    // qFuzzyCompare() compares relative to the smaller value, so near 0.0 hardly any difference
    // would count as equal. Adding 1.0 moves both values into the range 1.0 to 2.0, where rounding
    // noise is ignored and a real step such as 0.50 to 0.51 still passes.
    if (qFuzzyCompare(volume + 1.0, m_volume + 1.0))
        return;
    m_volume = volume;
    announce({{QStringLiteral("Volume"), m_volume}});
}

void MprisService::setCanGoNext(bool on)
{
    if (on == m_canGoNext)
        return;
    m_canGoNext = on;
    // Both properties read the same flag, so both have to be announced when it changes.
    announce({{QStringLiteral("CanGoNext"), on}, {QStringLiteral("CanGoPrevious"), on}});
}

void MprisService::announce(const QVariantMap &changed)
{
    if (!isRegistered())
        return;
    // Qt's adaptors do not send PropertiesChanged by themselves, so it is built by hand. Its
    // arguments are the interface, the changed values and the list of properties without a value,
    // which is empty here.
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(ObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(PlayerInterface) << changed << QStringList();
    m_bus.send(signal);
}

} // namespace PlatformDesktop

#include "mprisservice.moc"
