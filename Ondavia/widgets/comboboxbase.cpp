/*
 * Fills combo boxes on demand. load() clears a box, calls the virtual fill() and marks it loaded;
 * showPopup() does this on the first opening. Countries and sites are listed on the spot, while
 * genres and networks send a request, take their entries from signals and end in
 * slot_lmAPIFinished(). States come through fillStates(), which needs a country. The user role
 * holds either a record's address or a small kind number, and the lookups by index read it back.
 */
#include "widgets/comboboxbase.h"

#include "core/mainwindowapi.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"
#include "settings/searchhistory.h"

#include "genre.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QToolBar>

namespace {

// The number keeps nothing alive, so the record must outlive the entry that carries it.
template <class T> QVariant pointerData(T *pointer)
{
    return QVariant::fromValue<quint64>(quint64(quintptr(pointer)));
}

// The pointer an entry carries, or null for an entry without one.
template <class T> T *pointerOf(const QVariant &data)
{
    if (!data.isValid())
        return nullptr;
    // The number does not tell its type: the caller must name the one that was stored, and must
    // sort out kind numbers such as 1 beforehand.
    return reinterpret_cast<T *>(quintptr(data.toULongLong()));
}

} // namespace

// Stands outside the unnamed namespace because Q_INIT_RESOURCE must be used at global scope.
static void initIconResources()
{
    static bool done = false;
    if (!done) {
        done = true;
        Q_INIT_RESOURCE(ondavia_icons);
    }
}

// ---- ComboBoxBase -----------------------------------------------------------

ComboBoxBase::ComboBoxBase(QWidget *parent, bool leadEntry)
    : QComboBox(parent)
    , m_leadEntry(leadEntry)
    , m_leadText(tr("All"))
{
    initIconResources();
    // Copied now, so a later font change of the box does not reach the region headers.
    m_boldFont = font();
    m_boldFont.setBold(true);
    // Both signals come from the user choosing or passing over an entry, not from
    // setCurrentIndex(), so a fill writes nothing to the status bar.
    connect(this, &QComboBox::textActivated, this, &ComboBoxBase::slot_Activated);
    connect(this, &QComboBox::textHighlighted, this, &ComboBoxBase::slot_Activated);
    setMinimumContentsLength(20);
    setMaxVisibleItems(30);
    // The width follows the 20 characters set above, not the longest entry, so a later fill does
    // not widen the box.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumHeight(22);
}

ComboBoxBase::~ComboBoxBase() = default;

// m_loaded is set as soon as fill() returns. For genres and networks the answer may still be on
// its way then, so signal_Loaded does not promise their entries; isFilling() tells whether they
// are still awaited.
void ComboBoxBase::load(bool force)
{
    if (!force && m_loaded)
        return;
    emit signal_Loading(this);
    // A fill starts from an empty list, so that a forced load or one after
    // reset() (which puts the lead entry back) lists nothing twice.
    clear();
    fill();
    m_loaded = true;
    emit signal_Loaded(this);
}

void ComboBoxBase::reset()
{
    clear();
    m_loaded = false;
    if (m_leadEntry)
        insertLeadEntry();
}

void ComboBoxBase::selectText(const QString &text)
{
    const int row = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0)
        setCurrentIndex(row);
}

// Does not look for a lead entry already there: a second call without a clear() between them lists
// it twice.
void ComboBoxBase::insertLeadEntry()
{
    insertItem(0, m_leadText);
}

void ComboBoxBase::showPopup()
{
    // Must come before the base call, which sizes and shows the pop-up from the entries present at
    // that moment.
    if (!m_loaded)
        load(false);
    QComboBox::showPopup();
}

// An override has to see to the lead entry itself, because load() has just cleared the box.
void ComboBoxBase::fill()
{
    if (m_leadEntry)
        insertLeadEntry();
}

void ComboBoxBase::slot_Activated(const QString &text)
{
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(text, 0);
}

// The first entry added to an empty box becomes current and puts its text in the edit line; fills
// call this to remove it.
void ComboBoxBase::clearEditTextIfEditable()
{
    if (isEditable())
        clearEditText();
}

// ---- ComboBoxCountries ------------------------------------------------------

ComboBoxCountries::ComboBoxCountries(QWidget *parent, bool leadEntry)
    : ComboBoxBase(parent, leadEntry)
    , m_regionsIcon(QStringLiteral(":/Vantrelo/Resources/regions.ico"))
{
    m_leadText = tr("None");
}

QString ComboBoxCountries::displayName(const QString &englishName)
{
    return CLangManager::instance().originalCountry(englishName);
}

NS_COUNTRIES::CountryApp *ComboBoxCountries::countryAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return pointerOf<NS_COUNTRIES::CountryApp>(itemData(index));
}

