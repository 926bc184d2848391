#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPixmap;

// The title bar at the top of a browser panel: a text on a dark gradient,
// optionally with an icon in front of it.
class PanelHeader : public QFrame
{
    Q_OBJECT
public:
    explicit PanelHeader(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setAlignment(Qt::Alignment alignment);
    // The first picture given stays: later calls change nothing.
    void setIcon(const QPixmap &picture);

    QLabel *iconLabel() const { return m_icon; }
    QLabel *textLabel() const { return m_text; }

    // The header's sheet: both labels on the gradient, white text.
    static QString headerStyleSheet();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutLabels();
    // The text at the label's width.
    void showText();

    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QString m_fullText;
};
