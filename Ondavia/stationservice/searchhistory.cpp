/*
 * Keeps a list of saved searches and turns it into JSON text and back. The list holds shared
 * pointers, so an entry that a lookup or an add returns is the same object as in the list. Adding
 * neither looks for an equal text nor sets the saved moment; both are left to the caller. Writer
 * and reader must agree on the member names and on the date form that savedText and setSavedText
 * share.
 */
#include "stationservice/searchhistory.h"

#include "jsonvariant.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

QString SearchHistory::savedText() const
{
    return m_saved.isNull() ? QString() : m_saved.toString(Qt::TextDate);
}

void SearchHistory::setSavedText(const QString &text)
{
    const QDateTime parsed = QDateTime::fromString(text, Qt::TextDate);
    // A null value is stored for text that fails to parse, because savedText tests isNull and not
    // isValid.
    m_saved = parsed.isValid() ? parsed : QDateTime();
}

SearchHistoryPtr findSearchHistory(const SavedSearchList &list, const QString &text)
{
    for (const auto &entry : list) {
        if (entry && entry->text() == text)
            return entry;
    }
    return {};
}

SearchHistoryPtr addSearchHistory(SavedSearchList &list, const QString &text)
{
    auto entry = SearchHistoryPtr::create();
    entry->setText(text);
    list.append(entry);
    return entry;
}

bool removeSearchHistory(SavedSearchList &list, const SearchHistoryPtr &entry)
{
    // Compares pointers, not texts: another entry with the same text stays.
    return entry && list.removeOne(entry);
}

void sortSearchHistory(SavedSearchList &list)
{
    // Entries with equal texts keep their order. The comparison dereferences both pointers, so the
    // list must hold no null entry.
    std::stable_sort(list.begin(), list.end(), [](const SearchHistoryPtr &a, const SearchHistoryPtr &b) {
        return QString::localeAwareCompare(a->text(), b->text()) < 0;
    });
}

QString writeSearchHistory(const SavedSearchList &list, int limit)
{
    if (list.isEmpty())
        return QString();
    // With five entries, a limit of 2 writes two; a limit of 0 or 9 writes all five.
    const int count = limit > 0 && limit < list.size() ? limit : list.size();
    QVariantMap items;
    for (int i = 0; i < count; ++i) {
        const SearchHistoryPtr &entry = list.at(i);
        QVariantMap item;
        // A null entry is written with empty fields, so the numbering still follows the list
        // positions.
        item.insert(QStringLiteral("Saved"), entry ? entry->savedText() : QString());
        item.insert(QStringLiteral("SearchType"), entry ? entry->searchType() : QString());
        item.insert(QStringLiteral("Text"), entry ? entry->text() : QString());
        items.insert(QStringLiteral("SearchItem%1").arg(i + 1), item);
    }
    return QT_EXT::toJson(QVariantList{items});
}

void readSearchHistory(const QString &text, SavedSearchList &list)
{
    if (text.isEmpty())
        return;
    const QVariantList array = QT_EXT::parseJson(text).toList();
    for (const QVariant &element : array) {
        // Members in ascending order of their names as text (a QVariantMap's order).
        const QVariantMap object = element.toMap();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            // The number after the prefix is not read; SearchItem10 therefore comes before
            // SearchItem2.
            if (!it.key().startsWith(QLatin1String("SearchItem")))
                continue;
            auto entry = SearchHistoryPtr::create();
            const QVariantMap item = it.value().toMap();
            entry->setSearchType(item.value(QStringLiteral("SearchType")).toString());
            entry->setText(item.value(QStringLiteral("Text")).toString());
            entry->setSavedText(item.value(QStringLiteral("Saved")).toString());
            list.append(entry);
        }
    }
}
