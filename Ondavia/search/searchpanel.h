#pragma once

#include <QSize>
#include <QWidget>

namespace Ui {
class SearchPanel;
}
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

// A search line of fixed layout: text box, "Search" button and a status
// line. It hands the typed text to its owner; the video search panels are
// built on it. Widening the panel widens the text box, the line and the
// status and moves the button; a change of height changes nothing.
class SearchPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SearchPanel(QWidget *parent = nullptr);
    ~SearchPanel() override;

    void setStatusText(const QString &text);

    QFrame *lineBottom() const;
    QLineEdit *searchEdit() const;
    QPushButton *searchButton() const;
    QLabel *statusLabel() const;

signals:
    // The text box's text exactly as typed (possibly empty).
    void signal_searchPressed(QString text);

public slots:
    void slot_Search();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui::SearchPanel *m_form;
    QSize lastSize;
};
