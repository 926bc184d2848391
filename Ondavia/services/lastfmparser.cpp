/*
 * Speaks the radio protocol as chains of requests, each started by the reply before it.
 * requestHandshake() leads through requestScrobbleHandshake() to parseScrobbleHandshake() and a
 * finished login; requestTune() leads through parseConnect() and requestPlaylist() to
 * parsePlaylist(), which fills the caller's list. Replies enter at slot_Ready(), wait in a queue
 * and are matched by request id in slot_parseResult(), where 0 stands for no request. The login's
 * results lie in the static values of LastFMSession, shared by all parser objects, and tuning
 * needs the radio session set there first.
 */
#include "services/lastfmparser.h"
#include "logcategories.h"

#include "core/mainwindowapi.h"
#include "core/mainwindowpointer.h"
#include "services/lastfm_logindlg.h"
#include "settings/appsettings.h"
#include "settings/md5.h"

#include "busycursor.h"
#include "environment.h"
#include "messageboxes.h"
#include "qtextparse.h"
#include "stringhelpers.h"
#include "song.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkReply>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int ReplyDelayMs = 100;

// The program's own prompt: the login dialog, modal over the window.
bool askWithDialog(QWidget *parent, QString &user, QString &password, bool &save)
{
    LastFM_LoginDlg dialog(parent);
    dialog.setUserName(user);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    user = dialog.userName();
    password = dialog.password();
    save = dialog.savePassword();
    return true;
}

LastFMParser::LoginPrompt &loginPrompt()
{
    static LastFMParser::LoginPrompt prompt = askWithDialog;
    return prompt;
}

// An empty base gives an empty address, which callers take as a service that is not set up.
// Trailing slashes are cut, so "host//" and "a.php" join to "host/a.php".
QString joinUrl(const QString &base, const QString &pathAndQuery)
{
    if (base.trimmed().isEmpty())
        return QString();
    QString url = base.trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url + QLatin1Char('/') + pathAndQuery;
}

QString firstLine(const QString &text)
{
    const int end = text.indexOf(QLatin1Char('\n'));
    return end < 0 ? text : text.left(end);
}

// A login request's address carries the password's digest, or a token made
// of it. Qt writes the address into its error texts decoded ("%20" as a
// blank, "%26" as "&"), so every form it may take there gives way to the
// host alone.
QString withoutAddress(QString text, const QString &address, const QUrl &replyUrl)
{
    const QUrl url(address);
    QStringList forms{address};
    for (const QUrl &form : {url, QUrl::fromEncoded(address.toUtf8()), replyUrl}) {
        if (form.isEmpty())
            continue;
        forms << form.toString() << form.toDisplayString()
              << QString::fromUtf8(form.toEncoded());
    }
    // The longest first: a shorter form must not leave the tail of a longer one.
    std::sort(forms.begin(), forms.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &form : qAsConst(forms)) {
        if (!form.isEmpty())
            text.replace(form, url.host());
    }
    return text;
}

QString decodedElement(QT_EXT::QtTextParse &block, const QString &tag)
{
    block.rewind();
    QString value = block.getElementText(tag);
    QT_EXT::decodeXmlEntities(value);
    return value;
}

} // namespace

// ---- the session state --------------------------------------------------

QString &LastFMSession::radioSessionId()
{
    static QString value;
    return value;
}

QString &LastFMSession::scrobbleSessionId()
{
    static QString value;
    return value;
}

QString &LastFMSession::nowPlayingUrl()
{
    static QString value;
    return value;
}

QString &LastFMSession::submissionUrl()
{
    static QString value;
    return value;
}

QString &LastFMSession::sessionKey()
{
    static QString value;
    return value;
}

void LastFMSession::clear()
{
    radioSessionId().clear();
    scrobbleSessionId().clear();
    nowPlayingUrl().clear();
    submissionUrl().clear();
    sessionKey().clear();
}

// ---- the parser -------------------------------------------------------------

LastFMParser::LoginPrompt LastFMParser::setLoginPrompt(LoginPrompt prompt)
{
    LoginPrompt previous = loginPrompt();
    loginPrompt() = std::move(prompt);
    return previous;
}

LastFMParser::LastFMParser(QObject *parent)
    : QObject(parent)
    , m_http(new QT_EXT::QHttpExt(this))
{
    connect(m_http, &QT_EXT::QHttpExt::sig_Finished, this, &LastFMParser::slot_Ready);
}

LastFMParser::~LastFMParser() = default;

