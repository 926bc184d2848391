/*
 * Edits a text with placeholders and previews it with sample wordings. setString() fills the
 * field, the "Show" button puts the substituted text in a label, and string() returns the field's
 * text, placeholders intact, for the caller to read. The layout is fixed, with explicit geometry
 * for each widget.
 */
#include "dialogs/livemessenger.h"

#include "widgets/buttonutils.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

LiveMessenger::LiveMessenger(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgLiveMessenger"));
    setWindowTitle(tr("Live Messenger String"));
    setFixedSize(347, 190);

    m_lblHelp = new QLabel(this);
    m_lblHelp->setObjectName(QStringLiteral("lblHelp"));
    m_lblHelp->setGeometry(10, 5, 330, 91);
    m_lblHelp->setTextFormat(Qt::RichText);
    // The two-argument arg() fills %1 and %2 in one pass, so the percent signs of the inserted
    // placeholder names are not taken for markers.
    const QString row = QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>");
    m_lblHelp->setText(QStringLiteral("<table>") + row.arg(QStringLiteral("%station%"), tr("Station name"))
                       + row.arg(QStringLiteral("%url%"), tr("Station URL"))
                       + row.arg(QStringLiteral("%track%"), tr("Artist") + QStringLiteral(" - ") + tr("Song title"))
                       + QStringLiteral("</table>"));

    m_leString = new QLineEdit(this);
    m_leString->setObjectName(QStringLiteral("leString"));
    m_leString->setGeometry(9, 102, 330, 20);

    m_lblTest = new QLabel(this);
    m_lblTest->setObjectName(QStringLiteral("lblTest"));
    m_lblTest->setGeometry(10, 124, 328, 39);
    m_lblTest->setWordWrap(true);
    // Plain text makes the preview show typed markup such as "<b>" literally, unlike the help
    // label, which needs rich text for its table.
    m_lblTest->setTextFormat(Qt::PlainText);

    m_btTest = new QPushButton(tr("Show"), this);
    m_btTest->setObjectName(QStringLiteral("btTest"));
    m_btTest->setGeometry(7, 164, 65, 23);
    QT_EXT::ButtonUtils mnemonics;
    mnemonics.assignMnemonics({m_btTest});

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setGeometry(78, 160, 262, 32);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_btTest, &QPushButton::clicked, this, &LiveMessenger::slot_testClicked);
    m_leString->setFocus();
}

void LiveMessenger::setString(const QString &text)
{
    m_leString->setText(text);
}

QString LiveMessenger::string() const
{
    return m_leString->text().trimmed();
}

void LiveMessenger::slot_testClicked()
{
    // The replacement works on a trimmed copy, so the field keeps its placeholders. "%track% on
    // %station%" previews as "Artist - Song title on Station name" when untranslated; "%Track%"
    // stays as it is because case counts.
    QString text = string();
    text.replace(QLatin1String("%station%"), tr("Station name"), Qt::CaseSensitive);
    text.replace(QLatin1String("%track%"), tr("Artist") + QStringLiteral(" - ") + tr("Song title"), Qt::CaseSensitive);
    text.replace(QLatin1String("%url%"), tr("Station URL"), Qt::CaseSensitive);
    m_lblTest->setText(text);
    m_leString->setFocus();
}
