// The main window and the audio layer: building the window loads nothing of
// the layer or of FFmpeg; the layer is loaded at the first turn of the event
// loop, while the one-second wait before the sound system still runs.
#include "mainwindow/vantrelo.h"
#include "settingsfixture.h"

#include <QTimer>
#include <QtTest>

#include <link.h>

#include <cstring>

namespace {

int loadedCount(const char *name)
{
    struct Search
    {
        const char *name;
        int found;
    } search{name, 0};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->name))
                ++s->found;
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

class TestVantreloAudioLayer : public QObject
{
    Q_OBJECT

private slots:
    void loadedWhileTheWindowWaits()
    {
        SettingsFixture settings;
        QCOMPARE(loadedCount("/libplatform_audio.so"), 0);
        Vantrelo::holdDeferredStart(false);
        Vantrelo window;
        auto *wait = window.findChild<QTimer *>(QStringLiteral("deferredStartTimer"));
        QVERIFY(wait);
        QVERIFY(wait->isActive());
        // Built: the volume and the sound options are set, nothing loaded.
        QCOMPARE(loadedCount("/libplatform_audio.so"), 0);
        QCOMPARE(loadedCount("/libavcodec.so"), 0);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(loadedCount("/libplatform_audio.so"), 1, 5000);
        QVERIFY(loadedCount("/libavcodec.so") >= 1);
        // Still inside the wait: the sound system starts later.
        QVERIFY(wait->isActive());
        wait->stop();
    }
};

QTEST_MAIN(TestVantreloAudioLayer)
#include "tst_vantreloaudiolayer.moc"
