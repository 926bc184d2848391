// The equaliser dialog offscreen: its slider scale and values text, the
// widgets it greys, the order of its signals when moving between presets,
// and a stream following it.
#include "equalizerdlg.h"
#include "signaltesthelpers.h"
#include "stream.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using BASS::EqualizerDlg;

namespace {

// Every signal of a dialog, in order, as short texts.
class Recorder : public QObject
{
public:
    // The connections are direct, since both objects live in the same thread. The preset handler
    // relies on that: it fills a string passed by reference, which the dialog reads as soon as the
    // signal returns.
    explicit Recorder(EqualizerDlg &dlg)
    {
        connect(&dlg, &EqualizerDlg::signal_Enabled, this,
                [this](bool on) { log.append(QStringLiteral("enabled:%1").arg(on)); });
        // Counted and not logged, because one preset change can emit this once per band and would
        // bury the order of the other signals.
        connect(&dlg, &EqualizerDlg::signal_valuesChanged, this, [this]() { ++valuesChanged; });
        connect(&dlg, &EqualizerDlg::signal_presetChanging, this, [this](const QString &name, const QString &values) {
            log.append(QStringLiteral("changing:") + name + QLatin1Char('|') + values);
        });
        // A preset that isn't in the map yields an empty string. The dialog takes that as nothing
        // stored and uses the gains of its own table.
        connect(&dlg, &EqualizerDlg::signal_presetChanged, this, [this](const QString &name, QString &values) {
            log.append(QStringLiteral("changed:") + name);
            values = stored.value(name);
        });
    }
    QStringList log;
    int valuesChanged = 0;
    QMap<QString, QString> stored; // what the receiver keeps per preset
};

// Builds the text in the form valuesText() returns, with each number five characters wide and one
// decimal: {0, 6} becomes "  0.0,  6.0".
QString valuesOf(const QList<double> &dbs)
{
    QStringList parts;
    for (double db : dbs)
        parts.append(EqualizerDlg::formatDb(db));
    return parts.join(QLatin1Char(','));
}

// Reads the sliders directly instead of going through valuesText(), so a fault in the text format
// can't hide a wrong slider position.
QList<double> sliderDbs(const EqualizerDlg &dlg)
{
    QList<double> out;
    for (const BASS::SliderEx *s : dlg.bandSliders())
        out.append(EqualizerDlg::sliderToDb(s->value()));
    return out;
}

QComboBox *combo(EqualizerDlg &dlg)
{
    return dlg.findChild<QComboBox *>(QStringLiteral("presetsCombo"));
}

// The gains expected for the presets named in the constants; kFlat is also what Custom and the
// Flatten button give. They repeat the dialog's table on purpose and must follow it when it
// changes.
const QList<double> kPop{-2, -1, 0, 1, 3, 3, 1, 0, -1, -2};
const QList<double> kClassical{0, 6, 6, 3, 0, 0, 0, 0, 2, 2};
const QList<double> kFlat{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The number of bands that differ between two settings.
int moved(const QList<double> &a, const QList<double> &b)
{
    // Gives the number of valuesChanged signals to expect, because a slider set to the value it
    // already has emits nothing. From kFlat to kPop that is 8, as bands 2 and 7 are 0 in both. The
    // second list must be at least as long as the first.
    int n = 0;
    for (int i = 0; i < a.size(); ++i)
        n += a.at(i) != b.at(i) ? 1 : 0;
    return n;
}

// Derives from the stream to reach its band handles, so a test can read the gain the audio library
// actually holds.
class EffectsStream : public BASS::Stream
{
public:
    float bandGain(int band) const
    {
        BASS_DX8_PARAMEQ p{};
        // -100 means that the band has no live effect. The dialog's range ends at -15 dB, so a
        // real gain can't be mistaken for it.
        return BASS_FXGetParameters(m_hEQ[band], &p) ? p.fGain : -100.0f;
    }
};

} // namespace

class TestEqualizerDlg : public QObject
{
    Q_OBJECT

private slots:
    void sliderCarriesItsIndex();
    void scale_data();
    void scale();
    void construction();
    void valuesTextRoundTrip();
    void setValuesText_data();
    void setValuesText();
    void enableGreysTheBands();
    void movingBetweenPresets();
    void receiverFillsTheValues();
    void selectPreset();
    void flattenAndBandLabels();
    void streamFollowsTheDialog();
};

void TestEqualizerDlg::sliderCarriesItsIndex()
{
    // Horizontal is asked for and vertical expected: the slider ignores the orientation it is
    // given.
    BASS::SliderEx slider(Qt::Horizontal, nullptr);
    QCOMPARE(slider.index(), 0);
    QCOMPARE(slider.orientation(), Qt::Vertical);
    slider.setIndex(7);
    QCOMPARE(slider.index(), 7);
    QT_EXT::SliderEx plain;
    QCOMPARE(plain.orientation(), Qt::Vertical);
}

// The scale has 301 positions of 0.1 dB with 0 dB at 150, so dB = (value - 150) / 10. Position 93
// gives -57 / 10 = -5.7, and the text is padded on the left to five characters.
void TestEqualizerDlg::scale_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("db");
    QTest::addColumn<QString>("text");
    QTest::newRow("bottom") << 0 << -15.0 << "-15.0";
    QTest::newRow("middle") << 150 << 0.0 << "  0.0";
    QTest::newRow("top") << 300 << 15.0 << " 15.0";
    QTest::newRow("one step up") << 151 << 0.1 << "  0.1";
    QTest::newRow("one step above the bottom") << 1 << -14.9 << "-14.9";
    QTest::newRow("below zero") << 93 << -5.7 << " -5.7";
}

