/*
 * Signs calls to the Last.fm service and sends them in two ways. The interactive calls go through
 * callSync(), which runs a download dialog and hands back the reply text for the caller to judge
 * or parse. scrobble() posts through m_http and returns at once; the finished slot later takes the
 * id out of m_pending. signedFields() prepares the fields on both paths. Loving a track, adding to
 * a playlist, tuning and scrobbling give up without a session key, so authorize() or
 * setSessionKey() has to come first. radioTune() leaves its result in m_tracks.
 */
#include "lastfm.h"

#include "desktophelpers.h"
#include "httpdownloaddlg.h"
#include "messageboxes.h"
#include "qtextparse.h"
#include "webserviceconfig.h"
#include "weblog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QXmlStreamReader>

namespace BASS {

LastFM::LastFM(const QString &apiKey, const QString &secretKey, QObject *parent)
    : QObject(parent)
    , m_http(new QT_EXT::QHttpExt(this))
{
    // The two keys fall back to the configured ones separately, so passing just an API key pairs
    // it with the configured secret.
    const WebServiceConfig &config = WebServiceConfig::global();
    m_apiKey = apiKey.isEmpty() ? config.lastFmApiKey : apiKey;
    m_secretKey = secretKey.isEmpty() ? config.lastFmSecret : secretKey;
    m_http->setUserAgent(QString::fromLatin1(clientAgent()));
    connect(m_http, &QT_EXT::QHttpExt::signal_Finished, this, &LastFM::slot_httpExt_Finished);
    m_grantQuestion = QStringLiteral("%1.\n\n%2.\n\n%3")
                          .arg(tr("You will need to allow this application to scrobble to your LastFM account"),
                               tr("A browser window will now open allowing you to grant access to this application"),
                               tr("Do you wish to continue?"));
    m_grantFinished = QStringLiteral("%1.").arg(tr("Click OK when you have finished"));
}

LastFM::~LastFM() = default;

QByteArray LastFM::clientAgent()
{
    return QByteArrayLiteral("NotMoz/5.0 (Windows; U; Windows NT 6.");
}

// Unlike in the constructor, empty strings are stored as they are; authorize() then refuses to
// start until both keys are set.
void LastFM::setKeys(const QString &apiKey, const QString &secretKey)
{
    m_apiKey = apiKey;
    m_secretKey = secretKey;
}

void LastFM::setGrantTexts(const QString &question, const QString &finished)
{
    m_grantQuestion = question;
    m_grantFinished = finished;
}

QString LastFM::serviceUrl()
{
    // A missing base address gives an empty string rather than a bare "/2.0"; callSync() and
    // scrobble() take that as the sign to send nothing.
    const QString base = WebServiceConfig::base(WebServiceConfig::global().lastFmServiceUrl);
    return base.isEmpty() ? QString() : base + QLatin1String("/2.0");
}

QString LastFM::authorizationUrl(const QString &token) const
{
    const QString base = WebServiceConfig::base(WebServiceConfig::global().lastFmWebUrl);
    if (base.isEmpty())
        return QString();
    // Both values are percent-encoded because a "&" or "=" inside one of them would otherwise end
    // or split its query field.
    return base + QLatin1String("/api/auth/?api_key=") + QString::fromLatin1(QUrl::toPercentEncoding(m_apiKey))
        + QLatin1String("&token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

// Names and values are joined without separators. With api_key=K, method=M and secret S the text
// is "api_keyKmethodMS". Capitals sort before small letters, so ChosenByUser comes ahead of
// api_key in a scrobble.
QString LastFM::signatureText(const Fields &fields, const QString &secret)
{
    // QMap orders its keys by character code, as the service wants.
    QString text;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        if (it.key() == QLatin1String("api_sig"))
            continue;
        text += it.key() + it.value();
    }
    return text + secret;
}

QString LastFM::signature(const Fields &fields, const QString &secret)
{
    // The digest is taken over the UTF-8 bytes, so non-ASCII names have to reach the service as
    // UTF-8 too, or the signatures differ.
    return QString::fromLatin1(
        QCryptographicHash::hash(signatureText(fields, secret).toUtf8(), QCryptographicHash::Md5).toHex());
}

// Works on its own copy of the fields, so the caller's map stays unsigned. The signature goes in
// last because it has to cover the other fields; one added or changed afterwards would make it
// wrong.
LastFM::Fields LastFM::signedFields(const QString &method, Fields fields, bool withSession) const
{
    fields.insert(QStringLiteral("method"), method);
    fields.insert(QStringLiteral("api_key"), m_apiKey);
    if (withSession && !m_sessionKey.isEmpty())
        fields.insert(QStringLiteral("sk"), m_sessionKey);
    fields.remove(QStringLiteral("api_sig"));
    fields.insert(QStringLiteral("api_sig"), signature(fields, m_secretKey));
    return fields;
}

bool LastFM::askQuestion(QWidget *parent, const QString &text)
{
    return QT_EXT::msgQuestionYesNo(text, QString(), parent) == 0x4000;
}

void LastFM::showInformation(QWidget *parent, const QString &text)
{
    QT_EXT::msgInformation(text, QString(), parent);
}

void LastFM::showReport(QWidget *parent, QSystemTrayIcon *tray, const QString &title, const QString &text)
{
    if (tray)
        tray->showMessage(title, text, QSystemTrayIcon::Information, 10000);
    else
        showInformation(parent, text);
}

void LastFM::openBrowser(const QString &url)
{
    QT_EXT::openUrl(url);
}

QString LastFM::callSync(QWidget *parent, const Fields &fields, bool modal, bool withAgent, bool *accepted)
{
    // Cleared before the first return, so a caller that reuses its flag, as authorize() does, does
    // not see the value of an earlier call.
    if (accepted)
        *accepted = false;
    const QString url = serviceUrl();
    if (url.isEmpty())
        return QString();
    QT_EXT::HttpDownloadDlg dialog(parent);
    if (withAgent)
        dialog.client().setUserAgent(QString::fromLatin1(clientAgent()));
    dialog.setShowErrors(modal);
    dialog.setRequest(url, fields, true);
    const int result = dialog.execDownload(modal);
    if (accepted)
        *accepted = result == 1;
    // The text is returned even when the call was not accepted, so reportedCall() can show what
    // the service answered.
    return dialog.responseText();
}

bool LastFM::reportedCall(QWidget *parent, const QString &method, const Fields &fields, const QString &artist,
                          const QString &title, const QString &reportTitle, QSystemTrayIcon *tray)
{
    bool accepted = false;
    const QString reply = callSync(parent, signedFields(method, fields, true), false, true, &accepted);
    QString report;
    bool ok;
    // The reply text outranks the transfer result: text without status="ok" is a failure, and text
    // with it is a success even if the dialog did not accept. The transfer result decides only
    // when the reply is empty.
    if (!accepted && reply.isEmpty()) {
        // Nothing came back at all: that is no success.
        ok = false;
        report = tr("The request failed");
    } else if (!reply.isEmpty() && !reply.contains(QLatin1String("status=\"ok\""))) {
        ok = false;
        report = reply;
    } else {
        ok = true;
        report = artist + QLatin1String(" - ") + title + QLatin1Char('\n') + tr("Succeeded");
    }
    showReport(parent, tray, reportTitle, report);
    return ok;
}

bool LastFM::loveTrack(QWidget *parent, const QString &artist, const QString &title, QSystemTrayIcon *tray)
{
    if (artist.isEmpty() || title.isEmpty() || m_sessionKey.isEmpty())
        return false;
    Fields fields;
    fields.insert(QStringLiteral("artist"), artist);
    fields.insert(QStringLiteral("track"), title);
    return reportedCall(parent, QStringLiteral("track.love"), fields, artist, title, tr("Love Track"), tray);
}

bool LastFM::addTrackToPlaylist(QWidget *parent, const QString &playlistId, const QString &track,
                                QSystemTrayIcon *tray)
{
    // Only a hyphen with a blank on both sides splits, so "A-b - C" gives artist "A-b" and title
    // "C". A text without such a separator is refused before anything is sent.
    const QStringList parts = track.split(QStringLiteral(" - "));
    if (parts.size() < 2)
        return false;
    return addTrackToPlaylist(parent, playlistId, parts.at(0).trimmed(), parts.at(1).trimmed(), tray);
}

bool LastFM::addTrackToPlaylist(QWidget *parent, const QString &playlistId, const QString &artist,
                                const QString &title, QSystemTrayIcon *tray)
{
    if (artist.isEmpty() || title.isEmpty() || playlistId.isEmpty() || m_sessionKey.isEmpty())
        return false;
    Fields fields;
    fields.insert(QStringLiteral("artist"), artist);
    fields.insert(QStringLiteral("track"), title);
    fields.insert(QStringLiteral("playlistID"), playlistId);
    return reportedCall(parent, QStringLiteral("playlist.addTrack"), fields, artist, title, tr("Add to playlist"),
                        tray);
}

void LastFM::scrobble(const QString &artist, const QString &title, bool chosenByUser)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]{}#%_]"));
    // Unfit names are dropped silently, with no report and no change to lastError(); a title such
    // as "Song #1" is held back because of its "#".
    if (m_sessionKey.isEmpty() || artist.isEmpty() || title.isEmpty()
        || artist.contains(QLatin1String("http://")) || title.contains(QLatin1String("www."))
        || artist.contains(forbidden) || title.contains(forbidden))
        return;
    const QString url = serviceUrl();
    if (url.isEmpty())
        return;
    Fields fields;
    fields.insert(QStringLiteral("artist"), artist);
    fields.insert(QStringLiteral("track"), title);
    fields.insert(QStringLiteral("ChosenByUser"), chosenByUser ? QStringLiteral("1") : QStringLiteral("0"));
    fields.insert(QStringLiteral("timestamp"), QString::number(QDateTime::currentSecsSinceEpoch()));
    const int id = m_http->post(url, signedFields(QStringLiteral("track.scrobble"), fields, true));
    if (id != 0)
        m_pending.insert(id, RequestScrobble);
}

