#pragma once

#include "basedialog.h"
#include "services/weatherdata.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class WeatherAPI;

// "Search for location": a place typed (or one of the past searches) is
// looked up at the weather service, the matching places are listed with
// their countries' flags, and the chosen one is the dialog's result. Past
// searches and chosen places are kept in the settings, newest first, ten of
// each.
class WeatherSearch : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit WeatherSearch(QWidget *parent = nullptr);
    ~WeatherSearch() override;

    bool canAccept() override;
    void addLocationItem(const QSharedPointer<WeatherLocation> &location, const QString &text);
    const WeatherLocation &selectedLocation() const { return selected; }

    QComboBox *searchBox() const { return cbSearch; }
    QListWidget *resultList() const { return listResults; }
    QLabel *statusLabel() const { return lblStatus; }
    QPushButton *searchButton() const { return btSearch; }
    QDialogButtonBox *buttons() const { return buttonBox; }

    static constexpr int MaxListed = 1000;

public slots:
    void slot_Search();

private:
    WeatherLocation selected;
    const QString historyName = QStringLiteral("WeatherSearch");
    const QString savedName = QStringLiteral("WeatherSearchCity");
    QStringList saved;
    QDialogButtonBox *buttonBox = nullptr;
    QComboBox *cbSearch = nullptr;
    QLabel *lblSearch = nullptr;
    QPushButton *btSearch = nullptr;
    QListWidget *listResults = nullptr;
    QLabel *lblStatus = nullptr;
    WeatherData results;
    WeatherAPI *weather = nullptr;
    QList<QSharedPointer<WeatherLocation>> savedRecords;
};