void TestEqualizerDlg::scale()
{
    QFETCH(int, value);
    QFETCH(double, db);
    QFETCH(QString, text);
    QVERIFY(qAbs(EqualizerDlg::sliderToDb(value) - db) < 1e-9);
    QCOMPARE(EqualizerDlg::formatDb(EqualizerDlg::sliderToDb(value)), text);
    // Values such as -5.7 have no exact binary form, and the conversion truncates. It must still
    // land on 93 and not one step beside it.
    QCOMPARE(EqualizerDlg::dbToSlider(db), value);
    // The padded text has to convert back as well, because the values text is made of such parts.
    QCOMPARE(EqualizerDlg::dbToSlider(text.toDouble()), value);
    // Truncated to the step, kept in range.
    QCOMPARE(EqualizerDlg::dbToSlider(2.55), 175);
    // 2.55 dB is 25.5 steps and 2.59 dB is 25.9 steps above the middle. Both are cut to 25, giving
    // 150 + 25 = 175, where rounding would give 176.
    QCOMPARE(EqualizerDlg::dbToSlider(2.59), 175);
    QCOMPARE(EqualizerDlg::dbToSlider(40.0), 300);
    QCOMPARE(EqualizerDlg::dbToSlider(-40.0), 0);
}

void TestEqualizerDlg::construction()
{
    EqualizerDlg dlg(nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Graphic Equalizer"));
    QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("btFlat"))->text(), QStringLiteral("Flatten"));
    // isHidden() and not !isVisible(): the dialog hasn't been shown, so none of its children is
    // visible, and only isHidden() tells the ones hidden on purpose.
    QVERIFY(dlg.findChild<QSlider *>(QStringLiteral("preampSlider"))->isHidden());
    QVERIFY(dlg.findChild<QLabel *>(QStringLiteral("preampLabel"))->isHidden());

    QStringList items;
    for (int i = 0; i < combo(dlg)->count(); ++i)
        items.append(combo(dlg)->itemText(i));
    QCOMPARE(items, QStringList({"Custom", "Classical", "Fullbass", "Pop", "Rock", "Soft", "Techno"}));
    QCOMPARE(combo(dlg)->currentIndex(), 0);

    QCOMPARE(dlg.bandSliders().size(), 10);
    QCOMPARE(dlg.bandLabels().size(), 10);
    QStringList names;
    BASS::Stream::GetEQBandNames(names);
    for (int i = 0; i < 10; ++i) {
        const BASS::SliderEx *slider = dlg.bandSliders().at(i);
        QCOMPARE(slider->index(), i);
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 300);
        QCOMPARE(slider->value(), 150);
        QCOMPARE(slider->parentWidget()->objectName(), QStringLiteral("frame"));
        // A fresh label shows the gain without padding. Once a slider has moved, the text comes
        // from formatDb() and reads "  0.0dB", as flattenAndBandLabels() expects.
        QCOMPARE(dlg.bandLabels().at(i)->text(), names.at(i) + QStringLiteral("\n0.0dB"));
        if (i > 0)
            QCOMPARE(dlg.bandSliders().at(i - 1)->nextInFocusChain(), static_cast<const QWidget *>(slider));
    }
    QVERIFY(!dlg.isEqualizerOn());
    QVERIFY(!combo(dlg)->isEnabled());
    QCOMPARE(dlg.currentPresetName(), QStringLiteral("Custom"));

    QFont font(QStringLiteral("Sans"), 14);
    EqualizerDlg withFont(nullptr, &font);
    QCOMPARE(withFont.font().pointSize(), 14);
    // The band labels use a font two points smaller than the one handed in, 14 - 2 = 12, so ten of
    // them fit side by side.
    QCOMPARE(withFont.bandLabels().at(0)->font().pointSize(), 12);
}

