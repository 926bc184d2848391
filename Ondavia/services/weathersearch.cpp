/*
 * Carries the place search from stored settings back to stored settings. Construction lists the
 * places chosen before, slot_Search replaces those rows with the service's matches, canAccept
 * turns the current row into the result, and the destructor writes both lists back. Rows from
 * either source go through addLocationItem and carry only the address of their record, so
 * savedRecords and results must keep the records while a row can still be chosen.
 */
#include "services/weathersearch.h"

#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/countryapp.h"
#include "services/weatherapi.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

WeatherSearch::WeatherSearch(QWidget *parent)
    : QT_EXT::BaseDialog(parent), weather(new WeatherAPI(this))
{
    setObjectName(QStringLiteral("WeatherSearchClass"));
    resize(294, 322);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setGeometry(10, 290, 156, 23);
    cbSearch = new QComboBox(this);
    cbSearch->setObjectName(QStringLiteral("cbSearch"));
    cbSearch->setGeometry(10, 30, 231, 22);
    cbSearch->setEditable(true);
    cbSearch->setMaxVisibleItems(20);
    // A typed text is added by the search itself, newest first.
    cbSearch->setInsertPolicy(QComboBox::NoInsert);
    lblSearch = new QLabel(tr("Location"), this);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    lblSearch->setGeometry(10, 12, 331, 16);
    btSearch = new QPushButton(tr("Go"), this);
    btSearch->setObjectName(QStringLiteral("btSearch"));
    btSearch->setGeometry(242, 29, 40, 23);
    listResults = new QListWidget(this);
    listResults->setObjectName(QStringLiteral("listResults"));
    listResults->setGeometry(10, 60, 271, 201);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(10, 270, 271, 16);
    lblStatus->setStyleSheet(QStringLiteral("color: rgb(0, 85, 255);"));
    setTabOrder(cbSearch, btSearch);
    setTabOrder(btSearch, listResults);
    setTabOrder(listResults, buttonBox);
    setButtonBox(buttonBox, nullptr);
    cbSearch->setFocus();
    connect(btSearch, &QPushButton::clicked, this, &WeatherSearch::slot_Search);

    AppSettings &settings = AppSettings::instance();
    cbSearch->addItems(settings.GetListCountries(historyName));
    saved = settings.GetListCountries(savedName);
    // An entry is "place|code", as canAccept builds it. "Lyon, Rhone, France|X1" gives code X1,
    // city Lyon, state Rhone and country France; "Lyon, France|X1" gives no state. An entry
    // without exactly one "|" is not listed, but it stays in saved and is written back.
    for (const QString &entry : saved) {
        const QStringList parts = entry.split(QLatin1Char('|'));
        if (parts.size() != 2)
            continue;
        auto location = QSharedPointer<WeatherLocation>::create();
        location->citycode = parts.at(1);
        const QStringList place = parts.at(0).split(QLatin1Char(','));
        if (place.size() == 3) {
            location->cityname = place.at(0).trimmed();
            location->statename = place.at(1).trimmed();
            location->countryname = place.at(2).trimmed();
        } else if (place.size() >= 2) {
            location->cityname = place.at(0).trimmed();
            location->countryname = place.at(1).trimmed();
        }
        addLocationItem(location, parts.at(0));
        savedRecords.append(location);
    }
    setWindowTitle(tr("Search for location"));
    // Adding items to an empty box makes the first one current, so its text is cleared again.
    cbSearch->setEditText(QString());
}

// The box still exists here, because child widgets are deleted later, in the base class
// destructor. Both lists are written however the dialog was closed.
WeatherSearch::~WeatherSearch()
{
    QStringList history;
    for (int i = 0; i < cbSearch->count(); ++i)
        history.append(cbSearch->itemText(i));
    AppSettings &settings = AppSettings::instance();
    settings.SetListCountries(history, historyName);
    settings.SetListCountries(saved, savedName);
}

// The record's address travels in Qt::UserRole as a quint64, which canAccept casts back; the
// shared pointer itself is not stored. A flag is set only when the country's name is found.
void WeatherSearch::addLocationItem(const QSharedPointer<WeatherLocation> &location, const QString &text)
{
    auto *row = new QListWidgetItem(text, listResults);
    row->setData(Qt::UserRole, QVariant::fromValue<quint64>(quint64(quintptr(location.data()))));
    if (const NS_COUNTRIES::CountryApp *country =
            AppSettings::instance().GetCountriesFile().findCountry(location->countryname))
        row->setIcon(QIcon(AppSettings::instance().GetFlagPath(country->name(), true)));
}

void WeatherSearch::slot_Search()
{
    const QString text = cbSearch->currentText().trimmed();
    if (text.isEmpty())
        return;
    // The newest search first, so the ten kept are the latest ones.
    if (cbSearch->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        cbSearch->insertItem(0, text);
        cbSearch->setCurrentIndex(0);
    }
    lblStatus->setText(tr("Searching") + QStringLiteral("..."));
    // The dialog may be destroyed during the search; this pointer then turns null, and no member
    // may be touched after that.
    QPointer<WeatherSearch> self(this);
    const bool found = weather->searchLocations(text, results, true);
    if (!self)
        return;
    listResults->clear();
    if (!found) {
        lblStatus->setText(tr("The search failed"));
        return;
    }
    lblStatus->setText(tr(" (loading...)"));
    int listed = 0;
    for (const QSharedPointer<WeatherLocation> &location : results.locations) {
        // The count is compared before it grows: records 0 to 999 become rows, and number 1000
        // ends the loop.
        if (listed++ >= MaxListed)
            break;
        QString shown;
        weatherLocationText(*location, shown);
        addLocationItem(location, shown);
    }
    lblStatus->clear();
}

bool WeatherSearch::canAccept()
{
    const QListWidgetItem *row = listResults->currentItem();
    if (!row) {
        lblStatus->setText(tr("You must select an item first"));
        return false;
    }
    const auto *record = reinterpret_cast<const WeatherLocation *>(quintptr(row->data(Qt::UserRole).value<quint64>()));
    // Copied, so that selectedLocation() no longer depends on the row or on the list that owns the
    // record.
    if (record)
        selected = *record;
    const QString entry = row->text() + QLatin1Char('|') + selected.citycode;
    // The newest choice first, so the ten kept are the latest ones.
    saved.removeAll(entry);
    // With the equal entry removed first, choosing a place again moves it to the front instead of
    // storing it twice.
    saved.prepend(entry);
    return true;
}
