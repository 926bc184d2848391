/*
 * Queries Last.fm, a recommendation service and an audio-file search, and turns their XML or JSON
 * replies into lists of tracks, artists, albums and files. A query method prepares the artist
 * filter and the list it fills, then hands an address and a kind to startRequest. The kind travels
 * on the reply, and slot_downloadFinished uses it to pick the reader. Results stay in the members,
 * and signal_Ready tells the owner to look at them; signal_Failed carries the text of a failure.
 * An audio search without results is repeated with the next account.
 */
#include "streams/lastfmtracks.h"
#include "logcategories.h"
#include "boundedreply.h"

#include "core/mainwindowapi.h"
#include "settings/appsettings.h"
#include "settings/md5.h"
#include "settings/secretstore.h"
#include "settings/serviceaddresses.h"
#include "trackinfo.h"
#include "webserviceconfig.h"

#include "jsonvariant.h"
#include "qtextparse.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>

namespace {

// Each reply carries the kind it was sent for and whether it was aborted.
const char *const kKindProperty = "lastFMTracksKind";
// Set only by abort(). The time limit in startRequest stops a reply without this mark, so a
// timeout is still handled as a failed request.
const char *const kAbortedProperty = "lastFMTracksAborted";

// Text that isn't a whole number gives 0, and so does a missing attribute: " 12 " is 12, "n/a" and
// "" are 0.
int toInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString decodedEntities(QString text)
{
    // The numeric apostrophe is replaced here before the general decoder runs: "Don&#39;t" becomes
    // "Don't".
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    QT_EXT::decodeXmlEntities(text);
    return text;
}

// Quotes are escaped as well as angle brackets and ampersands, so the result can stand inside a
// double-quoted attribute, as albumsHtml needs.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Stores the address of one image element by its size attribute. Other sizes are read and dropped.
void readImage(QXmlStreamReader &reader, QString &small, QString &medium, QString &large)
{
    // The attribute must be read first: readElementText moves the reader on to the end tag, where
    // the attributes are gone.
    const QString size = reader.attributes().value(QLatin1String("size")).toString();
    const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
    if (size == QLatin1String("small"))
        small = text;
    else if (size == QLatin1String("medium"))
        medium = text;
    else if (size == QLatin1String("large"))
        large = text;
}

} // namespace

LastFMTracks::LastFMTracks(QObject *parent) : QObject(parent)
{
    // Seeds the generator that loadApiAccounts draws its weights from, so this has to come first.
    // The generator is shared by the whole process.
    std::srand(uint(QDateTime::currentSecsSinceEpoch()));
    loadApiAccounts();
}

LastFMTracks::~LastFMTracks()
{
    // A reply still running goes unread with its client.
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    // Stopping a reply can emit finished at once. With the manager disconnected above, that no
    // longer calls a slot of an object being destroyed.
    abort();
}

