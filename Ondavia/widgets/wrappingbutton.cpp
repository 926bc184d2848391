#include "widgets/wrappingbutton.h"

#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

// What the style leaves between the icon and the text, and on either side.
constexpr int IconGap = 4;

// The width a line takes as drawn: "&&" is one "&" on the button.
int shownWidth(const QFontMetrics &metrics, const QString &line)
{
    QString shown = line;
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return metrics.horizontalAdvance(shown);
}

} // namespace

WrappingButton::WrappingButton(const QIcon &icon, const QString &text, QWidget *parent)
    : QPushButton(icon, text, parent)
{
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString WrappingButton::wrapped(const QString &text, const QFontMetrics &metrics, int width)
{
    if (width <= 0)
        return text;
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '))) {
            const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (shownWidth(metrics, joined) <= width) {
                line = joined;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            // A word wider than the line goes on in pieces.
            line.clear();
            for (const QChar c : word) {
                if (!line.isEmpty() && shownWidth(metrics, line + c) > width) {
                    lines.append(line);
                    line.clear();
                }
                line += c;
            }
        }
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

int WrappingButton::textWidthAt(int width) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, width, height());
    int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    if (!icon().isNull())
        room -= iconSize().width() + IconGap;
    // Two pixels each side for the focus frame.
    return std::max(room - 4, 1);
}

int WrappingButton::textWidth() const
{
    return textWidthAt(width());
}

QString WrappingButton::shownText() const
{
    return wrapped(text(), fontMetrics(), textWidth());
}

int WrappingButton::heightForWidth(int width) const
{
    const int lines = wrapped(text(), fontMetrics(), textWidthAt(width)).count(QLatin1Char('\n')) + 1;
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize content(textWidthAt(width), lines * fontMetrics().lineSpacing());
    const int shown = style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this).height();
    return std::max(shown, minimumHeight());
}

QSize WrappingButton::sizeHint() const
{
    // As tall as the lines at the width it has (before it has one: at the
    // width of the caption's longest line).
    QSize hint = QPushButton::sizeHint();
    hint.setHeight(std::max(hint.height(), heightForWidth(testAttribute(Qt::WA_Resized) ? width() : hint.width())));
    return hint;
}

void WrappingButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // Another width may take another number of lines.
    if (event->oldSize().width() != event->size().width()
        && heightForWidth(event->oldSize().width()) != heightForWidth(event->size().width()))
        updateGeometry();
}

QSize WrappingButton::minimumSizeHint() const
{
    // Narrow enough for any pane: the caption takes more lines instead.
    QSize least = QPushButton::minimumSizeHint();
    least.setWidth(std::min(least.width(), iconSize().width() + 4 * IconGap + fontMetrics().averageCharWidth() * 6));
    return least;
}

void WrappingButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}