void TestEqualizerDlg::valuesTextRoundTrip()
{
    EqualizerDlg dlg(nullptr);
    QCOMPARE(dlg.valuesText(), QStringLiteral("  0.0,  0.0,  0.0,  0.0,  0.0,  0.0,  0.0,  0.0,  0.0,  0.0"));
    // Every position of every slider reads back from its own text.
    for (int value = 0; value <= 300; value += 7) {
        // The offset of 31 per band gives the ten sliders different positions, so swapped bands
        // would show. The modulo keeps them within 0 to 300: value 294 and band 9 give 573 % 301 =
        // 272.
        for (int i = 0; i < 10; ++i)
            dlg.bandSliders().at(i)->setValue((value + 31 * i) % 301);
        const QString text = dlg.valuesText();
        QList<int> before;
        for (const BASS::SliderEx *s : dlg.bandSliders())
            before.append(s->value());
        // Puts the sliders back to 0 dB, so the positions compared afterwards can only have come
        // from the text.
        dlg.slot_Flat();
        dlg.setValuesText(text);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(dlg.bandSliders().at(i)->value(), before.at(i));
    }
}

void TestEqualizerDlg::setValuesText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("expect");
    // The test sets every band to 5 dB first, so a 5 in an expected list marks a band the text
    // must leave alone.
    QTest::newRow("empty: nothing") << "" << QList<double>{5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    QTest::newRow("fewer parts: the first sliders")
        << "1,2.5" << QList<double>{1, 2.5, 5, 5, 5, 5, 5, 5, 5, 5};
    QTest::newRow("more parts: the rest ignored")
        << "1,2,3,4,5,6,7,8,9,10,11,12" << QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // An empty part counts as a value and sets its band to 0 dB; only bands beyond the last part
    // keep what they had.
    QTest::newRow("not a number: 0 dB") << "x,,-3" << QList<double>{0, 0, -3, 5, 5, 5, 5, 5, 5, 5};
    QTest::newRow("out of range: held at the ends")
        << "-99,99" << QList<double>{-15, 15, 5, 5, 5, 5, 5, 5, 5, 5};
}

