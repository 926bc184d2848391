/*
 * Fills the station browser's side lists and turns mouse and selection input into delayed signals.
 * ensureLoaded calls the virtual fill: countries are read from the countries file, while genres,
 * networks and tags are requested from a client whose signals add the rows and then finish the
 * list. Qt::UserRole ties the parts together: it holds a country pointer or a small kind number,
 * and the hover code and the lookups by item depend on it. Two timers share the event handling,
 * one for a selection at rest and one for a press on an icon.
 */
#include "browser/listwidgetbase.h"

#include "busycursor.h"
#include "core/mainwindowapi.h"
#include "genre.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolTip>

using NS_COUNTRIES::CountryApp;

namespace {

// A selection must rest this long before it is reported, while the press of an icon is reported
// after the shorter time below.
constexpr int SelectionRestMs = 500;
constexpr int IconClickMs = 100;

} // namespace

// ==== ListWidgetBase

ListWidgetBase::ListWidgetBase(QWidget *parent)
    : QListWidget(parent)
    , noChoiceText(tr("None"))
{
    boldFont = font();
    boldFont.setBold(true);
    setIconSize(QSize(24, 24));
    // Without tracking, move events arrive only while a button is down, and the hand cursor over
    // icons would not follow the pointer.
    setMouseTracking(true);
    setStyleSheet(AppSettings::instance().GetStyleSheet(4));
    // Not a single-shot timer: slot_selChanged stops it once it has a selected item to report.
    selTimer.setInterval(SelectionRestMs);
    iconTimer.setSingleShot(true);
    iconTimer.setInterval(IconClickMs);
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { slot_Activated(item ? item->text() : QString()); });
    connect(this, &QListWidget::itemSelectionChanged, this, &ListWidgetBase::slot_itemSelectionChanged);
    connect(&selTimer, &QTimer::timeout, this, &ListWidgetBase::slot_selChanged);
    connect(&iconTimer, &QTimer::timeout, this, &ListWidgetBase::slot_Clicked);
}

ListWidgetBase::~ListWidgetBase() = default;

// The value goes into Qt::UserRole. A valid value also lets mouseMoveEvent offer the icon as
// clickable.
QListWidgetItem *ListWidgetBase::addItem(const QIcon &icon, const QString &text, const QVariant &value)
{
    auto *item = new QListWidgetItem(icon, text);
    item->setData(Qt::UserRole, value);
    QListWidget::addItem(item);
    return item;
}

// Leaves Qt::UserRole unset, so dataAt gives an invalid QVariant for such a row.
QListWidgetItem *ListWidgetBase::addTextItem(const QString &text)
{
    auto *item = new QListWidgetItem(text);
    QListWidget::addItem(item);
    return item;
}

QListWidgetItem *ListWidgetBase::addIconItem(const QIcon &icon, const QString &text)
{
    auto *item = new QListWidgetItem(icon, text);
    QListWidget::addItem(item);
    return item;
}

QListWidgetItem *ListWidgetBase::insertTextItem(int row, const QString &text)
{
    auto *item = new QListWidgetItem(text);
    QListWidget::insertItem(row, item);
    return item;
}

QListWidgetItem *ListWidgetBase::insertItem(int row, const QIcon &icon, const QString &text, const QVariant &value)
{
    auto *item = new QListWidgetItem(icon, text);
    item->setData(Qt::UserRole, value);
    QListWidget::insertItem(row, item);
    return item;
}

// Compares the shown text exactly, case included, and returns the first match or null.
QListWidgetItem *ListWidgetBase::findItem(const QString &text) const
{
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text() == text)
            return item(row);
    }
    return nullptr;
}

// The base list has no rows of its own; derived lists override this.
void ListWidgetBase::fill()
{
}

// Fills on first use, or again when forced. Both signals frame the call of fill, not the arrival
// of data: signal_Loaded does not wait for a client's signal_requestFinished.
void ListWidgetBase::ensureLoaded(bool force)
{
    if (!force && loaded)
        return;
    emit signal_Loading(this);
    // A second fill starts from an empty list: no row is listed twice.
    if (loaded) {
        // clear() deletes the items, so a pending icon report must be dropped first or
        // slot_Clicked would emit a dangling pointer.
        iconTimer.stop();
        lastClicked = nullptr;
        clear();
    }
    fill();
    loaded = true;
    emit signal_Loaded(this);
}

