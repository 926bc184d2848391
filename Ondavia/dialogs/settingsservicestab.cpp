/*
 * Builds a scrolling form with one line edit for each entry of ServiceAddresses::entries() and
 * carries the texts between those entries and the page. The entry at index i belongs to the line
 * at index i of m_edits, and edit(), load(), canAccept() and save() all rely on that pairing.
 * Loading copies the stored values into the lines, canAccept() checks what they hold, and save()
 * writes the changed ones back. save() checks nothing itself, so canAccept() has to run before it.
 */
#include "dialogs/settingsservicestab.h"

#include "settings/serviceaddresses.h"

#include "messageboxes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

SettingsServicesTab::SettingsServicesTab(QWidget *parent)
    : BaseSettingsTab(parent)
{
    setObjectName(QStringLiteral("SettingsServicesTab"));
    auto *outer = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("The addresses of the outside services. A service whose address is empty is "
                                "not used."),
                             this);
    intro->setObjectName(QStringLiteral("lblServicesIntro"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    outer->addWidget(intro);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    // Lets the form follow the width of the scroll area instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *form = new QFormLayout(inner);
    // The group is compared by pointer, not by text, so a new heading starts wherever the pointer
    // changes. Entries of one group have to stand next to each other and share one string, or
    // their heading appears again.
    const char *group = nullptr;
    for (const ServiceAddresses::Entry &entry : ServiceAddresses::entries()) {
        if (entry.group != group) {
            group = entry.group;
            auto *heading = new QLabel(QCoreApplication::translate("ServiceAddresses", group), inner);
            heading->setTextFormat(Qt::PlainText);
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            form->addRow(heading);
        }
        auto *line = new QLineEdit(inner);
        line->setObjectName(QStringLiteral("le") + entry.key);
        line->setClearButtonEnabled(true);
        if (entry.isSecret())
            line->setEchoMode(QLineEdit::Password);
        const QString what = QCoreApplication::translate("ServiceAddresses", entry.what);
        // What the address is for; the key as it stands in the settings
        // file in the tip, so the page and the file name the same thing.
        const QString tip = QStringLiteral("%1 (%2)").arg(what, entry.key);
        line->setToolTip(tip);
        // Empty, the line says what stays off.
        line->setPlaceholderText(
            entry.consequence ? tr("Empty: %1").arg(QCoreApplication::translate("ServiceAddresses", entry.consequence))
                              : tr("Empty: nothing is sent to it"));
        QString text = what;
        // Writing to the first character of an empty string is not allowed, so an empty
        // description is left as it is.
        if (!text.isEmpty())
            text[0] = text.at(0).toUpper();
        auto *label = new QLabel(text, inner);
        label->setTextFormat(Qt::PlainText);
        label->setToolTip(tip);
        label->setBuddy(line);
        form->addRow(label, line);
        // A line that takes the focus (opened at a missing address's key) is
        // scrolled into sight.
        line->installEventFilter(this);
        // Appended once per entry and in the same loop, which keeps the indexes of m_edits and
        // entries() equal.
        m_edits.append(line);
    }
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
}

bool SettingsServicesTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *line = qobject_cast<QLineEdit *>(watched))
            m_scroll->ensureWidgetVisible(line);
    }
    // The event is passed on after scrolling rather than consumed here, as the line still needs
    // its own focus handling.
    return BaseSettingsTab::eventFilter(watched, event);
}

QLineEdit *SettingsServicesTab::edit(const QString &key) const
{
    const QList<ServiceAddresses::Entry> &entries = ServiceAddresses::entries();
    for (int i = 0; i < entries.size() && i < m_edits.size(); ++i) {
        // The key is looked up in the entries, and the index found there picks the line.
        if (entries.at(i).key == key)
            return m_edits.at(i);
    }
    return nullptr;
}

void SettingsServicesTab::load()
{
    const QList<ServiceAddresses::Entry> &entries = ServiceAddresses::entries();
    for (int i = 0; i < entries.size() && i < m_edits.size(); ++i)
        m_edits.at(i)->setText(entries.at(i).read());
}

// Stops at the first line with a reason against it, shows that reason and selects the text for
// retyping. An empty reason means the value is acceptable.
bool SettingsServicesTab::canAccept()
{
    const QList<ServiceAddresses::Entry> &entries = ServiceAddresses::entries();
    for (int i = 0; i < entries.size() && i < m_edits.size(); ++i) {
        const QString reason = ServiceAddresses::invalidReason(entries.at(i), m_edits.at(i)->text());
        if (reason.isEmpty())
            continue;
        QT_EXT::msgWarning(reason, QString(), this);
        m_edits.at(i)->setFocus();
        m_edits.at(i)->selectAll();
        return false;
    }
    return true;
}

void SettingsServicesTab::save()
{
    const QList<ServiceAddresses::Entry> &entries = ServiceAddresses::entries();
    for (int i = 0; i < entries.size() && i < m_edits.size(); ++i) {
        const ServiceAddresses::Entry &entry = entries.at(i);
        // Blanks around the value are dropped before the comparison, so " abc " over a stored
        // "abc" counts as unchanged and is not written.
        const QString value = m_edits.at(i)->text().trimmed();
        // An unchanged value is left as it is stored (a built-in one stays
        // built in).
        if (value != entry.read())
            entry.write(value);
    }
}
