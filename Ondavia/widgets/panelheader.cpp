#include "widgets/panelheader.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QTextDocument>

PanelHeader::PanelHeader(QWidget *parent)
    : QFrame(parent)
{
    m_text = new QLabel(this);
    setStyleSheet(headerStyleSheet());
    layoutLabels();
}

QString PanelHeader::headerStyleSheet()
{
    // The placeholder keeps the semicolon after it, so the gradient's own
    // one makes two: harmless to the style sheet parser.
    QString sheet = QStringLiteral("QLabel {\t\tbackground-color: {GRADIENT};\t\tcolor: white;\t\tpadding-left: 4px;"
                                   "\t\tborder: 1px solid #6c6c6c;\t}");
    sheet.replace(QStringLiteral("{GRADIENT}"),
                  QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1,                                       "
                                 "stop:0 #616161, stop: 0.5 #505050,                                       "
                                 "stop: 0.6 #434343, stop:1 #656565);"),
                  Qt::CaseSensitive);
    return sheet;
}

void PanelHeader::setText(const QString &text)
{
    m_fullText = text;
    showText();
}

QString PanelHeader::text() const
{
    return m_fullText;
}

void PanelHeader::showText()
{
    // A plain text wider than the header ends in "..." and shows whole in
    // the tool tip; markup is shown as it is.
    m_text->setText(m_fullText);
    QString shown = m_fullText;
    if (!Qt::mightBeRichText(m_fullText) && m_text->width() > 0) {
        // The room the text has: the label less its padding and border.
        const QFontMetrics metrics = m_text->fontMetrics();
        const int room = m_text->width() - (m_text->sizeHint().width() - metrics.horizontalAdvance(m_fullText));
        if (room > 0 && metrics.horizontalAdvance(m_fullText) > room) {
            shown = metrics.elidedText(m_fullText, Qt::ElideRight, room);
            m_text->setText(shown);
        }
    }
    m_text->setToolTip(shown == m_fullText ? QString() : m_fullText);
}

void PanelHeader::setAlignment(Qt::Alignment alignment)
{
    m_text->setAlignment(alignment);
}

void PanelHeader::setIcon(const QPixmap &picture)
{
    if (m_icon)
        return;
    m_icon = new QLabel(this);
    m_icon->setStyleSheet(m_text->styleSheet());
    m_icon->setPixmap(picture);
    m_icon->show();
    layoutLabels();
}

void PanelHeader::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutLabels();
}

void PanelHeader::layoutLabels()
{
    const int w = width();
    const int h = height();
    if (!m_icon) {
        m_text->setGeometry(0, 0, w, h);
        showText();
        return;
    }
    // Inclusive edges: the icon's square from x 0 to x h, the text from the
    // icon's right edge on.
    const QRect icon(QPoint(0, 0), QPoint(h, h - 1));
    m_icon->setGeometry(icon);
    m_text->setGeometry(QRect(QPoint(icon.right(), 0), QPoint(w - 1, h - 1)));
    showText();
}
