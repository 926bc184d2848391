/*
 * Wraps one lyrics panel in a dialog: a stream or HTML to show goes down to the panel, and text it
 * finds comes back up as the dialog's own signal.
 */
#include "online/lyricsdlg.h"

#include "online/lyricspanel.h"

#include "ui_lyricsdlg.h"

LyricsDlg::LyricsDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent), ui(std::make_unique<Ui::LyricsDlgClass>())
{
    ui->setupUi(this);
    setWindowTitle(tr("Lyrics"));
    connect(ui->tbLyrics, &LyricsPanel::signal_lyricsFound, this, &LyricsDlg::slot_lyricsFound);
}

// Defaulted here, not in the header, because the unique_ptr needs the complete form class to
// delete it.
LyricsDlg::~LyricsDlg() = default;

LyricsPanel *LyricsDlg::panel() const { return ui->tbLyrics; }

void LyricsDlg::setLyricsHtml(const QString &html)
{
    ui->tbLyrics->clearLyrics();
    ui->tbLyrics->setHtml(html);
}

void LyricsDlg::showLyrics(BASS::CBass *stream) { ui->tbLyrics->showLyrics(stream); }
void LyricsDlg::slot_lyricsFound(const QString &text) { emit signal_lyricsFound(text); }
