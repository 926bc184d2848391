/*
 * Ties a clickable logo to a stream that it watches but does not own. The attached stream feeds
 * the tool tip, the website look-up and the left-click menu, which do nothing or return empty text
 * without one. Wheel turns and cover-art choices leave as signals for the panel to connect.
 */
#include "logolabel.h"

#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "formatting.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "station.h"

#include <QAction>
#include <QCursor>
#include <QHelpEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

LogoLabel::LogoLabel(QWidget *parent) : LabelClick(parent)
{
}

void LogoLabel::setStream(AppStream *stream)
{
    m_stream = stream;
    setCursor(Qt::PointingHandCursor);
}

void LogoLabel::clear()
{
    setCursor(Qt::ArrowCursor);
    m_stream = nullptr;
    LabelClick::clear();
}

void LogoLabel::showMenu(const QPoint &globalPos)
{
    LabelClick::showMenu(globalPos);
}

QString LogoLabel::website() const
{
    if (!m_stream)
        return QString();
    QString site = m_stream->GetStation().website();
    if (site.isEmpty()) {
        if (MainWindowApi *window = mainWindowApi()) {
            const QSharedPointer<Preset> favorite = window->findFavorite(m_stream->GetStationID());
            if (favorite)
                site = favorite->website();
        }
    }
    // Reached only when both the station and a matching favourite gave no address; the result may
    // still be empty.
    if (site.isEmpty())
        site = m_stream->GetStreamHeaders().stationUrl();
    return site;
}

QString LogoLabel::toolTipText() const
{
    if (!m_stream)
        return QString();
    const QPixmap logo = m_stream->logo();
    if (logo.isNull())
        return QString();
    // The name is escaped so that a "<" in it shows as a character. The logo keeps its
    // proportions: 400x200 becomes 196x98, and smaller pictures are enlarged.
    return QStringLiteral("<html>") + m_stream->GetDisplayName().toHtmlEscaped() + QStringLiteral("<br>")
           + QT_EXT::imageToHtml(logo.scaled(196, 196, Qt::KeepAspectRatio, Qt::SmoothTransformation))
           + QStringLiteral("</html>");
}

bool LogoLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_stream) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Without a logo the text is empty, which makes QToolTip hide the tip.
        QToolTip::showText(help->globalPos(), toolTipText(), this);
        event->accept();
        return true;
    }
    return LabelClick::event(event);
}

void LogoLabel::mousePressEvent(QMouseEvent *event)
{
    LabelClick::mousePressEvent(event);
    if (event->buttons() != Qt::LeftButton || !m_stream)
        return;
    // Read before the menu opens, so "Open website" does not depend on m_stream, which can become
    // null while the menu is up.
    const QString site = website();

    QMenu menu(this);
    QAction *open = menu.addAction(QIcon(QStringLiteral(":/Vantrelo/Resources/explorer.ico")), tr("Open website"));
    menu.addSeparator();
    QAction *similar =
        menu.addAction(QIcon(QStringLiteral(":/Vantrelo/Resources/RadioStation.png")), tr("Similar Stations"));
    QPointer<LogoLabel> self(this);
    QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
    if (!self || !chosen)
        return;
    if (chosen == open) {
        if (site.isEmpty())
            QT_EXT::msgInformation(tr("No website found"));
        else
            openLabelLink(site);
    } else if (chosen == similar && m_stream) {
        if (MainWindowApi *window = mainWindowApi())
            window->showFeaturedStations(m_stream->GetStation().genre(), QString());
    }
}

void LogoLabel::wheelEvent(QWheelEvent *event)
{
    // A negative delta, such as -120, is a turn towards the user; MainInfoPanel connects its
    // signal to selectStream(-1).
    if (event->angleDelta().y() < 0)
        emit signal_mouseWheelUp(event);
    else
        emit signal_mouseWheelDown(event);
}

void LogoLabel::slot_menuAction(QAction *action)
{
    if (action)
        emit signal_DownloadCoverArt(action->data().toInt());
}
