#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Preset;
class TreeStationView;
class TreeStations;

// The station list of one browser category as the main window and the
// category list see it: an HTML station view, a station tree, or both.
// Every operation goes to whichever of the two is there, the view first.
// Neither is owned; both die with their page (and then read as null).
class TreeWrapper : public QObject
{
    Q_OBJECT
public:
    explicit TreeWrapper(QObject *parent = nullptr);

    void setView(TreeStationView *view);
    TreeStationView *view() const;
    void setTree(TreeStations *tree);
    TreeStations *tree() const;

    // Once, when the category list registers the wrapper.
    void setUp();

    bool isLoaded() const;
    // Asks the view only: a wrapper without view answers false.
    bool hasStation(const QString &stationId) const;
    void addStation(const Preset &station, bool redraw);
    void removeStation(const Preset &station, bool redraw);

    // ---- what the category list's broadcasts pass on --------------------
    void setListenImage(const QString &stationId, int state);
    void setFavoriteState(const QString &stationId, bool favorite);
    void updatePlayCount(const QString &stationId);
    void updateStation(const Preset &station);
    void setScheduledState(const QString &stationId, bool scheduled);
    void refresh();
    void refreshFavoriteData(const QString &stationId);
    void scrollToStation(const QString &stationId, bool flag);

public slots:
    // Loads the view's list; the tree only where there is no view.
    virtual void load(bool force);

private:
    QPointer<TreeStationView> m_view;
    QPointer<TreeStations> m_tree;
};

// The kinds of wrapper the category list keeps; they add nothing.
class TreeWrapperFavorites : public TreeWrapper
{
    Q_OBJECT
public:
    explicit TreeWrapperFavorites(QObject *parent = nullptr) : TreeWrapper(parent) {}
};

class TreeWrapperNewStations : public TreeWrapper
{
    Q_OBJECT
public:
    explicit TreeWrapperNewStations(QObject *parent = nullptr) : TreeWrapper(parent) {}
};

class TreeWrapperRecent : public TreeWrapper
{
    Q_OBJECT
public:
    explicit TreeWrapperRecent(QObject *parent = nullptr) : TreeWrapper(parent) {}
};

class TreeWrapperBrowser : public TreeWrapper
{
    Q_OBJECT
public:
    explicit TreeWrapperBrowser(QObject *parent = nullptr) : TreeWrapper(parent) {}
};
