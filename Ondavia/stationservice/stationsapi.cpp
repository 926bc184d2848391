/*
 * Starts searches on two directory clients and gathers what they report through signals. Every
 * search first passes beginSearch, which empties the results and raises the generation number, and
 * then hands its text or query to one client. Starts and finishes from both clients meet in
 * onRequestStarted and onRequestFinished, which keep a generation and a busy cursor per pair of
 * client and request id. Stations take a separate path into addResult, which drops repeated ids.
 * Comparing a request's generation with the current one decides whether its end is announced or
 * only tidied up.
 */
#include "stationsapi.h"

#include "shoutcastapi.h"

#include "busycursor.h"
#include "messageboxes.h"

#include "presets/preset.h"
#include "settings/serviceaddresses.h"
#include "station.h"

#include <QLatin1String>
#include <QRegularExpression>

namespace {

// This id is accepted as a start even when the client holds no request under it.
const int SyncStepId = BASS::BaseRadioAPI::CachedReplyId;

} // namespace

StationsAPI::StationsAPI(QObject *parent)
    : QObject(parent)
{
    connect(&m_api, &LumetraAPI::signal_presetFound, this, &StationsAPI::slot_presetFound);
    connect(&m_api, &BASS::BaseRadioAPI::signal_requestStarted, this, &StationsAPI::slot_lmAPIStarted);
    connect(&m_api, &BASS::BaseRadioAPI::signal_requestFinished, this, &StationsAPI::slot_lmAPIFinished);
    connect(&m_api, &BASS::BaseRadioAPI::signal_networkProgress, this, &StationsAPI::slot_APIProgress);
}

StationsAPI::~StationsAPI()
{
    // Nothing reported from here on reaches this object.
    m_api.disconnect(this);
    // This client is created without a parent, so it is deleted here; disconnecting first keeps
    // its destruction from calling back into this object.
    if (m_shoutcast) {
        m_shoutcast->disconnect(this);
        delete m_shoutcast;
        m_shoutcast = nullptr;
    }
    m_busyCursors.clear();
}

int StationsAPI::modeOfText(const QString &text, QString *term)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    // Covers a text without a colon (-1), one that starts with a colon (0) and web addresses,
    // whose colon is no prefix.
    if (colon < 1 || text.contains(QLatin1String("//"))) {
        if (term)
            *term = text;
        return ModeText;
    }
    if (term)
        *term = text.mid(colon + 1);
    // The colon is part of the compared prefix, and case counts: "c:Norway" gives ModeCountry and
    // "Norway". An unknown prefix is still cut from the term, so "abc:Norway" gives ModeText and
    // "Norway".
    const QString prefix = text.left(colon + 1);
    if (prefix == QLatin1String("country:") || prefix == QLatin1String("c:") || prefix == QLatin1String("state:")
        || prefix == QLatin1String("s:"))
        return ModeCountry;
    if (prefix == QLatin1String("genre:") || prefix == QLatin1String("g:"))
        return ModeGenre;
    return ModeText;
}

void StationsAPI::beginSearch()
{
    m_results.clear();
    m_resultIndex.clear();
    m_failureText.clear();
    // What an earlier search still runs belongs to it: stopped, and its
    // finishes (reported while stopping or later) are stale.
    ++m_generation;
    // The generation has to be raised before this call: stopStale picks the requests whose number
    // differs from the current one, and would otherwise pass over those of the search just
    // replaced.
    stopStale(&m_api);
    if (m_shoutcast)
        stopStale(m_shoutcast);
}

void StationsAPI::stopStale(BASS::BaseRadioAPI *client)
{
    // The ids are collected first because stopping a request can report its end at once, and
    // onRequestFinished then removes from the hash being walked.
    QList<int> stale;
    for (auto it = m_requestGeneration.cbegin(); it != m_requestGeneration.cend(); ++it) {
        if (it.key().first == client && it.value() != m_generation)
            stale.append(it.key().second);
    }
    // While this is set, onRequestFinished treats each end as stale, so stopping old requests
    // emits no signal_Finished.
    m_stopping = true;
    for (int id : stale) {
        if (client->hasRequest(id))
            client->stopRequest(id);
        const RequestKey key(client, id);
        removeCursor(key);
        // A request that could not be stopped stays known as stale, so its
        // end still ends nothing.
        if (!client->hasRequest(id) || client->findRequest(id)->isStopped())
            m_requestGeneration.remove(key);
    }
    m_stopping = false;
}