void TestEqualizerDlg::setValuesText()
{
    QFETCH(QString, text);
    QFETCH(QList<double>, expect);
    EqualizerDlg dlg(nullptr);
    dlg.setValuesText(valuesOf({5, 5, 5, 5, 5, 5, 5, 5, 5, 5}));
    dlg.setValuesText(text);
    QCOMPARE(sliderDbs(dlg), expect);
}

void TestEqualizerDlg::enableGreysTheBands()
{
    EqualizerDlg dlg(nullptr);
    Recorder rec(dlg);
    auto *check = dlg.findChild<QCheckBox *>(QStringLiteral("enableCheck"));
    // These stay usable while the equaliser is off: the check box is the way to switch it on, and
    // the buttons act on the dialog or reset its values.
    const QStringList alwaysOn{"enableCheck", "btFlat", "btOK", "btCancel"};
    const auto expectEnabled = [&](bool on) {
        QCOMPARE(combo(dlg)->isEnabled(), on);
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("presetLabel"))->isEnabled(), on);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(dlg.bandSliders().at(i)->isEnabled(), on);
            QCOMPARE(dlg.bandLabels().at(i)->isEnabled(), on);
        }
        for (const QString &name : alwaysOn)
            QVERIFY2(dlg.findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    };
    expectEnabled(false);

    // The click below is delivered to a real widget position, so the dialog has to be on screen
    // and laid out first.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Aimed at the box near the left edge. A check box reacts only over its indicator and text,
    // and the middle of a wide one may be empty.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
    QVERIFY(dlg.isEqualizerOn());
    expectEnabled(true);
    QCOMPARE(rec.log, QStringList{"enabled:1"});

    dlg.setEqualizerOn(false);
    expectEnabled(false);
    dlg.setEqualizerOn(true);
    expectEnabled(true);
    QCOMPARE(rec.log, QStringList({"enabled:1", "enabled:0", "enabled:1"}));
    // Switching on or off announces only the new state. A receiver that wants the values has to
    // fetch them itself, as streamFollowsTheDialog() does.
    QCOMPARE(rec.valuesChanged, 0);
}

void TestEqualizerDlg::movingBetweenPresets()
{
    EqualizerDlg dlg(nullptr);
    dlg.setEqualizerOn(true);
    // Connected after the equaliser is switched on, so "enabled:1" isn't in the log and the
    // comparisons start with the preset signals.
    Recorder rec(dlg);

    // The first choice after construction leaves no preset behind.
    combo(dlg)->setCurrentIndex(combo(dlg)->findText(QStringLiteral("Pop")));
    QCOMPARE(rec.log, QStringList{"changed:Pop"});
    QCOMPARE(sliderDbs(dlg), kPop);
    QCOMPARE(rec.valuesChanged, moved(kFlat, kPop));
    QCOMPARE(dlg.currentPresetName(), QStringLiteral("Pop"));

    // Nothing stored for Classical: its own gains.
    rec.log.clear();
    rec.valuesChanged = 0;
    combo(dlg)->setCurrentIndex(combo(dlg)->findText(QStringLiteral("Classical")));
    // The order matters to a receiver that stores values per preset: the old preset is reported
    // with its values before the new one is announced and the sliders move.
    QCOMPARE(rec.log, QStringList({"changing:Pop|" + valuesOf(kPop), "changed:Classical"}));
    QCOMPARE(sliderDbs(dlg), kClassical);
    // 9 signals, since only band 7 is 0 in both presets.
    QCOMPARE(rec.valuesChanged, moved(kPop, kClassical));
    QCOMPARE(dlg.valuesText(), valuesOf(kClassical));

    // The user's change is reported when the preset is left.
    rec.log.clear();
    // Moving a slider logs nothing by itself. The new value, position 105 for -4.5 dB, reaches the
    // receiver through the "changing" signal once another preset is chosen.
    dlg.bandSliders().at(0)->setValue(EqualizerDlg::dbToSlider(-4.5));
    combo(dlg)->setCurrentIndex(combo(dlg)->findText(QStringLiteral("Pop")));
    QList<double> changed = kClassical;
    changed[0] = -4.5;
    QCOMPARE(rec.log, QStringList({"changing:Classical|" + valuesOf(changed), "changed:Pop"}));
}

