#pragma once

#include "dialogs/basesettingstab.h"

#include <QList>

class QLineEdit;

// The "Services" page of the settings panel: the outside services'
// addresses and keys that have no built-in value (and the Last.fm
// addresses), one line each, labelled with its settings key. OK checks every
// address first: one that is no web address keeps the panel open and
// nothing of the page is written.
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

private:
    QList<QLineEdit *> m_edits; // in the order of ServiceAddresses::entries()
};
