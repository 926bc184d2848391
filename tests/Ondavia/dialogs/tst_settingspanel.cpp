// The settings panel's Recording page and its encoder options: what a
// choice on the page stores, how the stored text reads back and what the
// encoder program is then given; the page's and the tab's own rules; the
// file-name format dialog and "Delete now" around OK and Cancel, with the
// window's clean-up of old recordings it starts and stops.
#include "cencoderparams.h"
#include "dialogs/mp3encodingpage.h"
#include "dialogs/settingspanel.h"
#include "dialogs/settingsrecordingtab.h"
#include "encodercommand.h"
#include "fakemainwindow.h"
#include "dialogs/recordingformatdlg.h"
#include "settingsfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using BASS::CEncoderParams;
using BASS::EncoderCommand;

namespace {

// The user picks an entry: it becomes current and is reported as chosen.
bool pick(QComboBox *box, const QString &text)
{
    // findText() matches the whole text and its case by default. A missing entry makes pick()
    // return false, so the caller's QVERIFY fails instead of the box being set to index -1.
    const int index = box->findText(text);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    // setCurrentIndex() alone does not emit activated(), which Qt keeps for choices made by the
    // user. It is emitted here even when the entry was current already, as happens when a user
    // picks the same entry again.
    emit box->activated(index);
    return true;
}

// Reads the options of one type by its code: 1 is MP3, 2 WMA, 3 AAC and any other number OGG,
// whose own code is 4.
QString stored(int type)
{
    AppSettings &settings = AppSettings::instance();
    switch (type) {
    case 1: return settings.GetMp3Params();
    case 2: return settings.GetWmaParams();
    case 3: return settings.GetAacParams();
    default: return settings.GetOggParams();
    }
}

// The options the encoder program of a type is started with for a 44.1 kHz
// stereo channel, as an argument list; empty for WMA (written in process).
QStringList programArguments(int type, const QString &text)
{
    CEncoderParams params;
    // The text is parsed and built again before it reaches a command, so the arguments come from
    // what the parser understood and not from the raw text. AAC skips the built text and takes the
    // parsed parameters directly.
    params.ParseOptions(type, text);
    const QString built = params.BuildOptions(type);
    int recordBitrate = 0;
    switch (type) {
    case 1: return EncoderCommand::splitArguments(EncoderCommand::mp3Options(built, recordBitrate, 44100, 2));
    case 3: return EncoderCommand::splitArguments(EncoderCommand::aacPlusOptions(params, 44100, 2));
    case 4: return EncoderCommand::splitArguments(EncoderCommand::oggOptions(built, 0, 44100, 2, 16));
    default: return QStringList();
    }
}

QStringList args(const char *text)
{
    // Splits at every blank, so it suits expected lists whose arguments contain no blanks
    // themselves. Runs of blanks give no empty entries.
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// The tests work at three heights: on the option text alone, on an encoding page or recording tab
// standing by itself, and on a whole panel. A page or tab by itself needs load() before it shows
// stored values, while a panel is filled once it is constructed. Absent keys are checked through
// QSettings and not through the AppSettings getters, since a getter can answer with a default and
// hide that nothing was written.
class TestSettingsPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choiceStoresTextThatReadsBack_data();
    void choiceStoresTextThatReadsBack();
    void storedTextToEncoderArguments_data();
    void storedTextToEncoderArguments();
    void changingTheEncodingClearsTheOldValues();
    void switchingTypesKeepsEachTypesChoice();
    void valueMissingFromItsListStaysInTheText();
    void modeWithoutAnEntryKeepsItsText();
    void geometryOfOnePanelIsTheNextOnes();
    void rawTypeOpensOnMp3();
    void okRewritesAbsentKeysAndReportsNoRestart();
    void typeOutsideTheListWritesRaw();
    void okWritesTheTabCancelWritesNothing();
    void formatDialogWritesThoughThePanelIsCancelled();
    void formatDialogCancelledWritesNothing();
    void deleteNowAtZeroDaysWritesNothing();
    void deleteNowStoresTheDaysAtOnce();
    void deleteNowStartsAndStopsTheWindowsCleanUp();
    void deleteNowKeepsItsTextWhenNoCleanUpStarts();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestSettingsPanel::init()
{
    // Made anew for each test function and each data row, so a row does not build on what the one
    // before it stored.
    m_settings = std::make_unique<SettingsFixture>();
}

void TestSettingsPanel::cleanup()
{
    m_settings.reset();
}

void TestSettingsPanel::choiceStoresTextThatReadsBack_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<QString>("text");
    // Compared as a list and not as one string, so a wrong split between two arguments fails as
    // well as a wrong value.
    QTest::addColumn<QStringList>("arguments");

    const QString cbr = QStringLiteral("Constant Bitrate (CBR)");
    const QString vbr = QStringLiteral("Variable Bitrate (VBR)");
    // The stored texts of the page's own table.
    QTest::newRow("mp3 cbr 128") << "MP3" << cbr << "128 kbps" << "" << 1 << "--cbr -b128"
                                 << args("--cbr -b128 -r -s 44.1 -");
    // "Default" leaves the number out of the text altogether, and the encoder's command then
    // carries no "-b" either.
    QTest::newRow("mp3 cbr default") << "MP3" << cbr << "Default" << "" << 1 << "--cbr" << args("--cbr -r -s 44.1 -");
    QTest::newRow("mp3 vbr 4") << "MP3" << vbr << "4" << "" << 1 << "--vbr-new -V4"
                               << args("--vbr-new -V4 -r -s 44.1 -");
    QTest::newRow("mp3 vbr default") << "MP3" << vbr << "Default" << "" << 1 << "--vbr-new"
                                     << args("--vbr-new -r -s 44.1 -");
    QTest::newRow("wma cbr 128 stereo") << "WMA" << cbr << "128 kbps" << "Stereo" << 2 << "--cbr -b128 -c2"
                                        << QStringList();
    QTest::newRow("aac cbr default") << "AAC" << cbr << "Default" << "" << 3 << "--cbr"
                                     << args("- - --silent --rawpcm 44100 2 16");
    // The stored number is in kilobits and the argument in bits per second: 96 becomes 96000. AAC
    // also stores it as a bare number after "--cbr", without the "-b" that MP3 and WMA use.
    QTest::newRow("aac cbr 96") << "AAC" << cbr << "96 kbps" << "" << 3 << "--cbr 96"
                                << args("- - --cbr 96000 --silent --rawpcm 44100 2 16");
    // A stereo channel at 44.1 kHz with 16 bits gives "-C2", "-R44100" and "-B16"; the stored
    // "-q5" goes between these and the input and output arguments.
    QTest::newRow("ogg quality 5") << "OGG" << "Quality" << "5" << "" << 4 << "-q5"
                                   << args("-B16 -C2 -R44100 -q5 - -r");
    // Presets are lame's own; OGG's constant rate is the managed rate held
    // at the one value.
    QTest::newRow("mp3 preset standard") << "MP3" << "Preset" << "Standard" << "" << 1 << "--preset standard"
                                         << args("--preset standard -r -s 44.1 -");
    QTest::newRow("mp3 preset medium") << "MP3" << "Preset" << "Medium" << "" << 1 << "--preset medium"
                                       << args("--preset medium -r -s 44.1 -");
    QTest::newRow("ogg cbr 64") << "OGG" << cbr << "64 kbps" << "" << 4 << "-b64 -m64 -M64"
                                << args("-B16 -C2 -R44100 -b64 -m64 -M64 - -r");
    // WMA's variable level travels as "-q", so it is shown again on reopening.
    QTest::newRow("wma vbr 50 mono") << "WMA" << vbr << "50" << "Mono" << 2 << "--vbr -q50 -c1" << QStringList();
}

void TestSettingsPanel::choiceStoresTextThatReadsBack()
{
    QFETCH(QString, type);
    QFETCH(QString, encoding);
    QFETCH(QString, value);
    QFETCH(QString, channels);
    QFETCH(int, typeCode);
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    {
        // This page is destroyed at the end of the block, before the second one is built, so the
        // second can take the choice only from what save() stored.
        Mp3EncodingPage page;
        page.load();
        // The order of the picks matters. Choosing an encoding sets the value back to "Default",
        // so the value has to be picked after it, and the type comes before both because each type
        // has its own encoding and value.
        QVERIFY(pick(page.typesBox(), type));
        QVERIFY(pick(page.encodingBox(), encoding));
        QVERIFY(pick(page.qualityBox(), value));
        // The channels are offered where the options keep them: WMA's alone.
        QCOMPARE(page.channelsBox()->isEnabled(), type == QLatin1String("WMA"));
        // An empty channels column means the row makes no choice there.
        if (!channels.isEmpty())
            QVERIFY(pick(page.channelsBox(), channels));
        QCOMPARE(page.commandLineLabel()->text(), text);
        QVERIFY(page.save());
    }
    QCOMPARE(stored(typeCode), text);
    // Checks the far end of the same text: what the encoder would be started with, once the stored
    // options are parsed and built again.
    QCOMPARE(programArguments(typeCode, text), arguments);
    // Reopened, the page shows the same choice.
    Mp3EncodingPage again;
    again.load();
    // Only the type is picked by hand here. Encoding, value and channels are left alone, since
    // they have to follow from the stored text.
    QVERIFY(pick(again.typesBox(), type));
    QCOMPARE(again.encodingBox()->currentText(), encoding);
    QCOMPARE(again.qualityBox()->currentText(), value);
    if (!channels.isEmpty())
        QCOMPARE(again.channelsBox()->currentText(), channels);
    QCOMPARE(again.commandLineLabel()->text(), text);
}

void TestSettingsPanel::storedTextToEncoderArguments_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // "built" is the text after parsing and rebuilding, "arguments" the final command. Keeping
    // them apart shows which step dropped, kept or added something.
    QTest::addColumn<QString>("built");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("mp3 cbr 128 reads back") << 1 << "--cbr -b128" << "--cbr -b128" << args("--cbr -b128 -r -s 44.1 -");
    // lame's best quality is a value of its own, not "no quality".
    QTest::newRow("mp3 -V0 stays") << 1 << "--vbr-new -V0" << "--vbr-new -V0" << args("--vbr-new -V0 -r -s 44.1 -");
    // The case of the letter counts: "-b32" and "-B320" are two options, and neither may overwrite
    // the other.
    QTest::newRow("mp3 vbr keeps -b and -B") << 1 << "--vbr-new -V2 -b32 -B320" << "--vbr-new -V2 -b32 -B320"
                                             << args("--vbr-new -V2 -b32 -B320 -r -s 44.1 -");
    QTest::newRow("ogg keeps -m and -M") << 4 << "-b192 -m128 -M256" << "-b192 -m128 -M256"
                                         << args("-B16 -C2 -R44100 -b192 -m128 -M256 - -r");
    // The "-q5" in the command is added when the command is put together; the built text stays
    // empty, so the fallback does not leak into the options themselves. The MP3 row below gets its
    // "-V 4 -t" the same way.
    QTest::newRow("ogg without a rate asks for none") << 4 << "" << "" << args("-B16 -C2 -R44100 -q5 - -r");
    QTest::newRow("no text: lame's VBR 4") << 1 << "" << "" << args("-V 4 -t -r -s 44.1 -");
    // Outside text never becomes a command: the number is unreadable, the
    // rest is dropped.
    QTest::newRow("hostile stored text") << 1 << "--cbr -b128 x; rm -rf ~" << "--cbr" << args("--cbr -r -s 44.1 -");
    // An unreadable quality ends up as 0 here, neither as 5 nor left out. This differs from the
    // MP3 row above, where the unreadable "-b" vanishes and just "--cbr" remains.
    QTest::newRow("hostile ogg text") << 4 << "-q5;reboot" << "-q0" << args("-B16 -C2 -R44100 -q0 - -r");
}

