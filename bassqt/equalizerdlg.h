#pragma once

#include "sliderex.h"
#include "streameffects.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QFont;
class QLabel;

namespace Ui {
class EqualizerDlgClass;
}

namespace BASS {

using SliderEx = QT_EXT::SliderEx;

// The equaliser dialog: an on/off switch, the built-in presets and the ten
// band sliders. It only shows values and reports each change by its
// signals; whoever opens it applies them to a stream and keeps them per
// preset.
//
// Slider scale: a value v (0 to 300) stands for v / 10 - 15 dB; band values
// are written as text with one decimal in a field of five characters.
class EqualizerDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int SliderMaximum = 300;

    explicit EqualizerDlg(QWidget *parent = nullptr, const QFont *font = nullptr);
    ~EqualizerDlg() override;

    bool isEqualizerOn() const;
    void setEqualizerOn(bool on);
    QString currentPresetName() const;
    void selectPreset(const QString &name);
    // The ten band values in dB, joined by ",".
    QString valuesText() const;
    void setValuesText(const QString &text);
    void setPreampText(const QString &text);

    const QList<SliderEx *> &bandSliders() const { return m_sliders; }
    const QList<QLabel *> &bandLabels() const { return m_labels; }

    // The scale of the sliders.
    static double sliderToDb(int value);
    static int dbToSlider(double db);
    static QString formatDb(double db);

Q_SIGNALS:
    void signal_Enabled(bool on);
    void signal_valuesChanged();
    // The preset being left, with the values it has now.
    void signal_presetChanging(QString name, QString values);
    // The preset chosen; the receiver may fill values with those it keeps
    // for it (left empty, the preset's own gains are shown).
    void signal_presetChanged(QString name, QString &values);

public Q_SLOTS:
    void slot_OK();
    void slot_Cancel();
    void slot_Flat();
    void enable(bool on);
    void enable();
    void setPreamp();
    void setCoreBands();
    void setCorePreset(int index);
    void slot_presetsCurrentIndexChanged(const QString &text);

private:
    // Sets the band sliders from a values text, in band order, as far as
    // there are parts.
    void applyValuesText(const QString &text);
    bool preampShown() const;

    QList<SliderEx *> m_sliders;
    QList<QLabel *> m_labels;
    Ui::EqualizerDlgClass *ui;
    QStringList m_bandNames;
    QList<EQPreset> m_presets;
    const EQPreset *m_currentPreset = nullptr;
};

} // namespace BASS
