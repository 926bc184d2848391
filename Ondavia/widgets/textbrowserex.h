#pragma once

#include <QPoint>
#include <QTextBrowser>

// The text browser of the pop-up notices: it reports left and right presses
// instead of following links or selecting.
class TextBrowserEx : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TextBrowserEx(QWidget *parent = nullptr) : QTextBrowser(parent) {}

signals:
    void signal_mouseButtonLeft(QWidget *widget, QPoint globalPos);
    void signal_mouseButtonRight(QWidget *widget, QPoint globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // The release would follow a link under the mouse; it is dropped too.
    void mouseReleaseEvent(QMouseEvent *event) override;
};