void TestSettingsPanel::storedTextToEncoderArguments()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    CEncoderParams params;
    params.ParseOptions(type, text);
    QTEST(params.BuildOptions(type), "built");
    // programArguments() parses the text again by itself, so this check does not depend on the
    // params object used above.
    QTEST(programArguments(type, text), "arguments");
}

void TestSettingsPanel::changingTheEncodingClearsTheOldValues()
{
    Mp3EncodingPage page;
    page.load();
    QVERIFY(pick(page.typesBox(), QStringLiteral("MP3")));
    QVERIFY(pick(page.encodingBox(), QStringLiteral("Constant Bitrate (CBR)")));
    QVERIFY(pick(page.qualityBox(), QStringLiteral("128 kbps")));
    QCOMPARE(page.commandLineLabel()->text(), QStringLiteral("--cbr -b128"));
    // Switches while "128 kbps" is still chosen. The number must not be carried over, because the
    // same box holds bitrates for one encoding and quality levels for the other.
    QVERIFY(pick(page.encodingBox(), QStringLiteral("Variable Bitrate (VBR)")));
    // Neither "-V128" nor a left-over "-b128".
    QCOMPARE(page.qualityBox()->currentText(), QStringLiteral("Default"));
    QCOMPARE(page.commandLineLabel()->text(), QStringLiteral("--vbr-new"));
    QVERIFY(pick(page.qualityBox(), QStringLiteral("4")));
    QCOMPARE(page.commandLineLabel()->text(), QStringLiteral("--vbr-new -V4"));
    // And back: the level does not become a bitrate.
    QVERIFY(pick(page.encodingBox(), QStringLiteral("Constant Bitrate (CBR)")));
    QCOMPARE(page.commandLineLabel()->text(), QStringLiteral("--cbr"));
    // The level has to be picked again after coming back, since the detour through the constant
    // rate cleared it. What is saved is the last choice, "--vbr-new -V4".
    QVERIFY(pick(page.encodingBox(), QStringLiteral("Variable Bitrate (VBR)")));
    QVERIFY(pick(page.qualityBox(), QStringLiteral("4")));
    QVERIFY(page.save());
    QCOMPARE(AppSettings::instance().GetMp3Params(), QStringLiteral("--vbr-new -V4"));
}

