/*
 * Sets one lyrics panel under a header, hands calls down to it and passes the text it finds up
 * through the frame's own signal.
 */
#include "online/lyricsframe.h"

#include "online/lyricspanel.h"

LyricsFrame::LyricsFrame(QWidget *parent)
    : TreeBaseFrame(parent, true), m_panel(new LyricsPanel(this))
{
    setHeaderText(tr("Lyrics"));
    setHeaderHeight(16);
    setMainWidget(m_panel);
    connect(m_panel, &LyricsPanel::signal_lyricsFound, this, &LyricsFrame::slot_lyricsFound);
}

// Deletes nothing itself: the panel was created with a Qt parent, which takes it down too.
LyricsFrame::~LyricsFrame() = default;

void LyricsFrame::showLyrics(BASS::CBass *stream) { m_panel->showLyrics(stream); }
void LyricsFrame::clearLyrics() { m_panel->clearLyrics(); }
void LyricsFrame::setLyricsFont(const QFont &font) { m_panel->setPanelFont(font); }
QString LyricsFrame::lyricsText() const { return m_panel->toPlainText(); }
void LyricsFrame::reset() {}
void LyricsFrame::slot_lyricsFound(const QString &text) { emit signal_lyricsFound(text); }
