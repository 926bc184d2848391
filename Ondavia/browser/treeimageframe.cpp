/*
 * The constructor hands one label to the base frame as its main widget; each resize then goes
 * through layoutPanes(), which fetches that widget again and sets its rectangle.
 */
#include "browser/treeimageframe.h"

#include "labelex.h"

namespace {
const char kBlackFrame[] = "QFrame { background-color: black; color: white; }";
}

TreeImageFrame::TreeImageFrame(QWidget *parent)
    : TreeBaseFrame(parent, false)
{
    setStyleSheet(QLatin1String(kBlackFrame));
    auto *label = new QT_EXT::LabelEx(this);
    label->setStyleSheet(QLatin1String(kBlackFrame));
    setMainWidget(label);
}

QT_EXT::LabelEx *TreeImageFrame::imageWidget() const
{
    return qobject_cast<QT_EXT::LabelEx *>(mainWidget());
}

void TreeImageFrame::resizeEvent(QResizeEvent *)
{
    layoutPanes();
}

void TreeImageFrame::layoutPanes()
{
    QWidget *label = mainWidget();
    if (!label)
        return;
    const int w = width();
    const int h = height();
    // With margin 2 and imageWidth 0, a frame of 200 by 100 gives a width of 98, so x runs from 51
    // to 148.
    const int pictureWidth = imageWidth != 0 ? imageWidth : h - margin;
    // Top edge margin, bottom edge h - margin, both inclusive.
    label->setGeometry(QRect(QPoint((w - pictureWidth) / 2, margin),
                             QPoint((w - pictureWidth) / 2 + pictureWidth - 1, h - margin)));
}
