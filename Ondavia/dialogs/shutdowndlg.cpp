/*
 * Fills two lists, delays and actions, whose entries carry their value as item data, so the
 * setters and getters work on that data and not on the translated texts. Delays are kept in
 * minutes inside the list and converted to seconds at the methods' edge. Nothing is started or
 * stored here; the caller sets the choices and reads them back.
 */
#include "dialogs/shutdowndlg.h"

#include "services/systemshutdown.h"

#include "comboboxex.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace {

// The font is taken from the label and only made bold, so family and size stay those of the label.
QLabel *boldLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setMaximumHeight(18);
    return label;
}

} // namespace

ShutdownDlg::ShutdownDlg(QWidget *parent) : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("ShutdownDlgClass"));
    resize(239, 157);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_lblTime = boldLabel(tr("Stop after (hours and minutes)"), QStringLiteral("lblTime"), this);
    m_lblTime->setAccessibleName(m_lblTime->text());
    grid->addWidget(m_lblTime, 0, 0);
    m_timer = new QT_EXT::ComboBoxEx(this);
    m_timer->setObjectName(QStringLiteral("cbTimer"));
    grid->addWidget(m_timer, 1, 0);
    m_lblComputer = boldLabel(tr("Action"), QStringLiteral("lblComputer"), this);
    grid->addWidget(m_lblComputer, 2, 0);
    m_action = new QT_EXT::ComboBoxEx(this);
    m_action->setObjectName(QStringLiteral("cbShutdown"));
    grid->addWidget(m_action, 3, 0);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_buttons, 4, 0);

    setWindowTitle(tr("Sleep timer"));
    setButtonBox(m_buttons, m_timer);

    // 5 to 30 minutes in steps of 5, then up to two hours in steps of 30.
    m_timer->addItem(tr("Off"), 0);
    // The step is chosen from the value before it is added: 25 becomes 30, 30 becomes 60, and 90
    // becomes 120, which ends the loop. The entries are 5, 10, 15, 20, 25, 30, 60, 90 and 120.
    for (int minutes = 0; minutes < 120;) {
        minutes += minutes < 30 ? 5 : 30;
        m_timer->addItem(QStringLiteral("%1 %2").arg(minutes).arg(tr("minutes")), minutes);
    }
    // Counts through the codes, so the actions from StopPlaying to ExitProgram have to be
    // consecutive numbers.
    for (int code = SystemShutdown::StopPlaying; code <= SystemShutdown::ExitProgram; ++code)
        m_action->addItem(SystemShutdown::actionMenuText(code), code);
    // Named once filled: the box names itself after its entry on every
    // change of the selection.
    m_action->setAccessibleName(tr("Computer"));
}

void ShutdownDlg::setAction(int action)
{
    const int index = m_action->findData(action);
    if (index >= 0)
        m_action->setCurrentIndex(index);
}

int ShutdownDlg::action() const
{
    // With nothing selected there is no data to read, and 0 is returned.
    return m_action->currentIndex() < 0 ? 0 : m_action->currentData().toInt();
}

void ShutdownDlg::setDelaySeconds(int seconds)
{
    for (int i = 0; i < m_timer->count(); ++i) {
        // 5400 seconds match the entry of 90 minutes. 100 seconds match none, as no entry is
        // rounded to, and fall through to "Off" at index 0.
        if (m_timer->itemData(i).toInt() * 60 == seconds) {
            m_timer->setCurrentIndex(i);
            return;
        }
    }
    m_timer->setCurrentIndex(0);
}

int ShutdownDlg::delaySeconds() const
{
    return m_timer->currentIndex() < 0 ? 0 : m_timer->currentData().toInt() * 60;
}
