/*
 * Runs a dialog with one slider and label per equalizer band and a list of presets. Slider
 * positions are the only store of the gains: text and presets are converted to positions on the
 * way in, and valuesText() converts them back. Moving a slider updates its label and emits
 * signal_valuesChanged. Choosing a preset first reports the outgoing preset with its values, then
 * asks listeners for stored values of the new one, and falls back to the built-in gains.
 */
#include "equalizerdlg.h"
#include "logcategories.h"

#include "stream.h"
#include "ui_equalizerdlg.h"

#include <QAccessible>
#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace BASS {

namespace {

void notifyValueChanged(QWidget *widget, const QString &value)
{
    QAccessibleValueChangeEvent event(widget, value);
    QAccessible::updateAccessibility(&event);
}

} // namespace

EqualizerDlg::EqualizerDlg(QWidget *parent, const QFont *font)
    : QDialog(parent)
    , ui(new Ui::EqualizerDlgClass)
{
    QFont base = QApplication::font();
    if (font) {
        base = *font;
        setFont(base);
    }
    // A font sized in pixels reports a point size of -1, so the pixel size is reduced instead.
    QFont small = base;
    if (small.pointSizeF() > 0)
        small.setPointSizeF(qMax(1.0, small.pointSizeF() - 2.0));
    else if (small.pixelSize() > 0)
        small.setPixelSize(qMax(1, small.pixelSize() - 2));

    ui->setupUi(this);
    Stream::GetEQBandNames(m_bandNames);
    Stream::GetEQPresets(m_presets);
    m_currentPreset = nullptr;

    auto *grid = new QGridLayout(ui->frame);
    grid->setContentsMargins(0, 0, 0, 0);
    QWidget *previous = ui->presetsCombo;
    for (int i = 0; i < Stream::EQ_MAX_BANDS; ++i) {
        auto *slider = new SliderEx(Qt::Vertical, ui->frame);
        // The maximum goes first, because a slider clamps its value to the range it has at that
        // moment.
        slider->setMaximum(SliderMaximum);
        slider->setValue(SliderMaximum / 2);
        slider->setIndex(i);
        slider->setObjectName(QStringLiteral("bandSlider%1").arg(i));
        grid->addWidget(slider, 0, i);
        // Connected after the starting value is set: setCoreBands needs the label, which does not
        // exist yet.
        connect(slider, &QSlider::valueChanged, this, &EqualizerDlg::setCoreBands);
        m_sliders.append(slider);

        auto *label = new QLabel(m_bandNames.value(i) + QStringLiteral("\n0.0dB"), ui->frame);
        label->setFont(small);
        label->setObjectName(QStringLiteral("bandLabel%1").arg(i));
        grid->addWidget(label, 1, i);
        m_labels.append(label);

        setTabOrder(previous, slider);
        previous = slider;
    }
    ui->preampLabel->setFont(small);

    ui->preampSlider->setMaximum(SliderMaximum);
    ui->preampSlider->setValue(SliderMaximum / 2);

    // Filled before the signals are connected, so that the automatic selection of the first item
    // does not apply a preset. The item data keeps the position in m_presets, as the visible text
    // is translated.
    for (int i = 0; i < m_presets.size(); ++i)
        ui->presetsCombo->addItem(QObject::tr(m_presets.at(i).name), i);

    connect(ui->presetsCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EqualizerDlg::setCorePreset);
    connect(ui->presetsCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { slot_presetsCurrentIndexChanged(ui->presetsCombo->itemText(index)); });
    // clicked comes only from the user, not from setChecked, which is why setEqualizerOn calls
    // enable itself.
    connect(ui->enableCheck, &QCheckBox::clicked, this, QOverload<>::of(&EqualizerDlg::enable));
    connect(ui->btOK, &QPushButton::clicked, this, &EqualizerDlg::slot_OK);
    connect(ui->btCancel, &QPushButton::clicked, this, &EqualizerDlg::slot_Cancel);
    connect(ui->btFlat, &QPushButton::clicked, this, &EqualizerDlg::slot_Flat);
    connect(ui->preampSlider, &QSlider::valueChanged, this, &EqualizerDlg::setPreamp);

    ui->enableCheck->setChecked(false);
    enable(false);
    setWindowTitle(tr("Graphic Equalizer"));
    ui->btFlat->setText(tr("Flatten"));
    // The preamp is not edited here.
    ui->preampSlider->hide();
    ui->preampLabel->hide();
}

