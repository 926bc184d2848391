/*
 * A search box made of a frame that holds the keyboard focus on behalf of the line edit inside it.
 * The edit names the frame as its focus proxy, so Qt delivers key, focus and input method events
 * to the frame, which passes them to the edit by direct calls. Text flows back through signals:
 * typed text after the edit's poll, Return at once and accepted suggestions at once all end in
 * signal_Search. The frame also paints the panel that the transparent edit shows through, and lays
 * out the magnifier, edit and clear button at each resize.
 */
#include "lineeditfilter.h"

#include "autocompleter.h"
#include "suggestor.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QtMath>

namespace QT_EXT {

SearchButton::SearchButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("SearchButton"));
    setCursor(Qt::ArrowCursor);
    // Without this a click would take the focus away from the frame, and typing would stop.
    setFocusPolicy(Qt::NoFocus);
}

void SearchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    // All measures follow the height. At 30 pixels the circle starts at (5, 8) and is 12 wide, and
    // the handle runs from about (15, 18) to (20, 23).
    const int left = int(h / 5.5);
    const int top = int(h / 3.5);
    const int side = (h / 5) * 2;
    const QRectF circle(left, top, side, side);
    // The point at 315 degrees of the circle, where the handle starts.
    const double angle = qDegreesToRadians(315.0);
    const QPointF centre = circle.center();
    // Screen y grows downwards, so subtracting the negative sine of 315 degrees puts the point
    // below the centre, at the lower right of the circle.
    const QPointF start(centre.x() + side / 2.0 * qCos(angle), centre.y() - side / 2.0 * qSin(angle));
    const QPointF end(qMin(width() - 2.0, double(int(start.x())) + h / 6.0), start.y() + h / 6.0);

    QPen pen(palette().color(QPalette::Mid));
    pen.setWidthF(h / 10.0);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.addEllipse(circle);
    path.moveTo(start);
    path.lineTo(end);
    painter.drawPath(path);
}

// ---------------------------------------------------------------------------

ClearButton::ClearButton(QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::ArrowCursor);
    setToolTip(tr("Clear"));
    setFocusPolicy(Qt::NoFocus);
    // A new box is empty, and a child hidden explicitly stays hidden when its parent is shown;
    // textChanged brings it up with the first character.
    hide();
}

void ClearButton::textChanged(const QString &text)
{
    setVisible(!text.isEmpty());
}

void ClearButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(isDown() ? QPalette::Dark : QPalette::Mid);
    painter.setBrush(colour);
    painter.setPen(colour);
    const int w = width();
    const int h = height();
    // A button 30 wide has a margin of 6, a disc 18 across and a cross from 12 to 18, drawn in the
    // base colour so it looks cut out.
    const int o = w / 5;
    painter.drawEllipse(QRect(o, o, w - 2 * o, w - 2 * o));
    painter.setPen(palette().color(QPalette::Base));
    painter.drawLine(QPoint(2 * o, 2 * o), QPoint(w - 2 * o, h - 2 * o));
    painter.drawLine(QPoint(2 * o, h - 2 * o), QPoint(w - 2 * o, 2 * o));
}

// ---------------------------------------------------------------------------

LineEditFilter::LineEditFilter(QWidget *parent)
    : QFrame(parent)
{
    // The three children must exist before the completer, which is given the edit, and before
    // initLineEdit, which connects the edit to the clear button.
    searchButton = new SearchButton(this);
    m_lineEdit = new LineEditEx(this);
    clearButton = new ClearButton(this);

    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_MacShowFocusRect);
    connect(clearButton, &QAbstractButton::clicked, this, &LineEditFilter::slot_Clear);
    leftWidget = searchButton;

    autoCompleter = new AutoCompleter(this, m_lineEdit);
    connect(autoCompleter, &AutoCompleter::suggestionAccepted, this, &LineEditFilter::slot_Suggest);
    initLineEdit();
}

void LineEditFilter::initLineEdit()
{
    // The frame takes over the edit's policies and palette before the edit's own palette is made
    // transparent below; later it would copy the transparent base.
    setFocusPolicy(m_lineEdit->focusPolicy());
    setSizePolicy(m_lineEdit->sizePolicy());
    setBackgroundRole(m_lineEdit->backgroundRole());
    setPalette(m_lineEdit->palette());

    m_lineEdit->setAutoSearch(true);
    m_lineEdit->setFrame(false);
    // From here on hasFocus() of the edit answers for the frame, which is what its hint depends
    // on.
    m_lineEdit->setFocusProxy(this);
    m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_lineEdit->setStyleSheet(QStringLiteral("QLineEdit { background:transparent }"));
    QPalette clearPalette = m_lineEdit->palette();
    clearPalette.setColor(QPalette::Base, Qt::transparent);
    m_lineEdit->setPalette(clearPalette);

    connect(m_lineEdit, &QLineEdit::textChanged, clearButton, &ClearButton::textChanged);
    connect(m_lineEdit, &LineEditEx::signal_Search, this, &LineEditFilter::slot_filterSearch);
    connect(m_lineEdit, &LineEditEx::signal_updateAccessibleText, this, &LineEditFilter::slot_updateAccessibleText);
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &LineEditFilter::slot_Search);
}

