#pragma once

// The text the engine composes as the now-playing line for an instant
// messenger, with the placeholders "%station%", "%url%" and "%track%".
// "Show" tries it with sample wordings. On this system the composed text is
// kept by the engine and sent nowhere.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class LiveMessenger : public QDialog
{
    Q_OBJECT
public:
    explicit LiveMessenger(QWidget *parent = nullptr);

    void setString(const QString &text);
    // The text without leading and trailing blanks.
    QString string() const;

public slots:
    void slot_testClicked();

private:
    QLabel *m_lblHelp = nullptr;
    QLineEdit *m_leString = nullptr;
    QLabel *m_lblTest = nullptr;
    QPushButton *m_btTest = nullptr;
};
