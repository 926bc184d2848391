#pragma once

#include "lumetraapi.h"
#include "presets/presets.h"
#include "searchquery.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <map>
#include <memory>

namespace BASS { class BaseRadioAPI; class Station; }
namespace QT_EXT { class BusyCursor; }
class ShoutcastAPI;

// Runs the station searches the window starts: text searches (with a kind
// prefix such as "c:" or "genre:"), structured searches by SearchQuery, and
// Shoutcast searches. The stations both directories report join one list in
// arrival order, the first station of an id winning; a busy cursor shows
// while any request runs. Each new search starts a new generation: the
// requests still running for an earlier one are stopped, and whatever they
// would still report (stations, finishes) is dropped, so a late reply never
// joins the new list nor ends the new search.
class StationsAPI : public QObject
{
    Q_OBJECT
public:
    // What the current search looks for.
    enum Mode {
        ModeText = 0,
        ModeCountry = 1,   // country or state
        ModeGenre = 2,
        ModeNetwork = 3,
    };

    explicit StationsAPI(QObject *parent);
    ~StationsAPI() override;

    // A text search; force makes the client ignore its cache.
    void search(const QString &text, bool force);
    // A structured search.
    void searchQuery(const SearchQuery &query, bool force);
    // A Shoutcast search: "sc:" and a genre, or "scg:" and a station name.
    void searchShoutcast(const QString &text);
    // Appends the stations found so far, in order. They stay owned here and
    // are valid until the next search starts.
    void copyResults(QList<Preset *> &out) const;
    // The same stations shared: they stay valid after the next search.
    void copyResults(QList<PresetPtr> &out) const { out.append(m_results); }
    // Stops every request of the station-service client (Shoutcast
    // requests run on) and takes down their busy cursors.
    void cancel();

    int mode() const { return m_mode; }
    const SearchQuery &query() const { return m_query; }
    const QString &statusText() const { return m_statusText; }
    // The failure that ended a request of the current search, as plain
    // text (empty while none failed).
    const QString &failureText() const { return m_failureText; }
    const QString &lastSearchText() const { return m_lastSearchText; }
    int resultCount() const { return m_results.size(); }
    // Busy cursors held for running requests.
    int busyCursorCount() const { return int(m_busyCursors.size()); }
    LumetraAPI &api() { return m_api; }
    // Null until the first Shoutcast search.
    ShoutcastAPI *shoutcast() const { return m_shoutcast; }

    // The text and mode a typed search means: the term after the first
    // colon (at position 1 or later, in a text without "//") and the mode its
    // prefix selects; otherwise the whole text and mode 0.
    static int modeOfText(const QString &text, QString *term = nullptr);
    // The text of an HTML message without its markup.
    static QString plainText(const QString &html);

protected:
    virtual void onRequestStarted(BASS::BaseRadioAPI *client, int id);
    virtual void onRequestFinished(BASS::BaseRadioAPI *client, int id, bool error);


Q_SIGNALS:
    void signal_searchText(int mode, const QString &term);
    void signal_Started(int mode);
    void signal_Finished(int mode);
    void signal_statusText(const QString &text);

public Q_SLOTS:
    void slot_lmAPIStarted(int id);
    void slot_lmAPIFinished(int id, bool error);
    void slot_APIProgress(qint64 received, qint64 total, int percent);
    void slot_presetFound(const PresetPtr &preset);
    void slot_shoutcastStationFound(const BASS::Station *station);
    void slot_shoutcastAPIFinished(int id, bool error);
    void slot_shoutcastAPIStarted(int id);

private:
    using RequestKey = QPair<const BASS::BaseRadioAPI *, int>;

    // A new search: empties the results, stops what an earlier search
    // still runs and makes its late reports stale.
    void beginSearch();
    // A station service search that sent nothing: says which address is
    // missing, when one is.
    void reportUnsent();
    void stopStale(BASS::BaseRadioAPI *client);
    void addResult(const PresetPtr &preset);
    void removeCursor(const RequestKey &key);

    SearchQuery m_query;
    LumetraAPI m_api;
    QString m_statusText;
    QString m_failureText;
    QString m_lastSearchText;
    std::map<RequestKey, std::unique_ptr<QT_EXT::BusyCursor>> m_busyCursors;
    QList<PresetPtr> m_results;
    QHash<QString, Preset *> m_resultIndex;
    ShoutcastAPI *m_shoutcast = nullptr;
    int m_mode = ModeText;

    // The search generation and the generation each running request was
    // started in.
    int m_generation = 0;
    QHash<RequestKey, int> m_requestGeneration;
    bool m_stopping = false;
};