void StationsAPI::search(const QString &text, bool force)
{
    beginSearch();
    m_statusText = tr("Searching for") + tr(" ");
    QString term;
    // Mode and status text are set before the client is asked, since a start reported during that
    // call emits signal_Started with m_mode.
    m_mode = modeOfText(text, &term);
    Q_EMIT signal_searchText(m_mode, term);
    m_statusText += term + QStringLiteral("...");
    Q_EMIT signal_statusText(m_statusText);
    m_lastSearchText = text;
    if (m_api.search(text, force ? 1 : 0) == 0)
        reportUnsent();
}

void StationsAPI::reportUnsent()
{
    // Nothing was asked and nothing came from the cache: without the
    // service's address the search cannot run, and the user hears why.
    if (LumetraAPI::siteBase().isEmpty())
        ServiceAddresses::reportMissing(QStringLiteral("StationServiceUrl"));
}

void StationsAPI::searchQuery(const SearchQuery &query, bool force)
{
    beginSearch();
    m_query = query;
    QString term;
    // The last field that is not empty becomes the announced term: country "Norway" with genre
    // "Jazz" announces "Jazz".
    for (const QString *field : {&query.country, &query.countryState, &query.genre, &query.tags, &query.network}) {
        if (!field->isEmpty())
            term = *field;
    }
    if (!query.network.isEmpty())
        m_mode = ModeNetwork;
    Q_EMIT signal_searchText(m_mode, term);
    if (m_api.requestStationsByQuery(query, force) == 0)
        reportUnsent();
}

void StationsAPI::searchShoutcast(const QString &text)
{
    beginSearch();
    QString searched = text;
    // Only "sc:" is cut off, so "sc:rock" becomes "rock". "scg:" does not match and stays, because
    // ShoutcastAPI needs it to recognise a search by name.
    if (searched.startsWith(QLatin1String("sc:")))
        searched.remove(0, 3);
    m_lastSearchText = searched;
    // The client is made once and kept for later searches, so its signals are connected a single
    // time and no report arrives twice.
    if (!m_shoutcast) {
        m_shoutcast = new ShoutcastAPI;
        connect(m_shoutcast, &BASS::BaseRadioAPI::signal_stationFound, this,
                &StationsAPI::slot_shoutcastStationFound);
        connect(m_shoutcast, &BASS::BaseRadioAPI::signal_requestStarted, this,
                &StationsAPI::slot_shoutcastAPIStarted);
        connect(m_shoutcast, &BASS::BaseRadioAPI::signal_requestFinished, this,
                &StationsAPI::slot_shoutcastAPIFinished);
        connect(m_shoutcast, &BASS::BaseRadioAPI::signal_networkProgress, this, &StationsAPI::slot_APIProgress);
    }
    // The result is not checked here: ShoutcastAPI reports a missing address or key itself while
    // building the search address.
    m_shoutcast->search(searched, 1);
}

void StationsAPI::copyResults(QList<Preset *> &out) const
{
    for (const PresetPtr &preset : m_results)
        out.append(preset.data());
}

void StationsAPI::cancel()
{
    // Gathered before stopping, as ends reported during the stop remove their own entries.
    // m_stopping stays unset, so such an end of a current request still emits signal_Finished.
    QList<int> running;
    for (auto it = m_requestGeneration.cbegin(); it != m_requestGeneration.cend(); ++it) {
        if (it.key().first == &m_api)
            running.append(it.key().second);
    }
    m_api.stopAllRequests();
    // A stopped request may have reported its end through the client or not;
    // its cursor goes either way.
    for (int id : running) {
        const RequestKey key(&m_api, id);
        m_requestGeneration.remove(key);
        removeCursor(key);
    }
    // Sweeps up cursors of this client whose request was no longer in the generation hash.
    for (auto it = m_busyCursors.begin(); it != m_busyCursors.end();) {
        if (it->first.first == &m_api)
            it = m_busyCursors.erase(it);
        else
            ++it;
    }
}

