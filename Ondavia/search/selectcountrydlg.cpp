/*
 * Puts a country box into a dialog and passes the selection through to it; canAccept tells whether
 * a country is current.
 */
#include "search/selectcountrydlg.h"
#include "ui_selectcountrydlg.h"

#include "widgets/comboboxbase.h"

SelectCountryDlg::SelectCountryDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
    , m_form(new Ui::SelectCountryDlg)
{
    m_form->setupUi(this);
    setWindowTitle(tr("Select"));
    setButtonBox(m_form->buttonBox, nullptr);
    // Fills the box before setCountry can look for a name in it.
    m_form->cbCountries->load(false);
}

// Defined here, where the form type is complete, as unique_ptr needs for deleting it.
SelectCountryDlg::~SelectCountryDlg() = default;

void SelectCountryDlg::setCountry(const QString &name)
{
    m_form->cbCountries->setCurrentCountry(name);
}

QString SelectCountryDlg::countryName() const
{
    return m_form->cbCountries->currentCountryName();
}

ComboBoxCountries *SelectCountryDlg::countryBox() const
{
    return m_form->cbCountries;
}

bool SelectCountryDlg::canAccept()
{
    return m_form->cbCountries->currentCountry() != nullptr;
}
