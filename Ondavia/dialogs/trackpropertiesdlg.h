#pragma once

#include "basedialog.h"
#include "googleimages.h"
#include "trackinfo.h"

#include <QString>

namespace Ui {
class TrackPropertiesDlgClass;
}

namespace QT_EXT {
class LabelEx;
class PictureFlow;
} // namespace QT_EXT
class QLabel;
class QLineEdit;
class QPushButton;

// Edits the artist and title of one wish-list entry and, with cover art
// shown, lets the user pick a new cover from an image search shown in a
// cover flow. It works on its own copy of the record:
//
//   TrackPropertiesDlg dlg(parent, true);
//   dlg.setTrack(track);
//   if (dlg.exec() == QDialog::Accepted)
//       store(dlg.trackInfo());
class TrackPropertiesDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit TrackPropertiesDlg(QWidget *parent = nullptr, bool showCoverArt = true);
    ~TrackPropertiesDlg() override;

    void setTrack(const BASS::TrackInfo &info);
    // The edited copy; read it after exec() returned Accepted.
    BASS::TrackInfo &trackInfo() { return track; }
    const BASS::TrackInfo &trackInfo() const { return track; }

    // Writes the edits into the copy; OK runs it before accepting.
    bool canAccept() override;

    // The full picture's address of the pick (empty without one).
    QString chosenImageUrl() const { return chosenImageAddress; }

    // The form's parts (tests drive them).
    QLineEdit *artistEdit() const;
    QLineEdit *titleEdit() const;
    QPushButton *searchButton() const;
    QLabel *statusLabel() const;
    QT_EXT::LabelEx *coverLabel() const;
    QT_EXT::PictureFlow *coverFlow() const;
    QT_EXT::GoogleImages &images() { return imageSearch; }

public slots:
    void slot_searchCoverArt();
    void slot_imagesReady(QString errorText, bool failed);
    void slot_centerIndexActivated(int index);
    void slot_setImageError(QString message);

private:
    Ui::TrackPropertiesDlgClass *ui;
    BASS::TrackInfo track;
    QT_EXT::GoogleImages imageSearch;
    // The pick's address is copied when it is made: the next search drops
    // the result it came from.
    bool imageChosen = false;
    QString chosenImageAddress;
};
