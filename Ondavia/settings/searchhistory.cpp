/*
 * Manages saved searches as shared records in a list, stores them as JSON and offers them in a
 * menu. Writing numbers the items from 1 in list order, and reading sorts by those numbers,
 * because the map in between orders its keys as text. For the menu, fillSearchHistoryMenu puts
 * each record's pointer value into its action and searchHistoryEntry looks that value up in a
 * list, so the records must stay alive between the two calls.
 */
#include "settings/searchhistory.h"

#include "environment.h"
#include "jsonvariant.h"
#include "menurunner.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPair>
#include <QStringList>

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

void SearchHistory::touch()
{
    m_saved = QT_EXT::clock();
}

namespace {

const QString ItemPrefix = QStringLiteral("SearchItem");

} // namespace

QString SearchHistory::savedText() const
{
    return m_saved.isNull() ? QString() : m_saved.toString(Qt::ISODate);
}

void SearchHistory::setSavedText(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::TextDate);
    m_saved = parsed.isValid() ? parsed : QDateTime();
}

// Compares the exact text, letter case included, and returns the first match.
SearchHistoryPtr findSearchHistory(const SavedSearchList &list, const QString &text)
{
    for (const auto &entry : list) {
        if (entry && entry->text() == text)
            return entry;
    }
    return {};
}

// Doesn't look for an entry with the same text, and leaves the search type and the saved moment
// unset for the caller to fill in.
SearchHistoryPtr addSearchHistory(SavedSearchList &list, const QString &text)
{
    auto entry = SearchHistoryPtr::create();
    entry->setText(text);
    list.append(entry);
    return entry;
}

// Compares pointers, so another record with the same text stays in the list. A null entry gives
// false.
bool removeSearchHistory(SavedSearchList &list, const SearchHistoryPtr &entry)
{
    return entry && list.removeOne(entry);
}

void sortSearchHistory(SavedSearchList &list)
{
    std::stable_sort(list.begin(), list.end(), [](const SearchHistoryPtr &a, const SearchHistoryPtr &b) {
        return QString::localeAwareCompare(a->text(), b->text()) < 0;
    });
}

QString writeSearchHistory(const SavedSearchList &list, int limit)
{
    if (list.isEmpty())
        return QString();
    // A limit of 0 or less, or one beyond the list's size, writes the whole list.
    const int count = limit > 0 && limit < list.size() ? limit : list.size();
    QVariantMap items;
    for (int i = 0; i < count; ++i) {
        // A null entry still takes up its number and is written with three empty strings.
        const SearchHistoryPtr &entry = list.at(i);
        // Every member is a string, an unset one the empty string.
        auto text = [](const QString &value) { return value.isNull() ? QStringLiteral("") : value; };
        QVariantMap item;
        item.insert(QStringLiteral("Saved"), text(entry ? entry->savedText() : QString()));
        item.insert(QStringLiteral("SearchType"), text(entry ? entry->searchType() : QString()));
        item.insert(QStringLiteral("Text"), text(entry ? entry->text() : QString()));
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
        // The items in the order of their numbers, as they were written
        // (SearchItem2 before SearchItem10); items named otherwise after
        // them, in the order of their names.
        const QVariantMap object = element.toMap();
        QList<QPair<qulonglong, QString>> numbered;
        QStringList named;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            // Keys without the prefix are skipped altogether.
            if (!it.key().startsWith(ItemPrefix))
                continue;
            const QString rest = it.key().mid(ItemPrefix.size());
            // The digits are checked first because toULongLong would also accept a sign or blanks.
            // "SearchItem12" gets the number 12; "SearchItem", "SearchItem2b" and a number too
            // large for 64 bits are ordered by name instead.
            bool ok = !rest.isEmpty();
            for (const QChar c : rest)
                ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            const qulonglong number = ok ? rest.toULongLong(&ok) : 0;
            if (ok)
                numbered.append({number, it.key()});
            else
                named.append(it.key());
        }
        // Stable, so keys with equal numbers, such as "SearchItem02" and "SearchItem2", keep the
        // map's order.
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const QPair<qulonglong, QString> &a, const QPair<qulonglong, QString> &b) {
                             return a.first < b.first;
                         });
        QStringList order;
        for (const auto &entry : numbered)
            order.append(entry.second);
        order += named;
        for (const QString &name : order) {
            auto entry = SearchHistoryPtr::create();
            // A missing member reads as empty text, which leaves the saved moment unset.
            const QVariantMap item = object.value(name).toMap();
            entry->setSearchType(item.value(QStringLiteral("SearchType")).toString());
            entry->setText(item.value(QStringLiteral("Text")).toString());
            entry->setSavedText(item.value(QStringLiteral("Saved")).toString());
            list.append(entry);
        }
    }
}

void fillSearchHistoryMenu(QMenu *menu, const SavedSearchList &list)
{
    if (!menu)
        return;
    // Sorting a copy keeps the caller's order. The copy shares the records, so their pointer
    // values are the same as in the caller's list.
    SavedSearchList sorted = list;
    sortSearchHistory(sorted);
    for (const SearchHistoryPtr &entry : sorted) {
        if (!entry || entry->text().isEmpty())
            continue;
        QAction *action = menu->addAction(entry->text());
        // The number doesn't keep the record alive; the list has to do that.
        action->setData(QVariant::fromValue(quint64(quintptr(entry.data()))));
    }
}

SearchHistoryPtr searchHistoryEntry(const SavedSearchList &list, const QAction *action)
{
    if (!action || !action->data().isValid())
        return {};
    // The number is only compared and never turned back into a pointer, so a record that has left
    // the list gives null instead of a dangling pointer.
    const quint64 identity = action->data().value<quint64>();
    for (const SearchHistoryPtr &entry : list) {
        if (entry && quint64(quintptr(entry.data())) == identity)
            return entry;
    }
    return {};
}

QString showSearchHistoryMenu(const SavedSearchList &list)
{
    // The menu's entries point into this copy while it runs.
    const SavedSearchList shown = list;
    QMenu menu;
    fillSearchHistoryMenu(&menu, shown);
    // The copy shares ownership, so a record dropped from the caller's list while the menu is open
    // can still be found. A null action gives a null record and so the empty text.
    const SearchHistoryPtr chosen = searchHistoryEntry(shown, QT_EXT::execMenu(&menu, QCursor::pos()));
    return chosen ? chosen->text() : QString();
}
