/*
 * Lets the user narrow the featured stations by genre and country, each picked from a list or
 * typed. The constructor fills both boxes and empties their text half a second later; the getters
 * then read whatever the edit fields hold. Until that delay has passed, they may return an entry
 * the user did not choose.
 */
#include "dialogs/featuredtextdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "settings/clangmanager.h"
#include "widgets/comboboxbase.h"
#include "widgets/labelbold.h"

FeaturedTextDlg::FeaturedTextDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("FeaturedTextDlg"));
    resize(311, 150);
    auto *grid = new QGridLayout(this);

    m_help = new QLabel(this);
    m_help->setObjectName(QStringLiteral("lblHelp"));
    m_help->setStyleSheet(QStringLiteral("color: rgb(0, 85, 255);"));
    grid->addWidget(m_help, 0, 0);

    auto *genreLabel = new LabelBold(this);
    genreLabel->setObjectName(QStringLiteral("lblGenre"));
    genreLabel->setText(tr("Genre"));
    grid->addWidget(genreLabel, 1, 0);
    m_genre = new ComboBoxGenres(this);
    m_genre->setObjectName(QStringLiteral("cbGenre"));
    // Being editable gives the box a line edit, which slot_Clear needs, and lets the text be empty
    // or absent from the list.
    m_genre->setEditable(true);
    grid->addWidget(m_genre, 2, 0);

    auto *countryLabel = new LabelBold(this);
    countryLabel->setObjectName(QStringLiteral("lblCountry"));
    countryLabel->setText(tr("Country"));
    grid->addWidget(countryLabel, 3, 0);
    m_country = new ComboBoxCountries(this);
    m_country->setObjectName(QStringLiteral("cbCountry"));
    m_country->setEditable(true);
    grid->addWidget(m_country, 4, 0);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_buttons, 5, 0);

    setWindowTitle(tr("Featured Stations"));
    setButtonBox(m_buttons, m_genre);
    m_country->load(false);
    m_genre->load(false);
    m_help->setText(tr("Select filter or leave empty"));
    // The boxes select their first entry while they fill: both start empty.
    QTimer::singleShot(500, this, &FeaturedTextDlg::slot_Clear);
}

FeaturedTextDlg::~FeaturedTextDlg() = default;

QString FeaturedTextDlg::genre() const
{
    return m_genre->currentText();
}

QString FeaturedTextDlg::country() const
{
    const QString text = m_country->currentText();
    // Empty means no country filter and is returned without a translation.
    if (text.isEmpty())
        return text;
    return CLangManager::instance().translateCountry(text);
}

void FeaturedTextDlg::slot_Clear()
{
    // An editable box returns its edit text as currentText, so clearing the edit is enough and the
    // entries stay. Without a line edit there is nothing to clear.
    if (QLineEdit *edit = m_genre->lineEdit())
        edit->clear();
    if (QLineEdit *edit = m_country->lineEdit())
        edit->clear();
}
