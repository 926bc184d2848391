// Theme colours, the colours of the panels and station lists, and the two
// spectrum displays.
#include "settings/appsettings.h"

#include "settings/colorinfo.h"
#include "settings/spectrumsettings.h"
#include "settings/themestylesheet.h"

#include <QSettings>

namespace {

// The fallback is used only when the key is absent. A stored value that does not convert to a
// colour comes back as an invalid QColor, not as the fallback.
QColor storedColor(const QSettings &settings, const QString &key, const QColor &fallback)
{
    const QVariant stored = settings.value(key);
    return stored.isValid() ? stored.value<QColor>() : fallback;
}

// Fore colour from <prefix>FG, back colour from <prefix>BG; the extra colour stays.
void readPair(ColorInfo &colors, const QString &prefix, const QColor &fore, const QColor &back)
{
    const QSettings settings;
    colors.foreground = storedColor(settings, prefix + QStringLiteral("FG"), fore);
    colors.background = storedColor(settings, prefix + QStringLiteral("BG"), back);
}

void writePair(const ColorInfo &colors, const QString &prefix)
{
    QSettings settings;
    settings.setValue(prefix + QStringLiteral("FG"), colors.foreground);
    settings.setValue(prefix + QStringLiteral("BG"), colors.background);
}

// An empty name gives an invalid QColor, which is how themes without colour names reach the
// callers.
QColor named(const QString &name)
{
    QColor color;
    if (!name.isEmpty())
        color.setNamedColor(name);
    return color;
}

// The theme names as the colour accessors see them: empty above theme 2.
AppSettings::ThemeColorNames themeNames(const AppSettings &settings)
{
    AppSettings::ThemeColorNames names;
    settings.GetThemeColorNames(names);
    return names;
}

// The key names of one spectrum display, so that readSpectrum and writeSpectrum serve both
// displays. The tables below are filled by position and all members have the same type, so the
// compiler will not notice two swapped names.
struct SpectrumKeys {
    const char *bars;
    const char *width;
    const char *height;
    const char *useRec;
    const char *color;
    const char *colorRec;
};

const SpectrumKeys kMainSpectrum{"SpectrumBars", "SpectrumWidth", "SpectrumHeight",
                                 "SpectrumBarUseRec", "SpectrumBarColor", "SpectrumBarColorRec"};
// The same keys with MP added to each, which keeps the two displays' values apart in one settings
// file.
const SpectrumKeys kMiniSpectrum{"SpectrumBarsMP", "SpectrumWidthMP", "SpectrumHeightMP",
                                 "SpectrumBarUseRecMP", "SpectrumBarColorMP", "SpectrumBarColorRecMP"};

// A fresh record supplies the fall-backs for the bar count and the sizes. The recording switch
// takes its default from the caller because the two displays obtain it differently.
SpectrumSettings readSpectrum(const SpectrumKeys &keys, bool useRecDefault)
{
    SpectrumSettings record;
    const QSettings settings;
    record.bars = settings.value(QLatin1String(keys.bars), record.bars).toInt();
    record.width = settings.value(QLatin1String(keys.width), record.width).toInt();
    record.height = settings.value(QLatin1String(keys.height), record.height).toInt();
    record.useRecordingColor = settings.value(QLatin1String(keys.useRec), useRecDefault).toBool();
    // No fall-back is given for the two colours, so a missing key leaves an invalid colour here
    // for the copy below to deal with.
    record.barColor = settings.value(QLatin1String(keys.color)).value<QColor>();
    record.recordingColor = settings.value(QLatin1String(keys.colorRec)).value<QColor>();
    // The copy keeps a default colour where the stored one is missing or invalid.
    SpectrumSettings result;
    // This has to stay an assignment to an object that already holds its defaults. Folded into the
    // declaration, it would run the copy constructor instead of the assignment operator.
    result = record;
    return result;
}

void writeSpectrum(const SpectrumKeys &keys, const SpectrumSettings &spectrum)
{
    QSettings settings;
    settings.setValue(QLatin1String(keys.bars), spectrum.bars);
    settings.setValue(QLatin1String(keys.width), spectrum.width);
    settings.setValue(QLatin1String(keys.height), spectrum.height);
    settings.setValue(QLatin1String(keys.useRec), spectrum.useRecordingColor);
    settings.setValue(QLatin1String(keys.color), spectrum.barColor);
    settings.setValue(QLatin1String(keys.colorRec), spectrum.recordingColor);
}

} // namespace

