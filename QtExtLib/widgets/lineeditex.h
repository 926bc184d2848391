#pragma once

#include <QFont>
#include <QLineEdit>
#include <QString>
#include <QTextEdit>

class QContextMenuEvent;
class QTimer;

namespace QT_EXT {

// A line edit that searches while the user types: a fixed 1500 ms beat
// reports the text when it changed since the last report (a poll, not a
// wait for the typing to stop). It paints a hint while empty and unfocused,
// announces the character under the cursor to screen readers, and Escape asks
// its parent to clear it.
class LineEditEx : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEditEx(QWidget *parent = nullptr);

    virtual void updateAccessibleText(const QString &text);

    void setAutoSearch(bool on) { autoSearchEnabled = on; }
    bool autoSearch() const { return autoSearchEnabled; }
    void setHintText(const QString &text);
    QString getHintText() const { return hintText; }
    void disableClearOnEscape() { clearOnEscapeDisabled = true; }
    QString lastReportedText() const { return lastSearchText; }
    int searchIntervalMs() const { return searchInterval; }
    // The poll timer; null until the first text change that needs it.
    QTimer *searchPollTimer() const { return searchTimer; }
    // True when paintEvent draws the hint.
    bool isHintShown() const;
    // Handles an event passed on by the frame that holds the focus for it.
    bool forwardEvent(QEvent *event) { return this->event(event); }
    // True (once) for the key press this edit has just handled and left
    // unaccepted, which Qt then passes up to the frame: the frame must not
    // hand it back, or Return would be reported twice.
    bool takePassedUp(const QKeyEvent *event)
    {
        const bool passed = event && event == passedUpEvent;
        passedUpEvent = nullptr;
        return passed;
    }

signals:
    void signal_Go();
    void signal_Search(QString text);
    void signal_updateAccessibleText(QString text);
    void signal_contextMenuEvent(QContextMenuEvent *event);

public slots:
    void slot_cursorPositionChanged(int oldPos, int newPos);
    void slot_textTextChanged(const QString &text);
    void slot_PasteAndGo();
    void slot_searchTimerUpdate();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void announceChar(const QString &ch);

    QString hintText;
    QFont hintFont;
    QString accessibleChar;
    QString lastSearchText;
    bool searchPending = false;
    int searchInterval = 1500;
    QTimer *searchTimer = nullptr;
    bool autoSearchEnabled = false;
    bool searchSuppressed = false;
    bool clearOnEscapeDisabled = false;
    const QKeyEvent *passedUpEvent = nullptr;
};

// The multi-line edit with the same screen-reader announcements.
class TextEditEx : public QTextEdit
{
    Q_OBJECT
public:
    explicit TextEditEx(QWidget *parent = nullptr);

    virtual void updateAccessibleText(const QString &text);

signals:
    void signal_Go();

public slots:
    void slot_cursorPositionChanged();
    void slot_textTextChanged();
    void slot_PasteAndGo();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString accessibleChar;
};

} // namespace QT_EXT
