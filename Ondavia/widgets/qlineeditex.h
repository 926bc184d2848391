#pragma once

#include <QFont>
#include <QLineEdit>
#include <QString>

// The line edit of the search combo box: a hint while empty, the whole text
// selected 100 ms after it gets the focus (and unselected 100 ms after it
// loses it), and paste-and-go.
class QLineEditEx : public QLineEdit
{
    Q_OBJECT
public:
    explicit QLineEditEx(QWidget *parent = nullptr);

    void setHintText(const QString &text);
    QString hintText() const { return m_hintText; }
    // The next focus change selects nothing (the combo box closing its list).
    void skipNextSelectAll() { skipNextSelect = true; }
    bool isHintShown() const;

signals:
    void signal_Go();

public slots:
    void slot_PasteAndGo();
    void slot_SelectText();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool skipNextSelect = false;
    QString m_hintText;
    QFont hintFont;
};
