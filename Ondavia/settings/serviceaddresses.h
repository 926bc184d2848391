#pragma once

// The outside services' addresses and keys that have no built-in value (and
// the Last.fm addresses): what the settings' Services page lists, and the
// one road by which a search, list or page that finds its address empty
// tells the user so. The report goes to the status bar through the main
// window, which opens the Services page when the text is clicked.

#include <QList>
#include <QString>

#include <functional>

namespace ServiceAddresses {

struct Entry
{
    // The settings key, exactly as stored ("StationServiceUrl").
    QString key;
    // What the address is, for the user ("station service address").
    const char *what;
    // What its absence costs, when the text says more than "not set".
    const char *consequence;
    // A key rather than an address: shown hidden, not checked as a URL.
    bool secret;
    std::function<QString()> read;
    std::function<void(const QString &)> write;
};

// Every entry, in the order the Services page lists them.
const QList<Entry> &entries();
// The entry of a key; null for a key that is not listed.
const Entry *find(const QString &key);

// "The station service address (StationServiceUrl) is not set. Click to set
// it." for a listed key.
QString missingText(const QString &key);

// The same told in the panel or page that needs the address: "The lyrics
// wiki address (LyricsWikiUrl) is not set: no lyrics are looked up. Set it
// on the Services page of Configure > Settings."
QString noticeText(const QString &key);

// Why a typed value cannot be stored under the key; empty when it can (an
// empty value always can: the service is then not used).
QString invalidReason(const Entry &entry, const QString &value);

// Tells the user, through the main window's status bar, that the key has no
// value; nothing happens without a window.
void reportMissing(const QString &key);

} // namespace ServiceAddresses
