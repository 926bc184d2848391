/*
 * Edits one encoder option record for each of four output types and converts the records from and
 * to the option texts in the settings. load() parses the texts, and a change of type then rebuilds
 * the encoding list, which in turn rebuilds the bitrate or quality list from the record. User
 * choices travel the other way: the slots write into the selected type's record and refresh the
 * option text shown. m_filling is set while code changes the combo boxes, so that their signals do
 * not write back into a record. load() has to run before save() has anything to store.
 */
#include "mp3encodingpage.h"

#include "settings/appsettings.h"
#include "widgets/labelbold.h"
#include "widgets/scopedflag.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {

// Encoding entries: the codes the lists carry.
enum EncodingCode {
    // Except for OGG's constant bitrate, these codes are used unchanged as the record's mode, so
    // they have to equal the mode values of CEncoderParams.
    CodePreset = 1,
    CodeQuality = 3,
    CodeConstant = 4,
    CodeVariable = 5,
};

// The numbers serve as keys of m_params, as data of the type list and as values of the recording
// type setting. Zero stays free because params() and commandLine() read it as "the selected type".
enum Type {
    TypeMp3 = 1,
    TypeWma = 2,
    TypeAac = 3,
    TypeOgg = 4,
};

QString storedText(int type)
{
    AppSettings &settings = AppSettings::instance();
    switch (type) {
    case TypeMp3: return settings.GetMp3Params();
    case TypeWma: return settings.GetWmaParams();
    case TypeAac: return settings.GetAacParams();
    case TypeOgg: return settings.GetOggParams();
    default: return QString();
    }
}

// Counterpart of storedText(): a type added to one switch needs its case in the other. An unknown
// type stores nothing.
void storeText(int type, const QString &text)
{
    AppSettings &settings = AppSettings::instance();
    switch (type) {
    case TypeMp3: settings.SetMp3Params(text); break;
    case TypeWma: settings.SetWmaParams(text); break;
    case TypeAac: settings.SetAacParams(text); break;
    case TypeOgg: settings.SetOggParams(text); break;
    default: break;
    }
}

} // namespace

Mp3EncodingPage::Mp3EncodingPage(QWidget *parent)
    : QWidget(parent)
{
    // Held for the whole constructor, so neither the filling nor the selection at the end reaches
    // the slots. The encoding list therefore stays empty until a type is shown.
    ScopedFlag filling(&m_filling, true);
    setObjectName(QStringLiteral("Mp3EncodingPage"));
    resize(254, 223);
    auto *grid = new QGridLayout(this);
    auto boldLabel = [this](const char *name, const QString &text) {
        auto *label = new LabelBold(this);
        label->setObjectName(QLatin1String(name));
        label->setText(text);
        return label;
    };
    auto combo = [this](const char *name) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    grid->addWidget(boldLabel("lblType", tr("Output Type")), 0, 0);
    grid->addWidget(m_cbTypes = combo("cbTypes"), 1, 0);
    grid->addWidget(boldLabel("lblChannels", tr("Channels")), 2, 0);
    grid->addWidget(m_cbChannels = combo("cbChannels"), 3, 0);
    grid->addWidget(boldLabel("lblEncoder", tr("Encoding")), 4, 0);
    grid->addWidget(m_cbEncoding = combo("cbEncoding"), 5, 0);
    grid->addWidget(boldLabel("lblQuality", tr("Bitrate/Quality")), 6, 0);
    grid->addWidget(m_cbQuality = combo("cbQuality"), 7, 0);
    m_lblCommandLine = new QLabel(this);
    m_lblCommandLine->setObjectName(QStringLiteral("lblCommandLine"));
    m_lblCommandLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(m_lblCommandLine, 8, 0);
    grid->setRowStretch(9, 1);

    // The records are created once and load() refills the same objects, so pointers handed out by
    // params() keep referring to the records in use.
    for (int type : {TypeMp3, TypeWma, TypeAac, TypeOgg})
        m_params.insert(type, QSharedPointer<BASS::CEncoderParams>::create());

    m_cbTypes->addItem(QStringLiteral("MP3"), TypeMp3);
    m_cbTypes->addItem(QStringLiteral("WMA"), TypeWma);
    m_cbTypes->addItem(QStringLiteral("AAC"), TypeAac);
    m_cbTypes->addItem(QStringLiteral("OGG"), TypeOgg);
    m_cbChannels->addItem(tr("Stereo"), 2);
    m_cbChannels->addItem(tr("Mono"), 1);
    m_cbQuality->addItem(tr("Default"), 0);
    m_lblCommandLine->clear();

    connect(m_cbTypes, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Mp3EncodingPage::slot_typesIndexChanged);
    connect(m_cbEncoding, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Mp3EncodingPage::slot_encodingIndexChanged);
    connect(m_cbQuality, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Mp3EncodingPage::slot_qualityIndexChanged);
    connect(m_cbChannels, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Mp3EncodingPage::slot_channelsIndexChanged);
    // The entry shown may be a default the record does not hold yet
    // (channels not given): picking it says so.
    connect(m_cbChannels, qOverload<int>(&QComboBox::activated), this, &Mp3EncodingPage::slot_channelsIndexChanged);

    // A recording type missing from the list leaves the first entry, MP3, selected.
    const int index = m_cbTypes->findData(AppSettings::instance().GetRecordingType());
    if (index >= 0)
        m_cbTypes->setCurrentIndex(index);
}

