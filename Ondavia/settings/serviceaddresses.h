#pragma once

// The outside services' addresses and keys: every address the program sends
// a request to or opens a page of, built in or not, is listed here once.
// It is what the settings' Services page lists, and the one road by which a
// search, list or page that finds its address empty, or cannot reach it,
// tells the user so, naming the address to change. A missing address is
// reported on the status bar through the main window, which opens the
// Services page when the text is clicked; a panel says the same in its own
// notice.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ServiceAddresses {

// What a value is, for its check.
enum class Kind {
    Address,  // a web address: http:// or https:// and a host
    Template, // a web address with place-holders ("{0}", "{1}"...)
    Domain,   // a host name alone, no scheme ("wikipedia.org")
    HostPort, // a host name and a port, no scheme ("127.0.0.1:8080")
    Mail,     // a mail address
    Secret,   // a key: shown hidden, checked for blanks only
};

struct Entry
{
    // The settings key, exactly as stored ("StationServiceUrl").
    QString key;
    // What the address is, for the user ("station service address").
    const char *what;
    // What its absence costs, when the text says more than "not set".
    const char *consequence;
    Kind kind;
    // The heading of the Services page the entry is listed under.
    const char *group;
    std::function<QString()> read;
    std::function<void(const QString &)> write;

    bool isSecret() const { return kind == Kind::Secret; }
};

// Every entry, in the order the Services page lists them.
const QList<Entry> &entries();
// The entry of a key; null for a key that is not listed.
const Entry *find(const QString &key);

// "the station service address (StationServiceUrl)" for a listed key.
QString describe(const QString &key);

// The listed keys among these whose value is empty, in the order given.
QStringList unsetKeys(const QStringList &keys);

// "The station service address (StationServiceUrl) is not set. Click to set
// it." for a listed key.
QString missingText(const QString &key);

// The same told in the panel or page that needs the address: "The lyrics
// wiki address (LyricsWikiUrl) is not set: no lyrics are looked up. Set it
// on the Services page of Configure > Settings."
QString noticeText(const QString &key);

// A request to the address failed: "The Last.fm service address
// (LastFMServiceUrl: http://ws.audioscrobbler.com) could not be reached:
// Host ws.audioscrobbler.com not found. Change it on the Services page of
// Configure > Settings." The notice text when the address is empty.
QString unreachableText(const QString &key, const QString &error);

// Why a typed value cannot be stored under the key; empty when it can (an
// empty value always can: the service is then not used).
QString invalidReason(const Entry &entry, const QString &value);

// Tells the user, through the main window's status bar, that the key has no
// value; nothing happens without a window.
void reportMissing(const QString &key);

} // namespace ServiceAddresses
