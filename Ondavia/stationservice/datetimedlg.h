#pragma once

#include "basedialog.h"

#include <QDateTime>

namespace Ui {
class DateTimeDlgClass;
}
class QDateTimeEdit;

// Asks for the day from which new stations are listed ("New Stations").
class DateTimeDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit DateTimeDlg(QWidget *parent = nullptr);
    ~DateTimeDlg() override;

    // Whole calendar days from the picked date to now: 0 today, 1 yesterday,
    // negative for a day still to come.
    int daysFrom() const;

    QDateTime dateTime() const;
    void setDateTime(const QDateTime &when);
    QDateTimeEdit *dateEdit() const;

private:
    Ui::DateTimeDlgClass *m_form;
};