QSharedPointer<BASS::CEncoderParams> Mp3EncodingPage::params(int type) const
{
    return m_params.value(type == 0 ? selectedType() : type);
}

QString Mp3EncodingPage::commandLine(int type) const
{
    if (type == 0)
        type = selectedType();
    const auto record = m_params.value(type);
    return record ? record->BuildOptions(type) : QString();
}

int Mp3EncodingPage::selectedType() const
{
    const int type = m_cbTypes->currentData().toInt();
    // Falls back to MP3 when the list's data is not a known type, so the result always has a
    // record.
    return m_params.contains(type) ? type : int(TypeMp3);
}

void Mp3EncodingPage::load()
{
    int type = AppSettings::instance().GetRecordingType();
    // A raw copy has no options: the page opens on MP3. So does a type the
    // page does not know (a hand-edited settings file).
    if (!m_params.contains(type))
        type = TypeMp3;
    for (auto it = m_params.begin(); it != m_params.end(); ++it) {
        // Cleared first so that options absent from the stored text do not survive from an earlier
        // load.
        it.value()->Clear();
        it.value()->ParseOptions(it.key(), storedText(it.key()));
    }
    {
        ScopedFlag filling(&m_filling, true);
        m_cbTypes->setCurrentIndex(m_cbTypes->findData(type));
    }
    // Called directly because the flag blocked the signal above, and an unchanged index would not
    // have sent one.
    slot_typesIndexChanged(m_cbTypes->currentIndex());
}

void Mp3EncodingPage::showType(int type)
{
    if (!m_params.contains(type))
        return;
    const int index = m_cbTypes->findData(type);
    // The index change runs slot_typesIndexChanged(), which shows the type's record; a type
    // already shown needs no refresh.
    if (index >= 0 && index != m_cbTypes->currentIndex())
        m_cbTypes->setCurrentIndex(index);
}

bool Mp3EncodingPage::save()
{
    // An empty encoding list means no record has been shown yet. Storing now would replace the
    // saved texts with those of unfilled records.
    if (m_cbEncoding->currentIndex() < 0)
        return true;
    // Every type, changed or not, as the text its record builds.
    for (int i = 0; i < m_cbTypes->count(); ++i) {
        const int type = m_cbTypes->itemData(i).toInt();
        storeText(type, commandLine(type));
    }
    return true;
}

int Mp3EncodingPage::recordMode(int type, int code)
{
    if (type == TypeOgg && code == CodeConstant)
        return BASS::CEncoderParams::ModeOggBitrate;
    return code;
}

int Mp3EncodingPage::entryCode(int type, int mode)
{
    if (type == TypeOgg && mode == BASS::CEncoderParams::ModeOggBitrate)
        return CodeConstant;
    return mode;
}

void Mp3EncodingPage::slot_typesIndexChanged(int index)
{
    if (m_filling || index < 0)
        return;
    showRecord(m_cbTypes->itemData(index).toInt());
    showCommandLine();
}