QString ComboBoxCountries::currentCountryName() const
{
    const NS_COUNTRIES::CountryApp *country = currentCountry();
    return country ? country->name() : QString();
}

QString ComboBoxCountries::currentCountryText() const
{
    return displayName(currentText());
}

void ComboBoxCountries::setCurrentCountry(const QString &name)
{
    // A recently used country stands near the top and again under its region; searching from row 0
    // finds the upper entry. The record's name is compared, since the entry's text may be in
    // another language.
    for (int row = 0; row < count(); ++row) {
        const NS_COUNTRIES::CountryApp *country = countryAt(row);
        if (country && country->name().compare(name, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(row);
            return;
        }
    }
    if (isEditable())
        setEditText(name);
}

void ComboBoxCountries::insertCountry(NS_COUNTRIES::CountryApp *country)
{
    if (!country)
        return;
    // Adds a second entry when the country is listed already.
    insertItem(m_leadEntry ? 1 : 0, country->flag(), displayName(country->name()), pointerData(country));
}

void ComboBoxCountries::fill()
{
    ScopedFlag filling(&m_filling, true);
    // 1.
    ComboBoxBase::fill();

    // 2. The big regions first, the others in the table's order.
    NS_COUNTRIES::CCountriesFile &file = AppSettings::instance().GetCountriesFile();
    const QMap<QString, QString> &regionTable = file.regionMap();
    QStringList regions;
    // A name the table lacks is skipped, so it gets no header.
    for (const char *first : {"Europe", "North America", "Australasia", "Asia"}) {
        const QString region = QLatin1String(first);
        if (regionTable.contains(region))
            regions << region;
    }
    // The contains() test keeps a region from getting a second header.
    for (auto it = regionTable.constBegin(); it != regionTable.constEnd(); ++it) {
        if (!regions.contains(it.value()))
            regions << it.value();
    }

    // 3. A bold header per region, then its countries.
    const CLangManager &lang = CLangManager::instance();
    for (const QString &region : qAsConst(regions)) {
        // The header's text is translated, but its countries are looked up by the untranslated
        // name. It gets no user data, so countryAt() returns null for it.
        addItem(m_regionsIcon, lang.lookup(region));
        setItemData(count() - 1, m_boldFont, Qt::FontRole);
        QList<NS_COUNTRIES::CountryApp *> countries;
        file.countriesOfRegion(region, countries);
        for (NS_COUNTRIES::CountryApp *country : qAsConst(countries))
            addItem(country->flag(), displayName(country->name()), pointerData(country));
    }

    // 4. The recently used countries near the top, in the stored order.
    int row = m_leadEntry ? 1 : 0;
    const QStringList recent = AppSettings::instance().GetListCountries();
    // The row moves on only after a country is found, so an unknown name leaves no gap. With a
    // lead entry and the stored names A, X and B, X being unknown, A lands in row 1 and B in row
    // 2, above the first header.
    for (const QString &name : recent) {
        NS_COUNTRIES::CountryApp *country = file.findCountry(name);
        if (!country)
            continue;
        insertItem(row++, country->flag(), displayName(country->name()), pointerData(country));
    }

    // 5.
    clearEditTextIfEditable();
}

// ---- ComboBoxCountryStates --------------------------------------------------

ComboBoxCountryStates::ComboBoxCountryStates(QWidget *parent, bool leadEntry)
    : ComboBoxBase(parent, leadEntry)
    , m_nationalText(tr("National Stations"))
{
}

// A country without a state table leaves the box as it was. load() does not lead here: opening an
// unloaded box runs the base fill(), which gives just the lead entry and marks the box loaded, so
// filling it afterwards needs force.
void ComboBoxCountryStates::fillStates(NS_COUNTRIES::CountryApp *country, bool force, bool clearFirst,
                                       bool nationalEntry)
{
    // 1.
    if (!country || (!force && m_loaded))
        return;
    // 2.
    ScopedFlag filling(&m_filling, true);
    // 3.
    const NS_COUNTRIES::StateMap *states = country->statesByName();
    if (!states)
        return;
    // 4.
    emit signal_Loading(this);
    // This also puts the lead entry back in row 0. Without clearFirst the new entries are appended
    // to those present.
    if (clearFirst)
        reset();
    // 5.
    if (nationalEntry) {
        // The 1 marks an entry that is no state; stateAt() tests for it before making a pointer of
        // the number.
        addItem(country->flag(), m_nationalText, 1);
        setItemData(count() - 1, QBrush(Qt::blue), Qt::ForegroundRole);
    }
    // 6. In the table's order, which is by name.
    for (auto it = states->constBegin(); it != states->constEnd(); ++it) {
        if (it.value().code == QLatin1String("National"))
            continue;
        // Points into the country's own table, which must stay in place as long as the entry does.
        addItem(country->flag(), it.value().name, pointerData(&it.value()));
    }
    // 7.
    m_loaded = true;
    clearEditTextIfEditable();
    if (clearFirst)
        emit signal_Loaded(this);
}

const NS_COUNTRIES::CountryState *ComboBoxCountryStates::stateAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    const QVariant data = itemData(index);
    const quint64 value = data.toULongLong();
    if (!data.isValid() || value == 0 || value == 1)
        return nullptr;
    return pointerOf<const NS_COUNTRIES::CountryState>(data);
}

