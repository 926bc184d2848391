#pragma once

#include <QTabWidget>

// The tab widget of the favourites panel: it stores its page in "FavsView"
// when it goes, gives its font to its pages, and hands key presses to the
// main window.
class FavoritesTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit FavoritesTabWidget(QWidget *parent = nullptr);
    ~FavoritesTabWidget() override;

public slots:
    void slot_currentChanged(int index);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