QString LastFMParser::radioUrl(const QString &pathAndQuery)
{
    return joinUrl(AppSettings::instance().GetLastFMRadioUrl(), pathAndQuery);
}

QString LastFMParser::scrobblerUrl(const QString &pathAndQuery)
{
    return joinUrl(AppSettings::instance().GetAudioscrobblerUrl(), pathAndQuery);
}

bool LastFMParser::isBusy() const
{
    // An id is cleared only when its reply is parsed or by reset(), so a reply waiting in
    // m_replies still counts as busy.
    return m_handshakeRequest != 0 || m_scrobbleRequest != 0 || m_tuneRequest != 0 || m_playlistRequest != 0;
}

void LastFMParser::reset()
{
    // The ids go first: whatever abortAll() still reports then matches no request, so it raises no
    // login message and slot_parseResult() drops it. Timers already running find an empty queue.
    m_handshakeRequest = 0;
    m_scrobbleRequest = 0;
    m_tuneRequest = 0;
    m_playlistRequest = 0;
    m_replies.clear();
    m_busy.reset();
    m_http->abortAll();
}

void LastFMParser::endLogin()
{
    m_busy.reset();
}

void LastFMParser::reportError(Errors code)
{
    // A login that did not come about ends its busy cursor.
    if (code == ErrorNoLogin)
        endLogin();
    Q_EMIT signal_Error(code);
}

void LastFMParser::reportStatus(Status code)
{
    Q_EMIT signal_Status(code);
}

void LastFMParser::slot_Ready(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    // A failed login request says so; the address, which carries the
    // login, is not shown, and what the server said is shown as text.
    if (info->error && info->id != 0 && (info->id == m_handshakeRequest || info->id == m_scrobbleRequest)) {
        QString text = withoutAddress(info->errorText, info->url, info->reply ? info->reply->url() : QUrl());
        // A digest the address forms above missed still stays out of sight.
        for (const QString &secret : {m_passwordMd5, m_scrobblePasswordMd5}) {
            if (!secret.isEmpty())
                text.replace(secret, QStringLiteral("..."));
        }
        QT_EXT::msgError(Qt::convertFromPlainText(text));
    }
    // Each reply keeps its own id and text and waits for its turn.
    m_replies.append(qMakePair(info->id, info->text));
    // One timer per reply and one reply per timer, so each is parsed once and in the order of
    // arrival. Failed replies go the same way, which clears their id.
    QTimer::singleShot(ReplyDelayMs, this, &LastFMParser::slot_parseResult);
}

void LastFMParser::slot_parseResult()
{
    if (m_replies.isEmpty())
        return;
    const QPair<int, QString> reply = m_replies.takeFirst();
    const int id = reply.first;
    // Idle requests hold 0 as well, so a reply with that id would match one of them.
    if (id == 0)
        return;
    if (id == m_playlistRequest) {
        // Cleared before parsing, as in the branches below: a listener or a parsing function may
        // start a new request of the same kind, and clearing afterwards would wipe out its id.
        m_playlistRequest = 0;
        parsePlaylist(reply.second);
    } else if (id == m_tuneRequest) {
        m_tuneRequest = 0;
        parseConnect(reply.second);
    } else if (id == m_handshakeRequest) {
        m_handshakeRequest = 0;
        requestScrobbleHandshake(reply.second);
    } else if (id == m_scrobbleRequest) {
        m_scrobbleRequest = 0;
        parseScrobbleHandshake(reply.second);
    }
}