// Encodes everything except letters, digits and "-", ".", "_", "~": "AC/DC & co" becomes
// "AC%2FDC%20%26%20co". Braces are encoded too, so encoded text can't contain a placeholder such
// as {1}. A "-" stays, which is why albumsHtml replaces it separately.
QString LastFMTracks::encode(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// ---- the audio-search accounts ---------------------------------------------

QString LastFMTracks::storedAudioSearchAccounts()
{
    AppSettings &settings = AppSettings::instance();
    const QString stored = settings.GetAudioSearchAccounts();
    if (stored.isEmpty())
        return QString();
    const QString key = QStringLiteral("AudioSearchAccounts");
    // A protected value that can't be opened counts as no accounts.
    if (SecretStore::isProtected(stored))
        return SecretStore::instance().unprotect(key, stored).value_or(QString());
    // Typed in clear into the file: used, and kept protected from now on.
    const QString sealed = SecretStore::instance().protect(key, stored);
    // When protecting gives nothing, the setting keeps its present text; the accounts are used in
    // either case.
    if (!sealed.isEmpty())
        settings.SetAudioSearchAccounts(sealed);
    return stored;
}

// Empty text clears the setting. The name given to protect must be the one
// storedAudioSearchAccounts uses to open the value. The list in memory doesn't change until
// loadApiAccounts runs again.
void LastFMTracks::storeAudioSearchAccounts(const QString &plain)
{
    AppSettings::instance().SetAudioSearchAccounts(
        plain.isEmpty() ? QString() : SecretStore::instance().protect(QStringLiteral("AudioSearchAccounts"), plain));
}

// Reads accounts separated by a newline or ";", each as member:application:secret, and puts them
// in random order.
void LastFMTracks::loadApiAccounts()
{
    m_apiAccounts.clear();
    const QStringList lines = storedAudioSearchAccounts().split(QRegularExpression(QStringLiteral("[\\n;]")),
                                                                Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList parts = line.trimmed().split(QLatin1Char(':'));
        // Exactly three non-empty parts are required, so "7:12:abc" is taken, while "7:12" and
        // "7:12:a:b" are skipped. A secret therefore can't contain a colon.
        if (parts.size() != 3 || parts.at(0).isEmpty() || parts.at(1).isEmpty() || parts.at(2).isEmpty())
            continue;
        auto account = QSharedPointer<ApiAccount>::create();
        // A random weight from 0 to 98. Sorting by it spreads the searches over the accounts from
        // one start to the next; equal weights keep the order of the setting.
        account->weight = std::rand() % 99;
        account->memberId = parts.at(0);
        account->appId = parts.at(1);
        account->appSecret = parts.at(2);
        m_apiAccounts.append(account);
    }
    std::stable_sort(m_apiAccounts.begin(), m_apiAccounts.end(),
                     [](const QSharedPointer<ApiAccount> &a, const QSharedPointer<ApiAccount> &b) {
                         return a->weight < b->weight;
                     });
}

const LastFMTracks::ApiAccount *LastFMTracks::chooseApiAccount()
{
    // The accounts are tried in weight order, one after an empty answer of
    // the one before, without asking the user.
    if (m_apiIndex < 0)
        m_apiIndex = 0;
    // An index at the end of the list means that every account has been tried, or that there are
    // none. The returned pointer belongs to m_apiAccounts and lasts until the accounts are loaded
    // again.
    if (m_apiIndex >= m_apiAccounts.size())
        return nullptr;
    return m_apiAccounts.at(m_apiIndex).data();
}

// ---- requests ---------------------------------------------------------------

QString LastFMTracks::lastFmBase()
{
    return BASS::WebServiceConfig::base(BASS::WebServiceConfig::global().lastFmServiceUrl);
}

// Fills a path template: %1 takes the API key and {0} the encoded text, so "tag={0}" with "hip
// hop" gives "tag=hip%20hop". A {1} is left for the caller. Without a service address the result
// is empty, which startRequest reports as a missing setting.
QString LastFMTracks::lastFmUrl(const QString &templ, const QString &text) const
{
    if (lastFmBase().isEmpty())
        return QString();
    // The key goes in first: the encoded text itself holds "%" sequences.
    QString path = templ.arg(encode(BASS::WebServiceConfig::global().lastFmApiKey));
    path.replace(QLatin1String("{0}"), encode(text));
    return lastFmBase() + path;
}

// Sends one query. An asynchronous call returns once the request is under way. Otherwise a local
// event loop runs until the reply has been read, so the results are in the members on return.
// Other events are handled during that wait, and slots may call into this object.
void LastFMTracks::startRequest(const QString &url, int kind, bool asynchronous)
{
    // A service without an address is asked nothing; the user hears which
    // setting is missing.
    m_failure.clear();
    // Here the owner gets signal_Failed alone: neither signal_Started nor signal_Ready is emitted.
    if (url.isEmpty()) {
        ServiceAddresses::reportMissing(serviceKey(kind));
        fail(kind, QString());
        return;
    }
    m_kind = kind;
    if (!m_manager) {
        // Created with the first request. Its connection to slot_downloadFinished must exist
        // before the one that ends the wait below.
        m_manager = new QT_EXT::BoundedNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this, &LastFMTracks::slot_downloadFinished);
    }
    emit signal_Started(kind);

    // The address is already percent-encoded; fromEncoded keeps it from being encoded a second
    // time.
    QNetworkRequest request(QUrl::fromEncoded(url.toUtf8()));
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    if (!reply)
        return;
    // The kind is kept on the reply because m_kind already belongs to the next request when two
    // overlap.
    reply->setProperty(kKindProperty, kind);
    // Only the latest reply is remembered, so abort() reaches that one. An earlier reply still
    // running is read when it finishes.
    m_reply = reply;
    if (asynchronous)
        return;

    // The wait ends when this reply has been read, or after the limit (the
    // reply is then aborted and read as such).
    QEventLoop loop;
    QPointer<QNetworkReply> waited = reply;
    connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Slots run in the order they were connected, so slot_downloadFinished has read the reply
    // before the loop is told to quit. Replies of other requests don't end the wait. The loop is
    // the context object, so the connection goes when the wait is over.
    connect(m_manager, &QNetworkAccessManager::finished, &loop, [&loop, waited](QNetworkReply *done) {
        if (done == waited)
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    // The timer is local and dies with this call, so it can't stop a later request. The guarded
    // pointer covers a reply that was deleted meanwhile.
    connect(&limit, &QTimer::timeout, this, [waited]() {
        if (waited)
            waited->abort();
    });
    limit.start(WaitLimitMs);
    if (!reply->isFinished())
        loop.exec();
    if (m_reply == waited)
        m_reply = nullptr;
}

void LastFMTracks::abort()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // The member is cleared and the mark set before the reply is stopped, because stopping can run
    // slot_downloadFinished at once, and that slot reads the mark.
    m_reply = nullptr;
    reply->setProperty(kAbortedProperty, true);
    reply->abort();
}

// The single end of every request: reads the reply, picks the reader by kind and tells the owner.
// An empty audio search doesn't end here but goes on with the next account.
void LastFMTracks::slot_downloadFinished(QNetworkReply *reply)
{
    if (!reply)
        return;
    // Deferred, because the reply is still emitting the signal that led here.
    reply->deleteLater();
    if (m_reply == reply)
        m_reply = nullptr;
    const int kind = reply->property(kKindProperty).toInt();
    const bool aborted = reply->property(kAbortedProperty).toBool();
    const QString text = QString::fromUtf8(reply->readAll());
    const bool failed = reply->error() != QNetworkReply::NoError;

    // An aborted reply is neither read nor reported: the owner stopped it
    // (it may be in the middle of its own clean-up), and a later request's
    // results must not be mixed with it.
    if (aborted)
        return;
    // Two kinds go on in spite of an error. A failed audio search leaves an empty list and so
    // moves to the next account; for similar artists, whatever text arrived is read. The others
    // report the error and then signal_Ready, so a receiver waiting for the end hears of it.
    if (failed && kind != KindTrackFiles && kind != KindSimilarArtists) {
        qCDebug(lcEngine).noquote() << "List query failed:" << reply->url().toString() << reply->errorString();
        fail(kind, reply->errorString());
        emit signal_Ready(kind);
        return;
    }

    switch (kind) {
    case KindTopTracks:
    case KindPlaylist:
    case KindAlbumInfo:
        parseTracks(text, kind);
        break;
    case KindTrackFiles: {
        // Emptied for each attempt, so the test below sees this account's files only.
        m_trackFiles.clear();
        parseTrackFiles(QT_EXT::parseJson(text));
        if (!m_trackFiles.isEmpty()) {
            qCDebug(lcEngine) << "Found Track Files";
            break;
        }
        // With two accounts, an empty answer at index 0 moves to 1 and the search is repeated. An
        // empty answer at 1 moves to 2, which is past the end: the index returns to -1 and the
        // empty list is reported. A successful search leaves the index alone, so the next one
        // starts with the account that worked.
        if (m_apiIndex < m_apiAccounts.size())
            ++m_apiIndex;
        else
            m_apiIndex = -1;
        qCDebug(lcEngine) << "m_apiIndex: " << m_apiIndex << m_apiAccounts.size();
        if (m_apiIndex >= 0 && m_apiIndex < m_apiAccounts.size()) {
            QTimer::singleShot(RetryDelayMs, Qt::PreciseTimer, this, &LastFMTracks::slot_downloadTrackFiles);
            // No signal_Ready yet, since the search is still going on.
            return;
        }
        m_apiIndex = -1;
        break;
    }
    case KindSimilarArtists:
        parseArtists(text);
        break;
    case KindTopAlbums:
        parseAlbums(text);
        break;
    case KindTagTopArtists:
        parseTopArtists(text);
        break;
    default:
        break;
    }
    emit signal_Ready(kind);
}

QString LastFMTracks::serviceKey(int kind)
{
    switch (kind) {
    case KindPlaylist:
        return QStringLiteral("RecommendationServiceUrl");
    case KindTrackFiles:
        return QStringLiteral("AudioSearchUrl");
    default:
        return QStringLiteral("LastFMServiceUrl");
    }
}

// An empty error stands for a missing address, any other text for a service that couldn't be
// reached. The message is stored before the signal, so receivers can read it from the object too.
void LastFMTracks::fail(int kind, const QString &error)
{
    const QString key = serviceKey(kind);
    m_failure = error.isEmpty() ? ServiceAddresses::noticeText(key) : ServiceAddresses::unreachableText(key, error);
    emit signal_Failed(kind, m_failure);
}

// For a reply that arrived but broke off or was malformed. Entries completed before the error stay
// in the list, and signal_Ready still follows from slot_downloadFinished.
void LastFMTracks::failRead(int kind, const QString &error)
{
    m_failure = tr("The reply from %1 could not be read in full: %2.")
                    .arg(ServiceAddresses::describe(serviceKey(kind)), error);
    emit signal_Failed(kind, m_failure);
}

// ---- Last.fm queries --------------------------------------------------------

void LastFMTracks::getTagTopArtists(const QString &tag, bool asynchronous)
{
    if (tag.isEmpty())
        return;
    m_artistFilter.clear();
    startRequest(lastFmUrl(QStringLiteral("/2.0/?method=tag.gettopartists&tag={0}&limit=50&api_key=%1"), tag),
                 KindTagTopArtists, asynchronous);
}

void LastFMTracks::getTagTopTracks(const QString &tag, bool asynchronous)
{
    if (tag.isEmpty())
        return;
    // A tag's tracks are of every artist: no artist filter.
    m_artistFilter.clear();
    // Emptied before sending, so a failed query leaves no tracks of the previous one.
    m_tracks.clear();
    startRequest(lastFmUrl(QStringLiteral("/2.0/?method=tag.gettoptracks&tag={0}&limit=100&api_key=%1"), tag),
                 KindTopTracks, asynchronous);
}

void LastFMTracks::getArtistTopTracks(const QString &artist, bool asynchronous)
{
    if (artist.isEmpty())
        return;
    // The reader compares each track's artist with this name and leaves out the tracks of others.
    m_artistFilter = artist;
    m_tracks.clear();
    startRequest(
        lastFmUrl(QStringLiteral("/2.0/?method=artist.gettoptracks&artist={0}&limit=100&api_key=%1"), artist),
        KindTopTracks, asynchronous);
}

void LastFMTracks::getSimilarArtists(const QString &artist, bool asynchronous)
{
    if (artist.isEmpty())
        return;
    m_artistFilter = artist;
    m_tracks.clear();
    startRequest(
        lastFmUrl(QStringLiteral("/2.0/?method=artist.getsimilar&artist={0}&limit=100&api_key=%1"), artist),
        KindSimilarArtists, asynchronous);
}

void LastFMTracks::getArtistTopAlbums(const QString &artist, bool asynchronous)
{
    if (artist.isEmpty())
        return;
    m_albums.clear();
    QString url = lastFmUrl(QStringLiteral("/2.0/?method=artist.gettopalbums&artist={0}&api_key=%1&limit={1}"), artist);
    // {1} can be filled after {0}, because an encoded artist name contains no braces that could be
    // taken for it.
    if (!url.isEmpty())
        url.replace(QLatin1String("{1}"), QStringLiteral("15"));
    startRequest(url, KindTopAlbums, asynchronous);
}

void LastFMTracks::getAlbumInfoByMbid(const QString &mbid, bool asynchronous)
{
    if (mbid.isEmpty())
        return;
    m_tracks.clear();
    // The id is encoded too: it comes from a reply or a link.
    startRequest(lastFmUrl(QStringLiteral("/2.0/?method=album.getinfo&api_key=%1&mbid={0}"), mbid), KindAlbumInfo,
                 asynchronous);
}

void LastFMTracks::getAlbumInfo(const QString &artist, const QString &album, bool asynchronous)
{
    // Only the album name is required; an empty artist is sent as an empty parameter. The artist
    // filter isn't touched, which is why parseTracks ignores it for album queries.
    if (album.isEmpty())
        return;
    m_tracks.clear();
    QString url = lastFmUrl(QStringLiteral("/2.0/?method=album.getinfo&api_key=%1&artist={0}&album={1}"), artist);
    if (!url.isEmpty())
        url.replace(QLatin1String("{1}"), encode(album));
    startRequest(url, KindAlbumInfo, asynchronous);
}

// ---- recommendation-service playlists ------------------------------------------

void LastFMTracks::getDescriptionPlaylist(const QString &description, bool asynchronous)
{
    if (description.isEmpty())
        return;
    const QString base = BASS::WebServiceConfig::base(AppSettings::instance().GetRecommendationServiceUrl());
    // Tested before the path is added: an empty base plus a path is no longer empty, and
    // startRequest wouldn't notice the missing address. The tracks already listed stay, since the
    // list is cleared only below.
    if (base.isEmpty()) {
        // Nothing is sent; the owner hears which address is missing.
        startRequest(QString(), KindPlaylist, asynchronous);
        return;
    }
    // Songs of every artist: the description carries no artist filter.
    m_artistFilter.clear();
    m_tracks.clear();
    QString path = QStringLiteral("/api/v4/playlist/static?api_key=") + encode(AppSettings::instance().GetRecommendationApiKey())
        + QStringLiteral("&description={0}&style={0}&format=xml&results=100&type=artist-description");
    // The placeholder occurs twice, so the description is sent both as description and as style.
    path.replace(QLatin1String("{0}"), encode(description));
    startRequest(base + path, KindPlaylist, asynchronous);
}

void LastFMTracks::getArtistRadioPlaylist(const QString &artist, bool asynchronous)
{
    if (artist.isEmpty())
        return;
    const QString base = BASS::WebServiceConfig::base(AppSettings::instance().GetRecommendationServiceUrl());
    if (base.isEmpty()) {
        // Nothing is sent; the owner hears which address is missing.
        startRequest(QString(), KindPlaylist, asynchronous);
        return;
    }
    // The filter acts on track elements only; parseTracks takes song elements whatever their
    // artist.
    m_artistFilter = artist;
    m_tracks.clear();
    QString path = QStringLiteral("/api/v4/playlist/static?api_key=") + encode(AppSettings::instance().GetRecommendationApiKey())
        + QStringLiteral("&artist={0}&format=xml&results=100&type=artist-radio");
    path.replace(QLatin1String("{0}"), encode(artist));
    startRequest(base + path, KindPlaylist, asynchronous);
}

// ---- audio-file search ------------------------------------------------------------

void LastFMTracks::searchTrackFiles(const QString &query, bool asynchronous)
{
    if (query.isEmpty())
        return;
    // Emitted before anything is checked, and again by startRequest when a query is really sent,
    // so a receiver must accept it more than once per search.
    emit signal_Started(KindTrackFiles);
    // Pending events run here and may change this object, so the address and the account are
    // looked up only afterwards.
    QCoreApplication::processEvents();
    const QString base = BASS::WebServiceConfig::base(AppSettings::instance().GetAudioSearchUrl());
    if (base.isEmpty()) {
        m_failure.clear();
        ServiceAddresses::reportMissing(QStringLiteral("AudioSearchUrl"));
        fail(KindTrackFiles, QString());
        // Unlike a missing address in startRequest, this failure is followed by signal_Ready.
        emit signal_Ready(KindTrackFiles);
        return;
    }
    const ApiAccount *account = chooseApiAccount();
    if (!account) {
        // Without any account the search cannot start: said, not an empty list.
        if (m_apiAccounts.isEmpty()) {
            m_failure = tr("The audio file search has no account (\"AudioSearchAccounts\" in the settings file, "
                           "one \"member:application:secret\" per line): no track file is found.");
            emit signal_Failed(KindTrackFiles, m_failure);
        }
        // Back to the start, so that the next search begins with the first account again.
        m_apiIndex = -1;
        emit signal_Ready(KindTrackFiles);
        return;
    }
    // The signature covers exactly the text that is sent, as UTF-8.
    const QString signed_ = account->memberId + QStringLiteral("api_id=") + account->appId
        + QStringLiteral("count=10format=jsonmethod=audio.searchq=") + query + QStringLiteral("sort=2test_mode=1")
        + account->appSecret;
    const QString signature = md5Hex(signed_);
    const QString url = base + QStringLiteral("/api.php?api_id=") + account->appId
        + QStringLiteral("&method=audio.search&format=json&sig=") + signature
        + QStringLiteral("&sort=2&test_mode=1&count=10&q=") + encode(query);
    // Kept for slot_downloadTrackFiles, which repeats the search with the next account.
    m_query = query;
    qCDebug(lcEngine).noquote() << "Audio search:" << base + QStringLiteral("/api.php?api_id=") + account->appId << "...";
    startRequest(url, KindTrackFiles, asynchronous);
}

void LastFMTracks::slot_downloadTrackFiles()
{
    // Runs from a timer with no caller waiting, hence asynchronous. The account comes from
    // m_apiIndex, already moved on.
    searchTrackFiles(m_query, true);
}

// Walks the JSON value to any depth, so files are found wherever the reply nests them. Values that
// are neither list nor map end the descent.
void LastFMTracks::parseTrackFiles(const QVariant &value)
{
    if (value.type() == QVariant::List) {
        for (const QVariant &item : value.toList())
            parseTrackFiles(item);
        return;
    }
    if (value.type() != QVariant::Map)
        return;
    // A QVariantMap is walked in key order, not in the order of the reply. "artist" and
    // "artist_name" sort before "duration", "title" and "url", so the record exists by the time
    // its other fields come. A new field whose key sorts before "artist" would be skipped by the
    // test on current.
    const QVariantMap map = value.toMap();
    TrackFile *current = nullptr;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QVariant &field = it.value();
        if (field.type() == QVariant::List || field.type() == QVariant::Map) {
            // A nested value starts with no current record of its own, so its fields can't end up
            // in the file of the outer map.
            parseTrackFiles(field);
            continue;
        }
        if (!field.canConvert<QString>())
            continue;
        const QString text = decodedEntities(field.toString());
        const QString &key = it.key();
        if (key == QLatin1String("artist") || key == QLatin1String("artist_name")) {
            auto file = QSharedPointer<TrackFile>::create();
            file->artist = text;
            m_trackFiles.append(file);
            current = file.data();
        } else if (!current) {
            continue;
        } else if (key == QLatin1String("title")) {
            current->title = text;
        } else if (key == QLatin1String("duration")) {
            current->duration = toInt(text);
        } else if (key == QLatin1String("url")) {
            current->url = text;
        }
    }
}

