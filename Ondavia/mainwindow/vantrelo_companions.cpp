// The programs that run beside the window: the video player, the browser
// helper, VLC and the tag editor. Nothing here waits with the window held:
// a started program is looked for every 100 ms, and every message leaves
// through the endpoint's queue.

#include "mainwindow/vantrelo.h"

#include "companionsettings.h"
#include "core/crashhandler.h"
#include "desktophelpers.h"
#include "environment.h"
#include "ipcsocket.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "programstart.h"
#include "settings/appsettings.h"
#include "stringhelpers.h"
#include "websites/treesearchbrowserframe.h"
#include "websites/treetunein.h"
#include "widgets/minipanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// Messages are addressed by endpoint name. The player and the tag editor each have one name they
// listen on and one on which the window listens for them, so the two directions must not be mixed
// up: "Nimbrel" is sent to, "NimbrelServer" is received on.
const char PlayerProgram[] = "MiniVideoPlayerOD";
const char PlayerEndpoint[] = "MiniVideoPlayerOD";
const char WindowEndpoint[] = "Ondavia";
const char BrowserProgram[] = "OndaviaBrowser";
const char BrowserEndpoint[] = "OndaviaBrowser";
const char StationEndpoint[] = "OndaviaStation";
const char TagsProgram[] = "Nimbrel";
const char TagsEndpoint[] = "Nimbrel";
const char TagsWindowEndpoint[] = "NimbrelServer";

// Upper limits, in milliseconds, of the wait for a started program. At one look every 100 ms, 5000
// allows about 50 looks.
constexpr int PlayerWaitMs = 5000;
constexpr int BrowserWaitMs = 5000;
constexpr int TagsWaitMs = 5000;

// The window's addresses each companion takes, so that they are set once, on
// the Services page: the makers' web server is the video player's site.
QStringList playerSettings()
{
    const AppSettings &settings = AppSettings::instance();
    return QT_EXT::CompanionSettings::arguments({{QStringLiteral("PlayerSiteUrl"), AppSettings::GetWebServerUrl()},
                                                 {QStringLiteral("VideoSiteUrl"), settings.GetVideoSiteUrl()}});
}

QStringList browserSettings()
{
    const AppSettings &settings = AppSettings::instance();
    return QT_EXT::CompanionSettings::arguments({{QStringLiteral("TuneInTuneUrl"), settings.GetTuneInTuneUrl()},
                                                 {QStringLiteral("TuneInDirectoryUrl"), settings.GetTuneInDirectoryUrl()}});
}

QString programFolderFile(const char *name)
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                    + QLatin1String(name));
}

} // namespace

// ---- waiting for a started program -----------------------------------------------

void Vantrelo::waitForEndpoint(const QString &name, int maxMs, std::function<void(bool)> then)
{
    // The first look comes after 100 ms, not at once, and the callback runs once: with true as
    // soon as the endpoint answers, with false when the time is up. For a limit of 5000 and a
    // program that answers from 230 ms on, the looks at 100 and 200 fail and the one at 300 calls
    // it with true.
    auto *timer = new QTimer(this);
    timer->setInterval(100);
    auto *clock = new QElapsedTimer;
    clock->start();
    connect(timer, &QTimer::timeout, this, [timer, clock, name, maxMs, then]() {
        const bool answers = QT_EXT::IPCSocket::isAnswering(name);
        // The answer is checked before the time, so a program that answers at the very last look
        // still counts as started.
        if (!answers && clock->elapsed() < maxMs)
            return;
        // Stopping comes first, so that no later tick reads the deleted clock. The timer is inside
        // its own signal here and holds this lambda, hence deleteLater rather than a direct
        // delete. The callback comes last, when the wait has nothing left to clean up.
        timer->stop();
        timer->deleteLater();
        delete clock;
        then(answers);
    });
    timer->start();
}

int Vantrelo::pendingLinkSends() const
{
    // Commands held back for a starting player count as well as those already queued in the links:
    // two held back and one queued give 3. Otherwise drainLinkSends could end before the held ones
    // were even handed over.
    int count = m_playerBacklog.size();
    for (QT_EXT::IPCSocket *endpoint : {m_playerServer, m_tagsServer, m_linkSender}) {
        if (endpoint)
            count += endpoint->pendingSends();
    }
    return count;
}

