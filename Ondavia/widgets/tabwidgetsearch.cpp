/*
 * Shows the quick search's result pages as tabs and remembers how the user arranges them.
 * setPages() reads the stored order, adds the pages in it and notes each page's kind in m_kinds. A
 * later tab move comes through slot_tabMoved(), which reads the kinds back from left to right and
 * stores them for the next setPages(). Pages without an entry in m_kinds, such as the Browse tab,
 * stay out of the stored order.
 */
#include "widgets/tabwidgetsearch.h"

#include "settings/appsettings.h"

#include <QIcon>
#include <QTabBar>
#include <QVector>

TabWidgetSearch::TabWidgetSearch(QWidget *parent)
    : QTabWidget(parent)
{
    setMovable(true);
    connect(tabBar(), &QTabBar::tabMoved, this, &TabWidgetSearch::slot_tabMoved);
}

void TabWidgetSearch::pageLook(int kind, QIcon &icon, QString &text)
{
    const QString stations = tr("Stations");
    switch (kind) {
    case 1:
        icon = QIcon(QStringLiteral(":/Vantrelo/Resources/regions.ico"));
        text = stations + QStringLiteral(" (") + tr("Country") + QStringLiteral(")");
        break;
    case 2:
        icon = QIcon(QStringLiteral(":/Vantrelo/Resources/Track.png"));
        text = stations + QStringLiteral(" (") + tr("Genre") + QStringLiteral(")");
        break;
    case 3:
        icon = QIcon(QStringLiteral(":/Vantrelo/Resources/Network.png"));
        text = stations + QStringLiteral(" (") + tr("Network") + QStringLiteral(")");
        break;
    default:
        icon = QIcon(QStringLiteral(":/Vantrelo/Resources/RadioStation.ico"));
        text = stations;
        break;
    }
}

void TabWidgetSearch::setPages(const QList<QWidget *> &pages)
{
    const int n = pages.size();
    if (n <= 1)
        return;
    m_kinds.clear();

    // A stored order counts only when it names every page exactly once:
    // anything else would lose pages.
    const QStringList parts = AppSettings::instance().GetSearchTabsOrder().split(QLatin1Char(','));
    QVector<int> order;
    // With other than four parts or four pages the loop below is not entered and list order is
    // used.
    bool usable = parts.size() == StoredOrderLength && n == StoredOrderLength;
    QVector<bool> seen(n, false);
    for (int i = 0; usable && i < parts.size(); ++i) {
        const int kind = parts.at(i).trimmed().toInt();   // not a number: 0
        // The range is checked before seen[kind] is read. "2,0,1,3" passes and puts the genre page
        // first; "0,1,1,3" fails at the second 1.
        if (kind < 0 || kind >= n || seen[kind]) {
            usable = false;
            break;
        }
        seen[kind] = true;
        order.append(kind);
    }
    if (!usable) {
        order.clear();
        for (int i = 0; i < n; ++i)
            order.append(i);
    }
    for (int kind : order) {
        QIcon icon;
        QString text;
        pageLook(kind, icon, text);
        addTab(pages.at(kind), icon, text);
        m_kinds.insert(pages.at(kind), kind);
    }
}

void TabWidgetSearch::addBrowseTab(QWidget *page)
{
    addTab(page, QIcon(QStringLiteral(":/Vantrelo/Resources/search.png")), tr("Browse"));
}

void TabWidgetSearch::setPageText(QWidget *page, const QString &text)
{
    const int index = indexOf(page);
    if (index >= 0)
        setTabText(index, text);
}

// A move shifts other tabs too, so the whole order is written anew. With genre, stations, Browse,
// country and network from left to right, "2,0,1,3" is stored.
void TabWidgetSearch::slot_tabMoved(int from, int to)
{
    Q_UNUSED(from)
    Q_UNUSED(to)
    QStringList kinds;
    for (int i = 0; i < count(); ++i) {
        const auto found = m_kinds.constFind(widget(i));
        if (found != m_kinds.constEnd())
            kinds.append(QString::number(found.value()));
    }
    AppSettings::instance().SetSearchTabsOrder(kinds.join(QLatin1Char(',')));
}
