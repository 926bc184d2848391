#pragma once

#include "search/searchpanel.h"

// The search box meant to sit above the video search list.
class YouTubeSearchPanel : public SearchPanel
{
    Q_OBJECT

public:
    explicit YouTubeSearchPanel(QWidget *parent = nullptr);
};

// The button meant to sit above the related-videos list: no text box, the
// button at the left edge, 160 pixels wide.
class YouTubeRelatedPanel : public SearchPanel
{
    Q_OBJECT

public:
    explicit YouTubeRelatedPanel(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