void TestEqualizerDlg::receiverFillsTheValues()
{
    EqualizerDlg dlg(nullptr);
    Recorder rec(dlg);
    const QList<double> mine{1.5, -2, 0, 0, 7, 0, 0, 0, 0, -15};
    rec.stored.insert(QStringLiteral("Rock"), valuesOf(mine));
    combo(dlg)->setCurrentIndex(combo(dlg)->findText(QStringLiteral("Rock")));
    // The receiver's text takes the place of Rock's own gains. Four bands of it differ from flat,
    // which makes four value signals.
    QCOMPARE(sliderDbs(dlg), mine);
    QCOMPARE(rec.valuesChanged, moved(kFlat, mine));

    // Stored values with fewer parts set the first bands only.
    rec.stored.insert(QStringLiteral("Soft"), QStringLiteral("3,3"));
    combo(dlg)->setCurrentIndex(combo(dlg)->findText(QStringLiteral("Soft")));
    // "3,3" covers bands 0 and 1. The others keep the values left over from Rock; they are not
    // filled with Soft's own gains.
    QList<double> expect = mine;
    expect[0] = 3;
    expect[1] = 3;
    QCOMPARE(sliderDbs(dlg), expect);
}

void TestEqualizerDlg::selectPreset()
{
    EqualizerDlg dlg(nullptr);
    Recorder rec(dlg);

    // Another item: once through the combo box, once more directly.
    dlg.selectPreset(QStringLiteral("Classical"));
    // The first pass comes from the combo box changing its index, the second from the direct call.
    // By then Classical is already the current preset, so the second pass reports leaving
    // Classical itself.
    QCOMPARE(rec.log, QStringList({"changed:Classical", "changing:Classical|" + valuesOf(kClassical),
                                   "changed:Classical"}));
    QCOMPARE(sliderDbs(dlg), kClassical);

    // The current item again: once.
    rec.log.clear();
    // The index stays the same, so the combo box emits nothing and only the direct call remains.
    dlg.selectPreset(QStringLiteral("Classical"));
    QCOMPARE(rec.log, QStringList({"changing:Classical|" + valuesOf(kClassical), "changed:Classical"}));

    // A name not in the list (names are exact): nothing at all.
    rec.log.clear();
    rec.valuesChanged = 0;
    dlg.selectPreset(QStringLiteral("classical"));
    dlg.selectPreset(QStringLiteral("Jazz"));
    QVERIFY(rec.log.isEmpty());
    QCOMPARE(rec.valuesChanged, 0);
    QCOMPARE(dlg.currentPresetName(), QStringLiteral("Classical"));

    // No name: the first item.
    dlg.selectPreset(QString());
    QCOMPARE(dlg.currentPresetName(), QStringLiteral("Custom"));
    QCOMPARE(sliderDbs(dlg), kFlat);
    // Only the first entry is checked: leaving Classical has to be reported with its values before
    // Custom flattens the sliders.
    QCOMPARE(rec.log.first(), "changing:Classical|" + valuesOf(kClassical));
}