void Vantrelo::drainLinkSends(int maxMs)
{
    QElapsedTimer clock;
    clock.start();
    // Events are processed during the loop, because the sends and the timers of waitForEndpoint
    // need them to get on. The time limit ends the loop even if a program never takes its
    // messages; the last pass can run slightly over it.
    while (pendingLinkSends() > 0 && clock.elapsed() < maxMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// ---- the video player ------------------------------------------------------------

void Vantrelo::createPlayerServer()
{
    // A link that exists is kept, so repeated calls neither replace the endpoint nor connect the
    // slot twice.
    if (m_playerServer)
        return;
    m_playerServer = new QT_EXT::IPCSocket(this, QLatin1String(WindowEndpoint));
    connect(m_playerServer, &QT_EXT::IPCSocket::signal_commandReceived, this, &Vantrelo::slot_playerCommandReceived);
    updateCrashLinks();
}

bool Vantrelo::startVideoPlayer()
{
    const QString path = programFolderFile(PlayerProgram);
    if (QT_EXT::startProgram(path, playerSettings()))
        return true;
    QT_EXT::msgError(tr("Failed to start mini player") + QLatin1Char('\n') + path);
    return false;
}

bool Vantrelo::sendVideoPlayerCommand(uint command, const QString &data, bool startIfNeeded)
{
    // A null link stands for "no player". The window's endpoint is created before the player
    // starts, so that it is there for the player's first message.
    if (!m_playerServer && startIfNeeded) {
        createPlayerServer();
        if (!startVideoPlayer()) {
            // Nothing will listen: the link goes, so the next play starts
            // the player again, and no command waits for it.
            m_playerServer->deleteLater();
            m_playerServer = nullptr;
            updateCrashLinks();
            return false;
        }
        m_playerStarting = true;
        // The first command waits in the backlog like the later ones, since a player just started
        // may not be listening yet. The true returned below means accepted, not delivered.
        m_playerBacklog.append({command, data});
        // The link may be closed and made anew during the wait. The old pointer then no longer
        // equals m_playerServer, so the old wait cannot mark the new player as ready or send its
        // commands too early.
        QPointer<QT_EXT::IPCSocket> server = m_playerServer;
        waitForEndpoint(QLatin1String(PlayerEndpoint), PlayerWaitMs, [this, server](bool) {
            if (server != m_playerServer)
                return;
            // The wait's result is ignored: the backlog is sent even when the player did not
            // answer in time, and the starting state ends either way.
            m_playerStarting = false;
            flushPlayerBacklog();
        });
        return true;
    }
    if (!m_playerServer)
        return false;
    // During the start every command must go through the backlog; one sent directly would overtake
    // those already waiting.
    if (m_playerStarting) {
        m_playerBacklog.append({command, data});
        return true;
    }
    m_playerServer->sendCommandAsync(command, data, QLatin1String(PlayerEndpoint));
    return true;
}

void Vantrelo::flushPlayerBacklog()
{
    // The backlog is emptied before the link is checked, so commands meant for a link that is gone
    // are dropped and not handed to a later player. The copy is sent in the order of arrival.
    const QList<QPair<uint, QString>> backlog = m_playerBacklog;
    m_playerBacklog.clear();
    if (!m_playerServer)
        return;
    for (const auto &entry : backlog)
        m_playerServer->sendCommandAsync(entry.first, entry.second, QLatin1String(PlayerEndpoint));
}

bool Vantrelo::videoPlayerCommand(uint command, const QString &data, bool startIfNeeded)
{
    // Command 0 never reaches the mini player: its data is turned into a watch address for VLC,
    // and startIfNeeded plays no part.
    if (command == 0)
        return startVlcPlayer(videoWatchUrl(data));
    return sendVideoPlayerCommand(command, data, startIfNeeded);
}

void Vantrelo::queueVideoPlayerCommand(uint command, const QString &data, int delayMs)
{
    // The queue (first in, first out) belongs to the window's player-command
    // handling.
    enqueuePlayerCommand(command, data, delayMs);
}

void Vantrelo::slot_playerCommandReceived(uint command, const QString &data)
{
    if (command == 1 || command == 2) {
        // The player crashed or closed: the link ends with it.
        if (m_playerServer) {
            // This slot is called by a signal of the very object being removed, so its deletion
            // has to wait until the signal has returned.
            m_playerServer->deleteLater();
            m_playerServer = nullptr;
        }
        // The state goes back to that of a player never started, so the next command with
        // startIfNeeded set starts a new one, with no old commands ahead of it.
        m_playerStarting = false;
        m_playerBacklog.clear();
        updateCrashLinks();
        return;
    }
    handlePlayerCommand(command, data);
}

void Vantrelo::slot_tagsCommandReceived(uint command, const QString &data)
{
    handleTagsCommand(command, data);
}

// ---- VLC ---------------------------------------------------------------------------

bool Vantrelo::startVlcPlayer(const QString &url)
{
    // An empty address counts as done: nothing is started, no error is shown and the sound stays
    // on.
    if (url.isEmpty())
        return true;
    // A path from the settings is used as it stands.
    QString path = AppSettings::instance().GetVLCPlayer();
    // The order is the setting, then a search of the system's path, then the bare name, which
    // leaves the lookup to the program start and gives the error message something to show.
    if (path.isEmpty()) {
        path = QStandardPaths::findExecutable(QStringLiteral("vlc"));
        if (path.isEmpty())
            path = QStringLiteral("vlc");
    }
    if (!QT_EXT::startProgram(path, {QStringLiteral("--started-from-file"), url})) {
        QT_EXT::msgError(tr("Failed to start VLC player.") + QLatin1Char('\n') + path);
        return false;
    }
    // The window is muted after a successful start only, so a failed one does not silence the
    // station.
    setMuted(true);
    return true;
}

// ---- the browser helper ------------------------------------------------------------

void Vantrelo::startBrowserHelper(const QString &url)
{
    // The helper opens web addresses only.
    if (!url.isEmpty()) {
        const QUrl address(url, QUrl::StrictMode);
        const QString scheme = address.scheme().toLower();
        if (!address.isValid() || address.host().isEmpty()
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return;
    }
    if (!m_linkSender)
        m_linkSender = new QT_EXT::IPCSocket(this, QString());
    // The order matters: 101 names the endpoint for the answers before 102 brings an address.
    // Without an address only 101 is sent.
    auto tellHelper = [this](const QString &address) {
        // The helper raises itself on 101 and answers caught stations on
        // the window's station endpoint.
        m_linkSender->sendCommandAsync(101, QLatin1String(StationEndpoint), QLatin1String(BrowserEndpoint));
        if (!address.isEmpty())
            m_linkSender->sendCommandAsync(102, address, QLatin1String(BrowserEndpoint));
    };
    // A helper that already answers is reused, so a second call does not start a second one.
    if (QT_EXT::IPCSocket::isAnswering(QLatin1String(BrowserEndpoint))) {
        tellHelper(url);
        return;
    }
    const QString path = programFolderFile(BrowserProgram);
    // A missing file is reported apart from a failed start, so that the user can tell which of the
    // two happened.
    if (!QFileInfo::exists(path)) {
        QT_EXT::msgInformation(tr("Browser could not be found") + QStringLiteral("\n\n") + path);
        return;
    }
    if (!QT_EXT::startProgram(path, browserSettings())) {
        QT_EXT::msgError(tr("The browser helper could not be started") + QLatin1Char('\n') + path);
        return;
    }
    // A helper that never answers is told nothing.
    waitForEndpoint(QLatin1String(BrowserEndpoint), BrowserWaitMs, [tellHelper, url](bool answers) {
        // This runs after startBrowserHelper has returned, so the sending lambda and the address
        // are held as copies. Unlike with the player, a time-out here sends nothing.
        if (answers)
            tellHelper(url);
    });
}

void Vantrelo::closeBrowserHelper()
{
    // The check keeps the closing from creating a sender and queueing a message when no helper is
    // there.
    if (!QT_EXT::IPCSocket::isAnswering(QLatin1String(BrowserEndpoint)))
        return;
    if (!m_linkSender)
        m_linkSender = new QT_EXT::IPCSocket(this, QString());
    m_linkSender->sendCommandAsync(2, emptyText, QLatin1String(BrowserEndpoint));
}

void Vantrelo::searchTuneIn(const Preset &station)
{
    // The name becomes part of a query, so it is encoded first; the "&" in a name like "Rock &
    // Pop" would otherwise begin a new parameter.
    const QString name = QT_EXT::toPercentEncoding(station.stationName());
    const QString site = QT_EXT::serviceBase(AppSettings::instance().GetTuneInDirectoryUrl());
    if (!(QT_EXT::keyboardModifiers() & Qt::ControlModifier)) {
        startBrowserHelper(site + QStringLiteral("/search.aspx?query=") + name);
        return;
    }
    // With Ctrl the Websites category's TuneIn page shows the search, where
    // the window has that page.
    if (auto *page = qobject_cast<TreeTuneInFrame *>(showWebsitesPage(TreeSearchBrowserFrame::TuneInPage)))
        page->openUrl(site + QStringLiteral("/search/?query=") + name);
}

// ---- the tag editor ----------------------------------------------------------------

void Vantrelo::createTagsServer()
{
    if (m_tagsServer)
        return;
    m_tagsServer = new QT_EXT::IPCSocket(this, QLatin1String(TagsWindowEndpoint));
    connect(m_tagsServer, &QT_EXT::IPCSocket::signal_commandReceived, this, &Vantrelo::slot_tagsCommandReceived);
    updateCrashLinks();
}

void Vantrelo::sendTagsCommand(uint command, const QString &data, bool startIfNeeded)
{
    // This must be read before createTagsServer, which fills the pointer; afterwards a new link
    // could not be told from an old one, and the introduction would be skipped.
    const bool wasNull = !m_tagsServer;
    if (startIfNeeded)
        createTagsServer();
    // Without a link and without leave to start one, the command is dropped. The closing command
    // in shutdownHelpers relies on this.
    if (!m_tagsServer)
        return;
    const QString editor = QLatin1String(TagsEndpoint);
    if (!wasNull) {
        m_tagsServer->sendCommandAsync(command, data, editor);
        return;
    }
    // A new link: the editor is introduced first, and started when the
    // introduction finds nobody.
    QPointer<QT_EXT::IPCSocket> server = m_tagsServer;
    // The reply comes later, so the callback takes copies of all it needs. The command itself is
    // held back until the introduction has succeeded or the editor has been started.
    m_tagsServer->sendCommandAsync(
        2, QLatin1String(TagsWindowEndpoint), editor,
        [this, server, command, data, editor, startIfNeeded](bool introduced) {
            // The link may have gone or been replaced before the reply came; the command belonged
            // to the old link and is dropped.
            if (!server || server != m_tagsServer)
                return;
            if (introduced) {
                m_tagsServer->sendCommandAsync(command, data, editor);
                return;
            }
            if (!startIfNeeded)
                return;
            QString path = programFolderFile(TagsProgram);
            // The program folder comes first, then the system's path. If neither has the editor,
            // the program folder's path is kept, so that the error message names the place where
            // it was expected.
            if (!QFileInfo::exists(path)) {
                const QString onPath = QStandardPaths::findExecutable(QLatin1String(TagsProgram));
                if (!onPath.isEmpty())
                    path = onPath;
            }
            if (!QT_EXT::startProgram(path, {QStringLiteral("/visible=hide")})) {
                QT_EXT::msgError(tr("Failed to start Nimbrel") + QLatin1Char('\n') + path);
                // Removing the link makes the next command count as the first again, so it repeats
                // the introduction and the start.
                m_tagsServer->deleteLater();
                m_tagsServer = nullptr;
                updateCrashLinks();
                return;
            }
            // The command is sent whether or not the editor answered in time, as long as the link
            // is still the same one.
            waitForEndpoint(editor, TagsWaitMs, [this, server, command, data, editor](bool) {
                if (server && server == m_tagsServer)
                    m_tagsServer->sendCommandAsync(command, data, editor);
            });
        },
        false);
}

void Vantrelo::editTags(const QString &json)
{
    sendTagsCommand(4, json, true);
}

// ---- closing the links -------------------------------------------------------------

void Vantrelo::shutdownHelpers()
{
    // The window disappears first, as the draining below can take a while.
    hide();
    unregisterHotKeys();
    // The false in this and the next call keeps the closing from starting a program just to end
    // it. If the player is still starting, its command joins the backlog, which the draining also
    // waits for.
    videoPlayerCommand(2, emptyText, false);
    sendTagsCommand(1, emptyText, false);
    closeBrowserHelper();
    if (m_miniPanel)
        m_miniPanel->close();
    // The close commands leave before the event loop ends.
    drainLinkSends(2 * QT_EXT::IPCSocket::TimeoutMs);
}

void Vantrelo::updateCrashLinks()
{
    // The handler gets only whether each link exists, not the objects. It therefore has to be
    // called after every creation or removal of either link, or it would go on with an outdated
    // state.
    CrashHandler::setLinks(m_playerServer != nullptr, m_tagsServer != nullptr);
}

void Vantrelo::installCrashHandler()
{
    CrashHandler::Setup setup;
    setup.programPath = QCoreApplication::applicationFilePath();
    setup.reportProgram = programFolderFile("OndaviaCrashReport");
    setup.version = QStringLiteral("1.85");
    setup.title = QString::fromLatin1(AppTitle);
    setup.playerEndpoint = QLatin1String(PlayerEndpoint);
    setup.tagsEndpoint = QLatin1String(TagsEndpoint);
    CrashHandler::install(setup);
    // The links are passed on again after the installation, so that the handler starts from their
    // present state.
    updateCrashLinks();
}
