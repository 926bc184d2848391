#pragma once

#include "appbrowser.h"

#include <QObject>

class MainWindow;
class QAction;

// A list of videos drawn by the list page: search results, related videos,
// top lists or the history. The page is loaded on first use; it reads the
// list's text from the property "json" of "AppBrowserEvents" and calls
// slot_videoClicked with the id the user clicked.
class VideoListBrowser : public AppBrowser
{
    Q_OBJECT
public:
    // The list kinds of the search menu.
    enum ListKind { MostPopular = 1, MostViewed = 2, MostRecent = 3, TopRated = 4, TopFavourites = 5 };

    explicit VideoListBrowser(QWidget *parent = nullptr);

    void onLoadFinished(bool ok) override;

    void ensureListPage();
    void loadVideos(const QString &json);
    void showTopList(int kind);
    void relatedVideos(const QString &videoId);
    void searchVideos(const QString &text);

signals:
    void signal_videoClicked(QString videoId);

public slots:
    void slot_videoClicked(QString videoId);

private:
    void ensureListPageWhileLoading();
    QString m_lastRelatedId;
    QString m_lastSearch;
};

// Connects the main window's search menu to its search-results list.
class MainSlots : public QObject
{
    Q_OBJECT
public:
    explicit MainSlots(QObject *parent = nullptr) : QObject(parent) {}
    void attach(MainWindow *window);

public slots:
    void slot_menuSearch(QAction *action);

private:
    MainWindow *m_window = nullptr;
};
