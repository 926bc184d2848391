/*
 * Edits one track's artist, title and cover on a copy that setTrack() fills and canAccept() writes
 * the edits into. A cover search goes from the two text fields through imageSearch, whose ready
 * signal fills the cover flow; activating a slide then makes that result the pending cover. Until
 * canAccept() runs, these methods change only the widgets and the pick, not the copy.
 */
#include "dialogs/trackpropertiesdlg.h"

#include "labelex.h"
#include "pictureflow.h"
#include "ui_trackpropertiesdlg.h"

#include <QLineEdit>
#include <QPushButton>

TrackPropertiesDlg::TrackPropertiesDlg(QWidget *parent, bool showCoverArt)
    : QT_EXT::BaseDialog(parent)
    , ui(new Ui::TrackPropertiesDlgClass)
{
    ui->setupUi(this);
    setWindowTitle(tr("Properties"));
    ui->lblCoverArt->clear();
    ui->lblStatus->clear();
    ui->coverFlow->setSlideSize(QSize(96, 96));

    connect(&imageSearch, &QT_EXT::GoogleImages::signal_Ready, this, &TrackPropertiesDlg::slot_imagesReady);
    connect(ui->coverFlow, &QT_EXT::PictureFlow::centerIndexActivated, this,
            &TrackPropertiesDlg::slot_centerIndexActivated);
    connect(ui->btSearch, &QPushButton::clicked, this, &TrackPropertiesDlg::slot_searchCoverArt);
    connect(ui->lblCoverArt, &QT_EXT::LabelEx::signal_setImageError, this, &TrackPropertiesDlg::slot_setImageError);
    setButtonBox(ui->buttonBox, ui->teArtist);

    // The widgets are hidden, not removed, so the other methods can go on using them without
    // asking for this flag.
    if (!showCoverArt) {
        ui->lblCoverArt->hide();
        ui->coverFlow->hide();
        ui->btSearch->hide();
    }
}

TrackPropertiesDlg::~TrackPropertiesDlg()
{
    delete ui;
}

void TrackPropertiesDlg::setTrack(const BASS::TrackInfo &info)
{
    track = info;
    ui->teArtist->setText(track.artist());
    ui->teSongTitle->setText(track.title());
    ui->lblCoverArt->setImage(track.file());
}

bool TrackPropertiesDlg::canAccept()
{
    // Artist "Abba" and title "Waterloo" are compared as "Abba - Waterloo"; the name is set only
    // where that differs from the track's present one.
    const QString name = ui->teArtist->text() + QStringLiteral(" - ") + ui->teSongTitle->text();
    if (name != track.name(false))
        track.setName(name);
    // Without a pick the track keeps the file it came with.
    if (imageChosen)
        track.setFile(chosenImageAddress);
    return true;
}

void TrackPropertiesDlg::slot_searchCoverArt()
{
    // The old slides go before the artist is checked, so a refused search leaves the flow empty
    // too.
    ui->coverFlow->clear();
    QString query = ui->teArtist->text();
    if (query.isEmpty()) {
        ui->lblStatus->setText(tr("You must enter all relevant information."));
        ui->teArtist->setFocus();
        return;
    }
    // The title is optional: "Abba" alone searches for "Abba", with a title for "Abba - Waterloo".
    if (!ui->teSongTitle->text().isEmpty())
        query += QStringLiteral(" - ") + ui->teSongTitle->text();
    ui->lblStatus->setText(QStringLiteral("Searching..."));
    imageSearch.search(query, QStringLiteral("small"));
}

void TrackPropertiesDlg::slot_imagesReady(QString errorText, bool failed)
{
    ui->lblStatus->clear();
    if (failed) {
        ui->lblStatus->setText(errorText);
        return;
    }
    QList<QT_EXT::GoogleImageResult> results;
    imageSearch.results(results);
    // Each slide carries its result's index as data; slot_centerIndexActivated() reads it back to
    // find the result.
    for (int i = 0; i < results.size(); ++i)
        ui->coverFlow->addSlide(results.at(i).tbUrl, results.at(i).contentNoFormatting, i);
    // The flow keeps its place across a refill: the new results start at
    // their first, which is where the pictures load from.
    ui->coverFlow->setCenterIndex(0);
    ui->coverFlow->loadVisibleSlides();
}

void TrackPropertiesDlg::slot_centerIndexActivated(int index)
{
    const QVariant data = ui->coverFlow->dataFromIndex(index);
    bool ok = false;
    const int number = data.toInt(&ok);
    // A slide without a usable number is ignored, and so is a number that has no result; an
    // earlier pick then stays.
    if (!data.isValid() || !ok)
        return;
    const QT_EXT::GoogleImageResult *result = imageSearch.image(number);
    if (!result)
        return;
    // The pick only waits here and shows in the preview; a later pick replaces it, and canAccept()
    // stores the last one.
    imageChosen = true;
    chosenImageAddress = result->unescapedUrl;
    ui->lblStatus->setText(tr("Loading") + QStringLiteral("..."));
    ui->lblCoverArt->setImage(chosenImageAddress);
}

void TrackPropertiesDlg::slot_setImageError(QString message)
{
    ui->lblStatus->setText(message);
}

QLineEdit *TrackPropertiesDlg::artistEdit() const
{
    return ui->teArtist;
}

QLineEdit *TrackPropertiesDlg::titleEdit() const
{
    return ui->teSongTitle;
}

QPushButton *TrackPropertiesDlg::searchButton() const
{
    return ui->btSearch;
}

QLabel *TrackPropertiesDlg::statusLabel() const
{
    return ui->lblStatus;
}

QT_EXT::LabelEx *TrackPropertiesDlg::coverLabel() const
{
    return ui->lblCoverArt;
}

QT_EXT::PictureFlow *TrackPropertiesDlg::coverFlow() const
{
    return ui->coverFlow;
}
