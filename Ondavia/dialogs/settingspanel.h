#pragma once

#include "basedialog.h"

#include <QList>

class BaseSettingsTab;
class SettingsServicesTab;
class QDialogButtonBox;
class QTabWidget;

// The program's settings dialog: its tabs above OK and Cancel. OK writes
// every tab in order and reports whether one of them needs a restart;
// Cancel writes nothing (values a tab stores the moment they are chosen
// stay stored).
class SettingsPanel : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit SettingsPanel(QWidget *parent = nullptr);
    ~SettingsPanel() override;

    // The OK road: each tab asked, then written; false keeps the panel open.
    bool canAccept() override;

    QTabWidget *tabWidget() const { return m_tabWidget; }
    QDialogButtonBox *buttons() const { return m_buttonBox; }
    const QList<BaseSettingsTab *> &tabs() const { return m_tabs; }

    // The Services page made current, with the line of a settings key
    // focused (none: the first line).
    void showServiceKey(const QString &key);

signals:
    void signal_settingsChanged(bool restartNeeded);

private:
    void addTab(BaseSettingsTab *tab, const QString &text);

    QTabWidget *m_tabWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QList<BaseSettingsTab *> m_tabs;
    SettingsServicesTab *m_servicesTab = nullptr;
};
