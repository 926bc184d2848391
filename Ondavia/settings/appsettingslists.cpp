// Saved searches, the web-site box, recent countries, sort orders and per-tree
// switches.
#include "settings/appsettings.h"

#include "settings/searchhistory.h"

#include <QSettings>

namespace {

// The caps bound reading, clearing and removal as well as writing: lowering one leaves entries
// above it in the settings, no longer read or removed.
constexpr int kMaxSearches = 30;
constexpr int kMaxWebsites = 20;
constexpr int kMaxCountries = 10;

// Numbering starts at 1, so the keys run from "Website1" to "Website20".
QString websiteKey(int n)
{
    return QStringLiteral("%1%2").arg(QStringLiteral("Website")).arg(n);
}

QString countryKey(const QString &listName, int n)
{
    // An empty list name selects the general list: number 1 then gives
    // "LastCountry_ListCountries1".
    const QString name = listName.isEmpty() ? QStringLiteral("ListCountries") : listName;
    return QStringLiteral("%1_%2%3").arg(QStringLiteral("LastCountry"), name).arg(n);
}

// Writes the first `limit` texts to keys 1, 2, ... and removes the keys past
// the list, so that a shorter list leaves no stale entries to be read back.
template <typename KeyOf>
void writeNumberedList(const QStringList &texts, int limit, KeyOf keyOf)
{
    QSettings settings;
    // The loop runs to the limit, not to the size of the list: three countries with a limit of 10
    // set keys 1 to 3 and remove 4 to 10.
    for (int i = 0; i < limit; ++i) {
        if (i < texts.size())
            settings.setValue(keyOf(i + 1), texts.at(i));
        else
            settings.remove(keyOf(i + 1));
    }
}

} // namespace

void AppSettings::GetSearchHistory(SavedSearches &list) const
{
    // When nothing was ever stored, the caller's list stays as it was.
    const QVariant stored = readValue(QStringLiteral("Search"));
    if (stored.isValid())
        readSearchHistory(stored.toString(), list);
}

void AppSettings::SetSearchHistory(const SavedSearches &list)
{
    writeValue(QStringLiteral("Search"), writeSearchHistory(list, kMaxSearches));
}

void AppSettings::ClearSearchHistory()
{
    writeValue(QStringLiteral("Search"), QString());
}

void AppSettings::GetWebsites(SavedSearches &list) const
{
    list.clear();
    const QSettings settings;
    // Blank entries are skipped, not taken as the end, so a gap does not hide later sites.
    for (int n = 1; n <= kMaxWebsites; ++n) {
        const QString text = settings.value(websiteKey(n)).toString();
        if (text.isEmpty())
            continue;
        auto entry = QSharedPointer<SearchHistory>::create();
        entry->touch();
        entry->setText(text);
        list.append(entry);
    }
}

void AppSettings::SetWebsites(const SavedSearches &list)
{
    QStringList texts;
    // A null entry is written as an empty text and disappears at the next read.
    for (const auto &entry : list)
        texts << (entry ? entry->text() : QString());
    writeNumberedList(texts, kMaxWebsites, websiteKey);
}

void AppSettings::ClearWebsites()
{
    QSettings settings;
    for (int n = 1; n <= kMaxWebsites; ++n)
        settings.setValue(websiteKey(n), QString());
}

QStringList AppSettings::GetListCountries(const QString &listName) const
{
    QStringList countries;
    const QSettings settings;
    for (int n = 1; n <= kMaxCountries; ++n) {
        // Here the first missing key ends the list, while a stored empty text still counts as an
        // entry.
        const QVariant stored = settings.value(countryKey(listName, n));
        if (!stored.isValid())
            break;
        countries << stored.toString();
    }
    return countries;
}

void AppSettings::SetListCountries(const QStringList &countries, const QString &listName)
{
    writeNumberedList(countries, kMaxCountries, [&listName](int n) { return countryKey(listName, n); });
}

void AppSettings::AddListCountry(const QString &country, const QString &listName)
{
    // The newest country comes first; with ten already stored, the last one drops out on writing.
    QStringList countries = GetListCountries(listName);
    countries.prepend(country);
    SetListCountries(countries, listName);
}

void AppSettings::GetStationSortInfo(const QString &viewName, int &kind, int &order) const
{
    // Zero stands for "nothing stored" and leaves both arguments at the caller's values.
    const uint value = readValue(QStringLiteral("StationSortInfo") + viewName, 0u).toUInt();
    if (value == 0)
        return;
    kind = int(value & 0xffff);
    order = int(value >> 16);
}

void AppSettings::SetStationSortInfo(const QString &viewName, int kind, int order)
{
    // Each number gets 16 bits, and the mask keeps one from spilling into the other: kind 3 with
    // order 1 is stored as 65539 (0x10003).
    const uint value = (uint(kind) & 0xffff) | ((uint(order) & 0xffff) << 16);
    writeValue(QStringLiteral("StationSortInfo") + viewName, value);
}

bool AppSettings::GetTreeExpandLastCol(const QObject *tree) const
{
    const QString name = tree ? tree->objectName() : QString();
    return readValue(QStringLiteral("%1_TreeExpandLastCol").arg(name), true).toBool();
}

bool AppSettings::ToggleTreeExpandLastCol(const QObject *tree)
{
    // The key and the default of true must match those in GetTreeExpandLastCol, or the first
    // toggle would start from another state than the one shown.
    const QString name = tree ? tree->objectName() : QString();
    return toggleValue(QStringLiteral("%1_TreeExpandLastCol").arg(name), true);
}
