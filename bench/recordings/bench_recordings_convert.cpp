// bench_recordings_convert [runs]
//
// What converting a recording costs: a 10-minute stereo 44.1 kHz MP3 made
// with ffmpeg, converted to OGG by the conversion dialog (the engine decodes
// it, its recorder feeds oggenc), against the two parts run alone one after
// the other: the engine's decode of the same file to 16-bit samples in a
// file, then oggenc on those samples with the options the recorder gives it.
// Wall-clock seconds of both and their ratio (goal: at most 1.15). The best
// of the runs counts (default 3).
#include "audiofixtures.h"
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
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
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

    double best = 1e9;
    double bestParts = 1e9;
    for (int run = 0; run < runs; ++run) {
        const double dialog = convertWithDialog(input);
        const double decode = decodeAlone(input, raw);
        const double encode = oggencAlone(raw, alone);
        if (dialog < 0 || decode < 0 || encode < 0) {
            std::fprintf(stderr, "run %d failed (dialog %.2f, decode %.2f, oggenc %.2f)\n", run, dialog, decode,
                         encode);
            return 1;
        }
        std::printf("run %d: dialog %.2f s; decode %.2f s + oggenc %.2f s\n", run, dialog, decode, encode);
        best = std::min(best, dialog);
        bestParts = std::min(bestParts, decode + encode);
    }
    std::printf("10-minute MP3 to OGG: dialog %.2f s, decode plus oggenc alone %.2f s\n", best, bestParts);
    std::printf("ratio %.3f (goal <= 1.15)\n", best / bestParts);
    return 0;
}
