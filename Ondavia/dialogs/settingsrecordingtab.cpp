/*
 * Builds the Recording settings page: file naming, clean-up limits, audio tags, output type and
 * encoder options. The constructor reads the tags option and the output type, load() adds the
 * clean-up limits and the encoding page, and save() writes all of these back. The naming formats
 * and an immediate clean-up bypass save(): their slots write to the settings directly, and the
 * clean-up itself is run by the main window.
 */
#include "settingsrecordingtab.h"

#include "core/mainwindowapi.h"
#include "dialogs/mp3encodingpage.h"
#include "dialogs/recordingformatdlg.h"
#include "settings/appsettings.h"
#include "widgets/labelbold.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

SettingsRecordingTab::SettingsRecordingTab(QWidget *parent)
    : BaseSettingsTab(parent)
{
    setObjectName(QStringLiteral("SettingsRecordingTab"));
    auto *grid = new QGridLayout(this);

    m_btRecordingFormat = new QPushButton(tr("Set Recording Format"), this);
    m_btRecordingFormat->setObjectName(QStringLiteral("btRecordingFormat"));
    grid->addWidget(m_btRecordingFormat, 0, 0, 1, 2);

    m_groupBox = new QGroupBox(tr("Automatically"), this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *clean = new QGridLayout(m_groupBox);
    m_lblCleanUpOldRecordings = new LabelBold(m_groupBox);
    m_lblCleanUpOldRecordings->setObjectName(QStringLiteral("lblCleanUpOldRecordings"));
    m_lblCleanUpOldRecordings->setText(tr("Delete recordings older than (days)"));
    m_sbCleanUpOldRecordingsDays = new QSpinBox(m_groupBox);
    m_sbCleanUpOldRecordingsDays->setObjectName(QStringLiteral("sbCleanUpOldRecordingsDays"));
    // The range must be in place before load() sets the value, since the box clamps it: a stored
    // 120 shows as 99 and would be saved as 99.
    m_sbCleanUpOldRecordingsDays->setRange(0, 99);
    m_btCleanUpNow = new QPushButton(tr("Delete now"), m_groupBox);
    m_btCleanUpNow->setObjectName(QStringLiteral("btCleanUpNow"));
    m_lblCleanUpSmallRecordings = new LabelBold(m_groupBox);
    m_lblCleanUpSmallRecordings->setObjectName(QStringLiteral("lblCleanUpSmallRecordings"));
    m_lblCleanUpSmallRecordings->setText(tr("Delete recordings less than (seconds)"));
    m_sbCleanUpSmallRecordingsSecs = new QSpinBox(m_groupBox);
    m_sbCleanUpSmallRecordingsSecs->setObjectName(QStringLiteral("sbCleanUpSmallRecordingsSecs"));
    m_sbCleanUpSmallRecordingsSecs->setRange(0, 99);
    clean->addWidget(m_lblCleanUpOldRecordings, 0, 0);
    clean->addWidget(m_sbCleanUpOldRecordingsDays, 0, 1);
    clean->addWidget(m_btCleanUpNow, 0, 2);
    clean->addWidget(m_lblCleanUpSmallRecordings, 1, 0);
    clean->addWidget(m_sbCleanUpSmallRecordingsSecs, 1, 1);
    grid->addWidget(m_groupBox, 1, 0, 1, 2);

    m_chkSaveAudioTags = new QCheckBox(tr("Save audio tags"), this);
    m_chkSaveAudioTags->setObjectName(QStringLiteral("chkSaveAudioTags"));
    grid->addWidget(m_chkSaveAudioTags, 2, 0, 1, 2);

    m_lblRecordingOutput = new LabelBold(this);
    m_lblRecordingOutput->setObjectName(QStringLiteral("lblRecordingOutput"));
    m_lblRecordingOutput->setText(tr("Recording Output"));
    m_cbRecOutput = new QComboBox(this);
    m_cbRecOutput->setObjectName(QStringLiteral("cbRecOutput"));
    grid->addWidget(m_lblRecordingOutput, 3, 0);
    grid->addWidget(m_cbRecOutput, 3, 1);

    m_gbEncoding = new QGroupBox(tr("Encoding"), this);
    m_gbEncoding->setObjectName(QStringLiteral("gbEncoding"));
    auto *encodingLayout = new QVBoxLayout(m_gbEncoding);
    // An outer widget that fills the Encoding box and holds the real page; the object name
    // "encodingPage" belongs to it, not to the Mp3EncodingPage inside.
    auto *placeholder = new QWidget(m_gbEncoding);
    placeholder->setObjectName(QStringLiteral("encodingPage"));
    encodingLayout->addWidget(placeholder);
    grid->addWidget(m_gbEncoding, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);

    m_encodingPage = new Mp3EncodingPage(placeholder);
    auto *placeholderLayout = new QVBoxLayout(placeholder);
    placeholderLayout->setContentsMargins(0, 0, 0, 0);
    placeholderLayout->addWidget(m_encodingPage);
    m_encodingPage->show();

    addEllipsis(m_btRecordingFormat);
    m_lblCleanUpOldRecordings->setToolTip(tr("Delete recordings older than a set number of days"));
    m_lblCleanUpSmallRecordings->setToolTip(tr("Delete short recordings"));

    connect(m_btRecordingFormat, &QPushButton::clicked, this, &SettingsRecordingTab::slot_setRecordingFormat);
    connect(m_btCleanUpNow, &QPushButton::clicked, this, &SettingsRecordingTab::slot_cleanUpNow);

    AppSettings &settings = AppSettings::instance();
    m_chkSaveAudioTags->setChecked(settings.GetSaveAudioTags());
    // The numbers attached to the items are what the settings store as recording type, so they
    // must not change when entries are reordered or renamed.
    m_cbRecOutput->addItem(QStringLiteral("RAW"), 0);
    m_cbRecOutput->addItem(QStringLiteral("MP3"), 1);
    m_cbRecOutput->addItem(QStringLiteral("WMA"), 2);
    m_cbRecOutput->addItem(QStringLiteral("AAC"), 3);
    m_cbRecOutput->addItem(QStringLiteral("OGG"), 4);
    // Looks the type up by its data: a stored 3 selects AAC. An unknown number gives -1 and leaves
    // the first entry, RAW, selected, which save() would then store as 0.
    const int index = m_cbRecOutput->findData(settings.GetRecordingType());
    if (index >= 0)
        m_cbRecOutput->setCurrentIndex(index);
    // The Encoding box follows the output chosen.
    connect(m_cbRecOutput, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int row) {
        // A box without a current entry reports -1, whose data would read as 0 and pass for RAW.
        // The handler is connected after the stored type is selected, so that first selection does
        // not reach it.
        if (row >= 0)
            m_encodingPage->showType(m_cbRecOutput->itemData(row).toInt());
    });
}