EqualizerDlg::~EqualizerDlg()
{
    delete ui;
}

// ---------------------------------------------------------------- scale

double EqualizerDlg::sliderToDb(int value)
{
    // Steps of 0.1 dB: 0 is -15.0, 150 is 0.0 and 300 is 15.0.
    return value / 10.0 - 15.0;
}

// Takes any number: NaN and infinity go to the middle, and values out of range to the nearest end.
// 0.25 dB gives 152.5, hence step 152, which reads back as 0.2.
int EqualizerDlg::dbToSlider(double db)
{
    if (!std::isfinite(db))
        return SliderMaximum / 2;
    // Truncated to the slider's step; the small margin keeps a value read
    // back from its own text (such as -14.9) on the step it came from.
    const double value = std::floor((db + 15.0) * 10.0 + 1e-6);
    return int(qBound(0.0, value, double(SliderMaximum)));
}

QString EqualizerDlg::formatDb(double db)
{
    // Padded to five characters, so 0 becomes "  0.0". The decimal sign is a point in every
    // locale, which keeps the comma free as separator in valuesText.
    return QStringLiteral("%1").arg(db, 5, 'f', 1);
}

// ---------------------------------------------------------------- state

bool EqualizerDlg::isEqualizerOn() const
{
    return ui->enableCheck->isChecked();
}

void EqualizerDlg::setEqualizerOn(bool on)
{
    ui->enableCheck->setChecked(on);
    enable(ui->enableCheck->isChecked());
}

QString EqualizerDlg::currentPresetName() const
{
    return ui->presetsCombo->currentText();
}

// The name is compared with the translated list text, and an empty one means the first entry. An
// unknown name gives -1 and changes nothing.
void EqualizerDlg::selectPreset(const QString &name)
{
    int index = 0;
    if (!name.isEmpty())
        index = ui->presetsCombo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        ui->presetsCombo->setCurrentIndex(index);
    // The combo box signals only a changed index; this call applies the preset again when the
    // index stays the same. After a change setCorePreset therefore runs twice.
    setCorePreset(index);
}

QString EqualizerDlg::valuesText() const
{
    QStringList parts;
    for (const SliderEx *slider : m_sliders)
        parts.append(formatDb(sliderToDb(slider->value())));
    return parts.join(QLatin1Char(','));
}

void EqualizerDlg::setValuesText(const QString &text)
{
    if (text.isEmpty())
        return;
    applyValuesText(text);
}

void EqualizerDlg::applyValuesText(const QString &text)
{
    const QStringList values = text.split(QLatin1Char(','));
    if (values.count() != m_sliders.count())
        qCDebug(lcWidgets) << "EqualizerDlg: values for" << values.count() << "of" << m_sliders.count() << "bands";
    // Bands without a value keep their position, surplus values are ignored, and text that is not
    // a number counts as 0 dB.
    for (int i = 0; i < values.count() && i < m_sliders.count(); ++i) {
        bool ok = false;
        const double db = values.at(i).trimmed().toDouble(&ok);
        m_sliders.at(i)->setValue(dbToSlider(ok ? db : 0.0));
    }
}

void EqualizerDlg::setPreampText(const QString &text)
{
    if (text.isEmpty())
        return;
    bool ok = false;
    const double db = text.trimmed().toDouble(&ok);
    ui->preampSlider->setValue(dbToSlider(ok ? db : 0.0));
}

