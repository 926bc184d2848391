/*
 * Wraps a date field in a dialog and turns the picked day into a distance from now.
 */
#include "datetimedlg.h"

#include "environment.h"
#include "ui_datetimedlg.h"

DateTimeDlg::DateTimeDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
    , m_form(new Ui::DateTimeDlgClass)
{
    m_form->setupUi(this);
    setWindowTitle(tr("New Stations"));
    m_form->dtFrom->setCalendarPopup(true);
    m_form->dtFrom->setDisplayFormat(tr("dd-MMM-yy"));
    // Starting at the current time makes daysFrom give 0 until another day is picked.
    m_form->dtFrom->setDateTime(QT_EXT::clock());
    setButtonBox(m_form->buttonBox, m_form->dtFrom);
}

DateTimeDlg::~DateTimeDlg()
{
    delete m_form;
}

int DateTimeDlg::daysFrom() const
{
    // daysTo compares dates and ignores the time: from 23:50 yesterday to 00:10 today is 1.
    return int(m_form->dtFrom->dateTime().daysTo(QT_EXT::clock()));
}

QDateTime DateTimeDlg::dateTime() const
{
    return m_form->dtFrom->dateTime();
}

void DateTimeDlg::setDateTime(const QDateTime &when)
{
    m_form->dtFrom->setDateTime(when);
}

QDateTimeEdit *DateTimeDlg::dateEdit() const
{
    return m_form->dtFrom;
}