// The type list must already stand on this type, because showEncoding() takes its type from
// selectedType() and not from here.
void Mp3EncodingPage::showRecord(int type)
{
    {
        // clear() on a filled box signals index -1, and the first entry added to an empty box
        // becomes current and signals 0. Both happen under the flag, here and in
        // addEncodingType().
        ScopedFlag filling(&m_filling, true);
        m_cbEncoding->clear();
    }
    switch (type) {
    case TypeMp3: fillEncodings(); break;
    case TypeWma: fillWmaEncodings(); break;
    case TypeAac: fillAacEncodings(); break;
    case TypeOgg: fillOggEncodings(); break;
    default: return;
    }
    const auto record = m_params.value(type);
    if (!record)
        return;
    const int index = m_cbEncoding->findData(entryCode(type, record->mode));
    if (index >= 0) {
        {
            ScopedFlag filling(&m_filling, true);
            m_cbEncoding->setCurrentIndex(index);
        }
        // Passing false keeps the record's values: this only displays what it holds.
        showEncoding(index, false);
    }
    const int channels = m_cbChannels->findData(record->channels);
    if (channels >= 0) {
        ScopedFlag filling(&m_filling, true);
        m_cbChannels->setCurrentIndex(channels);
    }
    // Only the WMA options hold a channel count; the other encoders take the
    // stream's, so the list would be a choice that is never kept.
    m_cbChannels->setEnabled(type == TypeWma);
}

void Mp3EncodingPage::addEncodingType(int code)
{
    ScopedFlag filling(&m_filling, true);
    switch (code) {
    case CodePreset: m_cbEncoding->addItem(QStringLiteral("Preset"), code); break;
    case CodeQuality: m_cbEncoding->addItem(QStringLiteral("Quality"), code); break;
    case CodeConstant: m_cbEncoding->addItem(QStringLiteral("Constant Bitrate (CBR)"), code); break;
    case CodeVariable: m_cbEncoding->addItem(QStringLiteral("Variable Bitrate (VBR)"), code); break;
    default: break;
    }
}

void Mp3EncodingPage::fillEncodings()
{
    addEncodingType(CodeConstant);
    addEncodingType(CodeVariable);
    addEncodingType(CodePreset);
}

void Mp3EncodingPage::fillWmaEncodings()
{
    addEncodingType(CodeConstant);
    addEncodingType(CodeVariable);
}

void Mp3EncodingPage::fillAacEncodings()
{
    addEncodingType(CodeConstant);
}

void Mp3EncodingPage::fillOggEncodings()
{
    addEncodingType(CodeQuality);
    addEncodingType(CodeConstant);
}

void Mp3EncodingPage::slot_encodingIndexChanged(int index)
{
    if (m_filling || index < 0)
        return;
    showEncoding(index, true);
}

void Mp3EncodingPage::showEncoding(int index, bool chosenByUser)
{
    const int type = selectedType();
    const auto record = m_params.value(type);
    if (!record || index < 0)
        return;
    const int code = m_cbEncoding->itemData(index).toInt();
    // Translated before comparing, since OGG's constant entry carries 4 while its record holds
    // ModeOggBitrate. A plain comparison would see a change where there is none and wipe the
    // rates.
    const int mode = code == 0 ? record->mode : recordMode(type, code);
    if (chosenByUser && mode != record->mode) {
        // The values of the old encoding go: a bitrate must not turn into a
        // quality level, nor travel along as a limit of the new encoding.
        record->bitrate = 0;
        record->minimumBitrate = 0;
        record->maximumBitrate = 0;
        record->quality = 0;
        record->qualityGiven = false;
    }
    // The list is filled after the reset above, so a new encoding starts on "Default" where the
    // list has one, while a redisplayed one finds its recorded value.
    switch (code == 0 ? entryCode(type, mode) : code) {
    case CodePreset: fillQualities(type); break;
    case CodeConstant: fillBitrates(type); break;
    case CodeQuality:
    case CodeVariable: fillQualityLevels(type); break;
    default: break;
    }
    // Set before the option text is built below, and before later value choices, which
    // slot_qualityIndexChanged() files by this mode.
    record->mode = mode;
    // The preset list has no "Default": the entry shown is the one recorded.
    if (chosenByUser && mode == BASS::CEncoderParams::ModePreset && m_cbQuality->currentIndex() >= 0)
        record->quality = m_cbQuality->currentData().toInt();
    showCommandLine();
}

