#pragma once

#include "stationservice/lumetraapi.h"

#include <QFont>
#include <QIcon>
#include <QListWidget>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <memory>

namespace BASS { class Genre; class Network; }
namespace NS_COUNTRIES { class CountryApp; }
namespace QT_EXT { class BusyCursor; }
class QHelpEvent;

// The icon lists of the browser: flat lists of pictures and names from which
// the user picks a region or country, a genre, a tag or a network to search
// stations by. A list fills itself once, on demand (ensureLoaded), reports a
// selection once it has rested for 500 ms (signal_timerSelChanged) and a
// left press on an item's icon 100 ms after the press, without selecting it
// (signal_iconClicked). A double click on an icon is one press: it neither
// arms the click again nor reports a double click.
//
// Items may carry a value in role 32 (Qt::UserRole); the hand cursor shows
// over the icons of items with a value (or of every item, when asked).
class ListWidgetBase : public QListWidget
{
    Q_OBJECT
public:
    explicit ListWidgetBase(QWidget *parent = nullptr);
    ~ListWidgetBase() override;

    virtual QListWidgetItem *addItem(const QIcon &icon, const QString &text, const QVariant &value);
    virtual QListWidgetItem *addTextItem(const QString &text);
    virtual QListWidgetItem *addIconItem(const QIcon &icon, const QString &text);
    virtual QListWidgetItem *insertTextItem(int row, const QString &text);
    virtual QListWidgetItem *insertItem(int row, const QIcon &icon, const QString &text, const QVariant &value);
    virtual QListWidgetItem *findItem(const QString &text) const;
    virtual void fill();

    // Fills the list when forced or not yet filled; a forced fill starts
    // from an empty list.
    void ensureLoaded(bool force);
    bool isLoaded() const { return loaded; }

    QString currentText() const;
    void selectRow(int row);
    QVariant dataAt(int row) const;
    void setDataAt(int row, const QVariant &value, int role);
    QString allText() const { return noChoiceText; }
    void setAllText(const QString &text) { noChoiceText = text; }
    void setHandForAllItems(bool on) { handForEveryItem = on; }
    bool isHandShown() const { return handShown; }

    // The two timers, for their users' tests: the 500 ms selection timer and
    // the 100 ms single shot of an icon press.
    QTimer *selectionTimer() { return &selTimer; }
    QTimer *clickTimer() { return &iconTimer; }

    // Whether a point (viewport coordinates) lies on the icon of the item.
    bool isOnIcon(const QListWidgetItem *item, const QPoint &pos) const;

signals:
    void signal_Loading(ListWidgetBase *list);
    void signal_Loaded(ListWidgetBase *list);
    void signal_timerSelChanged(QListWidgetItem *item);
    void signal_iconClicked(QListWidgetItem *item);

public slots:
    void slot_Activated(const QString &text);
    void slot_itemSelectionChanged();
    void slot_selChanged();
    void slot_Clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    QFont boldFont;

private:

    QTimer selTimer;
    QTimer iconTimer;
    bool handShown = false;
    bool handForEveryItem = false;
    QListWidgetItem *lastClicked = nullptr;
    QString noChoiceText;
    bool loaded = false;
};

// The world regions, in their fixed order, each as a bold header, and above
// them the countries the user searched for, newest first. A country row
// carries its country record (owned by the countries file).
class ListCountries : public ListWidgetBase
{
    Q_OBJECT
public:
    explicit ListCountries(QWidget *parent = nullptr);

    QListWidgetItem *addItem(const QIcon &icon, const QString &text, const QVariant &value) override;
    QListWidgetItem *insertItem(int row, const QIcon &icon, const QString &text, const QVariant &value) override;
    void fill() override;

    // Puts a searched country on top (once) and keeps it for the next start.
    void addCountry(const NS_COUNTRIES::CountryApp *country);
    NS_COUNTRIES::CountryApp *itemCountry(const QListWidgetItem *item) const;
    NS_COUNTRIES::CountryApp *countryAt(int row) const;
    // The countries of the current region; nothing when a country is current.
    void regionCountries(QList<NS_COUNTRIES::CountryApp *> &out) const;
    QString untranslatedText(const QListWidgetItem *item) const;

    // The regions listed first, in this order; the countries file's other
    // regions follow in name order.
    static QStringList leadingRegions();

public slots:
    void slot_selChanged(QListWidgetItem *item);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // The tooltip of the item at a point of the viewport; the event is taken.
    void showCountryTip(QHelpEvent *event, const QPoint &pos);
    QListWidgetItem *countryRow(const NS_COUNTRIES::CountryApp *country) const;
    QListWidgetItem *insertCountryRow(int row, const NS_COUNTRIES::CountryApp *country);

    QIcon regionsIcon;
    QStringList previous;
};

// The genres of the station service, sorted, without the service's pseudo
// genres; "Dubstep" is always among them.
class ListGenres : public ListWidgetBase
{
    Q_OBJECT
public:
    explicit ListGenres(QWidget *parent = nullptr);
    void fill() override;
    QString genreOfItem(const QListWidgetItem *item) const;
    void itemTexts(QStringList &out) const;
    LumetraAPI &api() { return client; }
    // Whether a genre name of the service is listed at all.
    static bool isListedGenre(const QString &name);

public slots:
    void slot_genreFound(const BASS::Genre *genre);
    void slot_lmAPIFinished(int id, bool error);

private:
    LumetraAPI client;
    QIcon genreIcon;
    QSet<QString> names;
};

// The radio networks, each with its logo (the fallback picture when the
// program has none), in the order the service sends them.
class ListNetworks : public ListWidgetBase
{
    Q_OBJECT
public:
    explicit ListNetworks(QWidget *parent = nullptr);
    void fill() override;
    QString networkOfItem(const QListWidgetItem *item) const;
    void itemTexts(QStringList &out) const;
    LumetraAPI &api() { return client; }
    // The logo resource of a network name: its dots left out.
    static QString logoPath(const QString &name);

public slots:
    void slot_networkFound(const BASS::Network *network);
    void slot_lmAPIFinished(int id, bool error);

private:
    LumetraAPI client;
    QIcon fallbackIcon;
};

// The tags of the station service, sorted once they are all in.
class ListTags : public ListWidgetBase
{
    Q_OBJECT
public:
    explicit ListTags(QWidget *parent = nullptr);
    ~ListTags() override;
    void fill() override;
    QString tagOfItem(const QListWidgetItem *item) const;
    LumetraAPI &api() { return client; }
    bool isBusy() const { return busy != nullptr; }

public slots:
    void slot_tagFound(const QString &tag);
    void slot_lmAPIFinished(int id, bool error);

private:
    LumetraAPI client;
    QIcon tagIcon;
    std::unique_ptr<QT_EXT::BusyCursor> busy;
};