// Theme 2 yields "#595959" and "#e5e5e5" from its two QColor values, and anything below 2 shares
// the first set. Above 2 the argument is left untouched, so callers pass a newly made
// ThemeColorNames to get empty names rather than old ones.
void AppSettings::GetThemeColorNames(ThemeColorNames &names) const
{
    const int theme = GetStyleTheme();
    if (theme < 2) {
        names = {QStringLiteral("#3477AF"), QStringLiteral("white"), QStringLiteral("orange")};
    } else if (theme == 2) {
        names = {QColor(89, 89, 89).name(), QColor(229, 229, 229).name(), QStringLiteral("orange")};
    }
}

// Replaces every occurrence in place. Above theme 2 the names are empty and the placeholders
// simply vanish: "color:{FORE_COLOR};" becomes "color:;".
void AppSettings::ApplyThemeColors(QString &text) const
{
    ThemeColorNames names;
    GetThemeColorNames(names);
    text.replace(QLatin1String("{BACK_COLOR}"), names.back);
    text.replace(QLatin1String("{FORE_COLOR}"), names.fore);
}

// Theme 0 stands for the stored theme. With StyleTheme at 2, a call with 0 passes true to
// themeStyleSheet, while a call with 1 passes false whatever is stored.
QString AppSettings::GetStyleSheet(int kind, int theme) const
{
    if (theme == 0)
        theme = GetStyleTheme();
    return themeStyleSheet(kind, theme == 2);
}

// Above theme 2 both colours come back invalid. The extra colour is not touched.
void AppSettings::GetThemeColorInfo(ColorInfo &colors) const
{
    const ThemeColorNames names = themeNames(*this);
    colors.background = named(names.back);
    colors.foreground = named(names.fore);
}

// An empty stored back colour means that the meter follows the theme. Unlike the list colours, it
// has a value for themes above 2 as well, since all but theme 2 get "#3477AF". The bar's top
// colour travels as the foreground and its bottom colour as the extra one.
void AppSettings::GetPeakMeterColors(ColorInfo &colors) const
{
    QString back = GetPeakBackColor();
    if (back.isEmpty())
        back = GetStyleTheme() == 2 ? QStringLiteral("#595959") : QStringLiteral("#3477AF");
    colors.background.setNamedColor(back);
    colors.foreground.setNamedColor(GetPeakBarColorTop());
    colors.extra.setNamedColor(GetPeakBarColorBottom());
}

// QColor::name() writes "#rrggbb", so alpha is dropped and an invalid colour is stored as
// "#000000". The back colour is therefore never empty after this call and stops following the
// theme until the key is emptied, as ResetColors does.
void AppSettings::SetPeakMeterColors(const ColorInfo &colors)
{
    SetPeakBackColor(colors.background.name());
    SetPeakBarColorTop(colors.foreground.name());
    SetPeakBarColorBottom(colors.extra.name());
}

void AppSettings::GetDashboardColors(ColorInfo &colors) const
{
    readPair(colors, QStringLiteral("DashboardColor"), QColor(255, 255, 255), QColor(0, 108, 162));
}

void AppSettings::SetDashboardColors(const ColorInfo &colors)
{
    writePair(colors, QStringLiteral("DashboardColor"));
}

