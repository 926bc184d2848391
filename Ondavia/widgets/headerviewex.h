#pragma once

#include <QCursor>
#include <QHeaderView>
#include <QPoint>

class QLabel;

// The horizontal header of the browser's station trees: a small menu symbol
// over its right end; a click on it asks the tree for its header menu.
class HeaderViewEx : public QHeaderView
{
    Q_OBJECT
public:
    explicit HeaderViewEx(QWidget *parent = nullptr);

    QLabel *menuSymbol() const { return menuLabel; }


signals:
    void signal_mouseButtonLeft(QWidget *widget, QPoint globalPos);

public slots:
    void slot_mouseButtonLeft(QWidget *widget, const QPoint &globalPos);
    void mouseMoveEvent(QMouseEvent *event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    bool handCursorOn = true;
    QCursor handCursor{Qt::PointingHandCursor};
    QLabel *menuLabel = nullptr;
};