void Mp3EncodingPage::fillBitrates(int type)
{
    ScopedFlag filling(&m_filling, true);
    m_cbQuality->clear();
    // Being first in an emptied box, this entry becomes current. It stays so if the recorded rate
    // is not among the steps: 100 kbps for MP3 lies between 96 and 112, so "Default" is shown
    // while the record keeps 100.
    m_cbQuality->addItem(tr("Default"));
    // The ranges give 16 to 320 for MP3, 32 to 320 for WMA, 16 to 160 for AAC, all in steps of 16,
    // and 40, 48 and so on to 96 for OGG.
    int first = 16, last = 320, step = 16;
    switch (type) {
    case TypeWma: first = 32; break;
    case TypeAac: last = 160; break;
    case TypeOgg: first = 40; last = 96; step = 8; break;
    default: break;
    }
    for (int kbps = first; kbps <= last; kbps += step)
        m_cbQuality->addItem(tr("%1 kbps").arg(kbps), kbps);
    const auto record = m_params.value(type);
    const int index = record ? m_cbQuality->findData(record->bitrate) : -1;
    if (index >= 0)
        m_cbQuality->setCurrentIndex(index);
}

void Mp3EncodingPage::fillQualityLevels(int type)
{
    ScopedFlag filling(&m_filling, true);
    m_cbQuality->clear();
    m_cbQuality->addItem(tr("Default"));
    // WMA levels run 10, 20 to 100, the others 1, 2 to 10; both give ten entries after "Default".
    const int step = type == TypeWma ? 10 : 1;
    for (int level = step; level <= 10 * step; level += step)
        m_cbQuality->addItem(QString::number(level), level);
    const auto record = m_params.value(type);
    const int index = record ? m_cbQuality->findData(record->quality) : -1;
    if (index >= 0)
        m_cbQuality->setCurrentIndex(index);
}

void Mp3EncodingPage::fillQualities(int type)
{
    ScopedFlag filling(&m_filling, true);
    m_cbQuality->clear();
    // Only MP3 has presets. With no "Default" here, an unmatched quality leaves "Standard"
    // current, and showEncoding() then records it if the user chose the encoding.
    if (type == TypeMp3) {
        m_cbQuality->addItem(QStringLiteral("Standard"), int(BASS::CEncoderParams::PresetStandard));
        m_cbQuality->addItem(QStringLiteral("Medium"), int(BASS::CEncoderParams::PresetMedium));
    }
    const auto record = m_params.value(type);
    const int index = record ? m_cbQuality->findData(record->quality) : -1;
    if (index >= 0)
        m_cbQuality->setCurrentIndex(index);
}

void Mp3EncodingPage::slot_qualityIndexChanged(int index)
{
    if (m_filling || index < 0)
        return;
    const auto record = params();
    if (!record)
        return;
    // "Default" has no data in the bitrate and level lists, so it reads as 0, the same value a
    // change of encoding resets to.
    const int value = m_cbQuality->itemData(index).toInt();
    // The value goes only where the encoding reads it.
    switch (record->mode) {
    case BASS::CEncoderParams::ModeConstant:
    case BASS::CEncoderParams::ModeAverage:
        record->bitrate = value;
        break;
    case BASS::CEncoderParams::ModeOggBitrate:
        // A constant OGG rate: the managed rate held at the one value.
        record->bitrate = value;
        record->minimumBitrate = value;
        record->maximumBitrate = value;
        break;
    default:
        record->quality = value;
        record->qualityGiven = false;
        break;
    }
    showCommandLine();
}

void Mp3EncodingPage::slot_channelsIndexChanged(int index)
{
    if (m_filling || index < 0)
        return;
    const auto record = params();
    if (!record)
        return;
    // Picking a different entry fires both connected signals, so this runs twice with the same
    // value; picking the entry already shown fires only activated().
    record->channels = m_cbChannels->itemData(index).toInt();
    showCommandLine();
}

void Mp3EncodingPage::showCommandLine()
{
    m_lblCommandLine->setText(commandLine());
}