void AppSettings::GetTrackBarColors(ColorInfo &colors) const
{
    readPair(colors, QStringLiteral("TrackBarColor"), QColor(QStringLiteral("white")), QColor(49, 148, 209));
}

void AppSettings::SetTrackBarColors(const ColorInfo &colors)
{
    writePair(colors, QStringLiteral("TrackBarColor"));
}

void AppSettings::GetStationListColors(ColorInfo &colors) const
{
    // The picked colours, else the theme's.
    const ThemeColorNames names = themeNames(*this);
    // With nothing stored, the colours change along with the theme. Above theme 2 the fall-backs
    // themselves are invalid colours.
    readPair(colors, QStringLiteral("StationListColor"), named(names.fore), named(names.back));
}

void AppSettings::SetStationListColors(const ColorInfo &colors)
{
    writePair(colors, QStringLiteral("StationListColor"));
}

// Falls back to the same theme colours as GetStationListColors, so the two pairs are equal until
// one of them is stored.
void AppSettings::GetStationListAltColors(ColorInfo &colors) const
{
    const ThemeColorNames names = themeNames(*this);
    readPair(colors, QStringLiteral("StationListAltColor"), named(names.fore), named(names.back));
}

void AppSettings::SetStationListAltColors(const ColorInfo &colors)
{
    writePair(colors, QStringLiteral("StationListAltColor"));
}

void AppSettings::GetStationListHeaderColors(ColorInfo &colors) const
{
    readPair(colors, QStringLiteral("StationListHeaderColor"), QColor(QStringLiteral("white")),
             QColor(QStringLiteral("#696960")));
}

void AppSettings::SetStationListHeaderColors(const ColorInfo &colors)
{
    writePair(colors, QStringLiteral("StationListHeaderColor"));
}

void AppSettings::GetStationListNameColors(ColorInfo &colors) const
{
    readPair(colors, QStringLiteral("StationListNameColor"), QColor(QStringLiteral("black")),
             QColor(QStringLiteral("#3477AF")));
}

void AppSettings::SetStationListNameColors(const ColorInfo &colors)
{
    writePair(colors, QStringLiteral("StationListNameColor"));
}

// The meter keys are set back to their table defaults, with the empty back colour meaning the
// theme's. The other pairs are removed instead, so that their getters use their own fall-backs
// again; writing colours here would tie the station lists to one theme. The spectrum colours are
// not reset.
void AppSettings::ResetColors()
{
    SetPeakBackColor(QString());
    SetPeakBarColorTop(QStringLiteral("#ffaa00"));
    SetPeakBarColorBottom(QStringLiteral("#ffff7f"));
    QSettings settings;
    // Both keys of each readPair prefix have to be listed. A new colour pair left out here would
    // survive a reset.
    for (const char *key : {"DashboardColorFG", "DashboardColorBG", "TrackBarColorFG", "TrackBarColorBG",
                            "StationListColorBG", "StationListColorFG", "StationListAltColorBG",
                            "StationListAltColorFG", "StationListHeaderColorBG", "StationListHeaderColorFG",
                            "StationListNameColorBG", "StationListNameColorFG"})
        settings.remove(QLatin1String(key));
}

SpectrumSettings AppSettings::GetSpectrumSettings() const
{
    return readSpectrum(kMainSpectrum, false);
}

// The recording switch defaults to whatever a new SpectrumSettings holds, whereas
// GetSpectrumSettings fixes it to false.
SpectrumSettings AppSettings::GetSpectrumSettingsMP() const
{
    return readSpectrum(kMiniSpectrum, SpectrumSettings().useRecordingColor);
}

void AppSettings::SetSpectrumSettings(const SpectrumSettings &spectrum)
{
    writeSpectrum(kMainSpectrum, spectrum);
}

void AppSettings::SetSpectrumSettingsMP(const SpectrumSettings &spectrum)
{
    writeSpectrum(kMiniSpectrum, spectrum);
}