void TestSettingsPanel::switchingTypesKeepsEachTypesChoice()
{
    Mp3EncodingPage page;
    page.load();
    QVERIFY(pick(page.typesBox(), QStringLiteral("MP3")));
    QVERIFY(pick(page.encodingBox(), QStringLiteral("Constant Bitrate (CBR)")));
    QVERIFY(pick(page.qualityBox(), QStringLiteral("192 kbps")));
    // No encoding is picked for AAC: it already stands on the constant rate, so choosing "64 kbps"
    // is enough to give "--cbr 64".
    QVERIFY(pick(page.typesBox(), QStringLiteral("AAC")));
    QVERIFY(pick(page.qualityBox(), QStringLiteral("64 kbps")));
    QCOMPARE(page.commandLineLabel()->text(), QStringLiteral("--cbr 64"));
    // Going back must show the MP3 choice made before the switch, although nothing has been saved
    // yet; the page has to hold it in the meantime.
    QVERIFY(pick(page.typesBox(), QStringLiteral("MP3")));
    QCOMPARE(page.encodingBox()->currentText(), QStringLiteral("Constant Bitrate (CBR)"));
    QCOMPARE(page.qualityBox()->currentText(), QStringLiteral("192 kbps"));
    QCOMPARE(page.commandLineLabel()->text(), QStringLiteral("--cbr -b192"));
    // A single save() writes the options of both types touched, not just those of the type on
    // show.
    QVERIFY(page.save());
    QCOMPARE(AppSettings::instance().GetMp3Params(), QStringLiteral("--cbr -b192"));
    QCOMPARE(AppSettings::instance().GetAacParams(), QStringLiteral("--cbr 64"));
}