void TestEqualizerDlg::flattenAndBandLabels()
{
    EqualizerDlg dlg(nullptr);
    Recorder rec(dlg);
    QStringList names;
    BASS::Stream::GetEQBandNames(names);

    BASS::SliderEx *slider = dlg.bandSliders().at(3);
    // Position 175 is (175 - 150) / 10 = 2.5 dB. The same text goes to the label, its tooltip and
    // the slider's tooltip.
    slider->setValue(175);
    QCOMPARE(rec.valuesChanged, 1);
    const QString text = names.at(3) + QStringLiteral("\n  2.5dB");
    QCOMPARE(dlg.bandLabels().at(3)->text(), text);
    QCOMPARE(dlg.bandLabels().at(3)->toolTip(), text);
    QCOMPARE(slider->toolTip(), text);

    dlg.bandSliders().at(9)->setValue(0);
    QCOMPARE(dlg.bandLabels().at(9)->text(), names.at(9) + QStringLiteral("\n-15.0dB"));

    rec.valuesChanged = 0;
    dlg.findChild<QPushButton *>(QStringLiteral("btFlat"))->click();
    QCOMPARE(sliderDbs(dlg), kFlat);
    // Only bands 3 and 9 were off 0 dB, so flattening emits twice, and a second flattening emits
    // nothing.
    QCOMPARE(rec.valuesChanged, 2);
    QCOMPARE(dlg.bandLabels().at(3)->text(), names.at(3) + QStringLiteral("\n  0.0dB"));
    rec.valuesChanged = 0;
    dlg.slot_Flat();
    QCOMPARE(rec.valuesChanged, 0);
    QVERIFY(rec.log.isEmpty());

    // OK and Cancel end the dialog with their results.
    QTimer::singleShot(0, dlg.findChild<QPushButton *>(QStringLiteral("btOK")), &QPushButton::click);
    // exec() blocks, so the click is queued beforehand with a zero timer and runs once the
    // dialog's own event loop has started.
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QTimer::singleShot(0, dlg.findChild<QPushButton *>(QStringLiteral("btCancel")), &QPushButton::click);
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
}

void TestEqualizerDlg::streamFollowsTheDialog()
{
    // The dialog shows values only; a receiver applies them to a stream, as
    // the main window does.
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    // An audio library that is already initialised counts as success, since its state belongs to
    // the whole process.
    QVERIFY(BASS::CBass::InitBass(-1) || BASS_ErrorGetCode() == BASS_ERROR_ALREADY);
    const QString path = SignalTest::writeSignal(QStringLiteral("dialog-tone.wav"), {{0.5, 1000.0, 0.2}});
    EffectsStream stream;
    QVERIFY(stream.OpenFile(path, 0, false));

    EqualizerDlg dlg(nullptr);
    const auto apply = [&]() {
        // The check is needed because the dialog keeps sending value changes while the equaliser
        // is off. Without it, moving a slider would bring the bands back after RemoveEQ().
        if (dlg.isEqualizerOn())
            stream.ApplyEQValues(dlg.valuesText());
    };
    connect(&dlg, &EqualizerDlg::signal_valuesChanged, &stream, apply);
    connect(&dlg, &EqualizerDlg::signal_Enabled, &stream, [&](bool on) {
        if (on)
            apply();
        else
            stream.RemoveEQ();
    });

    dlg.setEqualizerOn(true);
    dlg.selectPreset(QStringLiteral("Rock"));
    const float rock[10] = {-1, 1, 2, 3, -1, -1, 0, 0, 4, 4};
    for (int b = 0; b < 10; ++b)
        QCOMPARE(stream.bandGain(b), rock[b]);
    // One slider moves, but the handler applies the whole text of ten values. The bands that
    // didn't change are simply set to the same gain again.
    dlg.bandSliders().at(5)->setValue(EqualizerDlg::dbToSlider(-7.5));
    QCOMPARE(stream.bandGain(5), -7.5f);

    dlg.setEqualizerOn(false);
    QCOMPARE(stream.bandGain(0), -100.0f);
    // The dialog still emits the change to 15 dB, the handler skips it, and the band stays without
    // an effect.
    dlg.bandSliders().at(0)->setValue(300);
    QCOMPARE(stream.bandGain(0), -100.0f);
    stream.Stop(0);
}

QTEST_MAIN(TestEqualizerDlg)
#include "tst_equalizerdlg.moc"
