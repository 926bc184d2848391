#pragma once

// The bar count, width and colour of the spectrum displays. The controls
// edit the main window's record; the mini player's record is carried
// through as it was stored. Colour choices live only in the dialog until OK.

#include "settings/spectrumsettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class SpectrumBars : public QDialog
{
    Q_OBJECT
public:
    explicit SpectrumBars(QWidget *parent = nullptr);

    void mainSettings(SpectrumSettings &out);
    void miniPlayerSettings(SpectrumSettings &out);
    void readControls(SpectrumSettings &out) const;
    void loadControls();

    // The colour chooser; tests answer it in place of the system dialog.
    using ColorPicker = QColor (*)(const QColor &initial, QWidget *parent);
    void setColorPicker(ColorPicker picker) { m_picker = picker; }

public slots:
    void slot_useRecColor();
    void slot_foregroundColor();
    void slot_foregroundColorRec();
    void slot_cbWindowsIndexChanged(const QString &text);

private:
    SpectrumSettings m_main;
    SpectrumSettings m_mini;
    SpectrumSettings *m_current = &m_main;
    QString m_currentWindow;
    ColorPicker m_picker = nullptr;

    QComboBox *m_cbWindows = nullptr;
    QSpinBox *m_sbBars = nullptr;
    QSpinBox *m_sbWidth = nullptr;
    QSpinBox *m_sbHeight = nullptr;
    QLabel *m_label3 = nullptr;
    QPushButton *m_btFgColor = nullptr;
    QLabel *m_lblFgColor = nullptr;
    QCheckBox *m_chkUseRecColor = nullptr;
    QPushButton *m_btFgColorRec = nullptr;
    QLabel *m_lblFgColorRec = nullptr;
};
