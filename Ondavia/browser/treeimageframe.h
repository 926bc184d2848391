#pragma once

#include "browser/treebaseframe.h"

namespace QT_EXT { class LabelEx; }

// A black frame that shows one picture label, centred: as wide as imageWidth,
// or (imageWidth 0) as wide as the frame is high less the margin, so about
// square. The owner loads the picture into imageWidget().
class TreeImageFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeImageFrame(QWidget *parent = nullptr);

    void setImageWidth(int width) { imageWidth = width; }
    int imageMargin() const { return margin; }
    QT_EXT::LabelEx *imageWidget() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void layoutPanes() override;

private:
    int imageWidth = 0;
    int margin = 2;
};
