/*
 * Builds the command lines for external encoders and the flags that fix the sample format they are
 * fed. The two have to agree: where the options announce raw 16-bit input, the flags convert to 16
 * bits and leave out the header. commandLine() joins program and options into one string, and
 * splitArguments() takes such a string apart into a list. Nothing is kept between calls;
 * mp3Options() alone changes a variable of its caller.
 */
#include "encodercommand.h"

namespace BASS {

namespace {

int rateOrDefault(int rate)
{
    return rate > 0 ? rate : 44100;
}

int channelsOrDefault(int channels)
{
    return channels > 0 ? channels : 2;
}

} // namespace

QString EncoderCommand::programName(int format)
{
    switch (format) {
    case 1: return QStringLiteral("lame");
    case 3: return QStringLiteral("enc_aacplus");
    case 4: return QStringLiteral("oggenc");
    case 6: return QStringLiteral("flac");
    case 8: return QStringLiteral("faac");
    default: return QString();
    }
}

DWORD EncoderCommand::flags(int format)
{
    switch (format) {
    case 1:
    case 6:
    case 8:
        return BASS_UNICODE | BASS_ENCODE_AUTOFREE | BASS_ENCODE_FP_16BIT | BASS_ENCODE_NOHEAD;
    // WMA goes through a call with its own flags and gets float samples, not 16-bit ones.
    case 2:
        return BASS_UNICODE | BASS_WMA_ENCODE_STANDARD | BASS_SAMPLE_FLOAT;
    case 4:
        // oggenc reads raw input ("-r"), so no header goes first; it reads
        // 16-bit samples, not 32-bit ones.
        return BASS_UNICODE | BASS_ENCODE_AUTOFREE | BASS_ENCODE_FP_16BIT | BASS_ENCODE_NOHEAD;
    default:
        return BASS_UNICODE | BASS_ENCODE_AUTOFREE | BASS_ENCODE_FP_16BIT;
    }
}

int EncoderCommand::oggRawBits()
{
    return 16;
}

// Stored options replace the quality part and leave recordBitrate untouched; the raw input part is
// appended either way. With nothing stored, a bitrate of 192, 44100 Hz and one channel give "--cbr
// -b 192 -t -r -s 44.1 -m mono  -".
QString EncoderCommand::mp3Options(const QString &stored, int &recordBitrate, int rate, int channels)
{
    QString options = stored;
    if (options.isEmpty()) {
        const int v = recordBitrate;
        if (v >= 1 && v <= 9) {
            options = QStringLiteral("-V %1").arg(v);
        } else if (v <= 0) {
            options = QStringLiteral("-V 4");
        } else {
            // 10 to 31 and values above 320 end up as 128: 500 gives "--cbr -b 128", and the
            // caller's variable holds 128 afterwards.
            if (v > 320 || v < 32)
                recordBitrate = 128;
            options = QStringLiteral("--cbr") + QStringLiteral(" -b ") + QString::number(recordBitrate);
        }
        options += QStringLiteral(" -t");
    }
    const float kHz = float(rateOrDefault(rate)) / 1000.0f;
    options += QStringLiteral(" -r");
    // Six significant digits hide the float's rounding, so 22050 gives 22.05.
    options += QStringLiteral(" -s %1 ").arg(QString::number(double(kHz), 'g'));
    if (channelsOrDefault(channels) == 1)
        options += QStringLiteral("-m mono ");
    options += QStringLiteral(" -");
    return options;
}

QString EncoderCommand::aacOptions(const QString &stored, int rate, int channels)
{
    // Stored options are the whole line here: they must name rate, channels, input and output
    // themselves.
    if (!stored.isEmpty())
        return stored;
    return QStringLiteral("-b64 -P -X -R%1 -C%2 - -").arg(rateOrDefault(rate)).arg(channelsOrDefault(channels));
}

QString EncoderCommand::aacPlusOptions(const CEncoderParams &params, int rate, int channels)
{
    QString options = QStringLiteral(" - -");
    if (params.bitrate != 0)
        options += QStringLiteral(" --cbr %1").arg(qint64(params.bitrate) * 1000);
    options += QStringLiteral(" --silent --rawpcm %1 %2 16").arg(rate > 32000 ? 44100 : 32000).arg(channelsOrDefault(channels));
    return options;
}

// Stored text replaces only the quality. With none, 128 kbps, 44100 Hz, two channels and 16 bits
// give "-b128 -B16 -C2 -R44100 -q5 - -r".
QString EncoderCommand::oggOptions(const QString &stored, int streamBitrate, int rate, int channels, int rawBits)
{
    // A rate or channel count of 0 would make the encoder refuse its input.
    const int r = rateOrDefault(rate);
    const int c = channelsOrDefault(channels);
    QString options;
    if (streamBitrate > 0)
        options = QStringLiteral("-b%1 -B%2 -C%3 -R%4 ").arg(streamBitrate).arg(rawBits).arg(c).arg(r);
    else
        options = QStringLiteral("-B%1 -C%2 -R%3 ").arg(rawBits).arg(c).arg(r);
    options += stored.isEmpty() ? QStringLiteral("-q5") : stored;
    options += QStringLiteral(" - -r");
    return options;
}

QString EncoderCommand::flacOptions(const QString &stored, int rate, int channels)
{
    // The samples are 16-bit signed little-endian without a header (the flags above).
    QString options = QStringLiteral("-c --force-raw-format --endian=little --sample-rate=%1 --channels=%2")
                          .arg(rateOrDefault(rate))
                          .arg(channelsOrDefault(channels));
    options += QStringLiteral(" --bps=16 --sign=signed");
    if (!stored.isEmpty())
        options += QLatin1Char(' ') + stored; // its own argument, not glued to the sign option
    options += QStringLiteral(" -");
    return options;
}

QString EncoderCommand::commandLine(const QString &program, const QString &options)
{
    const bool quote = program.contains(QLatin1Char(' ')) || program.contains(QLatin1Char('\t'));
    return (quote ? QLatin1Char('"') + program + QLatin1Char('"') : program) + QLatin1Char(' ') + options;
}

QStringList EncoderCommand::splitArguments(const QString &commandLine)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (const QChar c : commandLine) {
        if (c == QLatin1Char('"')) {
            // A quote only switches grouping and does not end an argument: "a b"c becomes the
            // single argument a bc. Setting inArgument here is what lets "" count as an empty
            // argument.
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            // A run of blanks adds nothing, so the doubled blanks the option builders leave are
            // harmless.
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments << current;
    return arguments;
}

} // namespace BASS
