#pragma once

#include "labelex.h"

#include <QPoint>
#include <QString>

class QWheelEvent;

// The address a link of a label opens: a link with "www." but no scheme gets
// "http://" in front; only http and https addresses with a host are opened
// (station data may carry "file:", "javascript:" and the like, which are not).
// Empty when the link is not to be opened.
QString labelWebAddress(const QString &link);
// Opens the link by that rule; false when it was not opened, which the
// window's status line then says (refusedLinkText).
bool openLabelLink(const QString &link);
// "Not opened: <link> is not a web address".
QString refusedLinkText(const QString &link);

// A label that reacts to the mouse: a plain left click opens its link (or
// reports the click when it has none), Ctrl+left its second link, a right
// click asks for a menu (showMenu), and wheel turns are reported.
class LabelClick : public QT_EXT::LabelEx
{
    Q_OBJECT
public:
    explicit LabelClick(QWidget *parent = nullptr);

    void setLink(const QString &link);
    QString link() const { return m_link; }
    void setSecondLink(const QString &link) { m_secondLink = link; }
    QString secondLink() const { return m_secondLink; }
    void setClickable(bool on);
    void clear();

    // The sheet followed by a white tool tip for this label.
    void setLabelStyleSheet(const QString &sheet);
    void setToolTipStyle() { setLabelStyleSheet(QString()); }

    virtual void showMenu(const QPoint &globalPos);

signals:
    void signal_mouseWheelUp(QWheelEvent *event);
    void signal_mouseWheelDown(QWheelEvent *event);
    void signal_mouseButtonControlLeft(QWidget *widget, QPoint pos);
    void signal_mouseButtonLeft(QWidget *widget, QPoint pos);
    void signal_mouseButtonRight(QWidget *widget, QPoint pos);

public slots:
    void slot_linkActivated(QString link);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_clickable = false;
    QString m_link;
    QString m_secondLink;
};
