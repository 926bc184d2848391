#pragma once

#include <QFont>
#include <QLabel>

// A plain label in the bold form of its font.
class LabelBold : public QLabel
{
    Q_OBJECT
public:
    explicit LabelBold(QWidget *parent = nullptr);

private:
    QFont m_font;
};