void LineEditFilter::applyRoundedStyle()
{
    setStyleSheet(QStringLiteral("QFrame {\n     border: 1px black;\n     border-radius: 4px;\n"
                                 "     padding: 0 2px;\n     background: white;\n    }"));
}

void LineEditFilter::setAutoSearch(bool on)
{
    m_lineEdit->setAutoSearch(on);
}

void LineEditFilter::setHintText(const QString &text)
{
    m_lineEdit->setHintText(text);
}

void LineEditFilter::disableClearOnEscape()
{
    m_lineEdit->disableClearOnEscape();
}

void LineEditFilter::setSuggestor(Suggestor *suggestor)
{
    // Turning the poll off leaves Return and accepted suggestions as the ways to a search.
    m_lineEdit->setAutoSearch(false);
    autoCompleter->setSuggestor(suggestor);
}

QSize LineEditFilter::sizeHint() const
{
    // The frame is switched on only for the measurement, so the box asks for the height of an
    // ordinary framed line edit.
    m_lineEdit->setFrame(true);
    const QSize hint = m_lineEdit->sizeHint();
    m_lineEdit->setFrame(false);
    return hint;
}

void LineEditFilter::slot_Suggest(const QString &text)
{
    m_lineEdit->setText(text);
    emit signal_Search(text);
}

void LineEditFilter::slot_Search()
{
    emit signal_Search(m_lineEdit->text());
}

void LineEditFilter::slot_filterSearch(const QString &text)
{
    emit signal_Search(text);
}

void LineEditFilter::slot_Clear()
{
    // Clearing also fires textChanged, which hides the clear button. With the poll on, an empty
    // signal_Search can follow up to 1500 ms after signal_Cleared.
    m_lineEdit->clear();
    emit signal_Cleared();
}

void LineEditFilter::slot_updateAccessibleText(const QString &text)
{
    setAccessibleDescription(text);
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

bool LineEditFilter::event(QEvent *event)
{
    // ShortcutOverride asks whether the focused widget wants a key for itself. Only the edit can
    // claim its editing keys before a window shortcut takes them.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::InputMethod)
        return m_lineEdit->forwardEvent(event);
    return QFrame::event(event);
}

void LineEditFilter::keyPressEvent(QKeyEvent *event)
{
    // A key the edit has seen already and passed up goes on to our parent.
    if (m_lineEdit->takePassedUp(event)) {
        event->ignore();
        return;
    }
    m_lineEdit->forwardEvent(event);
    // The edit saw this key from us, not from below: what it left unaccepted
    // goes on up to our parent by Qt's own road, and no later key (which may
    // reuse this event's memory) may be taken for it.
    m_lineEdit->takePassedUp(nullptr);
}

void LineEditFilter::focusInEvent(QFocusEvent *event)
{
    m_lineEdit->forwardEvent(event);
    autoCompleter->enableSuggest();
    QWidget::focusInEvent(event);
}

void LineEditFilter::focusOutEvent(QFocusEvent *event)
{
    m_lineEdit->forwardEvent(event);
    QWidget::focusOutEvent(event);
}

void LineEditFilter::inputMethodEvent(QInputMethodEvent *event)
{
    m_lineEdit->forwardEvent(event);
}

QVariant LineEditFilter::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods question the focused widget, the frame, but the text and the cursor are the
    // edit's.
    return m_lineEdit->inputMethodQuery(query);
}

void LineEditFilter::initStyleOption(QStyleOptionFrame *option) const
{
    option->initFrom(this);
    option->rect = contentsRect();
    // The option imitates that of a plain line edit, so the style draws the box like one.
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    if (m_lineEdit->isReadOnly())
        option->state |= QStyle::State_ReadOnly;
    option->features = QStyleOptionFrame::None;
}

void LineEditFilter::paintEvent(QPaintEvent *)
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_PanelLineEdit, option);
}

void LineEditFilter::resizeEvent(QResizeEvent *event)
{
    updateGeometries();
    QFrame::resizeEvent(event);
}

void LineEditFilter::updateGeometries()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int h = height();
    // In a box 200 by 30 with contents from x 2 and 196 wide, the magnifier is 24 wide at x 4. The
    // edit then starts at 28 and is 196 - 30 - 24 = 142 wide, ending at 170, where the square
    // clear button begins.
    searchButton->resize((h / 5) * 4, h);
    if (leftWidget) {
        leftWidget->move(contents.x() + 2, contents.y() + (contents.height() - leftWidget->height()) / 2);
        m_lineEdit->setGeometry(leftWidget->x() + leftWidget->width(), 0,
                                contents.width() - h - leftWidget->width(), h);
    } else {
        m_lineEdit->setGeometry(contents.x(), 0, contents.width() - h, h);
    }
    clearButton->setGeometry(width() - h, 0, h, h);
}

} // namespace QT_EXT
