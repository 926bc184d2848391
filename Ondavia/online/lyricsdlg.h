#pragma once

#include "basedialog.h"

#include <memory>

class LyricsPanel;
namespace BASS { class CBass; }
namespace Ui { class LyricsDlgClass; }

// The lyrics window: one lyrics panel, for the playing stream or for HTML
// a page hands over.
class LyricsDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit LyricsDlg(QWidget *parent = nullptr);
    ~LyricsDlg() override;

    void setLyricsHtml(const QString &html);
    void showLyrics(BASS::CBass *stream);
    LyricsPanel *panel() const;

signals:
    void signal_lyricsFound(const QString &text);

public slots:
    void slot_lyricsFound(const QString &text);

private:
    std::unique_ptr<Ui::LyricsDlgClass> ui;
};
