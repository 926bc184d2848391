#pragma once

#include <QPushButton>

// A push button whose caption breaks into lines at its width: a long artist
// or title takes another line instead of being cut at both edges. text()
// stays the caption as given; the button draws shownText() and grows in
// height with its lines.
class WrappingButton : public QPushButton
{
    Q_OBJECT
public:
    explicit WrappingButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    // The caption as drawn at the button's present width.
    QString shownText() const;
    // The width the caption's lines have beside the icon.
    int textWidth() const;

    // The text broken at spaces (a word wider than the width at a character)
    // so that no line is wider than the width; its own line breaks stay.
    static QString wrapped(const QString &text, const QFontMetrics &metrics, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int textWidthAt(int width) const;
};
