#pragma once

#include "basedialog.h"

#include <QString>

#include <memory>

namespace Ui { class SelectCountryDlg; }
class ComboBoxCountries;

// Picks one country from the country box; OK only with a country chosen
// (a region header or the lead entry keeps the dialog open).
class SelectCountryDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit SelectCountryDlg(QWidget *parent = nullptr);
    ~SelectCountryDlg() override;

    // Selects the country of that English name (any letter case); an
    // unknown name leaves the selection as it was.
    void setCountry(const QString &name);
    // The English name of the selected country; empty when none is.
    QString countryName() const;
    ComboBoxCountries *countryBox() const;

    bool canAccept() override;

private:
    std::unique_ptr<Ui::SelectCountryDlg> m_form;
};
