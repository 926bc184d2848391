#pragma once

#include "dialogs/basesettingstab.h"

#include <QList>

class QLineEdit;
class QScrollArea;

// The "Services" page of the settings panel: every outside service's
// address (built in or not) and the keys without a built-in value, one line
// each under the heading of its kind of service, labelled with its settings
// key. OK checks every value first: one that is not of its kind keeps the
// panel open and nothing of the page is written.
class SettingsServicesTab : public BaseSettingsTab
{
    Q_OBJECT
public:
    explicit SettingsServicesTab(QWidget *parent = nullptr);

    bool canAccept() override;
    void load() override;
    void save() override;

    // The line of a settings key; null for a key the page does not list.
    QLineEdit *edit(const QString &key) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea *m_scroll = nullptr;
    QList<QLineEdit *> m_edits; // in the order of ServiceAddresses::entries()
};