void LastFM::slot_httpExt_Finished(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    // Removed on failure as well as on success, or pendingCount() would go on counting ended
    // requests. m_lastError keeps the latest failure, as a later success does not clear it.
    m_pending.remove(info->id);
    if (info->error) {
        m_lastError = info->errorText;
        qCDebug(lcLastFm) << "request failed:" << info->errorText;
    }
}

bool LastFM::getUserPlaylists(QWidget *parent, const QString &user, PlaylistList &list)
{
    if (user.isEmpty())
        return false;
    Fields fields;
    fields.insert(QStringLiteral("user"), user);
    bool accepted = false;
    const QString reply =
        callSync(parent, signedFields(QStringLiteral("user.getPlaylists"), fields, false), false, true, &accepted);
    // Failing here leaves the caller's list as it was. Past this point the parser clears it first,
    // so a true result does not promise that the list has entries.
    if (!accepted && reply.isEmpty())
        return false;
    parseUserPlaylists(reply, list);
    return true;
}

bool LastFM::radioTune(QWidget *parent, const QString &stationUrl)
{
    if (m_sessionKey.isEmpty() || stationUrl.isEmpty())
        return false;
    Fields fields;
    fields.insert(QStringLiteral("station"), stationUrl);
    // The first call selects the station for the session, the second fetches its tracks. The first
    // reply is tested only for being there, and m_tracks keeps its old content until a second
    // reply arrives.
    QString reply = callSync(parent, signedFields(QStringLiteral("radio.tune"), fields, true), false, true, nullptr);
    if (reply.isEmpty())
        return false;
    reply = callSync(parent, signedFields(QStringLiteral("radio.getPlaylist"), Fields(), true), false, true, nullptr);
    if (reply.isEmpty())
        return false;
    parsePlaylist(reply);
    // A reply without tracks is shown to the user as it came, since its text is the only hint at
    // hand of why there is nothing to play.
    if (m_tracks.isEmpty()) {
        showInformation(parent, reply);
        return false;
    }
    return true;
}

