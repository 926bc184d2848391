// bench_recordings_convert [runs]
//
// What converting a recording costs: a 10-minute stereo 44.1 kHz MP3 made
// with ffmpeg, converted to OGG by the conversion dialog (the engine decodes
// it, its recorder feeds oggenc), against the two parts run alone one after
// the other: the engine's decode of the same file to 16-bit samples in a
// file, then oggenc on those samples with the options the recorder gives it.
// Wall-clock seconds of both, in this process (oggenc a child waited for);
// the sides alternate over the runs (default 5) and the per-round ratios,
// their minimum and median (goal: at most 1.15) and the ratio of the summed
// times are printed.
#include "audiofixtures.h"
#include "benchrounds.h"
#include "audio/bass.h"
#include "streams/appstream.h"
#include "recordings/saveaudiofiledlg.h"
#include "settingsfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double AudioSeconds = 600.0;

double convertWithDialog(const QString &input)
{
    QFile::remove(QFileInfo(input).path() + QStringLiteral("/") + QFileInfo(input).completeBaseName()
                  + QStringLiteral(".ogg"));
    SaveAudioFileDlg dialog;
    dialog.addFiles({input});
    dialog.typeList()->setCurrentIndex(dialog.typeList()->findText(QStringLiteral("OGG")));
    QElapsedTimer clock;
    clock.start();
    dialog.slot_Start();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (dialog.fileList()->topLevelItem(0)->text(SaveAudioFileDlg::StatusColumn) != QLatin1String("Converted"))
        return -1;
    return seconds;
}

// The engine's decode alone: 16-bit samples into a file, as the recorder
// hands them to the encoder. Returns seconds, -1 on failure.
double decodeAlone(const QString &input, const QString &raw)
{
    QElapsedTimer clock;
    clock.start();
    AppStream stream;
    if (!stream.OpenDecodeFile(input))
        return -1;
    QFile out(raw);
    if (!out.open(QIODevice::WriteOnly))
        return -1;
    std::vector<float> block(16 * 1024);
    std::vector<qint16> samples(block.size());
    for (;;) {
        const DWORD got = stream.ChannelGetData(block.data(), DWORD(block.size() * 4) | BASS_DATA_FLOAT);
        if (got == DWORD(-1) || got == 0)
            break;
        const size_t n = got / 4;
        for (size_t i = 0; i < n; ++i)
            samples[i] = qint16(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f);
        out.write(reinterpret_cast<const char *>(samples.data()), qint64(n * 2));
    }
    out.close();
    stream.stop(false);
    return double(clock.nsecsElapsed()) / 1e9;
}

double oggencAlone(const QString &raw, const QString &output)
{
    QElapsedTimer clock;
    clock.start();
    QProcess oggenc;
    oggenc.start(QStringLiteral("oggenc"), {QStringLiteral("-Q"), QStringLiteral("-r"), QStringLiteral("-B16"),
                                            QStringLiteral("-C2"), QStringLiteral("-R44100"), QStringLiteral("-q5"),
                                            QStringLiteral("-o"), output, raw});
    if (!oggenc.waitForFinished(-1) || oggenc.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    SettingsFixture settings;
    const QString source = AudioFixtures::sine(QStringLiteral("mp3"), AudioSeconds);
    if (source.isEmpty()) {
        std::fprintf(stderr, "ffmpeg could not make the 10-minute MP3\n");
        return 1;
    }
    QTemporaryDir work;
    const QString input = work.filePath(QStringLiteral("recording.mp3"));
    QFile::copy(source, input);
    const QString raw = work.filePath(QStringLiteral("decoded.raw"));
    const QString alone = work.filePath(QStringLiteral("alone.ogg"));

    bool failed = false;
    const BenchRounds::Ratios r = BenchRounds::alternate(
        runs,
        [&] {
            const double dialog = convertWithDialog(input);
            failed = failed || dialog < 0;
            std::printf("  dialog %.2f s\n", dialog);
            return dialog;
        },
        [&] {
            const double decode = decodeAlone(input, raw);
            const double encode = oggencAlone(raw, alone);
            failed = failed || decode < 0 || encode < 0;
            std::printf("  decode %.2f s + oggenc %.2f s\n", decode, encode);
            return decode < 0 || encode < 0 ? -1 : decode + encode;
        });
    if (failed) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    BenchRounds::report("10-minute MP3 to OGG: dialog / decode plus oggenc alone", r, 1.15);
    return 0;
}
