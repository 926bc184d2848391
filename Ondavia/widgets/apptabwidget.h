#pragma once

#include <QTabWidget>

// The tab widget of the station browser's pages; its tab bar can be hidden,
// since the browser's category list chooses the page.
class AppTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit AppTabWidget(QWidget *parent = nullptr, bool hideTabBar = false);
};
