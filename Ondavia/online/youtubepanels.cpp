/*
 * Sets up two search panels: one keeps the inherited layout, the other hides the text box and
 * leaves a single button at a fixed place.
 */
#include "youtubepanels.h"

#include <QLineEdit>
#include <QPushButton>

YouTubeSearchPanel::YouTubeSearchPanel(QWidget *parent) : SearchPanel(parent)
{
    setObjectName(QStringLiteral("YouTubeSearchPanel"));
}

YouTubeRelatedPanel::YouTubeRelatedPanel(QWidget *parent) : SearchPanel(parent)
{
    setObjectName(QStringLiteral("YouTubeRelatedPanel"));
    searchEdit()->hide();
    QPushButton *button = searchButton();
    button->setText(tr("Show Related Videos"));
    // y and height stay as the base class set them.
    button->setGeometry(0, button->y(), 160, button->height());
}

void YouTubeRelatedPanel::resizeEvent(QResizeEvent *event)
{
    // The button keeps its place: the search line's layout does not apply.
    QWidget::resizeEvent(event);
}
