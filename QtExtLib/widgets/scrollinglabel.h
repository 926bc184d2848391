#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace QT_EXT {

// One line of text; when it is wider than the widget it scrolls from right to
// left, one pixel every 50 ms, repeated after a 10-pixel gap.
class ScrollingLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ScrollingLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void clear() { setText(QString()); }

    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }

    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }
    void pause() { setPaused(true); }
    void resume() { setPaused(false); }

    // Designer forms give labels frame properties; this widget has no frame.
    void setFrameShape(int) {}
    void setFrameShadow(int) {}

    QSize sizeHint() const override;

    // The scrolling state (tests drive the ticks themselves).
    bool isScrolling() const { return m_timerId != -1; }
    int offset() const { return m_offset; }
    int textWidth() const { return m_textRect.width(); }
    // The gap between the end of the text and its repetition.
    static constexpr int gap = 10;
    static constexpr int tickMs = 50;

public slots:
    // One step of the motion (what the timer does every 50 ms).
    void tick();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void measure();
    void stopTimer();

    QString m_text;
    int m_offset = 0;
    int m_timerId = -1;
    QRect m_textRect;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_paused = false;
};

} // namespace QT_EXT