bool LastFM::tuneGlobalTag(QWidget *parent, const QString &tag)
{
    if (tag.isEmpty())
        return false;
    return radioTune(parent, QStringLiteral("lastfm://globaltags/%1").arg(tag));
}

bool LastFM::tuneSimilarArtists(QWidget *parent, const QString &artist)
{
    if (artist.isEmpty())
        return false;
    return radioTune(parent, QStringLiteral("lastfm://artist/%1/similarartists").arg(artist));
}

void LastFM::parsePlaylist(const QString &reply)
{
    m_tracks.clear();
    QXmlStreamReader reader(reply);
    QSharedPointer<TrackInfo> track;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringRef name = reader.name();
            if (name == QLatin1String("track")) {
                track = QSharedPointer<TrackInfo>::create(nullptr);
                continue;
            }
            // Elements outside a track are passed over, so a title of the playlist itself does not
            // end up in a track.
            if (!track)
                continue;
            if (name == QLatin1String("creator"))
                track->setArtist(reader.readElementText());
            else if (name == QLatin1String("title"))
                track->setTitle(reader.readElementText());
            else if (name == QLatin1String("location"))
                track->setUrl(reader.readElementText());
            else if (name == QLatin1String("image"))
                track->setPreview(reader.readElementText());
            else if (name == QLatin1String("duration"))
                track->setDuration(reader.readElementText());
        } else if (reader.isEndElement() && reader.name() == QLatin1String("track") && track) {
            // A track counts only once its end tag is read. XML that breaks off inside one ends
            // the loop with a reader error, which drops that track and keeps the finished ones.
            m_tracks.append(track);
            track.reset();
        }
    }
}