// Finds the first file whose artist and title both occur in the text, case ignored: "ABBA -
// Waterloo (live)" finds Abba and Waterloo. An empty title occurs in any text, so such an entry
// matches by artist alone. Without a match the first file is returned, so a result isn't proof of
// a match; null means an empty list.
const LastFMTracks::TrackFile *LastFMTracks::findTrackFile(const QString &text) const
{
    for (const auto &file : m_trackFiles) {
        if (text.contains(file->artist, Qt::CaseInsensitive) && text.contains(file->title, Qt::CaseInsensitive))
            return file.data();
    }
    return m_trackFiles.isEmpty() ? nullptr : m_trackFiles.first().data();
}

const LastFMTracks::TrackFile *LastFMTracks::trackFileAt(int index) const
{
    return index >= 0 && index < m_trackFiles.size() ? m_trackFiles.at(index).data() : nullptr;
}

void LastFMTracks::appendTrackFiles(QList<const TrackFile *> &out) const
{
    // The pointers still belong to this object and end with the next audio-search reply or
    // clear().
    for (const auto &file : m_trackFiles)
        out.append(file.data());
}

// ---- readers ---------------------------------------------------------------------

bool LastFMTracks::admitsArtist(const QString &artist) const
{
    // Whole names only, case ignored: "Big Band" is not "Big Band Orchestra".
    return m_artistFilter.isEmpty() || m_artistFilter.compare(artist.trimmed(), Qt::CaseInsensitive) == 0;
}