// Starts the two-step login. A missing name or digest opens the prompt; after a refusal the parser
// passes an empty digest on purpose to have the user asked again. Each way out before the request
// is sent reports ErrorNoLogin.
void LastFMParser::requestHandshake(const QString &user, const QString &passwordMd5)
{
    m_user = user;
    m_passwordMd5 = passwordMd5;
    if (m_user.isEmpty() || m_passwordMd5.isEmpty()) {
        QString name = m_user;
        QString password;
        bool save = true;
        const LoginPrompt &prompt = loginPrompt();
        QWidget *parent = qobject_cast<QWidget *>(mainWindowObject());
        if (!prompt || !prompt(parent, name, password, save)) {
            reportError(ErrorNoLogin);
            return;
        }
        m_user = name;
        // An empty password must stay empty: md5Hex would turn it into an ordinary digest and the
        // check below would let it through.
        m_passwordMd5 = password.isEmpty() ? QString() : md5Hex(password);
        password.fill(QLatin1Char(' '));
        m_savePassword = save;
    }
    if (m_user.isEmpty() || m_passwordMd5.isEmpty()) {
        reportError(ErrorNoLogin);
        return;
    }
    const QString url = radioUrl(
        QStringLiteral("radio/handshake.php?version=1.5.2.38918&platform=win32&platformversion=Windows%20Vista"
                       "&username=")
        + QT_EXT::toPercentEncoding(m_user) + QStringLiteral("&passwordmd5=") + m_passwordMd5
        + QStringLiteral("&language=en&player=winamp"));
    if (url.isEmpty()) {
        if (MainWindowApi *window = mainWindowApi())
            window->showMissingServiceAddress(QStringLiteral("LastFMRadioUrl"));
        reportError(ErrorNoLogin);
        return;
    }
    // The second step works from these copies, as m_user and m_passwordMd5 change as soon as
    // another call begins, even one that ends at the prompt.
    m_scrobbleUser = m_user;
    m_scrobblePasswordMd5 = m_passwordMd5;
    reportStatus(StatusLoggingIn);
    // Old sessions go now, so a failed login cannot leave one that tuneStation() or ScrobbleSong()
    // would still use.
    LastFMSession::radioSessionId().clear();
    LastFMSession::scrobbleSessionId().clear();
    if (!m_busy)
        m_busy = std::make_unique<QT_EXT::BusyCursor>();
    m_handshakeRequest = m_http->get(url, false);
    if (m_handshakeRequest == 0)
        reportError(ErrorNoLogin);
}

void LastFMParser::requestScrobbleHandshake(const QString &reply)
{
    // "session=abc" followed by a line break and more lines gives "abc": 8 is the length of
    // "session=", firstLine() cuts at the line feed and a carriage return is removed after it. In
    // a reply without that word the whole first line is taken.
    const int at = reply.indexOf(QLatin1String("session="));
    QString session = at < 0 ? firstLine(reply) : firstLine(reply.mid(at + 8));
    if (session.endsWith(QLatin1Char('\r')))
        session.chop(1);
    LastFMSession::radioSessionId() = session;
    if (session.trimmed().isEmpty()) {
        // No session: the login failed; the user is asked again and the
        // Audioscrobbler host hears nothing.
        LastFMSession::radioSessionId().clear();
        QT_EXT::msgError(tr("Authorization Failed"));
        // The cursor is released before the prompt opens. The empty digest forces that prompt, and
        // cancelling it ends the round with ErrorNoLogin.
        endLogin();
        requestHandshake(m_scrobbleUser, QString());
        return;
    }
    // The same second goes into the t parameter and the token, which is the MD5 of the password
    // digest followed by t. Two readings of the clock could differ, and the token would no longer
    // fit the time sent.
    const QString t = QString::number(QT_EXT::clock().toSecsSinceEpoch());
    const QString url = scrobblerUrl(QStringLiteral("?hs=true&p=1.2&c=tst&v=1.5.2.38918&u=")
                                     + QT_EXT::toPercentEncoding(m_scrobbleUser) + QStringLiteral("&t=") + t
                                     + QStringLiteral("&a=") + md5Hex(m_scrobblePasswordMd5 + t));
    if (url.isEmpty()) {
        if (MainWindowApi *window = mainWindowApi())
            window->showMissingServiceAddress(QStringLiteral("AudioscrobblerUrl"));
        reportError(ErrorNoLogin);
        return;
    }
    reportStatus(StatusVerifying);
    m_scrobbleRequest = m_http->get(url, false);
    if (m_scrobbleRequest == 0)
        reportError(ErrorNoLogin);
}

void LastFMParser::parseScrobbleHandshake(const QString &reply)
{
    // An accepted login has four lines: "OK", session id, now-playing address and submission
    // address. Missing lines give empty strings, and ScrobbleSong() posts nothing while the id or
    // the submission address is empty. Any other first line is a refusal.
    const QStringList lines = reply.split(QLatin1Char('\n'));
    const QString first = lines.value(0);
    if (first == QLatin1String("OK")) {
        LastFMSession::scrobbleSessionId() = lines.value(1);
        LastFMSession::nowPlayingUrl() = lines.value(2);
        LastFMSession::submissionUrl() = lines.value(3);
        endLogin();
        reportStatus(StatusReady);
        if (m_savePassword) {
            AppSettings::instance().SetLastFMLogin(m_user, m_passwordMd5);
            if (MainWindowApi *window = mainWindowApi())
                window->setLastFMLoginStored(true);
        }
        return;
    }
    QString message;
    if (first == QLatin1String("BANNED"))
        message = tr("I'm afraid the username you specified has been banned. Please contact Last.fm if the "
                     "problem persists.");
    else if (first == QLatin1String("BADAUTH"))
        message = tr("Authorization Failed");
    else if (first == QLatin1String("BADTIME"))
        message = tr("An incorrect time was sent");
    else
        message = first;
    endLogin();
    // The reply line is the server's text: shown as it stands.
    QT_EXT::msgError(Qt::convertFromPlainText(message));
    // A refusal leads back to the prompt with the name filled in, so the user can try until a
    // login is accepted or the prompt is cancelled.
    requestHandshake(m_scrobbleUser, QString());
}

