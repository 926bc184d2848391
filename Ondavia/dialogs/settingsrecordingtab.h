#pragma once

#include "dialogs/basesettingstab.h"

class Mp3EncodingPage;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The "Recording" page of the settings panel: the output type, the
// file-name format (through the recording-format dialog), audio tags, the
// automatic deletion of old and short recordings, and the encoder options
// of each output type on an embedded Mp3EncodingPage.
class SettingsRecordingTab : public BaseSettingsTab
{
    Q_OBJECT
public:
    explicit SettingsRecordingTab(QWidget *parent = nullptr);

    void load() override;
    void save() override;

    Mp3EncodingPage *encodingPage() const { return m_encodingPage; }
    QComboBox *outputBox() const { return m_cbRecOutput; }
    QPushButton *formatButton() const { return m_btRecordingFormat; }
    QPushButton *cleanUpButton() const { return m_btCleanUpNow; }
    QSpinBox *oldDaysBox() const { return m_sbCleanUpOldRecordingsDays; }
    QSpinBox *smallSecondsBox() const { return m_sbCleanUpSmallRecordingsSecs; }
    QCheckBox *saveTagsBox() const { return m_chkSaveAudioTags; }

public slots:
    void slot_setRecordingFormat();
    void slot_cleanUpNow();

private:
    Mp3EncodingPage *m_encodingPage = nullptr;
    QPushButton *m_btRecordingFormat = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QLabel *m_lblCleanUpOldRecordings = nullptr;
    QSpinBox *m_sbCleanUpOldRecordingsDays = nullptr;
    QPushButton *m_btCleanUpNow = nullptr;
    QLabel *m_lblCleanUpSmallRecordings = nullptr;
    QSpinBox *m_sbCleanUpSmallRecordingsSecs = nullptr;
    QCheckBox *m_chkSaveAudioTags = nullptr;
    QLabel *m_lblRecordingOutput = nullptr;
    QComboBox *m_cbRecOutput = nullptr;
    QGroupBox *m_gbEncoding = nullptr;
};
