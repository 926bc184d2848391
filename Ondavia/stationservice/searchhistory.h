#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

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
    void touch() { m_saved = QDateTime::currentDateTime(); }
    // The saved moment in Qt's TextDate form; empty while it is not set.
    QString savedText() const;
    // Parses TextDate text; a text that does not parse leaves the moment unset.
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
// Appends the saved searches of such a text to the list.
void readSearchHistory(const QString &text, SavedSearchList &list);