QString ListWidgetBase::currentText() const
{
    const QListWidgetItem *current = currentItem();
    return current ? current->text() : QString();
}

void ListWidgetBase::selectRow(int row)
{
    // item() is null for a row outside the list, so selecting row 0 of an empty list does nothing.
    if (item(row))
        setCurrentRow(row);
}

QVariant ListWidgetBase::dataAt(int row) const
{
    const QListWidgetItem *at = item(row);
    return at ? at->data(Qt::UserRole) : QVariant();
}

void ListWidgetBase::setDataAt(int row, const QVariant &value, int role)
{
    if (QListWidgetItem *at = item(row))
        at->setData(role, value);
}

bool ListWidgetBase::isOnIcon(const QListWidgetItem *item, const QPoint &pos) const
{
    if (!item)
        return false;
    // Only the right and lower edges are tested, since callers pass a position already inside the
    // item. With 24 by 24 icons and an item at left 0, top 50, the icon area is x below 28 and y
    // below 74; the 4 extra pixels widen the target.
    const QRect rect = visualItemRect(item);
    const QSize icon = iconSize();
    return pos.x() < rect.left() + icon.width() + 4 && pos.y() < rect.top() + icon.height();
}

void ListWidgetBase::slot_Activated(const QString &text)
{
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(text, 0);
}

void ListWidgetBase::slot_itemSelectionChanged()
{
    if (selTimer.isActive())
        selTimer.stop();
    // Each change starts the wait again. Moving through ten rows with less than 500 ms between
    // them gives one report, for the last row.
    selTimer.start(SelectionRestMs);
}

void ListWidgetBase::slot_selChanged()
{
    const QList<QListWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem *first = selected.first();
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(first->text(), 0);
    // Stopped before the signal is emitted, so the repeating timer does not report the same
    // selection again and a slot that changes the selection can start a new wait.
    selTimer.stop();
    emit signal_timerSelChanged(first);
}

void ListWidgetBase::slot_Clicked()
{
    if (lastClicked)
        emit signal_iconClicked(lastClicked);
}

