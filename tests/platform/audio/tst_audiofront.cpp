// The audio layer as the programs link it: nothing of the layer (nor of
// FFmpeg) is loaded until the first call or an explicit load, which loads it
// once; calls then reach the layer itself: its version, its errors, a
// stream played on the no-sound device, a file's facts read by FFmpeg.
#include <QtTest>

#include "loadedlibraries.h"

#include "audio/audioapi.h"
#include "audio/audiofront.h"
#include "audio/bass.h"
#include "audio/layerconfig.h"

using TestSupport::loadedLibraryCount;

class TestAudioFront : public QObject
{
    Q_OBJECT
private slots:
    void nothingLoadedBeforeTheFirstCall()
    {
        QCOMPARE(loadedLibraryCount("/libplatform_audio.so"), 0);
        QCOMPARE(loadedLibraryCount("/libavcodec.so"), 0);
        QCOMPARE(loadedLibraryCount("/libavformat.so"), 0);
    }

    void theFirstCallLoadsTheLayerOnce()
    {
        // An unknown handle: the layer's own answer, its error code.
        QVERIFY(!BASS_StreamFree(0x7fffffff));
        QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_HANDLE));
        QCOMPARE(loadedLibraryCount("/libplatform_audio.so"), 1);
        QCOMPARE(loadedLibraryCount("/libavformat.so"), 1);
        ondaudio::loadAudioLayer();
        ondaudio::loadAudioLayer();
        QCOMPARE(loadedLibraryCount("/libplatform_audio.so"), 1);
        QCOMPARE(BASS_GetVersion() >> 16, DWORD(BASSVERSION));
    }

    void playsThroughTheLayer()
    {
        qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
        QVERIFY(ondaudio::forcedNoSound());
        QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One second of a 440 Hz tone, 16-bit mono at 8 kHz.
        const quint32 rate = 8000, samples = 8000;
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("RIFF", 4);
        out << quint32(36 + samples * 2);
        out.writeRawData("WAVEfmt ", 8);
        out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
        out.writeRawData("data", 4);
        out << quint32(samples * 2);
        for (quint32 i = 0; i < samples; ++i)
            out << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        file.write(data);
        file.close();

        const QByteArray name = QFile::encodeName(path);
        const HSTREAM stream = BASS_StreamCreateFile(FALSE, name.constData(), 0, 0, 0);
        QVERIFY2(stream, qPrintable(QString::number(BASS_ErrorGetCode())));
        QVERIFY(qAbs(BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE)) - 1.0) < 0.05);
        QVERIFY(BASS_ChannelPlay(stream, FALSE));
        QCOMPARE(BASS_ChannelIsActive(stream), DWORD(BASS_ACTIVE_PLAYING));
        QVERIFY(BASS_StreamFree(stream));

        const ondaudio::StreamFacts facts = ondaudio::probeStreamFacts(name.constData());
        QVERIFY(facts.opened);
        QCOMPARE(facts.duration, 1);
        QCOMPARE(facts.bitrate, 128);
        QVERIFY(!ondaudio::probeStreamFacts(QFile::encodeName(dir.filePath(QStringLiteral("none.wav"))).constData()).opened);
        QVERIFY(BASS_Free());
    }
};

QTEST_GUILESS_MAIN(TestAudioFront)
#include "tst_audiofront.moc"
