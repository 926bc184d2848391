#pragma once

#include "cencoderparams.h"

#include <audio/bass.h>

#include <QString>
#include <QStringList>

namespace BASS {

// The command lines of the encoder programs that recordings are re-encoded
// with, and the sample format they are fed. A command line is the program
// followed by its options; it is split into an argument list (a double-quoted
// part is one argument) and the program is started directly, never through a
// shell.
class EncoderCommand
{
public:
    // Program name of a recording format; empty for formats without one.
    // Formats 3 and 8 (AAC) are encoded inside the audio layer, which takes
    // these two names as its own.
    static QString programName(int format);
    // Whether the format's encoder runs inside the audio layer (no program).
    static bool isBuiltIn(int format) { return format == 3 || format == 8; }
    // The flags of BASS_Encode_Start (BASS_WMA_EncodeOpenFile for format 2).
    static DWORD flags(int format);
    // Bits of one sample on the OGG encoder's raw input, as the flags deliver them.
    static int oggRawBits();

    // Options of each program. Rates are in Hz; a rate of 0 counts as 44100
    // and a channel count of 0 as 2.
    // MP3: the stored options, else from recordBitrate (1-9 a VBR quality,
    // 32-320 a constant bitrate; anything else above 9 becomes 128 and is
    // written back).
    static QString mp3Options(const QString &stored, int &recordBitrate, int rate, int channels);
    static QString aacOptions(const QString &stored, int rate, int channels);
    static QString aacPlusOptions(const CEncoderParams &params, int rate, int channels);
    // streamBitrate: the station stream's bitrate in kbps, 0 when unknown.
    static QString oggOptions(const QString &stored, int streamBitrate, int rate, int channels,
                              int rawBits = oggRawBits());
    static QString flacOptions(const QString &stored, int rate, int channels);

    // Program and options joined by one blank; a program path with blanks is quoted.
    static QString commandLine(const QString &program, const QString &options);
    // Splits a command line at blanks and tabs; double quotes group (and are
    // removed), "" is an empty argument. Nothing else is special.
    static QStringList splitArguments(const QString &commandLine);
};

} // namespace BASS