// Does not reset the tags box or the output type, as the constructor has set both.
void SettingsRecordingTab::load()
{
    AppSettings &settings = AppSettings::instance();
    m_sbCleanUpSmallRecordingsSecs->setValue(settings.GetCleanUpSmallRecordingsSecs());
    m_sbCleanUpOldRecordingsDays->setValue(settings.GetCleanUpOldRecordingsDays());
    m_encodingPage->load();
}

void SettingsRecordingTab::save()
{
    AppSettings &settings = AppSettings::instance();
    // With no entry selected, the type falls back to 0, which is RAW.
    const int type = m_cbRecOutput->currentIndex() < 0 ? 0 : m_cbRecOutput->currentData().toInt();
    settings.SetCleanUpOldRecordingsDays(m_sbCleanUpOldRecordingsDays->value());
    settings.SetCleanUpSmallRecordingsSecs(m_sbCleanUpSmallRecordingsSecs->value());
    settings.SetSaveAudioTags(m_chkSaveAudioTags->isChecked());
    settings.SetRecordingType(type);
    m_encodingPage->save();
}

// Loads the dialog from the settings, not from this page, so each opening starts with the values
// stored last. Cancel in the dialog leaves all three untouched.
void SettingsRecordingTab::slot_setRecordingFormat()
{
    AppSettings &settings = AppSettings::instance();
    RecordingFormatDlg dialog(this);
    dialog.setFormat(settings.GetRecordingFormat());
    dialog.setDateFormat(settings.GetRecordingDateFormat());
    dialog.setFolderFormat(settings.GetRecordingFolderFormat());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored at once: a later Cancel of the panel keeps them.
    settings.SetRecordingFormat(dialog.format());
    settings.SetRecordingDateFormat(dialog.dateFormat());
    settings.SetRecordingFolderFormat(dialog.folderFormat());
}

// One button both starts and stops the clean-up, depending on whether the main window reports one
// running. It uses the number of days in the box, even if that has not been saved yet.
void SettingsRecordingTab::slot_cleanUpNow()
{
    const int days = m_sbCleanUpOldRecordingsDays->value();
    // Zero days starts nothing and leaves the stored value as it is.
    if (days == 0)
        return;
    // Stored before the start because startCleanUp() is not given the number of days. With 30 in
    // the box, 30 stays stored even if the panel is cancelled afterwards.
    AppSettings::instance().SetCleanUpOldRecordingsDays(days);
    MainWindowApi *window = mainWindowApi();
    // Without a main window there is nothing to run the clean-up, but the days are already stored.
    if (!window)
        return;
    if (window->isCleanUpRunning()) {
        m_btCleanUpNow->setText(tr("Delete now"));
        window->stopCleanUp(false);
        return;
    }
    window->startCleanUp(true);
    // Asks again after the start, so the button offers "Stop" only if a clean-up is really under
    // way; one that did not start or has already finished leaves the text alone.
    if (window->isCleanUpRunning())
        m_btCleanUpNow->setText(tr("Stop"));
}
