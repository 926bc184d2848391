#pragma once

#include "browser/treebaseframe.h"

class LyricsPanel;
namespace BASS { class CBass; }

// The lyrics pane of the track information: a "Lyrics" header over one
// lyrics panel.
class LyricsFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit LyricsFrame(QWidget *parent = nullptr);
    ~LyricsFrame() override;

    void showLyrics(BASS::CBass *stream);
    void clearLyrics();
    void setLyricsFont(const QFont &font);
    QString lyricsText() const;
    // Every stream stopped (nothing to do).
    void reset();
    LyricsPanel *panel() const { return m_panel; }

signals:
    void signal_lyricsFound(const QString &text);

public slots:
    void slot_lyricsFound(const QString &text);

private:
    LyricsPanel *m_panel = nullptr;
};