void TestSettingsPanel::valueMissingFromItsListStaysInTheText()
{
    // 100 has no entry in the list of bitrates. The box can only show "Default", yet the text
    // keeps "-b100", so opening the page and saving it untouched must not change the setting.
    AppSettings::instance().SetMp3Params(QStringLiteral("--cbr -b100"));
    Mp3EncodingPage page;
    page.load();
    QCOMPARE(page.typesBox()->currentText(), QStringLiteral("MP3"));
    QCOMPARE(page.qualityBox()->currentText(), QStringLiteral("Default"));
    QCOMPARE(page.commandLineLabel()->text(), QStringLiteral("--cbr -b100"));
    QVERIFY(page.save());
    QCOMPARE(AppSettings::instance().GetMp3Params(), QStringLiteral("--cbr -b100"));
}

void TestSettingsPanel::modeWithoutAnEntryKeepsItsText()
{
    // An average rate, written by hand: the page offers no entry for it.
    AppSettings::instance().SetMp3Params(QStringLiteral("--abr 160"));
    Mp3EncodingPage page;
    page.load();
    // Index 0 is just where the box rests when no entry fits; it does not count as a choice. The
    // label, which still reads "--abr 160", tells what will be saved.
    QCOMPARE(page.encodingBox()->currentIndex(), 0);
    QCOMPARE(page.commandLineLabel()->text(), QStringLiteral("--abr 160"));
    QVERIFY(page.save());
    QCOMPARE(AppSettings::instance().GetMp3Params(), QStringLiteral("--abr 160"));
}

