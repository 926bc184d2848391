/*
 * Shows details of the attached stream's song in a tool tip and turns menu choices and wheel turns
 * into signals. setStream() asks for the artist's data early, and toolTipText() reads it when the
 * mouse rests on the label. The menu actions carry a provider number that slot_menuAction() sends
 * on.
 */
#include "coverlabel.h"

#include "artistinfo.h"
#include "streams/appstream.h"
#include "formatting.h"

#include <QAction>
#include <QHelpEvent>
#include <QIcon>
#include <QToolTip>
#include <QWheelEvent>

CoverLabel::CoverLabel(QWidget *parent) : LabelClick(parent)
{
}

// m_stream is a QPointer, so it turns null by itself when the stream is destroyed.
void CoverLabel::setStream(AppStream *stream)
{
    m_stream = stream;
    if (stream)
        stream->requestArtistInfo();
    setCursor(Qt::PointingHandCursor);
}

void CoverLabel::clear()
{
    setCursor(Qt::ArrowCursor);
    m_stream = nullptr;
    LabelClick::clear();
}

void CoverLabel::showMenu(const QPoint &globalPos)
{
    LabelClick::showMenu(globalPos);
}

// Appends to m_actions without emptying it, so a second call would list the four providers twice.
void CoverLabel::createMenu()
{
    addMenuAction(QStringLiteral(":/Vantrelo/Resources/lastfm.png"), QStringLiteral("LastFM"), 10);
    addMenuAction(QStringLiteral(":/Vantrelo/Resources/amazon.ico"), QStringLiteral("Amazon"), 1);
    addMenuAction(QStringLiteral(":/Vantrelo/Resources/google.ico"), QStringLiteral("Google Small"), 8);
    addMenuAction(QStringLiteral(":/Vantrelo/Resources/google.ico"), QStringLiteral("Google Any Size"), 9);
}

QAction *CoverLabel::addMenuAction(const QString &iconPath, const QString &text, int id)
{
    // The label owns the action as its parent; m_actions just refers to it.
    auto *action = new QAction(QIcon(iconPath), text, this);
    action->setStatusTip(QStringLiteral("Download cover art from ") + text);
    action->setData(id);
    m_actions.append(action);
    return action;
}

void CoverLabel::slot_menuAction(QAction *action)
{
    if (action)
        emit signal_DownloadCoverArt(action->data().toInt());
}

QString CoverLabel::toolTipText() const
{
    // The empty text makes QToolTip::showText() hide a tip that is still open.
    if (!m_stream || m_stream->isSongFromFeed() || m_stream->coverArt().isNull())
        return QString();
    // Song titles and summaries come from the station and the web: shown as text.
    QString text = QStringLiteral("<html><b>") + m_stream->GetCurrentSong().artistTitle(false).toHtmlEscaped()
                   + QStringLiteral("</b><br>")
                   + QT_EXT::imageToHtml(m_stream->coverArt().scaled(256, 256, Qt::KeepAspectRatio,
                                                                     Qt::SmoothTransformation));
    const QString summary = m_stream->artistInfo()->summary();
    if (!summary.isEmpty())
        text += QStringLiteral("<br>") + summary.toHtmlEscaped();
    return text + QStringLiteral("</html>");
}

bool CoverLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_stream) {
        auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), toolTipText(), this);
        event->accept();
        return true;
    }
    return LabelClick::event(event);
}

void CoverLabel::mousePressEvent(QMouseEvent *event)
{
    LabelClick::mousePressEvent(event);
}

void CoverLabel::wheelEvent(QWheelEvent *event)
{
    // A negative vertical delta such as -120 emits signal_mouseWheelUp; zero, as in a purely
    // sideways turn, and positive values emit the other signal. The event lives only during this
    // call, so receivers must not keep the pointer.
    if (event->angleDelta().y() < 0)
        emit signal_mouseWheelUp(event);
    else
        emit signal_mouseWheelDown(event);
}
