#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class QAction;
class QMenu;

// One saved search: its text, its search kind and when it was saved.
class SearchHistory : public QObject
{
public:
    explicit SearchHistory(QObject *parent = nullptr) : QObject(parent) {}

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    QString searchType() const { return m_searchType; }
    void setSearchType(const QString &type) { m_searchType = type; }
    QDateTime saved() const { return m_saved; }
    // Saved now.
    void touch();
    // The saved moment as ISO 8601 text (the same in every locale); empty
    // while it is not set.
    QString savedText() const;
    // Parses ISO 8601 text, or Qt's TextDate form older lists were written
    // in; a text that parses as neither leaves the moment unset.
    void setSavedText(const QString &text);

private:
    QString m_text;
    QDateTime m_saved;
    QString m_searchType;
};

using SearchHistoryPtr = QSharedPointer<SearchHistory>;
using SavedSearchList = QList<SearchHistoryPtr>;

SearchHistoryPtr findSearchHistory(const SavedSearchList &list, const QString &text);
SearchHistoryPtr addSearchHistory(SavedSearchList &list, const QString &text);
bool removeSearchHistory(SavedSearchList &list, const SearchHistoryPtr &entry);
void sortSearchHistory(SavedSearchList &list);
// The JSON text of the list (its first `limit` entries when limit > 0): one
// array holding one object with a member "SearchItem<n>" per entry.
QString writeSearchHistory(const SavedSearchList &list, int limit = 0);
// Appends the saved searches of such a text to the list, in the order of
// their item numbers (members of other names after them, by name).
void readSearchHistory(const QString &text, SavedSearchList &list);

// One menu entry per saved search with a text, sorted by text; an entry's
// data is the record's identity (searchHistoryEntry turns it back).
void fillSearchHistoryMenu(QMenu *menu, const SavedSearchList &list);
// The saved search an entry of such a menu stands for (null when none).
SearchHistoryPtr searchHistoryEntry(const SavedSearchList &list, const QAction *action);
// The saved searches as a pop-up menu at the mouse cursor: the text chosen,
// empty when the menu was dismissed.
QString showSearchHistoryMenu(const SavedSearchList &list);