void TestSettingsPanel::geometryOfOnePanelIsTheNextOnes()
{
    {
        SettingsPanel panel;
        panel.show();
        panel.resize(900, 800);
        // The window system may apply the new size a little later, so the comparison is retried
        // until it holds or times out.
        QTRY_COMPARE(panel.size(), QSize(900, 800));
    }
    SettingsPanel next;
    // The size is there before show() is called. The first panel was simply destroyed, with
    // neither OK nor Cancel pressed, so the geometry is kept apart from the values those buttons
    // decide on.
    QCOMPARE(next.size(), QSize(900, 800));
}

void TestSettingsPanel::rawTypeOpensOnMp3()
{
    // 0 is the code for RAW, which takes no encoder options. The encoding page then opens on MP3
    // and must show MP3's stored values, here level 3, and not an empty state.
    AppSettings::instance().SetRecordingType(0);
    AppSettings::instance().SetMp3Params(QStringLiteral("--vbr-new -V3"));
    SettingsRecordingTab tab;
    tab.load();
    QCOMPARE(tab.outputBox()->currentText(), QStringLiteral("RAW"));
    QCOMPARE(tab.encodingPage()->typesBox()->currentText(), QStringLiteral("MP3"));
    QCOMPARE(tab.encodingPage()->encodingBox()->currentText(), QStringLiteral("Variable Bitrate (VBR)"));
    QCOMPARE(tab.encodingPage()->qualityBox()->currentText(), QStringLiteral("3"));
}

