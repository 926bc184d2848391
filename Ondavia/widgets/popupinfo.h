#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

class AppStream;
class QLabel;
class QTextBrowser;

// The now-playing notice in the bottom-right corner of the screen: a
// picture beside (orientation setting 1) or above the text. It hides itself
// 10 s after the latest notice; a click asks the window to bring the stream
// forward, as a click on the tray icon does.
class PopupInfo : public QWidget
{
    Q_OBJECT
public:
    explicit PopupInfo(QWidget *parent = nullptr);

    // picture: none clears the picture, a null one shows the station icon.
    void showInfo(const QPixmap *picture, const QString &text, AppStream *stream);
    AppStream *stream() const { return m_stream; }

    QSize pictureSize() const { return QSize(m_pictureWidth, m_pictureHeight); }
    QLabel *pictureLabel() const { return m_picture; }
    QTextBrowser *textBrowser() const { return m_text; }
    // The one hide timer of the window; every notice restarts it.
    QTimer *hideTimer() { return &m_hideTimer; }

    static constexpr int showMs = 10000;

signals:
    void signal_Activated(AppStream *stream, QSystemTrayIcon::ActivationReason reason);

public slots:
    void slot_labelTextMouseRightButton(QWidget *widget, QPoint pos);
    void slot_labelTextMouseLeftButton(QWidget *widget, QPoint pos);
    void slot_widgetPopup();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void hideTimeout();

private:
    QPointer<AppStream> m_stream;
    QLabel *m_picture = nullptr;
    QTextBrowser *m_text = nullptr;
    int m_pictureWidth = 128;
    int m_pictureHeight = 128;
    qreal m_opacity = 0.7;
    QTimer m_hideTimer;
    QDateTime m_hideAt;
};

// A short notice (bold title above a text) for a given time; a click on the
// text reports the caller's number.
class PopupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PopupWidget(QWidget *parent = nullptr);

    void showMessage(const QString &text, const QString &title, int ms, int number);
    void setClickNumber(int number) { m_clickNumber = number; }
    int clickNumber() const { return m_clickNumber; }

    QLabel *titleLabel() const { return m_title; }
    QTextBrowser *textBrowser() const { return m_text; }
    QTimer *hideTimer() { return &m_hideTimer; }

signals:
    void signal_Clicked(int number);

public slots:
    void slot_labelTextMouseLeftButton(QWidget *widget, QPoint pos);
    void slot_Hide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void hideTimeout();

private:
    QTextBrowser *m_text = nullptr;
    QLabel *m_title = nullptr;
    int m_clickNumber = 0;
    QTimer m_hideTimer;
    QDateTime m_hideAt;
};
