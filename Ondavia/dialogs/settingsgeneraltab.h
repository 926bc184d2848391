#pragma once

#include "dialogs/basesettingstab.h"

#include <QList>
#include <QString>

class AppSettings;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The "General" page of the settings panel: the window, tray, pop-up and
// spectrum behaviour, several stations at once, volumes, quick presets, the
// top-stations toolbar, groups, cover art, weather, the scheduled start,
// the mini player's opacity, the proxy, the Last.fm user and the hotkeys.
// Most values are written on OK; the start-up choice, the Last.fm user and
// the hotkeys the moment they are chosen.
class SettingsGeneralTab : public BaseSettingsTab
{
    Q_OBJECT
public:
    explicit SettingsGeneralTab(QWidget *parent = nullptr);

    void load() override;
    void save() override;
    bool canAccept() override;
    void updateControls() override;
    void onCheckClicked(QObject *button) override;

    // One check box and the boolean setting it shows and writes.
    struct BoolRow
    {
        const char *object;
        bool (AppSettings::*get)() const;
        void (AppSettings::*set)(bool);
    };
    // The check boxes that stand for one boolean setting each.
    static const QList<BoolRow> &boolRows();

    QCheckBox *checkBox(const char *object) const;
    QComboBox *startUpBox() const { return m_cbStartUp; }
    QLineEdit *proxyEdit() const { return m_teProxy; }
    QSpinBox *topStationsBox() const { return m_sbTopStationsToolbar; }
    QPushButton *topStationsSetButton() const { return m_btTopStationsToolbarSet; }
    QDoubleSpinBox *opacityBox() const { return m_sbMiniPlayerOpacity; }
    QSpinBox *scheduleDelayBox() const { return m_sbScheduleDelaySecs; }
    QPushButton *lastFMButton() const { return m_btSetLastFMUser; }
    QLabel *lastFMUserLabel() const { return m_lblLastFMUsername; }
    QPushButton *hotkeysButton() const { return m_btSetHotkeys; }
    QCheckBox *popupHorizontalBox() const { return m_chkShowPopupHorz; }

public slots:
    void slot_startupChanged(int index);
    void slot_checkClicked();
    void slot_setLastFMUser();
    void slot_setHotkeys();

private:
    QCheckBox *addCheck(const char *object, const QString &text);

    QLabel *m_lblStartUp = nullptr;
    QComboBox *m_cbStartUp = nullptr;
    QCheckBox *m_chkShowPopupHorz = nullptr;
    QCheckBox *m_chkUseLastfmAPI = nullptr;
    QSpinBox *m_sbTopStationsToolbar = nullptr;
    QPushButton *m_btTopStationsToolbarSet = nullptr;
    QLabel *m_lblProxy = nullptr;
    QLineEdit *m_teProxy = nullptr;
    QLabel *m_lblMiniPlayerOpacity = nullptr;
    QDoubleSpinBox *m_sbMiniPlayerOpacity = nullptr;
    QLabel *m_lblScheduleDelaySecs = nullptr;
    QSpinBox *m_sbScheduleDelaySecs = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QPushButton *m_btSetLastFMUser = nullptr;
    QLabel *m_lblLastFMUsername = nullptr;
    QPushButton *m_btSetHotkeys = nullptr;
    QString m_lastFMUser;
    QWidget *m_checkArea = nullptr;
};