void LastFM::parseUserPlaylists(const QString &reply, PlaylistList &list)
{
    list.clear();
    QXmlStreamReader reader(reply);
    QSharedPointer<Playlist> current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringRef name = reader.name();
            // An entry starts at its id, not at the playlist element, so title and description are
            // taken only after an id, and a playlist without one is not listed.
            if (name == QLatin1String("id")) {
                current = QSharedPointer<Playlist>::create();
                current->id = reader.readElementText();
            } else if (current && name == QLatin1String("title")) {
                current->title = reader.readElementText();
            } else if (current && name == QLatin1String("description")) {
                current->description = reader.readElementText();
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("playlist") && current) {
            list.append(current);
            current.reset();
        }
    }
}

// On failure sessionKey and m_sessionKey both keep their old values; they are set together, only
// once a key has been read from the last reply.
bool LastFM::authorize(QWidget *parent, QString &sessionKey)
{
    if (m_apiKey.isEmpty() || m_secretKey.isEmpty()) {
        showInformation(parent, tr("No Last.fm API key is configured"));
        return false;
    }
    if (!askQuestion(parent, m_grantQuestion))
        return false;
    bool accepted = false;
    const QString tokenReply =
        callSync(parent, signedFields(QStringLiteral("auth.gettoken"), Fields(), false), true, false, &accepted);
    if (!accepted)
        return false;
    QT_EXT::QtTextParse parse(tokenReply);
    const QString token = parse.getElementText(QStringLiteral("token")).trimmed();
    if (token.isEmpty()) {
        showInformation(parent, tr("No token found"));
        return false;
    }
    const QString page = authorizationUrl(token);
    if (!page.isEmpty())
        openBrowser(page);
    showInformation(parent, m_grantFinished);

    Fields fields;
    fields.insert(QStringLiteral("token"), token);
    // The service turns the token into a session key only after the user has granted access on the
    // web page, so this call must stay behind the confirmation message.
    const QString sessionReply =
        callSync(parent, signedFields(QStringLiteral("auth.getSession"), fields, false), true, false, &accepted);
    if (!accepted)
        return false;
    parse.setText(sessionReply);
    const QString key = parse.getElementText(QStringLiteral("key")).trimmed();
    if (key.isEmpty()) {
        showInformation(parent, tr("No key found"));
        return false;
    }
    sessionKey = key;
    m_sessionKey = key;
    showInformation(parent, QStringLiteral("%1.").arg(tr("Access has been granted")));
    return true;
}

} // namespace BASS
