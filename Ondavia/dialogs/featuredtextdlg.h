#pragma once

#include "basedialog.h"

class ComboBoxCountries;
class ComboBoxGenres;
class QDialogButtonBox;
class QLabel;

// "Featured Stations": a genre and a country that narrow the featured
// stations; both may stay empty.
class FeaturedTextDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit FeaturedTextDlg(QWidget *parent = nullptr);
    ~FeaturedTextDlg() override;

    // The genre as typed or picked.
    QString genre() const;
    // The country in its English directory form; empty when none.
    QString country() const;

    ComboBoxGenres *genreBox() const { return m_genre; }
    ComboBoxCountries *countryBox() const { return m_country; }

public slots:
    void slot_Clear();

private:
    QLabel *m_help = nullptr;
    ComboBoxGenres *m_genre = nullptr;
    ComboBoxCountries *m_country = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
