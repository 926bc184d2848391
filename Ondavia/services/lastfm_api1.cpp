/*
 * Sends a song action to last.fm as an XML-RPC call and tells the user the outcome in a message
 * box. The public actions differ only in the method name they give to sendRequest, which builds
 * the call, posts it and notes the request id in m_pending under a key of song and method.
 * slot_Ready finds the key by the id, frees the action and passes a good answer to parseReply.
 * While a key is noted, the same action for the same song is refused.
 */
#include "services/lastfm_api1.h"

#include "core/mainwindowapi.h"
#include "services/lastfmparser.h"
#include "settings/md5.h"

#include "messageboxes.h"
#include "qtextparse.h"
#include "song.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QUrl>

namespace {

// The ampersand must go first, or it would escape the ampersands of the other replacements: "A<B"
// would end as "A&amp;lt;B" instead of "A&lt;B".
QString escaped(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return text;
}

// The value goes in as it stands, so outside text must pass through escaped first.
QString param(const QString &value)
{
    return QStringLiteral("<param><value><string>") + value + QStringLiteral("</string></value></param>");
}

} // namespace

// m_http is a child object, so Qt deletes it along with this one.
LastFM_API1::LastFM_API1(QObject *parent)
    : QObject(parent)
    , m_http(new QT_EXT::QHttpExt(this))
{
    connect(m_http, &QT_EXT::QHttpExt::sig_Finished, this, &LastFM_API1::slot_Ready);
}

LastFM_API1::~LastFM_API1() = default;

void LastFM_API1::loveTrack(const QString &user, const QString &passwordMd5, const BASS::Song &song)
{
    sendRequest(QStringLiteral("loveTrack"), user, passwordMd5, song);
}

void LastFM_API1::banTrack(const QString &user, const QString &passwordMd5, const BASS::Song &song)
{
    sendRequest(QStringLiteral("banTrack"), user, passwordMd5, song);
}

void LastFM_API1::addTrackToUserPlaylist(const QString &user, const QString &passwordMd5, const BASS::Song &song)
{
    sendRequest(QStringLiteral("addTrackToUserPlaylist"), user, passwordMd5, song);
}

// The upper bound is exclusive: results run from 10000000 to 19000000, so they have eight digits
// and need no XML escaping.
QString LastFM_API1::newChallenge()
{
    return QString::number(QRandomGenerator::global()->bounded(10000000, 19000001));
}

// Gives "Artist - Title (loveTrack)", so loving and banning one song are separate actions. The
// fixed parts also keep the key from being empty, which slot_Ready relies on.
QString LastFM_API1::actionKey(const QString &method, const BASS::Song &song)
{
    return song.artist() + QStringLiteral(" - ") + song.title() + QStringLiteral(" (%1)").arg(method);
}

// The parameters carry no names, so their order matters: user, challenge, signature, artist,
// title. The signature is the MD5 of the password hash followed by the challenge, and the same
// challenge must be sent along so that the receiver can repeat the calculation.
QString LastFM_API1::buildMethodCall(const QString &method, const QString &user, const QString &challenge,
                                     const QString &passwordMd5, const BASS::Song &song)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><methodCall><methodName>") + method
        + QStringLiteral("</methodName><params>") + param(escaped(user)) + param(challenge)
        + param(md5Hex(passwordMd5 + challenge)) + param(escaped(song.artist())) + param(escaped(song.title()))
        + QStringLiteral("</params></methodCall>");
}

void LastFM_API1::sendRequest(const QString &method, const QString &user, const QString &passwordMd5,
                              const BASS::Song &song)
{
    const QString challenge = newChallenge();
    if (user.isEmpty() || passwordMd5.isEmpty()) {
        QT_EXT::msgInformation(tr("You must have a valid last.fm username and password."));
        return;
    }
    const QString key = actionKey(method, song);
    const QString body = buildMethodCall(method, user, challenge, passwordMd5, song);
    if (m_pending.contains(key)) {
        QT_EXT::msgInformation(tr("%1 was already called for this action.").arg(key));
        return;
    }
    const QString url = LastFMParser::radioUrl(QStringLiteral("1.0/rw/xmlrpc.php"));
    if (url.isEmpty()) {
        if (MainWindowApi *window = mainWindowApi())
            window->showMissingServiceAddress(QStringLiteral("LastFMRadioUrl"));
        return;
    }
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Content-Type", "text/xml");
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.0.7) "
                                       "Gecko/20060909 Firefox/1.5.0.7");
    const int id = m_http->post(request, body.toUtf8(), false);
    // Noted only when the request started; after a 0 the action stays free for another try.
    if (id != 0)
        m_pending.insert(key, id);
}

void LastFM_API1::slot_Ready(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    // A reverse lookup by value: an id that is not noted gives an empty key, and the answer is
    // ignored.
    const QString key = m_pending.key(info->id);
    if (key.isEmpty())
        return;
    // Answered or failed, the action is free again.
    m_pending.remove(key);
    if (info->error) {
        QT_EXT::msgCritical(Qt::convertFromPlainText(info->errorText));
        return;
    }
    parseReply(info->text);
}

// Success is judged by absence: a reply that is not blank and holds no fault element counts as
// done.
void LastFM_API1::parseReply(const QString &reply)
{
    if (reply.trimmed().isEmpty()) {
        QT_EXT::msgError(tr("The service sent no answer."));
        return;
    }
    if (!reply.contains(QLatin1String("<fault>"))) {
        QT_EXT::msgInformation(tr("Succeeded"));
        return;
    }
    QT_EXT::QtTextParse text(reply);
    // The fault text stands in the string element after the name faultString, so skipping past the
    // name first passes over string elements before it.
    text.skipPast(QStringLiteral("faultString"), true, true);
    text.skipPast(QStringLiteral("<string>"), true, true);
    QString fault = text.readUntil(QStringLiteral("</string>"), true);
    // Decoded before the lookup, so that the plain wording is the translation key; without a
    // translation that wording is shown unchanged.
    QT_EXT::decodeXmlEntities(fault);
    // The service's own words, shown as text whatever they hold.
    QT_EXT::msgError(
        Qt::convertFromPlainText(QCoreApplication::translate("LastFM_API1", fault.toUtf8().constData())));
}