void ComboBoxCountryStates::setCurrentState(const QString &name)
{
    // An empty name neither moves the selection nor wipes the edit text.
    if (name.isEmpty())
        return;
    for (int row = 0; row < count(); ++row) {
        const NS_COUNTRIES::CountryState *state = stateAt(row);
        if (state && state->name.compare(name, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(row);
            return;
        }
    }
    if (isEditable())
        setEditText(name);
}

// ---- ComboBoxGenres ---------------------------------------------------------

ComboBoxGenres::ComboBoxGenres(QWidget *parent, bool leadEntry)
    : ComboBoxBase(parent, leadEntry)
    , m_genreIcon(QStringLiteral(":/Vantrelo/Resources/Track.png"))
{
    m_leadText = tr("None");
    // Connected before a request can go out, so nothing reported during the request call itself is
    // missed.
    connect(&m_api, &BASS::BaseRadioAPI::signal_genreFound, this, &ComboBoxGenres::slot_genreFound);
    connect(&m_api, &BASS::BaseRadioAPI::signal_requestFinished, this, &ComboBoxGenres::slot_lmAPIFinished);
}

// The lead entry is not added here, since the sort at the end would move it among the genres.
// m_filling is tested again after the request because slot_lmAPIFinished() may have run during the
// call; a second run would insert the lead entry twice.
void ComboBoxGenres::fill()
{
    m_filling = true;
    // A request that sends nothing reports no end; the box must not stay
    // busy for it.
    if (m_api.requestGenres(false) == LumetraAPI::NothingSent && m_filling)
        slot_lmAPIFinished(LumetraAPI::NothingSent, true);
}

void ComboBoxGenres::slot_genreFound(const BASS::Genre *genre)
{
    if (!genre)
        return;
    // "Rock" is added, while "Web Radio" and "Rock, Pop" are dropped. The test for duplicates
    // minds the letter case, so "rock" would be listed beside "Rock".
    const QString name = genre->name();
    if (name.isEmpty() || name.contains(QLatin1String("radio"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("numero"), Qt::CaseInsensitive) || name == QLatin1String("All")
        || name.contains(QLatin1Char(',')) || findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    // The 2 is a kind number: genreForSearch() accepts 1 and 2, currentTag() just 1.
    addItem(m_genreIcon, name, 2);
}

void ComboBoxGenres::slot_lmAPIFinished(int, bool)
{
    // A genre asked for while the list was on its way (a station's own,
    // which need not be one of the list's) is shown again.
    const QString kept = m_pendingGenre;
    m_pendingGenre.clear();
    // Sorted before the lead entry goes in, which keeps that entry in row 0. The selection is set
    // afterwards because the sort carries the current entry along to its new row.
    model()->sort(0, Qt::AscendingOrder);
    if (m_leadEntry)
        insertLeadEntry();
    setCurrentIndex(count() > 0 ? 0 : -1);
    clearEditTextIfEditable();
    if (!kept.isEmpty())
        setCurrentGenre(kept);
    // Cleared last, so that owners still ignore the index changes above.
    m_filling = false;
}

void ComboBoxGenres::setCurrentGenre(const QString &text)
{
    // The end of the fill selects row 0, so the text is remembered for then as well as shown now.
    if (m_filling)
        m_pendingGenre = text;
    const int row = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0)
        setCurrentIndex(row);
    else if (isEditable())
        setEditText(text);
}

// Goes by the selected row, not by the edit text. The lead entry has no data, so its kind is 0 and
// the text stays empty. For kinds 1 and 2 translateGenre() changes the text in place.
QString ComboBoxGenres::genreForSearch() const
{
    const int row = currentIndex();
    if (row < 0)
        return QString();
    const int kind = itemData(row).toInt();
    QString text = (kind == 1 || kind == 2) ? itemText(row) : QString();
    if (text == m_leadText)
        return QString();
    CLangManager::instance().translateGenre(text);
    return text;
}

QString ComboBoxGenres::currentTag() const
{
    const int row = currentIndex();
    if (row < 0 || itemData(row).toInt() != 1)
        return QString();
    const QString text = itemText(row);
    return text == m_leadText ? QString() : text;
}

// ---- ComboBoxNetworks -------------------------------------------------------

ComboBoxNetworks::ComboBoxNetworks(QWidget *parent, bool leadEntry)
    : ComboBoxBase(parent, leadEntry)
    , m_networkIcon(QStringLiteral(":/Vantrelo/Resources/RadioStation.png"))
{
    m_leadText = tr("None");
    connect(&m_api, &BASS::BaseRadioAPI::signal_networkFound, this, &ComboBoxNetworks::slot_networkFound);
    connect(&m_api, &BASS::BaseRadioAPI::signal_requestFinished, this, &ComboBoxNetworks::slot_lmAPIFinished);
}

void ComboBoxNetworks::fill()
{
    m_filling = true;
    if (m_api.requestNetworks(false) == LumetraAPI::NothingSent && m_filling)
        slot_lmAPIFinished(LumetraAPI::NothingSent, true);
}

// Entries stay in the order of arrival and carry no kind number, so currentNetworkText() has to
// know the lead entry by its text.
void ComboBoxNetworks::slot_networkFound(const BASS::Network *network)
{
    if (!network || network->isNameEmpty())
        return;
    addItem(m_networkIcon, network->name());
}

void ComboBoxNetworks::slot_lmAPIFinished(int, bool)
{
    if (m_leadEntry)
        insertLeadEntry();
    setCurrentIndex(count() > 0 ? 0 : -1);
    clearEditTextIfEditable();
    m_filling = false;
}

QString ComboBoxNetworks::currentNetworkText() const
{
    const QString text = currentText();
    return text == m_leadText ? QString() : text;
}

void ComboBoxNetworks::setCurrentNetwork(const QString &text)
{
    selectText(text);
}

// ---- ComboBoxWebsites -------------------------------------------------------

ComboBoxWebsites::ComboBoxWebsites(QWidget *parent)
    : ComboBoxBase(parent, false)
{
    setEditable(true);
    setMaxVisibleItems(25);
}

void ComboBoxWebsites::fill()
{
    ComboBoxBase::fill();
    AppSettings::instance().GetWebsites(m_sites);
    addSites(m_sites);
}

// Sorts the shown list but not m_sites, whose order decides which site addSite() drops first.
void ComboBoxWebsites::addSites(const AppSettings::SavedSearches &sites)
{
    for (const auto &site : sites) {
        if (!site || site->text().isEmpty())
            continue;
        if (findText(site->text(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            addItem(site->text());
    }
    clearEditTextIfEditable();
    model()->sort(0, Qt::AscendingOrder);
}

void ComboBoxWebsites::addSite(const QString &text)
{
    if (text.isEmpty())
        return;
    // The saved sites first: a box that was never shown would otherwise
    // store the new site alone over them.
    load(false);
    // A site visited again moves to the end, so the stored list holds the
    // latest sites, each once.
    for (int i = m_sites.size() - 1; i >= 0; --i) {
        // Runs backwards because removeAt() moves the later sites down by one; counting up would
        // skip the site after a removed one.
        if (!m_sites.at(i) || m_sites.at(i)->text() == text)
            m_sites.removeAt(i);
    }
    auto site = QSharedPointer<SearchHistory>::create();
    site->setText(text);
    site->touch();
    m_sites.append(site);
    // With 20 sites stored, a new one makes 21 and the first goes. A repeated one was taken out
    // above, so 19 and 1 make 20 and nothing is dropped.
    while (m_sites.size() > MaxSites)
        m_sites.removeFirst();
    if (findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        addItem(text);
    AppSettings::instance().SetWebsites(m_sites);
}

// ---- ComboBoxToolBars -------------------------------------------------------

ComboBoxToolBars::ComboBoxToolBars(QWidget *parent)
    : QComboBox(parent)
{
    // Without a main window the box stays empty, as no later step fills it.
    MainWindowApi *window = mainWindowApi();
    if (!window)
        return;
    const QList<QToolBar *> bars = window->toolBars();
    for (QToolBar *bar : bars) {
        if (bar)
            addItem(bar->windowTitle(), pointerData(bar));
    }
}

// The stored number does not notice a deleted toolbar, so the window's toolbars must still exist
// when this is called.
QToolBar *ComboBoxToolBars::toolBarAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return pointerOf<QToolBar>(itemData(index));
}

void ComboBoxToolBars::selectToolBar(const QString &title)
{
    const int row = findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0)
        setCurrentIndex(row);
}

// Asks the toolbar itself, so a title changed since the box was built comes back new, while
// selectToolBar() searches the texts from that time.
QString ComboBoxToolBars::currentToolBarTitle() const
{
    const QToolBar *bar = toolBarAt(currentIndex());
    return bar ? bar->windowTitle() : QString();
}