// Stores a copy, so the caller may reuse or delete its own record.
void LastFMTracks::insertTrack(int key, const Track &track)
{
    m_tracks.insert(key, QSharedPointer<Track>::create(track));
}

// Reads track and song lists as well as album details in one pass. entry is the open track or
// song, null outside of one, and inArtist tells whether the reader is inside that entry's artist.
// Names and artists outside an entry describe the album itself. An entry is stored only at its end
// tag, so one that breaks off is not listed.
void LastFMTracks::parseTracks(const QString &text, int kind)
{
    QXmlStreamReader reader(text);
    QScopedPointer<Track> entry;
    bool inArtist = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartDocument())
            continue;
        if (reader.isStartElement()) {
            // A reference into the reader's own buffer: it must not be used again once
            // readElementText has moved the reader.
            const QStringRef name = reader.name();
            if (name == QLatin1String("track") || name == QLatin1String("song")) {
                entry.reset(new Track);
                inArtist = false;
                if (name == QLatin1String("track"))
                    entry->rank = toInt(reader.attributes().value(QLatin1String("rank")).toString());
            } else if (name == QLatin1String("name") || name == QLatin1String("title")) {
                const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                // The same element name serves three purposes, and the two states decide: the
                // artist's name, the track's name or the album title.
                if (entry && inArtist)
                    entry->artist.name = value;
                else if (entry)
                    entry->name = value;
                else
                    m_albumTitle = value;
            } else if (entry && name == QLatin1String("playcount")) {
                entry->playcount = toInt(reader.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (entry && name == QLatin1String("listeners")) {
                entry->listeners = toInt(reader.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (entry && (name == QLatin1String("id") || name == QLatin1String("url"))) {
                entry->url = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (entry && name == QLatin1String("image")) {
                readImage(reader, entry->imageSmall, entry->imageMedium, entry->imageLarge);
            } else if (name == QLatin1String("artist")) {
                // Inside an entry the artist is a container whose name and mbid children come as
                // elements of their own, so its text must not be consumed here. Outside, it is
                // plain text.
                if (entry)
                    inArtist = true;
                else
                    m_albumArtist = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (entry && name == QLatin1String("artist_name")) {
                entry->artist.name = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (name == QLatin1String("mbid")) {
                const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                if (entry && inArtist)
                    entry->artist.mbid = value;
            }
        } else if (reader.isEndElement()) {
            const QStringRef name = reader.name();
            if (name == QLatin1String("track") && entry) {
                // Album tracks bypass the filter, which may still hold the artist of an earlier
                // query.
                if (kind == KindAlbumInfo || admitsArtist(entry->artist.name))
                    insertTrack(entry->rank, *entry);
                entry.reset();
            } else if (name == QLatin1String("song") && entry) {
                // Songs carry no rank, so the present size is the key: 0, 1, 2 and so on in the
                // order of the reply, as the query emptied the list first.
                insertTrack(m_tracks.size(), *entry);
                entry.reset();
            } else if (name == QLatin1String("artist")) {
                inArtist = false;
            }
        }
    }
    if (reader.hasError())
        failRead(kind, reader.errorString());
}

// Stores each similar artist as a Track, with the artist's name in the track's name, so the
// position and list methods work for them too.
void LastFMTracks::parseArtists(const QString &text)
{
    QXmlStreamReader reader(text);
    QScopedPointer<Track> entry;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringRef name = reader.name();
            if (name == QLatin1String("artist")) {
                entry.reset(new Track);
                entry->rank = toInt(reader.attributes().value(QLatin1String("rank")).toString());
            } else if (!entry) {
                continue;
            } else if (name == QLatin1String("name") || name == QLatin1String("title")) {
                entry->name = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (name == QLatin1String("playcount")) {
                entry->playcount = toInt(reader.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (name == QLatin1String("listeners")) {
                entry->listeners = toInt(reader.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (name == QLatin1String("id") || name == QLatin1String("url")) {
                entry->url = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (name == QLatin1String("image")) {
                readImage(reader, entry->imageSmall, entry->imageMedium, entry->imageLarge);
            } else if (name == QLatin1String("artist_name")) {
                entry->artist.name = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("artist") && entry) {
            // artist.name is filled only from an artist_name element. Entries without one are
            // taken unfiltered; the filter would otherwise drop every artist other than the one
            // asked about.
            if (entry->artist.name.isEmpty() || admitsArtist(entry->artist.name))
                insertTrack(entry->rank, *entry);
            entry.reset();
        }
    }
}

// Appends to m_albums, which getArtistTopAlbums emptied. As in parseTracks, an artist container
// redirects the name that follows; an album is added at its end tag.
void LastFMTracks::parseAlbums(const QString &text)
{
    QXmlStreamReader reader(text);
    QSharedPointer<Album> album;
    bool inArtist = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringRef name = reader.name();
            if (name == QLatin1String("album")) {
                album = QSharedPointer<Album>::create();
                inArtist = false;
            } else if (name == QLatin1String("artist")) {
                inArtist = true;
            } else if (!album) {
                continue;
            } else if (name == QLatin1String("name") || name == QLatin1String("title")) {
                const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                (inArtist ? album->artist : album->name) = value;
            } else if (name == QLatin1String("url")) {
                album->url = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (name == QLatin1String("id")) {
                album->id = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (name == QLatin1String("mbid")) {
                const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                // An artist's mbid is read and dropped, since albumByMbid and the links of the
                // album page need the album's own.
                if (!inArtist)
                    album->mbid = value;
            } else if (name == QLatin1String("image")) {
                readImage(reader, album->imageSmall, album->imageMedium, album->imageLarge);
            }
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("artist")) {
                inArtist = false;
            } else if (reader.name() == QLatin1String("album") && album) {
                qCDebug(lcEngine).noquote() << "Adding album " << album->name;
                m_albums.append(album);
                album.reset();
            }
        }
    }
    if (reader.hasError())
        failRead(KindTopAlbums, reader.errorString());
}

void LastFMTracks::parseTopArtists(const QString &text)
{
    // Cleared here and not in the query, so the previous list stays until a new reply is read,
    // also when the request fails.
    m_topArtists.clear();
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        reader.readNext();
        // Every name or title counts, at whatever depth it stands.
        if (reader.isStartElement() && (reader.name() == QLatin1String("name") || reader.name() == QLatin1String("title")))
            m_topArtists.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    if (reader.hasError())
        failRead(KindTagTopArtists, reader.errorString());
}

// ---- positions and conversions --------------------------------------------------------

const LastFMTracks::Track *LastFMTracks::trackAt(int position)
{
    // position counts entries from 0 and is not a rank. A valid one also becomes the current
    // position; an invalid one gives null and leaves it as it was.
    if (position < 0 || position >= m_tracks.size())
        return nullptr;
    m_current = position;
    return (m_tracks.constBegin() + position).value().data();
}

const LastFMTracks::Track *LastFMTracks::nextTrack()
{
    // With three tracks and the current position 2, this asks for 3, gets null and stays at 2.
    // After clear() the position is 0, so the first track has to be taken with trackAt(0); this
    // would give the second.
    return trackAt(m_current + 1);
}

void LastFMTracks::setCurrentTrack(const Track *track)
{
    if (!track)
        return;
    // An entry of this list is found by itself: entries made from records
    // or playlists all share the rank -1, and the first of them would
    // bring the list back to its start. A copy is found by its rank.
    int position = 0;
    for (auto it = m_tracks.constBegin(); it != m_tracks.constEnd(); ++it, ++position) {
        if (it.value().data() == track) {
            m_current = position;
            return;
        }
    }
    // Counted anew, because the first pass left it at the end. If no rank matches either, the
    // current position stays.
    position = 0;
    for (auto it = m_tracks.constBegin(); it != m_tracks.constEnd(); ++it, ++position) {
        if (it.value()->rank == track->rank) {
            m_current = position;
            return;
        }
    }
}

// Covers the tracks, the files and the position; albums, top artists and the artist filter stay.
void LastFMTracks::clear()
{
    m_tracks.clear();
    m_trackFiles.clear();
    m_current = 0;
}

// The entries are shared, so the caller's list keeps them alive after this one is cleared.
void LastFMTracks::appendTracks(QList<QSharedPointer<Track>> &out) const
{
    for (const auto &track : m_tracks)
        out.append(track);
}

// Keyed by trackID: of two tracks with the same id the later one remains. toTrackInfoList keeps
// both, in list order.
void LastFMTracks::toTrackInfoMap(QMap<QString, QSharedPointer<BASS::TrackInfo>> &out) const
{
    for (const auto &track : m_tracks) {
        auto info = QSharedPointer<BASS::TrackInfo>::create();
        info->setName(track->artist.name + QStringLiteral(" - ") + track->name);
        out.insert(info->trackID(), info);
    }
}

void LastFMTracks::toTrackInfoList(QList<QSharedPointer<BASS::TrackInfo>> &out) const
{
    for (const auto &track : m_tracks) {
        auto info = QSharedPointer<BASS::TrackInfo>::create();
        info->setName(track->artist.name + QStringLiteral(" - ") + track->name);
        out.append(info);
    }
}

void LastFMTracks::loadTrackInfos(const QMap<QString, QSharedPointer<BASS::TrackInfo>> &tracks,
                                  const BASS::TrackInfo *start)
{
    // Without tracks not even start is added.
    if (tracks.isEmpty())
        return;
    // Keys run from 1 with start in front. If start is the second of three records, it gets 1, the
    // first gets 2 and the third gets 3. The present list isn't emptied here.
    int counter = 1;
    auto add = [this, &counter](const BASS::TrackInfo &info) {
        Track track;
        track.artist.name = info.artist();
        track.name = info.title();
        insertTrack(counter++, track);
    };
    if (start)
        add(*start);
    for (const auto &info : tracks) {
        // Compared by address, so start must be the object held in the map; a copy of it would be
        // listed twice.
        if (info.data() != start)
            add(*info);
    }
}

// ---- the album page -----------------------------------------------------------------------

const LastFMTracks::Album *LastFMTracks::albumByMbid(const QString &mbid) const
{
    for (const auto &album : m_albums) {
        if (album->mbid == mbid)
            return album.data();
    }
    return nullptr;
}

QString LastFMTracks::albumCaption() const
{
    // Both parts come from parseTracks, out of elements standing outside any track.
    if (m_albumArtist.isEmpty() && m_albumTitle.isEmpty())
        return QString();
    return m_albumArtist + QStringLiteral(" - ") + m_albumTitle;
}

// Fills the window's page template, or a bare page when there is none, with a grid of album covers
// that link to their tracks.
QString LastFMTracks::albumsHtml(int columns) const
{
    QString page = mainWindowApi() ? mainWindowApi()->pageShellTemplate() : QString();
    if (page.isEmpty())
        page = QStringLiteral("<html><body>{BODY}</body></html>");
    QString body;
    if (m_albums.isEmpty()) {
        body = tr("Nothing found");
    } else {
        // At least 1, because the loop advances by this number and would never end with 0.
        columns = qMax(1, columns);
        body = QStringLiteral("<table width=\"100%\" border=\"0\">");
        for (int first = 0; first < m_albums.size(); first += columns) {
            body += QStringLiteral("<table border=\"0\"><tr>");
            // Five albums in two columns give the rows 0-1, 2-3 and 4; the lower bound of the two
            // stops the last row at the end of the list.
            for (int i = first; i < qMin(first + columns, m_albums.size()); ++i) {
                const Album &album = *m_albums.at(i);
                // "-" inside a part is encoded, so the link splits only at
                // its own "-".
                const QString link = album.mbid.isEmpty()
                    ? QStringLiteral("vtr://album?") + encode(album.artist).replace(QLatin1String("-"), QLatin1String("%2D"))
                        + QLatin1Char('-') + encode(album.name).replace(QLatin1String("-"), QLatin1String("%2D"))
                    : QStringLiteral("vtr://album?") + album.mbid;
                const QString title = album.artist + QStringLiteral(" - ") + album.name + QStringLiteral(" - ")
                    + tr("Click for tracks");
                // Text from the reply is escaped before it enters the page, as a quote in an album
                // name would otherwise end the attribute.
                body += QStringLiteral("<td><a href=\"") + escaped(link) + QStringLiteral("\"><img src=\"")
                    + escaped(album.imageLarge) + QStringLiteral("\" width=\"96px\" height=\"96px\" title=\"")
                    + escaped(title) + QStringLiteral("\"/></a></td><td>") + escaped(album.name)
                    + QStringLiteral("</td>\n");
            }
            body += QStringLiteral("</tr></table>");
        }
        body += QStringLiteral("</table>");
    }
    page.replace(QLatin1String("{BODY}"), body);
    return page;
}