void TestSettingsPanel::okRewritesAbsentKeysAndReportsNoRestart()
{
    // Makes sure the keys are absent at the start; otherwise the values found after OK could have
    // been there before.
    for (const char *key : {"Mp3Params", "WmaParams", "AacParams", "OggParams"})
        QVERIFY(!QSettings().contains(QLatin1String(key)));
    SettingsPanel panel;
    // General first, Sound last.
    QCOMPARE(panel.tabWidget()->count(), 4);
    QCOMPARE(panel.tabWidget()->tabText(0), QStringLiteral("General"));
    QCOMPARE(panel.tabWidget()->tabText(1), QStringLiteral("Recording"));
    QCOMPARE(panel.tabWidget()->tabText(2), QStringLiteral("Services"));
    QCOMPARE(panel.tabWidget()->tabText(3), QStringLiteral("Sound"));
    QSignalSpy changed(&panel, &SettingsPanel::signal_settingsChanged);
    panel.show();
    QTest::mouseClick(panel.buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(panel.result(), int(QDialog::Accepted));
    QCOMPARE(changed.count(), 1);
    // The signal's first argument is false, since nothing on the panel was changed before OK.
    QCOMPARE(changed.first().first().toBool(), false);
    // Read straight from QSettings, because the getters could return the same defaults for keys
    // that OK never wrote.
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Mp3Params")).toString(), QStringLiteral("--cbr -b128"));
    QCOMPARE(settings.value(QStringLiteral("AacParams")).toString(), QStringLiteral("--cbr"));
    QCOMPARE(settings.value(QStringLiteral("OggParams")).toString(), QStringLiteral("-q5"));
    QCOMPARE(settings.value(QStringLiteral("WmaParams")).toString(), QStringLiteral("--vbr -q5"));
    QCOMPARE(settings.value(QStringLiteral("RecordingType")).toInt(), 1);
    // The Services page writes no address it did not change: a built-in
    // one stays built in, an empty one stays absent.
    for (const char *key : {"StationServiceUrl", "WebServerUrl", "ShoutcastDevKey", "LastFMServiceUrl"})
        QVERIFY2(!settings.contains(QLatin1String(key)), key);
}

void TestSettingsPanel::typeOutsideTheListWritesRaw()
{
    // 7 matches no output type, so the box falls back to RAW. Pressing OK without touching
    // anything then stores 0, and the 7 is lost.
    AppSettings::instance().SetRecordingType(7);
    SettingsPanel panel;
    // The panel owns the tab, so the pointer holds only as long as the panel lives.
    auto *tab = panel.findChild<SettingsRecordingTab *>();
    QVERIFY(tab);
    QCOMPARE(tab->outputBox()->currentText(), QStringLiteral("RAW"));
    QCOMPARE(tab->encodingPage()->typesBox()->currentText(), QStringLiteral("MP3"));
    panel.show();
    QTest::mouseClick(panel.buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(AppSettings::instance().GetRecordingType(), 0);
}

void TestSettingsPanel::okWritesTheTabCancelWritesNothing()
{
    {
        SettingsPanel panel;
        auto *tab = panel.findChild<SettingsRecordingTab *>();
        QVERIFY(tab);
        QSignalSpy changed(&panel, &SettingsPanel::signal_settingsChanged);
        // The changes are made before show(); showing the panel must not load the stored values
        // over them.
        QVERIFY(pick(tab->outputBox(), QStringLiteral("OGG")));
        tab->oldDaysBox()->setValue(12);
        tab->smallSecondsBox()->setValue(30);
        tab->saveTagsBox()->setChecked(false);
        panel.show();
        QTest::mouseClick(panel.buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(panel.result(), int(QDialog::Rejected));
        QCOMPARE(changed.count(), 0);
    }
    // With nothing stored to begin with, a cancelled panel must leave these keys absent, and not
    // merely equal to their defaults.
    for (const char *key : {"RecordingType", "CleanUpOldRecordingsDays", "CleanUpSmallRecordingsSecs",
                            "SaveAudioTags", "Mp3Params"})
        QVERIFY2(!QSettings().contains(QLatin1String(key)), key);

    SettingsPanel panel;
    auto *tab = panel.findChild<SettingsRecordingTab *>();
    QVERIFY(tab);
    // 20 seconds and tags switched on are the values with nothing stored. Seeing 30 or an unticked
    // box here would mean that the cancelled panel had left something behind.
    QCOMPARE(tab->smallSecondsBox()->value(), 20);
    QVERIFY(tab->saveTagsBox()->isChecked());
    QVERIFY(pick(tab->outputBox(), QStringLiteral("OGG")));
    tab->oldDaysBox()->setValue(12);
    tab->smallSecondsBox()->setValue(30);
    tab->saveTagsBox()->setChecked(false);
    panel.show();
    QTest::mouseClick(panel.buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    AppSettings &settings = AppSettings::instance();
    // "OGG" in the output box is stored as its code, 4.
    QCOMPARE(settings.GetRecordingType(), 4);
    QCOMPARE(settings.GetCleanUpOldRecordingsDays(), 12);
    QCOMPARE(settings.GetCleanUpSmallRecordingsSecs(), 30);
    QCOMPARE(settings.GetSaveAudioTags(), false);
}

void TestSettingsPanel::formatDialogWritesThoughThePanelIsCancelled()
{
    SettingsPanel panel;
    auto *tab = panel.findChild<SettingsRecordingTab *>();
    QVERIFY(tab);
    QCOMPARE(tab->formatButton()->text(), QStringLiteral("Set Recording Format..."));
    panel.show();
    bool seen = false;
    // Queued before the click because the click opens a modal dialog and does not return until
    // that closes. The timer fires inside the dialog's own event loop, where the lambda can work
    // on it. Capturing local variables by reference is fine, as the lambda runs while this
    // function is still waiting in the click.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<RecordingFormatDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // A failed QVERIFY in the lambda leaves only the lambda. This flag lets the outer function
        // notice that the dialog never came up.
        seen = true;
        // The stored values are shown.
        QCOMPARE(dialog->format(), QStringLiteral("%StationName% - %Date%_%Time%"));
        QCOMPARE(dialog->dateFormat(), QStringLiteral("dd.MMM.yyyy"));
        QCOMPARE(dialog->folderFormat(), QStringLiteral("{FOLDER_STATION_NAME}"));
        dialog->formatEdit()->clear();
        // "%Serial%" is not among the placeholders the help text is checked for, but it is stored
        // just as typed.
        QTest::keyClicks(dialog->formatEdit(), QStringLiteral("%StationName%_%Serial%"));
        dialog->dateFormatsBox()->setCurrentIndex(dialog->dateFormatsBox()->findText(QStringLiteral("yyyy.MM.dd")));
        // Entry 2 has to be the one that enables the folder field; typed keys do not reach a
        // disabled field, and "Mine" would not be stored.
        dialog->folderTypesBox()->setCurrentIndex(2);
        QTest::keyClicks(dialog->folderEdit(), QStringLiteral("Mine"));
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(tab->formatButton(), Qt::LeftButton);
    QVERIFY(seen);
    // By now the dialog's own OK has written its three values, so cancelling the panel must not
    // take them back.
    QTest::mouseClick(panel.buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    AppSettings &settings = AppSettings::instance();
    QCOMPARE(settings.GetRecordingFormat(), QStringLiteral("%StationName%_%Serial%"));
    QCOMPARE(settings.GetRecordingDateFormat(), QStringLiteral("yyyy.MM.dd"));
    QCOMPARE(settings.GetRecordingFolderFormat(), QStringLiteral("Mine"));
}

void TestSettingsPanel::formatDialogCancelledWritesNothing()
{
    // The tab works without a panel around it: its button opens the dialog just the same.
    SettingsRecordingTab tab;
    tab.load();
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<RecordingFormatDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen = true;
        // OK with no format keeps the dialog open.
        dialog->formatEdit()->clear();
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        // Also needed to end the test: the click that opened the dialog returns only once the
        // dialog is closed.
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QTest::mouseClick(tab.formatButton(), Qt::LeftButton);
    QVERIFY(seen);
    for (const char *key : {"RecordingFormat", "RecordingDateFormat", "RecordingFolderFormat"})
        QVERIFY2(!QSettings().contains(QLatin1String(key)), key);
}

void TestSettingsPanel::deleteNowAtZeroDaysWritesNothing()
{
    SettingsRecordingTab tab;
    tab.load();
    // 0 days is the value with nothing stored, and it means there is nothing to delete. The button
    // must then neither store the 0 nor turn into "Stop".
    QCOMPARE(tab.oldDaysBox()->value(), 0);
    QTest::mouseClick(tab.cleanUpButton(), Qt::LeftButton);
    QVERIFY(!QSettings().contains(QStringLiteral("CleanUpOldRecordingsDays")));
    QCOMPARE(tab.cleanUpButton()->text(), QStringLiteral("Delete now"));
}

void TestSettingsPanel::deleteNowStoresTheDaysAtOnce()
{
    SettingsPanel panel;
    auto *tab = panel.findChild<SettingsRecordingTab *>();
    QVERIFY(tab);
    tab->oldDaysBox()->setValue(5);
    // No main window exists in this test, so storing the days cannot depend on a clean-up actually
    // starting.
    QTest::mouseClick(tab->cleanUpButton(), Qt::LeftButton);
    panel.show();
    QTest::mouseClick(panel.buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // The 5 was written by the button itself, so the panel's Cancel, pressed afterwards, does not
    // undo it.
    QCOMPARE(AppSettings::instance().GetCleanUpOldRecordingsDays(), 5);
}

void TestSettingsPanel::deleteNowStartsAndStopsTheWindowsCleanUp()
{
    // Stands in for the main window and records the calls it receives in order; clear() empties
    // that record between steps so that each check sees the calls of one press.
    TestSupport::FakeMainWindow window;
    SettingsRecordingTab tab;
    tab.load();
    QPushButton *button = tab.cleanUpButton();

    // At 0 days the window is not asked.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(window.log, (QList<QPair<QString, QVariantList>>()));

    // Started as a run the user asked for; running, the button stops it.
    tab.oldDaysBox()->setValue(7);
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one call with one argument, true, which marks the run as asked for by the user.
    QCOMPARE(window.calls("startCleanUp"), QList<QVariantList>{{true}});
    QCOMPARE(button->text(), QStringLiteral("Stop"));

    // Pressed while it runs: stopped without forcing the worker to end.
    window.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    // names() lists every call since clear(), so this also proves that the press did not start a
    // second run.
    QCOMPARE(window.names(), QStringList{QStringLiteral("stopCleanUp")});
    QCOMPARE(window.calls("stopCleanUp"), QList<QVariantList>{{false}});
    QCOMPARE(button->text(), QStringLiteral("Delete now"));

    // A run that ended on its own leaves "Stop"; the next press starts a new one.
    QTest::mouseClick(button, Qt::LeftButton);
    // Ends the run behind the tab's back. The tab is not told, so the button's text goes stale,
    // and the next press must go by the window's state: "Stop" is showing, but startCleanUp is
    // called.
    window.cleanUpRunning = false;
    QCOMPARE(button->text(), QStringLiteral("Stop"));
    window.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(window.names(), QStringList{QStringLiteral("startCleanUp")});
    QCOMPARE(button->text(), QStringLiteral("Stop"));
    QCOMPARE(AppSettings::instance().GetCleanUpOldRecordingsDays(), 7);
}

void TestSettingsPanel::deleteNowKeepsItsTextWhenNoCleanUpStarts()
{
    TestSupport::FakeMainWindow window;
    // Makes the window turn down the request. The button may change to "Stop" only when a run has
    // really begun, not merely because one was asked for.
    window.cleanUpStarts = false;
    SettingsRecordingTab tab;
    // The days are set by hand without load(), which is enough for the button: it reads the box
    // and not the stored value.
    tab.oldDaysBox()->setValue(3);
    QTest::mouseClick(tab.cleanUpButton(), Qt::LeftButton);
    QCOMPARE(window.calls("startCleanUp"), QList<QVariantList>{{true}});
    QCOMPARE(tab.cleanUpButton()->text(), QStringLiteral("Delete now"));
}

QTEST_MAIN(TestSettingsPanel)
#include "tst_settingspanel.moc"
