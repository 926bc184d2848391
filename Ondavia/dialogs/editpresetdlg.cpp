/*
 * Builds the dialog that edits a quick preset's name and toolbar while carrying its shortcut
 * number along unseen. The caller constructs it with the numbers in use, passes in the name and
 * number, and reads the values back through the getters. The number lives only in the hidden combo
 * box, as the data of the selected entry.
 */
#include "editpresetdlg.h"

#include "widgets/comboboxbase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLabel *boldLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

EditPresetDlg::EditPresetDlg(const QList<int> &usedShortcuts, const QString &toolbar, QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("EditPresetDlg"));
    resize(295, 176);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_nameLabel = boldLabel(tr("Name"), "lblName", this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("teName"));
    m_numberLabel = boldLabel(tr("Shortcut number"), "lblNumber", this);
    m_number = new QComboBox(this);
    m_number->setObjectName(QStringLiteral("cbNumber"));
    m_number->setMaximumWidth(48);
    m_toolBarsLabel = boldLabel(tr("Toolbar"), "lblToolBars", this);
    m_toolBars = new ComboBoxToolBars(this);
    m_toolBars->setObjectName(QStringLiteral("cbToolBars"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(m_numberLabel, 2, 0);
    grid->addWidget(m_number, 3, 0);
    grid->addWidget(m_toolBarsLabel, 4, 0);
    grid->addWidget(m_toolBars, 5, 0);
    grid->addWidget(m_buttonBox, 6, 0);
    setTabOrder(m_name, m_number);
    setTabOrder(m_number, m_toolBars);
    setTabOrder(m_toolBars, m_buttonBox);

    setWindowTitle(tr("Edit preset"));
    setButtonBox(m_buttonBox, m_name);
    // The first entry of an empty combo box becomes the current one, so shortcut returns 0 until
    // setShortcut selects another.
    m_number->addItem(QString(), 0);
    for (int number = 1; number <= 9; ++number) {
        // Used numbers are left out, the edited preset's own included; setShortcut adds that one
        // back.
        if (!usedShortcuts.contains(number))
            m_number->addItem(QStringLiteral("%1").arg(number), number);
    }
    m_toolBars->selectToolBar(toolbar);
    // Hidden widgets keep their entries and selection, so the number still passes through.
    m_numberLabel->hide();
    m_number->hide();
}

void EditPresetDlg::setName(const QString &name)
{
    m_name->setText(name);
}

QString EditPresetDlg::name() const
{
    return m_name->text();
}

void EditPresetDlg::setShortcut(int number)
{
    for (int i = 0; i < m_number->count(); ++i) {
        if (m_number->itemData(i).toInt() == number) {
            // The entry is there: the selection stays as it is.
            return;
        }
    }
    // With 2 and 3 in use, the box holds the empty entry, 1 and 4 to 9. A call with 3 finds no
    // match, appends it at index 8 and selects it, so shortcut returns 3.
    m_number->addItem(QStringLiteral("%1").arg(number), number);
    m_number->setCurrentIndex(m_number->count() - 1);
}

int EditPresetDlg::shortcut() const
{
    // The index is -1 when nothing is selected.
    const int index = m_number->currentIndex();
    return index < 0 ? 0 : m_number->itemData(index).toInt();
}

QString EditPresetDlg::toolbar() const
{
    return m_toolBars->currentToolBarTitle();
}

bool EditPresetDlg::canAccept()
{
    // The text is not trimmed, so a name made of spaces passes.
    return !m_name->text().isEmpty();
}