void ListWidgetBase::mousePressEvent(QMouseEvent *event)
{
    QListWidgetItem *under = itemAt(event->pos());
    // handShown comes from the latest mouse move, so the press goes by the cursor the user sees.
    if (event->button() == Qt::LeftButton && handShown && under) {
        // The press of an icon reports the item a moment later and neither
        // selects it nor makes it current. A press that comes while the
        // last one of the same item is still pending is the same gesture.
        if (!(iconTimer.isActive() && lastClicked == under)) {
            // Two presses on one item 60 ms apart give one report. A press on another item within
            // the 100 ms replaces the pending item and restarts the wait, so only the second is
            // reported.
            lastClicked = under;
            iconTimer.start(IconClickMs);
        }
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void ListWidgetBase::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click on an icon belongs to its first
    // press: one report per gesture, no double click on top of it.
    if (event->button() == Qt::LeftButton && handShown && itemAt(event->pos())) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void ListWidgetBase::mouseMoveEvent(QMouseEvent *event)
{
    QListWidgetItem *under = itemAt(event->pos());
    // Items without a value do not react unless the list has asked for the hand on all its items.
    if (under && (under->data(Qt::UserRole).isValid() || handForEveryItem)) {
        const bool onIcon = isOnIcon(under, event->pos());
        // The cursor is changed only when the pointer crosses the icon's edge, not on each move.
        if (onIcon && !handShown) {
            setCursor(Qt::PointingHandCursor);
            handShown = true;
        } else if (!onIcon && handShown) {
            setCursor(Qt::ArrowCursor);
            handShown = false;
        }
    }
    QListWidget::mouseMoveEvent(event);
}

// ==== ListCountries

ListCountries::ListCountries(QWidget *parent)
    : ListWidgetBase(parent)
    , regionsIcon(QStringLiteral(":/Vantrelo/Resources/regions.ico"))
    , previous(AppSettings::instance().GetListCountries(QString()))
{
    setIconSize(QSize(24, 24));
    setSpacing(2);
    setHandForAllItems(true);
}

QListWidgetItem *ListCountries::addItem(const QIcon &icon, const QString &text, const QVariant &value)
{
    return ListWidgetBase::addItem(icon, text, value);
}

QListWidgetItem *ListCountries::insertItem(int row, const QIcon &icon, const QString &text, const QVariant &value)
{
    return ListWidgetBase::insertItem(row, icon, text, value);
}

// These are keys into the region map, in display order; the rows show the translated map values.
QStringList ListCountries::leadingRegions()
{
    return {QStringLiteral("Europe"),          QStringLiteral("North America"), QStringLiteral("Australasia"),
            QStringLiteral("Asia"),            QStringLiteral("Central America"), QStringLiteral("South America"),
            QStringLiteral("Middle East"),     QStringLiteral("Caribbean")};
}

void ListCountries::fill()
{
    NS_COUNTRIES::CCountriesFile &file = AppSettings::instance().GetCountriesFile();
    const QMap<QString, QString> &regions = file.regionMap();
    QStringList names;
    for (const QString &lead : leadingRegions())
        names << regions.value(lead);
    // The remaining regions follow in the map's key order, and those already placed by the leading
    // list are skipped.
    for (auto it = regions.cbegin(); it != regions.cend(); ++it) {
        if (!names.contains(it.value()))
            names << it.value();
    }

    // The countries searched before stand above the regions, newest first.
    for (const QString &name : qAsConst(previous)) {
        const CountryApp *country = file.findCountry(name);
        // A remembered name that the countries file no longer knows is passed over. The row check
        // matters when addCountry has inserted a country before the first fill, which does not
        // clear the list.
        if (country && !countryRow(country))
            insertCountryRow(count(), country);
    }

    const CLangManager &lang = CLangManager::instance();
    for (const QString &region : qAsConst(names)) {
        // Region headers get no Qt::UserRole value. That is how countryAt and regionCountries tell
        // them from country rows.
        QListWidgetItem *header = addIconItem(regionsIcon, lang.lookup(region));
        header->setSizeHint(QSize(32, 32));
        header->setData(Qt::FontRole, boldFont);
        header->setData(Qt::BackgroundRole, QColor(Qt::black));
    }
}

// Compares pointers, not names. The argument must not be null, because a region header also yields
// null and would match.
QListWidgetItem *ListCountries::countryRow(const CountryApp *country) const
{
    for (int row = 0; row < count(); ++row) {
        if (countryAt(row) == country)
            return item(row);
    }
    return nullptr;
}

QListWidgetItem *ListCountries::insertCountryRow(int row, const CountryApp *country)
{
    // The pointer travels as a 64-bit number inside the QVariant and itemCountry converts it back,
    // so the country objects must outlive the rows.
    return insertItem(row, country->flag(), CLangManager::instance().originalCountry(country->name()),
                      QVariant::fromValue<quint64>(reinterpret_cast<quintptr>(country)));
}

void ListCountries::addCountry(const CountryApp *country)
{
    // A country that already has a row keeps its place, and the stored order stays unchanged.
    if (!country || countryRow(country))
        return;
    insertCountryRow(0, country);
    // The name can be remembered without having a row, so it is removed before going to the front.
    // With A, B stored, adding C gives C, A, B; adding B without a row gives B, A.
    previous.removeAll(country->name());
    previous.prepend(country->name());
    AppSettings::instance().SetListCountries(previous, QString());
}

CountryApp *ListCountries::itemCountry(const QListWidgetItem *item) const
{
    if (!item)
        return nullptr;
    const QVariant value = item->data(Qt::UserRole);
    if (!value.isValid())
        return nullptr;
    return reinterpret_cast<CountryApp *>(quintptr(value.value<quint64>()));
}

CountryApp *ListCountries::countryAt(int row) const
{
    if (row < 0)
        return nullptr;
    return itemCountry(item(row));
}

void ListCountries::regionCountries(QList<CountryApp *> &out) const
{
    // Only a region row yields countries. With a country row or no current item, out is left
    // untouched.
    if (countryAt(currentRow()))
        return;
    const QString region = untranslatedText(currentItem());
    if (region.isEmpty())
        return;
    AppSettings::instance().GetCountriesFile().countriesOfRegion(region, out);
}

QString ListCountries::untranslatedText(const QListWidgetItem *item) const
{
    if (!item)
        return QString();
    // The row shows a translated name, while the countries file is asked with the name this call
    // returns.
    return CLangManager::instance().translateCountry(item->text());
}

void ListCountries::slot_selChanged(QListWidgetItem *item)
{
    Q_UNUSED(item)
}

bool ListCountries::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return ListWidgetBase::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    // An event sent to the list itself has positions relative to its frame, but itemAt expects
    // viewport coordinates, hence the mapping from the global position.
    showCountryTip(help, viewport()->mapFromGlobal(help->globalPos()));
    return true;
}

bool ListCountries::viewportEvent(QEvent *event)
{
    // The list's tooltips arrive at its viewport.
    if (event->type() != QEvent::ToolTip)
        return ListWidgetBase::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    showCountryTip(help, help->pos());
    return true;
}

void ListCountries::showCountryTip(QHelpEvent *event, const QPoint &pos)
{
    QListWidgetItem *under = itemAt(pos);
    // Region headers have no tip and hide one still showing. Over a country's icon the
    // untranslated tip reads "Click for Stations from France"; over the rest of the row it is just
    // the name.
    if (under && itemCountry(under)) {
        const QString tip = isOnIcon(under, pos)
                                ? QStringLiteral("%1 %2 %3 %4").arg(tr("Click for"), tr("Stations"), tr("from"), under->text())
                                : under->text();
        QToolTip::showText(event->globalPos(), tip, this);
    } else {
        QToolTip::hideText();
    }
    event->accept();
}

// ==== ListGenres

ListGenres::ListGenres(QWidget *parent)
    : ListWidgetBase(parent)
    , genreIcon(QStringLiteral(":/Vantrelo/Resources/Track.png"))
{
    connect(&client, &BASS::BaseRadioAPI::signal_genreFound, this, &ListGenres::slot_genreFound);
    connect(&client, &BASS::BaseRadioAPI::signal_requestFinished, this, &ListGenres::slot_lmAPIFinished);
    setWrapping(false);
}

bool ListGenres::isListedGenre(const QString &name)
{
    // "All" is matched exactly, while the words below are found anywhere and in either case, so
    // "Web Radio" is left out. A comma marks a name that is not a single genre.
    if (name.isEmpty() || name == QLatin1String("All") || name.contains(QLatin1Char(',')))
        return false;
    for (const char *word : {"radio", "numero", "clasico", "brasilian"}) {
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void ListGenres::fill()
{
    // Must be emptied with the rows: on a forced refill the old names would make slot_genreFound
    // reject the genres as duplicates.
    names.clear();
    client.requestGenres(false);
}

void ListGenres::slot_genreFound(const BASS::Genre *genre)
{
    if (!genre)
        return;
    const QString name = genre->name();
    if (!isListedGenre(name) || names.contains(name))
        return;
    names.insert(name);
    // The 2 is one of the two values genreOfItem accepts, and being valid it also enables the hand
    // cursor.
    addItem(genreIcon, name, 2);
}

void ListGenres::slot_lmAPIFinished(int id, bool error)
{
    Q_UNUSED(id)
    Q_UNUSED(error)
    sortItems(Qt::AscendingOrder);
    // Added after the sort, so when the request did not bring this genre it stands last. The error
    // flag is not looked at, so a failed request still leaves one row to select.
    const QString dubstep = QStringLiteral("Dubstep");
    if (!names.contains(dubstep) && !findItem(dubstep)) {
        names.insert(dubstep);
        addItem(genreIcon, dubstep, 2);
    }
    selectRow(0);
}

QString ListGenres::genreOfItem(const QListWidgetItem *item) const
{
    if (!item)
        return QString();
    const int value = item->data(Qt::UserRole).toInt();
    // Rows of another kind and the entry for everything give an empty string, meaning no
    // particular genre.
    if ((value != 1 && value != 2) || item->text() == allText())
        return QString();
    // Translation works on a copy, so the row keeps its shown text.
    QString text = item->text();
    CLangManager::instance().translateGenre(text);
    return text;
}

void ListGenres::itemTexts(QStringList &out) const
{
    for (int row = 0; row < count(); ++row)
        out << item(row)->text();
}

// ==== ListNetworks

ListNetworks::ListNetworks(QWidget *parent)
    : ListWidgetBase(parent)
    , fallbackIcon(QStringLiteral(":/Vantrelo/Resources/Network.png"))
{
    connect(&client, &BASS::BaseRadioAPI::signal_networkFound, this, &ListNetworks::slot_networkFound);
    connect(&client, &BASS::BaseRadioAPI::signal_requestFinished, this, &ListNetworks::slot_lmAPIFinished);
    // slot_networkFound scales logos to this size, so it has to be set before the list is filled.
    setIconSize(QSize(96, 64));
    setViewMode(QListView::IconMode);
    setUniformItemSizes(true);
    setSpacing(12);
    // Takes the place of the style sheet set by the base constructor.
    setStyleSheet(QStringLiteral("QListView { alternate-background-color: yellow; background-color: lightgray; "
                                 "color: black; }"));
}

QString ListNetworks::logoPath(const QString &name)
{
    QString resource = name;
    // Resource names carry no dots: a network "ab.cd" is looked up as "abcd.gif".
    resource.remove(QLatin1Char('.'));
    return QStringLiteral(":/Networks/Resources/Networks/") + resource + QStringLiteral(".gif");
}

void ListNetworks::fill()
{
    client.requestNetworks(false);
}

void ListNetworks::slot_networkFound(const BASS::Network *network)
{
    if (!network || network->isNameEmpty())
        return;
    QPixmap picture(logoPath(network->name()));
    // A network without a logo in the resources gets the general network picture.
    if (picture.isNull())
        picture = fallbackIcon.pixmap(iconSize(), QIcon::Normal, QIcon::Off);
    // Stretched to exactly 96 by 64, whatever its proportions, because the list is told that its
    // items are uniform in size.
    if (!picture.isNull())
        picture = picture.scaled(iconSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    addIconItem(QIcon(picture), network->name());
}

void ListNetworks::slot_lmAPIFinished(int id, bool error)
{
    Q_UNUSED(id)
    Q_UNUSED(error)
    selectRow(0);
}

QString ListNetworks::networkOfItem(const QListWidgetItem *item) const
{
    if (!item || item->text() == allText())
        return QString();
    return item->text();
}

void ListNetworks::itemTexts(QStringList &out) const
{
    for (int row = 0; row < count(); ++row)
        out << item(row)->text();
}

// ==== ListTags

ListTags::ListTags(QWidget *parent)
    : ListWidgetBase(parent)
    , tagIcon(QStringLiteral(":/Vantrelo/Resources/Genre.png"))
{
    connect(&client, &LumetraAPI::signal_tagFound, this, &ListTags::slot_tagFound);
    connect(&client, &BASS::BaseRadioAPI::signal_requestFinished, this, &ListTags::slot_lmAPIFinished);
    setWrapping(false);
}

ListTags::~ListTags() = default;

void ListTags::fill()
{
    // The old cursor object is released first. Assigning directly would create the new one while
    // the old one still exists.
    busy.reset();
    busy = std::make_unique<QT_EXT::BusyCursor>();
    client.requestTags(false);
}

void ListTags::slot_tagFound(const QString &tag)
{
    // The 1 marks a tag row, and tagOfItem returns text for no other value.
    addItem(tagIcon, tag, 1);
}

void ListTags::slot_lmAPIFinished(int id, bool error)
{
    Q_UNUSED(id)
    Q_UNUSED(error)
    busy.reset();
    // Rows arrive in the client's order, so sorting waits for the end of the request; selecting
    // the first row afterwards picks the alphabetically first tag.
    sortItems(Qt::AscendingOrder);
    selectRow(0);
}

QString ListTags::tagOfItem(const QListWidgetItem *item) const
{
    if (!item || item->data(Qt::UserRole).toInt() != 1 || item->text() == allText())
        return QString();
    return item->text();
}
