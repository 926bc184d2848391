/*
 * Routes the mouse input of a label either to a web link or to signals. Clicks on the label and
 * links inside its rich text both end in openLabelLink, which opens an address only if
 * labelWebAddress returns one and otherwise reports the refusal. setLink and clear both respect
 * m_clickable, which holds the hand cursor in place.
 */
#include "labelclick.h"
#include "core/mainwindowapi.h"
#include "logcategories.h"

#include "desktophelpers.h"
#include "environment.h"

#include <QDebug>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>

QString labelWebAddress(const QString &link)
{
    return QT_EXT::webAddress(link);
}

QString refusedLinkText(const QString &link)
{
    return QObject::tr("Not opened: %1 is not a web address").arg(link.trimmed());
}

bool openLabelLink(const QString &link)
{
    const QString address = labelWebAddress(link);
    if (address.isEmpty()) {
        qCDebug(lcWidgets) << "LabelClick: not opened (no web address):" << link;
        if (MainWindowApi *window = mainWindowApi())
            window->showStatusMessage(refusedLinkText(link), 5000);
        return false;
    }
    QT_EXT::openUrl(address);
    return true;
}

LabelClick::LabelClick(QWidget *parent) : QT_EXT::LabelEx(parent)
{
    // Links of the rich text go through the web-address rule, never straight
    // to the desktop.
    disconnect(this, &QLabel::linkActivated, this, &QT_EXT::LabelEx::slot_linkActivated);
    connect(this, &QLabel::linkActivated, this, &LabelClick::slot_linkActivated);
    setOpenExternalLinks(false);
}

void LabelClick::setLink(const QString &link)
{
    // A clickable label ignores the new link and keeps the old one, so set the link before calling
    // setClickable(true).
    if (m_clickable)
        return;
    m_link = link;
    if (link.isEmpty()) {
        setCursor(Qt::ArrowCursor);
        setToolTip(QString());
    } else {
        setCursor(Qt::PointingHandCursor);
    }
}

void LabelClick::setClickable(bool on)
{
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_clickable = on;
}

void LabelClick::clear()
{
    m_link.clear();
    m_secondLink.clear();
    if (!m_clickable)
        setCursor(Qt::ArrowCursor);
    QLabel::clear();
}

void LabelClick::setLabelStyleSheet(const QString &sheet)
{
    // The object name is read now and becomes part of the selector, so it must be set before this
    // call.
    setStyleSheet(sheet + QStringLiteral(" QToolTip#%1 { background-color: white; color: black; } ").arg(objectName()));
}

void LabelClick::showMenu(const QPoint &globalPos)
{
    emit signal_mouseButtonRight(this, globalPos);
}

void LabelClick::slot_linkActivated(QString link)
{
    openLabelLink(link);
}

void LabelClick::mousePressEvent(QMouseEvent *event)
{
    QT_EXT::LabelEx::mousePressEvent(event);
    const QPoint p = event->globalPos();
    // buttons() is the set of all buttons held, so a left press while another button is down does
    // not count as a click.
    if (event->buttons() == Qt::LeftButton) {
        if (QT_EXT::keyboardModifiers() & Qt::ControlModifier) {
            if (m_secondLink.isEmpty()) {
                // Without a second link, a Ctrl click is reported both ways, so receivers of the
                // plain signal get it too; m_link is not opened.
                emit signal_mouseButtonControlLeft(this, p);
                emit signal_mouseButtonLeft(this, p);
            } else {
                openLabelLink(m_secondLink);
            }
        } else if (m_link.isEmpty()) {
            emit signal_mouseButtonLeft(this, p);
        } else {
            openLabelLink(m_link);
        }
    } else if (event->button() == Qt::RightButton) {
        showMenu(p);
    }
}

void LabelClick::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a quick pair here and not to mousePressEvent. Reporting it
    // makes two fast clicks count as two, while a link is not opened a second time.
    emit signal_mouseButtonLeft(this, event->globalPos());
}

void LabelClick::mouseMoveEvent(QMouseEvent *)
{
}

void LabelClick::wheelEvent(QWheelEvent *event)
{
    if (event->angleDelta().y() < 0)
        emit signal_mouseWheelUp(event);
    else
        emit signal_mouseWheelDown(event);
}
