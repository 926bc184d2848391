/*
 * Turns an encoder's option text into numbers and back, by format number. ParseOptions lets modeOf
 * choose a mode from the markers in the text, then reads the numbers that mode uses through one
 * cursor, which has to be rewound between options. BuildOptions writes the fields in the same
 * notation, so its texts can be parsed again. Parsing does not empty the object first, so call
 * Clear() where old values must not stay.
 */
#include "cencoderparams.h"

#include <qtextparse.h>

#include <QStringList>

namespace BASS {

namespace {

// The mode an option text asks for; OGG texts without a marker encode by bitrate.
int modeOf(int format, const QT_EXT::QtTextParse &p)
{
    if (format == 1 && p.contains(QStringLiteral("--preset")))
        return CEncoderParams::ModePreset;
    if (p.contains(QStringLiteral("--abr")))
        return CEncoderParams::ModeAverage;
    if (p.contains(QStringLiteral("--cbr")))
        return CEncoderParams::ModeConstant;
    if (p.contains(QStringLiteral("--vbr-new")) || p.contains(QStringLiteral("--vbr")))
        return CEncoderParams::ModeVariable;
    // Tested after "--vbr" because a WMA text such as "--vbr -q75" holds both and has to become
    // ModeVariable.
    if (p.contains(QStringLiteral("-q")))
        return CEncoderParams::ModeOggQuality;
    return format == 4 ? CEncoderParams::ModeOggBitrate : CEncoderParams::ModeNone;
}

// Rewinds, moves behind the marker and reads the number up to the next blank.
// A marker that is not there leaves the cursor at the start.
int numberAfter(QT_EXT::QtTextParse &p, const QString &marker, bool exactCase = false, bool *ok = nullptr)
{
    p.rewind();
    p.skipPast(marker, true, exactCase);
    // A word that is no number gives 0, the value for "not set". With the marker missing, the word
    // read is the first of the text, for example "--cbr".
    return p.readUpToBlank().toInt(ok);
}

bool hasMarker(const QString &text, const QString &marker, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    return text.contains(marker, cs);
}

// The number of a "-c" option; the "-c" inside "--cbr" is not one.
int channelOption(const QString &text)
{
    for (int at = text.indexOf(QLatin1String("-c"), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("-c"), at + 1, Qt::CaseInsensitive)) {
        // In "--cbr -b128 -s44100 -c2" the first hit is at 1, behind another dash, and is passed
        // over. The next is at 20, so reading starts at 22 and gives 2.
        if (at > 0 && text.at(at - 1) == QLatin1Char('-'))
            continue;
        QT_EXT::QtTextParse p(text);
        p.setPos(uint(at + 2));
        return p.readUpToBlank().toInt();
    }
    return 0;
}

QString part(const char *pattern, int value)
{
    return QString::fromLatin1(pattern).arg(value);
}

} // namespace

bool CEncoderParams::operator==(const CEncoderParams &o) const
{
    return bitrate == o.bitrate && minimumBitrate == o.minimumBitrate && maximumBitrate == o.maximumBitrate
        && quality == o.quality && channels == o.channels && sampleRate == o.sampleRate && mode == o.mode;
}

void CEncoderParams::ParseOptions(int format, const QString &text)
{
    QT_EXT::QtTextParse p(text);
    const int found = modeOf(format, p);
    switch (format) {
    case 1: // MP3
        if (found == ModePreset) {
            p.rewind();
            p.skipPast(QStringLiteral("--preset"));
            p.skipBlanks();
            const QString name = p.readUpToBlank();
            // Any other name leaves quality as it was, though the mode still becomes ModePreset.
            if (name.compare(QLatin1String("standard"), Qt::CaseInsensitive) == 0)
                quality = PresetStandard;
            else if (name.compare(QLatin1String("medium"), Qt::CaseInsensitive) == 0)
                quality = PresetMedium;
        } else if (found == ModeAverage) {
            p.rewind();
            p.skipPast(QStringLiteral("--abr"));
            p.skipBlanks();
            // The whole rest has to be a number: "--abr 192" gives 192, but with another option
            // behind it toInt() would give 0.
            bitrate = p.readToEnd().toInt();
        } else if (found == ModeConstant) {
            p.rewind();
            p.skipPast(QStringLiteral("-b"));
            // A bare "--cbr" gives 0, which BuildOptions writes as "--cbr" again.
            bitrate = p.readToEnd().toInt();
        } else if (found == ModeVariable) {
            p.rewind();
            p.skipPast(QStringLiteral("--vbr-new"));
            p.skipBlanks();
            p.skipPast(QStringLiteral("-V"));
            // toInt() also sets qualityGiven, which tells "-V0" from a missing number.
            quality = p.readUpToBlank().toInt(&qualityGiven);
            // "-b" and "-B" differ only in case, so both searches are exact. Without the test a
            // missing option would overwrite its field with 0. "--vbr-new -V2 -b128 -B320" gives
            // quality 2, bitrate 128 and maximumBitrate 320.
            if (hasMarker(text, QStringLiteral("-b"), Qt::CaseSensitive))
                bitrate = numberAfter(p, QStringLiteral("-b"), true);
            if (hasMarker(text, QStringLiteral("-B"), Qt::CaseSensitive))
                maximumBitrate = numberAfter(p, QStringLiteral("-B"), true);
        }
        break;
    case 2: // WMA
        if (found == ModeConstant) {
            bitrate = numberAfter(p, QStringLiteral("-b"));
        } else if (found == ModeVariable) {
            quality = numberAfter(p, QStringLiteral("-q"), false, &qualityGiven);
        }
        // Sample rate and channels are read whatever the mode; "--cbr -b128" sets both to 0.
        sampleRate = numberAfter(p, QStringLiteral("-s"));
        channels = channelOption(text);
        break;
    case 3: // AAC
        p.rewind();
        p.skipPast(QStringLiteral("--cbr"));
        p.skipBlanks();
        bitrate = p.readUpToBlank().toInt();
        break;
    case 4: // OGG
        if (found == ModeOggBitrate) {
            bitrate = numberAfter(p, QStringLiteral("-b"));
            // Exact case keeps "-m" and "-M" apart: "-b128 -m96 -M160" gives 128, 96 and 160.
            minimumBitrate = numberAfter(p, QStringLiteral("-m"), true);
            maximumBitrate = numberAfter(p, QStringLiteral("-M"), true);
        } else if (found == ModeOggQuality) {
            quality = numberAfter(p, QStringLiteral("-q"), false, &qualityGiven);
        }
        break;
    case 6: // FLAC: the compression level
        p.rewind();
        // "-8" gives 8. It holds no mode marker, so the mode becomes ModeNone and BuildOptions
        // goes by bitrate alone for this format.
        p.skipPast(QStringLiteral("-"));
        p.skipBlanks();
        bitrate = p.readUpToBlank().toInt();
        break;
    default:
        break;
    }
    mode = found;
}

QString CEncoderParams::BuildOptions(int format) const
{
    QString text;
    switch (format) {
    case 1:
        if (mode == ModePreset) {
            // Only the presets offered; any other number has no text.
            if (quality == PresetStandard)
                text = QStringLiteral("--preset standard");
            else if (quality == PresetMedium)
                text = QStringLiteral("--preset medium");
        } else if (mode == ModeAverage) {
            text = part("--abr %1", bitrate);
        } else if (mode == ModeConstant) {
            text = bitrate < 1 ? QStringLiteral("--cbr") : part("--cbr -b%1", bitrate);
        } else if (mode == ModeVariable) {
            // Quality 0 is written only with qualityGiven set: a parsed "-V0" comes back as
            // "--vbr-new -V0", while an unset quality gives just "--vbr-new".
            text = quality < 1 && !(qualityGiven && quality == 0) ? QStringLiteral("--vbr-new")
                                                                  : part("--vbr-new -V%1", quality);
            // Minimum and maximum bitrate of the variable mode, so they read back.
            if (bitrate != 0)
                text += part(" -b%1", bitrate);
            if (maximumBitrate != 0)
                text += part(" -B%1", maximumBitrate);
        }
        break;
    case 2:
        if (mode != ModeConstant && mode != ModeVariable)
            break;
        if (mode == ModeConstant) {
            text = QStringLiteral("--cbr");
            if (bitrate != 0)
                text += part(" -b%1", bitrate);
        } else {
            // The variable mode's number is its quality, read back from "-q".
            text = QStringLiteral("--vbr");
            if (quality != 0 || qualityGiven)
                text += part(" -q%1", quality);
        }
        // Each added piece starts with a blank, because parsing ends a number there. Bitrate 128,
        // rate 44100 and 2 channels in constant mode give "--cbr -b128 -s44100 -c2".
        if (sampleRate != 0)
            text += part(" -s%1", sampleRate);
        if (channels != 0)
            text += part(" -c%1", channels);
        break;
    case 3:
        text = bitrate != 0 ? part("--cbr %1", bitrate) : QStringLiteral("--cbr");
        break;
    case 4:
        if (mode == ModeOggBitrate) {
            // A constant rate is the managed one: the same number three
            // times. No bitrate at all leaves the encoder its own default
            // rather than asking it for 0 kbit/s.
            QStringList parts;
            if (bitrate > 0)
                parts << part("-b%1", bitrate);
            if (minimumBitrate > 0)
                parts << part("-m%1", minimumBitrate);
            if (maximumBitrate > 0)
                parts << part("-M%1", maximumBitrate);
            text = parts.join(QLatin1Char(' '));
        } else if (mode == ModeOggQuality) {
            // Unlike the bitrates above, a quality of 0 is written too, as "-q0".
            text = part("-q%1", quality);
        }
        break;
    case 6:
        if (bitrate > 0)
            text = part("-%1", bitrate);
        break;
    default:
        break;
    }
    return text;
}

} // namespace BASS
