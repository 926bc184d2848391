// The main window and the audio layer: building the window loads nothing of
// the layer or of FFmpeg; the layer is loaded at the first turn of the event
// loop, while the one-second wait before the sound system still runs.
#include "mainwindow/vantrelo.h"
#include "loadedlibraries.h"
#include "settingsfixture.h"

#include <QTimer>
#include <QtTest>


using TestSupport::loadedLibraryCount;

class TestVantreloAudioLayer : public QObject
{
    Q_OBJECT

private slots:
    void loadedWhileTheWindowWaits()
    {
        SettingsFixture settings;
        QCOMPARE(loadedLibraryCount("/libplatform_audio.so"), 0);
        Vantrelo::holdDeferredStart(false);
        Vantrelo window;
        auto *wait = window.findChild<QTimer *>(QStringLiteral("deferredStartTimer"));
        QVERIFY(wait);
        QVERIFY(wait->isActive());
        // Built: the volume and the sound options are set, nothing loaded.
        QCOMPARE(loadedLibraryCount("/libplatform_audio.so"), 0);
        QCOMPARE(loadedLibraryCount("/libavcodec.so"), 0);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(loadedLibraryCount("/libplatform_audio.so"), 1, 5000);
        QVERIFY(loadedLibraryCount("/libavcodec.so") >= 1);
        // Still inside the wait: the sound system starts later.
        QVERIFY(wait->isActive());
        wait->stop();
    }
};

QTEST_MAIN(TestVantreloAudioLayer)
#include "tst_vantreloaudiolayer.moc"
