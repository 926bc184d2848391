#pragma once
// Captions a user cannot read whole: the buttons and one-line labels under a
// widget whose text is wider (or taller) than the room they were given. A
// button that breaks its caption into lines (WrappingButton) counts by the
// lines it draws.

#include "widgets/wrappingbutton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace TestSupport {

// "objectName or class: caption (size, needed)" for each cut caption of the
// shown buttons and labels under the root; empty when every one is whole.
inline QStringList cutCaptions(QWidget *root)
{
    QStringList cut;
    auto name = [](const QWidget *widget) {
        return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                              : widget->objectName();
    };
    auto describe = [&](const QWidget *widget, const QString &text, const QSize &needed) {
        return QStringLiteral("%1: \"%2\" (%3x%4, needs %5x%6)")
            .arg(name(widget), text)
            .arg(widget->width())
            .arg(widget->height())
            .arg(needed.width())
            .arg(needed.height());
    };
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(root->window()) || button->text().isEmpty())
            continue;
        if (auto *wrapping = qobject_cast<WrappingButton *>(button)) {
            const QFontMetrics metrics = wrapping->fontMetrics();
            int widest = 0;
            for (QString line : wrapping->shownText().split(QLatin1Char('\n')))
                widest = qMax(widest, metrics.horizontalAdvance(line.replace(QStringLiteral("&&"), QStringLiteral("&"))));
            const int height = wrapping->heightForWidth(wrapping->width());
            if (widest > wrapping->textWidth() || height > wrapping->height())
                cut << describe(button, button->text(), QSize(widest, height));
            continue;
        }
        const QSize needed = button->sizeHint();
        if (needed.width() > button->width() || needed.height() > button->height())
            cut << describe(button, button->text(), needed);
    }
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(root->window()) || label->text().isEmpty() || label->wordWrap())
            continue;
        // A line is cut when it is wider than the label or taller than it.
        const QSize needed(label->sizeHint().width(), label->fontMetrics().height());
        if (needed.width() > label->width() || needed.height() > label->height())
            cut << describe(label, label->text(), needed);
    }
    return cut;
}

} // namespace TestSupport
