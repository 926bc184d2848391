#include "basesettingstab.h"

BaseSettingsTab::BaseSettingsTab(QWidget *parent)
    : QT_EXT::BaseDialog(parent, Qt::Widget)
{
    // A page of the panel: its size belongs to the panel.
    setRememberSize(false);
}

bool BaseSettingsTab::canAccept()
{
    return true;
}

bool BaseSettingsTab::needsRestart()
{
    return m_restart;
}

void BaseSettingsTab::load()
{
}

void BaseSettingsTab::save()
{
}

void BaseSettingsTab::updateControls()
{
}