void StationsAPI::addResult(const PresetPtr &preset)
{
    if (!preset)
        return;
    const QString id = preset->stationId();
    if (m_resultIndex.contains(id))
        return;
    m_results.append(preset);
    // The index holds plain pointers kept alive by m_results, so the two must be filled and
    // emptied together.
    m_resultIndex.insert(id, preset.data());
}

void StationsAPI::removeCursor(const RequestKey &key)
{
    m_busyCursors.erase(key);
}

void StationsAPI::onRequestStarted(BASS::BaseRadioAPI *client, int id)
{
    if (!client || (!client->hasRequest(id) && id != SyncStepId))
        return;
    const RequestKey key(client, id);
    // Inserting replaces an older number, so an id used again belongs to the current search.
    m_requestGeneration.insert(key, m_generation);
    // A repeated start keeps the existing cursor, so one removal per key is enough.
    if (m_busyCursors.find(key) == m_busyCursors.end())
        m_busyCursors.emplace(key, std::make_unique<QT_EXT::BusyCursor>());
    Q_EMIT signal_Started(m_mode);
}

void StationsAPI::onRequestFinished(BASS::BaseRadioAPI *client, int id, bool error)
{
    const RequestKey key(client, id);
    const auto generation = m_requestGeneration.constFind(key);
    // A request started in generation 2 is stale once the current one is 3. An end without a
    // recorded start counts as current unless a stop is under way. The iterator is read here
    // because the removal below invalidates it.
    const bool stale = m_stopping || (generation != m_requestGeneration.cend() && *generation != m_generation);
    m_requestGeneration.remove(key);
    if (stale) {
        // The end of an earlier search's request: it ends nothing now.
        removeCursor(key);
        return;
    }
    // A failed request is known as failed before its end is reported, so
    // that the end never reads as an empty list.
    QString text;
    if (client && error) {
        const QSharedPointer<BASS::BaseRadioXmlRequest> request = client->findRequest(id);
        // A request that was stopped on purpose shows no failure text, even when its end carries
        // an error.
        if (request && !request->isStopped())
            text = request->errorString();
        if (!text.isEmpty())
            m_failureText = plainText(text);
    }
    Q_EMIT signal_Finished(m_mode);
    removeCursor(key);
    if (text.isEmpty())
        return;
    m_statusText = m_failureText;
    Q_EMIT signal_statusText(m_statusText);
    // The message receives the text with its markup, while the status line got the plain form. The
    // cursor is already gone by now.
    QT_EXT::msgInformation(text);
}

QString StationsAPI::plainText(const QString &html)
{
    QString out = html;
    // Line breaks become blanks before the other tags are dropped, so "a<br>b" gives "a b" and not
    // "ab".
    out.replace(QRegularExpression(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption),
                QStringLiteral(" "));
    out.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // Entities are decoded after the tags are gone; otherwise "&lt;b&gt;" would turn into a tag
    // and be removed.
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Decoded last, so that "&amp;lt;" ends as "&lt;" and is not decoded twice.
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out.simplified();
}

void StationsAPI::slot_lmAPIStarted(int id)
{
    onRequestStarted(&m_api, id);
}

void StationsAPI::slot_lmAPIFinished(int id, bool error)
{
    onRequestFinished(&m_api, id, error);
}

void StationsAPI::slot_APIProgress(qint64 received, qint64 total, int percent)
{
    Q_UNUSED(received);
    Q_UNUSED(total);
    // Without a positive percentage the previous status text stays; 40 gives "Downloading: 40%".
    if (percent <= 0)
        return;
    m_statusText = tr("Downloading") + QStringLiteral(": %1%").arg(percent);
    Q_EMIT signal_statusText(m_statusText);
}

void StationsAPI::slot_presetFound(const PresetPtr &preset)
{
    addResult(preset);
}

void StationsAPI::slot_shoutcastStationFound(const BASS::Station *station)
{
    if (!station)
        return;
    auto preset = PresetPtr::create();
    // The preset has to be filled during the signal, because the client clears its station record
    // right after it.
    preset->setFromStation(*station);
    addResult(preset);
}

void StationsAPI::slot_shoutcastAPIFinished(int id, bool error)
{
    // The client pointer keeps this id apart from an equal id of m_api in the hash and the cursor
    // map.
    onRequestFinished(m_shoutcast, id, error);
}

void StationsAPI::slot_shoutcastAPIStarted(int id)
{
    onRequestStarted(m_shoutcast, id);
}
