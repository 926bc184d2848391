/*
 * Edits copies of the spectrum settings of two windows, m_main and m_mini, taken from AppSettings
 * in the constructor. m_current points at the copy the controls stand for, and m_currentWindow
 * names the same window; the two have to change together. Numbers and the check box live in the
 * controls until readControls() collects them, while colours go straight into the current copy.
 * Nothing is written to AppSettings here: the caller fetches the results with mainSettings() and
 * miniPlayerSettings().
 */
#include "dialogs/spectrumbars.h"

#include "settings/appsettings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// These names also serve as keys: m_currentWindow is compared with them to tell which record the
// controls belong to.
const char MainWindowName[] = "Main Window";
const char MiniPlayerName[] = "Mini Player";

// The default picker. The system dialog returns an invalid colour when it is cancelled, which the
// colour slots take as no change.
QColor systemColor(const QColor &initial, QWidget *parent)
{
    return QColorDialog::getColor(initial, parent);
}

void showColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    // The Window role is what a label paints behind its text, and it shows only because the
    // constructor turns on autoFillBackground for the swatches.
    palette.setColor(QPalette::Window, color);
    label->setPalette(palette);
}

} // namespace

SpectrumBars::SpectrumBars(QWidget *parent) : QDialog(parent), m_picker(&systemColor)
{
    setObjectName(QStringLiteral("dlgSpectrumBars"));
    setWindowTitle(tr("Spectrum Bars"));
    resize(320, 150);

    auto *grid = new QGridLayout;
    m_cbWindows = new QComboBox(this);
    m_cbWindows->setObjectName(QStringLiteral("cbWindows"));
    grid->addWidget(m_cbWindows, 0, 0, 1, 4);
    auto *label = new QLabel(tr("Bars"), this);
    label->setObjectName(QStringLiteral("label"));
    m_sbBars = new QSpinBox(this);
    m_sbBars->setObjectName(QStringLiteral("sbBars"));
    auto *label2 = new QLabel(tr("Width"), this);
    label2->setObjectName(QStringLiteral("label_2"));
    m_sbWidth = new QSpinBox(this);
    m_sbWidth->setObjectName(QStringLiteral("sbWidth"));
    m_label3 = new QLabel(tr("Height"), this);
    m_label3->setObjectName(QStringLiteral("label_3"));
    m_sbHeight = new QSpinBox(this);
    m_sbHeight->setObjectName(QStringLiteral("sbHeight"));
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_sbBars, 1, 1);
    grid->addWidget(label2, 1, 2);
    grid->addWidget(m_sbWidth, 1, 3);
    grid->addWidget(m_label3, 2, 0);
    grid->addWidget(m_sbHeight, 2, 1);
    m_btFgColor = new QPushButton(tr("Co&lor..."), this);
    m_btFgColor->setObjectName(QStringLiteral("btFgColor"));
    m_lblFgColor = new QLabel(this);
    m_lblFgColor->setObjectName(QStringLiteral("lblFgColor"));
    grid->addWidget(m_btFgColor, 3, 0);
    grid->addWidget(m_lblFgColor, 3, 1);
    m_chkUseRecColor = new QCheckBox(tr("Change when recording"), this);
    m_chkUseRecColor->setObjectName(QStringLiteral("chkUseRecColor"));
    m_chkUseRecColor->setToolTip(tr("Change the color when recording"));
    m_btFgColorRec = new QPushButton(tr("Color &Rec..."), this);
    m_btFgColorRec->setObjectName(QStringLiteral("btFgColorRec"));
    m_lblFgColorRec = new QLabel(this);
    m_lblFgColorRec->setObjectName(QStringLiteral("lblFgColorRec"));
    grid->addWidget(m_chkUseRecColor, 4, 0, 1, 2);
    grid->addWidget(m_btFgColorRec, 4, 2);
    grid->addWidget(m_lblFgColorRec, 4, 3);
    auto *note = new QLabel(tr("Width and height are a percentage of the display panel"), this);
    note->setObjectName(QStringLiteral("label_4"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("frame"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Raised);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    auto *column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(note);
    column->addWidget(line);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The ranges have to stand before loadControls(), since a spin box forces its value into the
    // range. A stored count of 40 bars is shown, and later read back, as 32.
    m_sbBars->setRange(6, 32);
    m_sbWidth->setRange(10, 40);
    m_sbHeight->setRange(10, 65);
    for (QLabel *swatch : {m_lblFgColor, m_lblFgColorRec}) {
        swatch->clear();
        swatch->setAutoFillBackground(true);
    }
    m_cbWindows->addItem(tr(MainWindowName), 1);

    connect(m_chkUseRecColor, &QCheckBox::clicked, this, &SpectrumBars::slot_useRecColor);
    connect(m_btFgColor, &QPushButton::clicked, this, &SpectrumBars::slot_foregroundColor);
    connect(m_btFgColorRec, &QPushButton::clicked, this, &SpectrumBars::slot_foregroundColorRec);

    AppSettings &settings = AppSettings::instance();
    // Both records are copied, so the colour slots can change them freely and a cancelled dialog
    // leaves the settings as they were.
    m_main = settings.GetSpectrumSettings();
    m_mini = settings.GetSpectrumSettingsMP();

    // Window name, record and controls are brought into step before the selection signal is
    // connected. The slot would otherwise run during the setup and read controls that are not
    // filled yet.
    m_currentWindow = QString::fromLatin1(MainWindowName);
    m_cbWindows->setCurrentIndex(m_cbWindows->findText(tr(MainWindowName), Qt::MatchExactly));
    m_current = &m_main;
    loadControls();
    connect(m_cbWindows, QOverload<const QString &>::of(&QComboBox::currentIndexChanged), this,
            &SpectrumBars::slot_cbWindowsIndexChanged);

    // Hidden controls are still filled by loadControls() and read by readControls(), so the height
    // and the recording flag pass through them.
    for (QWidget *hidden : std::initializer_list<QWidget *>{m_chkUseRecColor, m_btFgColorRec, m_lblFgColorRec,
                                                             m_sbHeight, m_label3})
        hidden->hide();
}

void SpectrumBars::mainSettings(SpectrumSettings &out)
{
    // The controls hold the newest numbers only for the window being edited; for the other one the
    // record is up to date.
    if (m_currentWindow == QLatin1String(MainWindowName))
        readControls(out);
    else
        out = m_main;
}

void SpectrumBars::miniPlayerSettings(SpectrumSettings &out)
{
    // The controls are read only while the mini player is the current window; otherwise its record
    // is returned as it is.
    if (m_currentWindow == QLatin1String(MiniPlayerName))
        readControls(out);
    else
        out = m_mini;
}

// No control holds a colour, so both colours come from the current record. The target may be that
// very record, as in slot_cbWindowsIndexChanged(), and then the colours are assigned to
// themselves.
void SpectrumBars::readControls(SpectrumSettings &out) const
{
    out.bars = m_sbBars->value();
    out.width = m_sbWidth->value();
    out.height = m_sbHeight->value();
    out.barColor = m_current->barColor;
    out.recordingColor = m_current->recordingColor;
    out.useRecordingColor = m_chkUseRecColor->isChecked();
}

void SpectrumBars::loadControls()
{
    m_sbBars->setValue(m_current->bars);
    m_sbWidth->setValue(m_current->width);
    m_sbHeight->setValue(m_current->height);
    m_chkUseRecColor->setChecked(m_current->useRecordingColor);
    // Set by hand, because setChecked() does not emit clicked() and slot_useRecColor() therefore
    // does not run.
    m_btFgColorRec->setEnabled(m_chkUseRecColor->isChecked());
    showColor(m_lblFgColor, m_current->barColor);
    showColor(m_lblFgColorRec, m_current->recordingColor);
}

void SpectrumBars::slot_useRecColor()
{
    m_btFgColorRec->setEnabled(m_chkUseRecColor->isChecked());
}

void SpectrumBars::slot_foregroundColor()
{
    // Without a picker the colour is invalid, which ends the slot just like a cancelled dialog.
    const QColor color = m_picker ? m_picker(m_current->barColor, this) : QColor();
    if (!color.isValid())
        return;
    // The record is changed as well as the swatch, as readControls() takes the colour from the
    // record.
    m_current->barColor = color;
    showColor(m_lblFgColor, color);
}

void SpectrumBars::slot_foregroundColorRec()
{
    const QColor color = m_picker ? m_picker(m_current->recordingColor, this) : QColor();
    if (!color.isValid())
        return;
    // Kept in the record for the same reason as the bar colour.
    m_current->recordingColor = color;
    showColor(m_lblFgColorRec, color);
}

void SpectrumBars::slot_cbWindowsIndexChanged(const QString &text)
{
    // The controls are saved into the record of the window being left before anything else
    // changes. readControls() needs m_current to point at the old record still, and a new height
    // range could cut the value first: 65 would become 50 under the mini player's range.
    if (m_currentWindow == QLatin1String(MainWindowName))
        readControls(m_main);
    else if (m_currentWindow == QLatin1String(MiniPlayerName))
        readControls(m_mini);
    if (text == QLatin1String(MainWindowName)) {
        m_sbHeight->setRange(10, 70);
        m_current = &m_main;
    } else if (text == QLatin1String(MiniPlayerName)) {
        m_sbHeight->setRange(10, 50);
        m_current = &m_mini;
    }
    // Runs after the range and m_current are set, so the new record's height is limited by its own
    // range.
    loadControls();
    // Noted last, since the start of the slot needs the name of the window being left.
    m_currentWindow = text;
}
