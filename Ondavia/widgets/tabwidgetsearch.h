#pragma once

#include <QHash>
#include <QTabWidget>

class QIcon;

// The quick search's result pages as movable tabs, each with an icon and a
// text by its kind (0 stations, 1 by country, 2 by genre, 3 by network). The
// user's order of the result tabs is stored in "SearchTabsOrder" and used
// the next time the pages are set.
class TabWidgetSearch : public QTabWidget
{
    Q_OBJECT

public:
    explicit TabWidgetSearch(QWidget *parent = nullptr);

    // The pages by kind (the index in the list); in the stored order when it
    // is one of all the kinds, else in list order.
    void setPages(const QList<QWidget *> &pages);
    void addBrowseTab(QWidget *page);
    void setPageText(QWidget *page, const QString &text);
    static void pageLook(int kind, QIcon &icon, QString &text);
    // The kind of a result page; -1 for any other.
    int pageKind(QWidget *page) const { return m_kinds.value(page, -1); }

    // How many result tabs a stored order names.
    static constexpr int StoredOrderLength = 4;

public slots:
    void slot_tabMoved(int from, int to);

private:
    QHash<QWidget *, int> m_kinds;
};
