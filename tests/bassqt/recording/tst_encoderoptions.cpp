// Encoder option sets and the encoder command lines built from them.
#include "cencoderparams.h"
#include "encodercommand.h"

#include <QtTest>

using BASS::CEncoderParams;
using BASS::EncoderCommand;

// Checks in two steps how encoder settings become program arguments. An option text is parsed into
// a CEncoderParams set, whose fields are compared one by one, and the set is built back into text
// that must parse to an equal set. EncoderCommand then turns stored options, rate and channels
// into a full command line, which splitArguments cuts into the argument list. Each function ending
// in _data fills a table, and Qt Test runs the function of the same name once per row. The tests
// keep no state between them.
class TestEncoderOptions : public QObject
{
    Q_OBJECT

private slots:
    // The values of a row are streamed in the order of the columns below, so a new column needs a
    // value at the same place in every row. In the number columns 0 mostly means that the text did
    // not give the value.
    void parse_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        // The option text decides the mode: the rows expect 4 for --cbr, 5 for --vbr and
        // --vbr-new, 6 for --abr, 1 for --preset, and for format 4 either 3 with -q or 2 without
        // it.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("built");

        QTest::newRow("mp3 cbr") << 1 << "--cbr -b128" << 4 << 128 << 0 << 0 << 0 << 0 << 0 << "--cbr -b128";
        // A bitrate of 0 is left out when building, so the text stays "--cbr" and does not become
        // "--cbr -b0".
        QTest::newRow("mp3 cbr without bitrate") << 1 << "--cbr" << 4 << 0 << 0 << 0 << 0 << 0 << 0 << "--cbr";
        // Here the number follows the switch after a blank and still lands in the bitrate: "--abr
        // 160" gives 160.
        QTest::newRow("mp3 abr") << 1 << "--abr 160" << 6 << 160 << 0 << 0 << 0 << 0 << 0 << "--abr 160";
        QTest::newRow("mp3 vbr -V2") << 1 << "--vbr-new -V2" << 5 << 0 << 0 << 0 << 2 << 0 << 0 << "--vbr-new -V2";
        // -V0 is lame's best quality: it stays in the text.
        QTest::newRow("mp3 vbr -V0") << 1 << "--vbr-new -V0" << 5 << 0 << 0 << 0 << 0 << 0 << 0 << "--vbr-new -V0";
        // Quality is 0 here just as in the -V0 row, yet the built texts differ. The number alone
        // is therefore not enough: the set also has to know whether a quality was given.
        QTest::newRow("mp3 vbr without quality") << 1 << "--vbr-new" << 5 << 0 << 0 << 0 << 0 << 0 << 0 << "--vbr-new";
        // Only the case of the letter tells the two limits apart: -b32 fills the bitrate and -B320
        // the maximum, while the minimum stays 0.
        QTest::newRow("mp3 vbr -b and -B by case")
            << 1 << "--vbr-new -V2 -b32 -B320" << 5 << 32 << 0 << 320 << 2 << 0 << 0 << "--vbr-new -V2 -b32 -B320";
        QTest::newRow("wma cbr") << 2 << "--cbr -b128 -s44100 -c2" << 4 << 128 << 0 << 0 << 0 << 44100 << 2
                                 << "--cbr -b128 -s44100 -c2";
        // The text "--cbr" contains "-c" from its second hyphen on, so a plain search for the
        // channel switch would match inside it.
        QTest::newRow("wma cbr, -c of --cbr is no channel") << 2 << "--cbr -b64" << 4 << 64 << 0 << 0 << 0 << 0 << 0
                                                             << "--cbr -b64";
        // The variable mode's number is read from and written as -q.
        QTest::newRow("wma vbr") << 2 << "--vbr -q5" << 5 << 0 << 0 << 0 << 5 << 0 << 0 << "--vbr -q5";
        QTest::newRow("wma vbr rate channels") << 2 << "--vbr -q90 -s48000 -c1" << 5 << 0 << 0 << 0 << 90 << 48000 << 1
                                               << "--vbr -q90 -s48000 -c1";
        // Format 3 writes its bitrate as a bare number after --cbr, without the -b of formats 1
        // and 2.
        QTest::newRow("aac cbr") << 3 << "--cbr 64" << 4 << 64 << 0 << 0 << 0 << 0 << 0 << "--cbr 64";
        QTest::newRow("aac default") << 3 << "--cbr" << 4 << 0 << 0 << 0 << 0 << 0 << 0 << "--cbr";
        QTest::newRow("ogg quality") << 4 << "-q5" << 3 << 0 << 0 << 0 << 5 << 0 << 0 << "-q5";
        // Case matters here too: -m128 is the minimum and -M256 the maximum.
        QTest::newRow("ogg bitrates") << 4 << "-b192 -m128 -M256" << 2 << 192 << 128 << 256 << 0 << 0 << 0
                                      << "-b192 -m128 -M256";
        QTest::newRow("ogg without marker stays by bitrate") << 4 << "-b96" << 2 << 96 << 0 << 0 << 0 << 0 << 0 << "-b96";
        // lame's presets: the two offered read back; another one has no number.
        QTest::newRow("mp3 preset standard") << 1 << "--preset standard" << 1 << 0 << 0 << 0 << 1 << 0 << 0
                                             << "--preset standard";
        QTest::newRow("mp3 preset medium") << 1 << "--preset medium" << 1 << 0 << 0 << 0 << 2 << 0 << 0
                                           << "--preset medium";
        // The mode is still recognised, but with no number for the preset nothing can be built, so
        // the result is empty.
        QTest::newRow("mp3 preset not offered") << 1 << "--preset insane" << 1 << 0 << 0 << 0 << 0 << 0 << 0 << "";
        // A constant OGG rate is the managed rate held at one value.
        QTest::newRow("ogg constant rate") << 4 << "-b64 -m64 -M64" << 2 << 64 << 64 << 64 << 0 << 0 << 0
                                           << "-b64 -m64 -M64";
        // No rate at all: no "-b0" for the encoder.
        QTest::newRow("ogg empty text") << 4 << "" << 2 << 0 << 0 << 0 << 0 << 0 << 0 << "";
        // The level is kept in the bitrate field, not in quality: "-8" gives bitrate 8 and mode 0.
        QTest::newRow("flac level") << 6 << "-8" << 0 << 8 << 0 << 0 << 0 << 0 << 0 << "-8";
        // Only the mode is read for this format: the 96 of -b96 is ignored and the built text is
        // empty.
        QTest::newRow("format without rules parses its mode") << 8 << "--cbr -b96" << 4 << 0 << 0 << 0 << 0 << 0 << 0
                                                              << "";
    }

    void parse()
    {
        QFETCH(int, format);
        QFETCH(QString, text);
        CEncoderParams params;
        params.ParseOptions(format, text);
        QTEST(params.mode, "mode");
        QTEST(params.bitrate, "bitrate");
        QTEST(params.minimumBitrate, "minimum");
        QTEST(params.maximumBitrate, "maximum");
        QTEST(params.quality, "quality");
        QTEST(params.sampleRate, "rate");
        QTEST(params.channels, "channels");
        QTEST(params.BuildOptions(format), "built");

        // What is built reads back to the same set.
        CEncoderParams again;
        // The comparison is skipped for an empty text, which may stand for a set that is not
        // empty: format 8 with mode 4 builds "", and mode 4 cannot be read back from that.
        again.ParseOptions(format, params.BuildOptions(format));
        if (!params.BuildOptions(format).isEmpty())
            QCOMPARE(again, params);
    }

    // Sets the fields directly instead of parsing them. One object is changed step by step, so
    // each expected text also depends on the values left from the steps before.
    void buildFromFields()
    {
        CEncoderParams p;
        QVERIFY(p.IsEmpty());
        p.mode = CEncoderParams::ModeVariable;
        QCOMPARE(p.BuildOptions(1), QStringLiteral("--vbr-new")); // quality 0 not given: lame's default
        p.quality = 3;
        QCOMPARE(p.BuildOptions(1), QStringLiteral("--vbr-new -V3"));
        // Quality is still 3 from the step above, but constant mode does not write it. The
        // channels were never set, so no -c appears either.
        p.mode = CEncoderParams::ModeConstant;
        p.bitrate = 192;
        p.sampleRate = 32000;
        QCOMPARE(p.BuildOptions(2), QStringLiteral("--cbr -b192 -s32000"));
        QCOMPARE(p.BuildOptions(7), QString());
        CEncoderParams copy(p);
        QCOMPARE(copy, p);
        // Clear has to reset every field that takes part in the comparison, or the copy would
        // differ from a newly made set.
        copy.Clear();
        QVERIFY(copy.IsEmpty());
        QCOMPARE(copy, CEncoderParams());
    }

    // The command lines; MP3 and AAC+ examples of the command-line rules.
    void commandLines_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("stored");
        // Used for MP3 when no options are stored. 0 gives "-V 4", 5 is taken as a quality and
        // gives "-V 5", and 192 as a bitrate. 20 and 400 are not accepted as bitrates and become
        // 128.
        QTest::addColumn<int>("recordBitrate");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("streamBitrate");
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("recordBitrateAfter");

        // Stored options replace the default ones, and -t appears only with the defaults. The rate
        // is written in kHz, so 44100 becomes 44.1.
        QTest::newRow("mp3 stored") << 1 << "--cbr -b128" << 0 << 44100 << 2 << 0 << "--cbr -b128 -r -s 44.1  -" << 0;
        QTest::newRow("mp3 default") << 1 << "" << 0 << 44100 << 2 << 0 << "-V 4 -t -r -s 44.1  -" << 0;
        QTest::newRow("mp3 quality 5") << 1 << "" << 5 << 48000 << 2 << 0 << "-V 5 -t -r -s 48  -" << 5;
        QTest::newRow("mp3 bitrate 400") << 1 << "" << 400 << 44100 << 2 << 0 << "--cbr -b 128 -t -r -s 44.1  -" << 128;
        QTest::newRow("mp3 bitrate 20") << 1 << "" << 20 << 44100 << 2 << 0 << "--cbr -b 128 -t -r -s 44.1  -" << 128;
        QTest::newRow("mp3 bitrate 192") << 1 << "" << 192 << 44100 << 2 << 0 << "--cbr -b 192 -t -r -s 44.1  -" << 192;
        QTest::newRow("mp3 mono 22050") << 1 << "--cbr -b64" << 0 << 22050 << 1 << 0 << "--cbr -b64 -r -s 22.05 -m mono  -"
                                        << 0;
        // A rate and channel count of 0 mean unknown and fall back to 44100 and stereo, which
        // needs no -m switch.
        QTest::newRow("mp3 no channel info") << 1 << "" << 0 << 0 << 0 << 0 << "-V 4 -t -r -s 44.1  -" << 0;
        QTest::newRow("aac") << 8 << "" << 0 << 48000 << 1 << 0 << "-b64 -P -X -R48000 -C1 - -" << 0;
        QTest::newRow("aac no channel info") << 8 << "" << 0 << 0 << 0 << 0 << "-b64 -P -X -R44100 -C2 - -" << 0;
        QTest::newRow("ogg without stream bitrate") << 4 << "" << 0 << 44100 << 2 << 0 << "-B16 -C2 -R44100 -q5 - -r" << 0;
        // The stream bitrate adds a -b in front and does not replace the stored quality, so -b96
        // and -q3 both appear.
        QTest::newRow("ogg with stream bitrate") << 4 << "-q3" << 0 << 32000 << 1 << 96 << "-b96 -B16 -C1 -R32000 -q3 - -r"
                                                 << 0;
        QTest::newRow("ogg never rate or channels 0") << 4 << "" << 0 << 0 << 0 << 0 << "-B16 -C2 -R44100 -q5 - -r" << 0;
        QTest::newRow("flac") << 6 << "" << 0 << 48000 << 2 << 0
                              << "-c --force-raw-format --endian=little --sample-rate=48000 --channels=2 --bps=16 "
                                 "--sign=signed -"
                              << 0;
        // The stored level goes before the closing "-", which stays the last argument.
        QTest::newRow("flac level, no channel info") << 6 << "-8" << 0 << 0 << 0 << 0
                                                     << "-c --force-raw-format --endian=little --sample-rate=44100 "
                                                        "--channels=2 --bps=16 --sign=signed -8 -"
                                                     << 0;
    }

    void commandLines()
    {
        QFETCH(int, format);
        QFETCH(QString, stored);
        QFETCH(int, recordBitrate);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, streamBitrate);
        QString options;
        switch (format) {
        // mp3Options takes recordBitrate by reference and writes the corrected value back, for
        // example 128 for 400. The other three functions do not receive it.
        case 1: options = EncoderCommand::mp3Options(stored, recordBitrate, rate, channels); break;
        case 4: options = EncoderCommand::oggOptions(stored, streamBitrate, rate, channels); break;
        case 6: options = EncoderCommand::flacOptions(stored, rate, channels); break;
        case 8: options = EncoderCommand::aacOptions(stored, rate, channels); break;
        }
        QTEST(options, "options");
        // Has to come after the switch, as it checks the value the call left behind.
        QTEST(recordBitrate, "recordBitrateAfter");
    }

    void oggWith32BitInput()
    {
        // The rule as it stands for an encoder that reads 32-bit samples.
        QCOMPARE(EncoderCommand::oggOptions(QString(), 0, 44100, 2, 32), QStringLiteral("-B32 -C2 -R44100 -q5 - -r"));
    }

    void aacPlus_data()
    {
        // Given in kbit/s and multiplied by 1000 for the command line: 48 becomes "--cbr 48000",
        // and 0 leaves the switch out.
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("commandLine");
        QTest::newRow("48000 announced as 44100") << 0 << 48000 << 2 << "enc_aacplus  - - --silent --rawpcm 44100 2 16";
        QTest::newRow("22050 announced as 32000") << 0 << 22050 << 1 << "enc_aacplus  - - --silent --rawpcm 32000 1 16";
        QTest::newRow("bitrate in bit/s") << 48 << 44100 << 2 << "enc_aacplus  - - --cbr 48000 --silent --rawpcm 44100 2 16";
        // The fallback rate here is 32000, unlike the 44100 of the other encoders; the channels
        // still become 2.
        QTest::newRow("no channel info") << 0 << 0 << 0 << "enc_aacplus  - - --silent --rawpcm 32000 2 16";
    }

    void aacPlus()
    {
        QFETCH(int, bitrate);
        QFETCH(int, rate);
        QFETCH(int, channels);
        CEncoderParams params;
        params.bitrate = bitrate;
        // The options begin with a blank of their own and commandLine adds another, hence the two
        // blanks after the program name.
        QTEST(EncoderCommand::commandLine(EncoderCommand::programName(3),
                                          EncoderCommand::aacPlusOptions(params, rate, channels)),
              "commandLine");
    }

    void flags()
    {
        QCOMPARE(EncoderCommand::flags(1), DWORD(0x80040005));
        QCOMPARE(EncoderCommand::flags(6), DWORD(0x80040005));
        QCOMPARE(EncoderCommand::flags(8), DWORD(0x80040005));
        QCOMPARE(EncoderCommand::flags(2), DWORD(0x80002100));
        // Differs from the value for format 4 only in the lowest bit, which separates raw samples
        // from samples with a WAV header.
        QCOMPARE(EncoderCommand::flags(3), DWORD(0x80040004)); // with a WAV header
        QCOMPARE(EncoderCommand::flags(4), DWORD(0x80040005)); // raw, as "-r" says
        // A format without an encoder program gives an empty name.
        QCOMPARE(EncoderCommand::programName(5), QString());
    }

    void splitArguments_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QStringList>("arguments");
        // A run of blanks separates just once; an empty argument between "44.1" and "-" would
        // reach the encoder as an extra parameter.
        QTest::newRow("mp3, two blanks")
            << "/usr/bin/lame --cbr -b128 -r -s 44.1  -"
            << QStringList{"/usr/bin/lame", "--cbr", "-b128", "-r", "-s", "44.1", "-"};
        QTest::newRow("leading blanks") << "enc_aacplus  - - --silent"
                                        << QStringList{"enc_aacplus", "-", "-", "--silent"};
        // The quotes keep the blank inside one argument and are themselves removed.
        QTest::newRow("quoted program path") << "\"/opt/my encoders/lame\" -V 4"
                                             << QStringList{"/opt/my encoders/lame", "-V", "4"};
        QTest::newRow("tabs") << "flac\t-c\t-" << QStringList{"flac", "-c", "-"};
        // Quotes with nothing between them do give an empty argument, unlike a run of blanks.
        QTest::newRow("empty quoted") << "a \"\" b" << QStringList{"a", "", "b"};
        // Shell syntax is nothing special: it reaches the program as text.
        QTest::newRow("no shell") << "lame -V 4; rm -rf $HOME `x` | y > z"
                                  << QStringList{"lame", "-V", "4;", "rm", "-rf", "$HOME", "`x`", "|", "y", ">", "z"};
        QTest::newRow("empty") << "   " << QStringList();
    }

    void splitArguments()
    {
        QFETCH(QString, commandLine);
        QTEST(EncoderCommand::splitArguments(commandLine), "arguments");
    }

    void commandLineQuotesProgramWithBlanks()
    {
        // Without the quotes the path would be split into "/opt/a" and "b/flac". The last check
        // shows that splitArguments undoes what commandLine adds.
        const QString line = EncoderCommand::commandLine(QStringLiteral("/opt/a b/flac"), QStringLiteral("-c -"));
        QCOMPARE(line, QStringLiteral("\"/opt/a b/flac\" -c -"));
        QCOMPARE(EncoderCommand::splitArguments(line), (QStringList{"/opt/a b/flac", "-c", "-"}));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestEncoderOptions)
#include "tst_encoderoptions.moc"
