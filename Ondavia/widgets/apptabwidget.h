#pragma once

#include <QTabWidget>

// The tab widget of the station browser's pages; its tab bar can be hidden,
// since the browser's category list chooses the page.
class AppTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit AppTabWidget(QWidget *parent = nullptr, bool hideTabBar = false);

    // The widget that holds the pages: a page made with it as parent is
    // added without being moved (and styled) a second time.
    QWidget *pageHolder() const;
    // The same for any tab widget.
    static QWidget *pageHolderOf(const QTabWidget *tabs);
};
