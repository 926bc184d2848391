#pragma once

// Combo boxes that fill themselves: countries (grouped by world region, the
// recently used ones on top), the states of a country, the station service's
// genres and networks, visited web sites and the window's toolbars.
//
// A box stays empty until its first load(): by its owner, or when its pop-up
// opens for the first time. Afterwards only a forced load or reset() fills
// it again. Records travel in the user role as unsigned 64-bit numbers; the
// box's own accessors turn them back.

#include "scopedflag.h"
#include "settings/appsettings.h"
#include "stationservice/lumetraapi.h"

#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>

class QToolBar;
namespace BASS { class Genre; class Network; }
namespace NS_COUNTRIES { class CountryApp; struct CountryState; }

class ComboBoxBase : public QComboBox
{
    Q_OBJECT
public:
    ComboBoxBase(QWidget *parent, bool leadEntry);
    ~ComboBoxBase() override;

    // Fills the list when forced or not loaded yet, between signal_Loading
    // and signal_Loaded.
    void load(bool force);
    // Empties the list (only the lead entry again, when there is one); the
    // next load fills it anew.
    void reset();
    // Selects the entry of exactly that text (case-sensitive); nothing when
    // none has it.
    void selectText(const QString &text);

    void setLeadText(const QString &text) { m_leadText = text; }
    const QString &leadText() const { return m_leadText; }
    void insertLeadEntry();
    bool hasLeadEntry() const { return m_leadEntry; }
    bool isLoaded() const { return m_loaded; }
    // True while a fill runs; owners ignore index changes then.
    bool isFilling() const { return m_filling; }

    void showPopup() override;

    // Where the entries come from; the base gives only the lead entry.
    virtual void fill();

signals:
    void signal_Loading(ComboBoxBase *box);
    void signal_Loaded(ComboBoxBase *box);

public slots:
    // Shows the entry's text on the main window's status bar.
    void slot_Activated(const QString &text);

protected:
    // The edit text of an editable box goes.
    void clearEditTextIfEditable();

    bool m_leadEntry;
    QString m_leadText;
    bool m_loaded = false;
    bool m_filling = false;
    QFont m_boldFont;
};

// Countries by world region: "Europe", "North America", "Australasia" and
// "Asia" first, then the other regions; each region a bold header followed
// by its countries; the recently used countries above all headers.
class ComboBoxCountries : public ComboBoxBase
{
    Q_OBJECT
public:
    explicit ComboBoxCountries(QWidget *parent = nullptr, bool leadEntry = true);

    // The country of an entry; null for a negative index or an entry
    // without a country (the lead entry, a region header).
    NS_COUNTRIES::CountryApp *countryAt(int index) const;
    NS_COUNTRIES::CountryApp *currentCountry() const { return countryAt(currentIndex()); }
    // The English name of the current country; empty when none.
    QString currentCountryName() const;
    // The current text in the language's wording of country names.
    QString currentCountryText() const;
    // Selects the first country of that English name (any letter case); an
    // editable box shows an unknown name as its text.
    void setCurrentCountry(const QString &name);
    // Puts the country at the top (after the lead entry).
    void insertCountry(NS_COUNTRIES::CountryApp *country);

    void fill() override;

    static QString displayName(const QString &englishName);

private:
    QIcon m_regionsIcon;
};

// The states of one country, optionally after a "National Stations" entry.
class ComboBoxCountryStates : public ComboBoxBase
{
    Q_OBJECT
public:
    explicit ComboBoxCountryStates(QWidget *parent = nullptr, bool leadEntry = true);

    void fillStates(NS_COUNTRIES::CountryApp *country, bool force, bool clearFirst, bool nationalEntry);
    // The state of an entry; null for "National Stations", the lead entry
    // and a negative index.
    const NS_COUNTRIES::CountryState *stateAt(int index) const;
    const NS_COUNTRIES::CountryState *currentState() const { return stateAt(currentIndex()); }
    void setCurrentState(const QString &name);

private:
    QString m_nationalText;
};

// The station service's genres, sorted, as the service lists them.
class ComboBoxGenres : public ComboBoxBase
{
    Q_OBJECT
public:
    explicit ComboBoxGenres(QWidget *parent = nullptr, bool leadEntry = true);

    void setCurrentGenre(const QString &text);
    // The current genre in its English directory form; empty for the lead
    // entry and for entries that are no genre.
    QString genreForSearch() const;
    QString currentTag() const;
    const QIcon &genreIcon() const { return m_genreIcon; }
    LumetraAPI &api() { return m_api; }

    void fill() override;

public slots:
    void slot_genreFound(const BASS::Genre *genre);
    void slot_lmAPIFinished(int id, bool error);

private:
    LumetraAPI m_api;
    QIcon m_genreIcon;
    // The genre setCurrentGenre was given while the list was filling.
    QString m_pendingGenre;
};

// The station service's networks in the service's order.
class ComboBoxNetworks : public ComboBoxBase
{
    Q_OBJECT
public:
    explicit ComboBoxNetworks(QWidget *parent = nullptr, bool leadEntry = true);

    QString currentNetworkText() const;
    void setCurrentNetwork(const QString &text);
    const QIcon &networkIcon() const { return m_networkIcon; }
    LumetraAPI &api() { return m_api; }

    void fill() override;

public slots:
    void slot_networkFound(const BASS::Network *network);
    void slot_lmAPIFinished(int id, bool error);

private:
    LumetraAPI m_api;
    QIcon m_networkIcon;
};

// The web sites visited, sorted; the latest 20 are kept in the settings.
class ComboBoxWebsites : public ComboBoxBase
{
    Q_OBJECT
public:
    explicit ComboBoxWebsites(QWidget *parent = nullptr);

    static constexpr int MaxSites = 20;

    void fill() override;
    virtual void addSites(const AppSettings::SavedSearches &sites);
    // Records a visited site and stores the latest sites.
    void addSite(const QString &text);
    const AppSettings::SavedSearches &sites() const { return m_sites; }

private:
    AppSettings::SavedSearches m_sites;
};

// The main window's toolbars as they are when the box is built.
class ComboBoxToolBars : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBoxToolBars(QWidget *parent = nullptr);

    QToolBar *toolBarAt(int index) const;
    void selectToolBar(const QString &title);
    QString currentToolBarTitle() const;
};
