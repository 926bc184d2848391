#pragma once

#include "settings/colorinfo.h"

#include <QDialog>
#include <QMap>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

// "Colors": the station panel, the station list (rows, alternate rows,
// header, names) and the peak meter, four ready-made station-list sets, and
// Reset. The dialog stores nothing but through Reset; on OK the window reads
// every area with colors() and stores and applies it.
class ColorBars : public QDialog
{
    Q_OBJECT
public:
    enum Area {
        TrackBar = 1,
        Dashboard = 2,
        StationList = 3,
        StationListAlt = 4,
        StationListHeader = 5,
        StationListName = 6,
        PeakMeter = 7,
    };

    explicit ColorBars(QWidget *parent = nullptr);

    // Copies an area's colours; false (and nothing copied) for an area the
    // dialog does not hold.
    virtual bool colors(int area, ColorInfo &out) const;
    // Reset was pressed while the dialog was open.
    bool isReset() const { return m_reset; }

    // The standard colour picker, or what a test puts in its place: the
    // colour chosen, an invalid one for a cancelled picker.
    using ColorPicker = std::function<QColor(const QColor &initial)>;
    static void setColorPicker(ColorPicker picker);

    QComboBox *themesBox() const { return m_cbThemes; }
    QLabel *preview(int area) const;
    QPushButton *button(const char *object) const;

public slots:
    void slot_Color();
    void slot_Reset();
    void slot_ThemesIndexChanged(int index);
    void slot_dashboardColorFG();
    void slot_dashboardColorBG();
    void slot_StationListColorFG();
    void slot_StationListColorBG();
    void slot_StationListAltColorFG();
    void slot_StationListAltColorBG();
    void slot_StationListHeaderColorFG();
    void slot_StationListHeaderColorBG();
    void slot_StationListNameColorFG();
    void slot_PeakmeterBackColor();
    void slot_PeakmeterTopGradient();
    void slot_PeakmeterBottomGradient();

private:
    enum Part { Foreground, Background, Extra };
    void loadColors();
    void setAreaColors(int area, const ColorInfo &colors);
    // One colour of an area picked anew, stored for the areas given.
    void pickColor(int area, Part part, std::initializer_list<int> storedFor);
    QPushButton *addButton(const char *object, const QString &text, int x, int y);
    QLabel *addPreview(const char *object, const QString &text, int x, int y, int w, int h);

    QMap<int, ColorInfo> m_colors;
    QMap<int, QLabel *> m_previews;
    QComboBox *m_cbThemes = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QPushButton *m_btReset = nullptr;
    bool m_reset = false;
};