void LastFMParser::requestTune(const QString &url, BASS::Songs *playlist, bool grow)
{
    // Left before m_playlist changes, so the tune already open keeps its target. The list belongs
    // to the caller and must live until the playlist reply has been parsed.
    if (m_tuneRequest != 0)
        return;
    reportStatus(StatusRefreshing);
    m_playlist = playlist;
    m_growPlaylist = grow;
    m_tuneRequest = m_http->get(url, false);
}

void LastFMParser::parseConnect(const QString &reply)
{
    if (reply.contains(QLatin1String("FAILED"))) {
        reportError(ErrorTuneFailed);
        return;
    }
    if (reply.contains(QLatin1String("BADSESSION"))) {
        reportError(ErrorBadSession);
        return;
    }
    if (reply.trimmed().isEmpty()) {
        // No answer at all: nothing to fetch a playlist for.
        reportError(ErrorTuneFailed);
        return;
    }
    const int at = reply.indexOf(QLatin1String("stationname="));
    if (at >= 0)
        qCDebug(lcServices).noquote() << "LastFMParser::parseConnect station_name= " << reply.mid(at + 12);
    // Tuning and fetching are two requests: the tune reply is only checked for success, and the
    // tracks come with this second one, which parsePlaylist() writes into m_playlist.
    requestPlaylist(radioUrl(QStringLiteral("radio/xspf.php?sk=") + LastFMSession::radioSessionId()
                             + QStringLiteral("&discovery=0&desktop=1.5.2.38918&time=")
                             + QString::number(QT_EXT::clock().toSecsSinceEpoch())));
}

void LastFMParser::requestPlaylist(const QString &url)
{
    if (m_playlistRequest != 0)
        return;
    reportStatus(StatusRefreshing);
    m_playlistRequest = m_http->get(url, false);
}

void LastFMParser::parsePlaylist(const QString &reply)
{
    if (!m_playlist)
        return;
    // The records are emptied, not removed, so pointers to them stay valid and they are used
    // again. A list of five that does not grow, with three tracks in the reply, ends with three
    // filled and two empty records, which unplayedCount() and remainingSongs() leave out.
    for (int i = 0; i < m_playlist->count(); ++i)
        m_playlist->at(i)->clear();
    QT_EXT::QtTextParse text(reply);
    for (int j = 0;; ++j) {
        if (j >= m_playlist->count() && !m_growPlaylist)
            break;
        if (text.indexOf(QStringLiteral("<track>")) < 0)
            break;
        text.skipPast(QStringLiteral("<track>"), true, true);
        const QString blockText = text.readUntil(QStringLiteral("</track>"), true);
        if (blockText.isEmpty())
            break;
        if (j >= m_playlist->count())
            m_playlist->add(new BASS::Song);
        QT_EXT::QtTextParse block(blockText);
        BASS::Song *song = m_playlist->at(j);
        block.rewind();
        song->setLocation(block.getElementText(QStringLiteral("location")));
        song->setArtist(decodedElement(block, QStringLiteral("creator")));
        song->setTitle(decodedElement(block, QStringLiteral("title")));
        const QString auth = decodedElement(block, QStringLiteral("lastfm:trackauth"));
        if (!auth.isEmpty())
            song->setTrackAuth(auth);
        block.rewind();
        bool ok = false;
        // Milliseconds become whole seconds, the rest cut off: 215999 gives 215. Text that is no
        // number, zero or a negative value leaves the duration as clear() left it.
        const qint64 ms = block.getElementText(QStringLiteral("duration")).trimmed().toLongLong(&ok, 10);
        if (ok && ms > 0)
            song->setDuration(int(ms / 1000));
        song->setAlbum(decodedElement(block, QStringLiteral("album")));
        block.rewind();
        song->setImageUrl(block.getElementText(QStringLiteral("image")));
    }
    // Sent even if no track was found, so a listener may meet an empty list or only empty records.
    Q_EMIT signal_tracksReady();
}