bool EqualizerDlg::preampShown() const
{
    // isHidden tells whether the slider was hidden explicitly; isVisible would also be false while
    // the dialog itself is not shown.
    return !ui->preampSlider->isHidden();
}

// ---------------------------------------------------------------- slots

void EqualizerDlg::slot_OK()
{
    accept();
}

void EqualizerDlg::slot_Cancel()
{
    reject();
}

void EqualizerDlg::slot_Flat()
{
    for (SliderEx *slider : m_sliders)
        slider->setValue(slider->maximum() / 2);
}

void EqualizerDlg::enable(bool on)
{
    ui->presetsCombo->setEnabled(on);
    ui->presetLabel->setEnabled(on);
    for (SliderEx *slider : m_sliders)
        slider->setEnabled(on);
    for (QLabel *label : m_labels)
        label->setEnabled(on);
    if (!ui->preampLabel->isHidden())
        ui->preampLabel->setEnabled(on);
    if (preampShown())
        ui->preampSlider->setEnabled(on);
    Q_EMIT signal_Enabled(on);
}

void EqualizerDlg::enable()
{
    enable(ui->enableCheck->isChecked());
    if (ui->presetsCombo->currentIndex() < 0)
        ui->presetsCombo->setCurrentIndex(0);
}

void EqualizerDlg::setPreamp()
{
    const double db = sliderToDb(ui->preampSlider->value());
    ui->preampLabel->setText(tr("Preamp") + QStringLiteral("\n") + QString::number(db, 'f', 1) + tr("dB"));
}

void EqualizerDlg::setCoreBands()
{
    // The slider is known only through sender(), so a direct call does nothing.
    auto *slider = qobject_cast<SliderEx *>(sender());
    if (!slider)
        return;
    const int i = slider->index();
    if (i < 0 || i >= m_labels.size())
        return;
    const QString value = formatDb(sliderToDb(slider->value()));
    const QString text = m_bandNames.value(i) + QStringLiteral("\n") + value + QStringLiteral("dB");
    QLabel *label = m_labels.at(i);
    label->setText(text);
    label->setToolTip(text);
    slider->setToolTip(text);
    notifyValueChanged(slider, text);
    notifyValueChanged(label, text);
    Q_EMIT signal_valuesChanged();
}

// Relies on m_presets staying unchanged after construction, since m_currentPreset points into it.
void EqualizerDlg::setCorePreset(int index)
{
    if (index < 0)
        return;
    bool ok = false;
    const int record = ui->presetsCombo->itemData(index).toInt(&ok);
    if (!ok || record < 0 || record >= m_presets.size())
        return;
    const EQPreset *preset = &m_presets.at(record);

    // Must come before any slider moves, while valuesText still holds the outgoing preset's gains.
    // The first preset applied has no predecessor to report.
    if (m_currentPreset)
        Q_EMIT signal_presetChanging(QString::fromLatin1(m_currentPreset->name), valuesText());

    if (preampShown()) {
        ui->preampSlider->setValue(dbToSlider(preset->preamp));
        ui->preampLabel->setText(QStringLiteral("Preamp\n") + QString::number(double(preset->preamp), 'f', 1)
                                 + tr("dB"));
    }

    // Starts empty; a listener that fills it during the emission overrides the built-in gains.
    // This needs a direct connection, as the text is read right after.
    QString values;
    Q_EMIT signal_presetChanged(QString::fromLatin1(preset->name), values);
    if (values.isEmpty()) {
        for (int i = 0; i < m_sliders.size() && i < EQPreset::Bands; ++i)
            m_sliders.at(i)->setValue(dbToSlider(preset->gains[i]));
    } else {
        applyValuesText(values);
    }
    // Set last: while the sliders move and emit signal_valuesChanged, the old preset is still the
    // current one.
    m_currentPreset = preset;
}

void EqualizerDlg::slot_presetsCurrentIndexChanged(const QString &text)
{
    Q_UNUSED(text)
}

} // namespace BASS
