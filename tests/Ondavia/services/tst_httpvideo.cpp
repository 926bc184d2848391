// One video fetched from the loopback video site: its title made fit for a
// file name, an id that is not an id refused before anything is fetched, no
// progress before the first byte, an error page or an error status leaving
// no file (and an earlier download untouched), and a paused download going
// on from where it stopped into a whole file.
#include "fakevideosite.h"
#include "messageboxes.h"
#include "services/httpvideo.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using TestSupport::FakeVideoSite;

namespace {

// Byte i is 'a' + i % 26, so byte 0 is 'a', byte 25 is 'z' and byte 26 is 'a' again. A resumed
// download that skips or repeats a few bytes therefore no longer matches.
QByteArray videoBytes(int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; i < size; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

// Gives an empty array if the file can't be opened, so a missing file fails the comparison with
// the expected bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests follow the order a caller has to keep: start() fetches the information and fills the
// record, then startDownload() takes that record with its address and file. The end is reported by
// signal_DownloadFinished, whose second argument is true on failure and whose third is true on a
// pause.
class TestHttpVideo : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeVideoSite> m_site;

    // The record of a video the site knows, with its information fetched.
    bool fetched(HttpVideo &video, const QString &id)
    {
        return video.start(id) && video.video().videoId == id;
    }

private slots:
    void init()
    {
        QVERIFY(TestSupport::startVideoSite(m_settings, m_site));
    }
    void cleanup()
    {
        // The site goes before the settings, so it is never left running without them.
        m_site.reset();
        m_settings.reset();
    }

    void titleBecomesTheFileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("shownTitle");
        // The entities are decoded first. The double quotes then become single ones, since Windows
        // allows no double quote in a file name, while "&" may stay. The id and ".mp4" are added
        // to the file name only, not to the title shown.
        QTest::newRow("entities") << "Alpha &quot;Live&quot; &amp; more" << "Alpha 'Live' & more_abc.mp4"
                                  << "Alpha 'Live' & more";
        // A slash would split the name into folders and a colon is not allowed in Windows file
        // names, so each becomes "-".
        QTest::newRow("slash and colon") << "AC/DC: Back" << "AC-DC- Back_abc.mp4" << "AC-DC- Back";
        // With no title the id takes its place, which is why it appears twice in the file name.
        QTest::newRow("no title") << "" << "abc_abc.mp4" << "abc";
    }
    void titleBecomesTheFileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        QFETCH(QString, shownTitle);
        m_site->setVideo(QStringLiteral("abc"), title, videoBytes(2048));
        HttpVideo video;
        QVERIFY(fetched(video, QStringLiteral("abc")));
        QCOMPARE(QFileInfo(video.video().file).fileName(), fileName);
        // Both sides are made absolute, so it doesn't matter how the folder is written in the
        // settings.
        QCOMPARE(QFileInfo(video.video().file).absolutePath(),
                 QFileInfo(AppSettings::instance().GetVideoRecordingsFolder()).absoluteFilePath());
        QCOMPARE(video.video().title, shownTitle);
        QCOMPARE(video.video().thumbnailUrl, m_site->baseUrl() + QStringLiteral("/vi/abc/hqdefault.jpg"));
        QCOMPARE(video.video().status, 1);
    }

    void unknownOrForeignIdsFetchNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("requests");
        // Ids with characters such as "/" or "&" and the empty id are refused before any request.
        // "zzz" has a valid form, so it takes one request to learn that the site doesn't know it.
        QTest::newRow("path") << "../x" << 0;
        QTest::newRow("query") << "abc&fmt=1" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("unknown") << "zzz" << 1;
    }
    void unknownOrForeignIdsFetchNothing()
    {
        QFETCH(QString, id);
        QFETCH(int, requests);
        // Answers a message box shown for a refused video, so the test doesn't stop at it.
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        HttpVideo video;
        QVERIFY(!video.start(id));
        QVERIFY(video.video().videoId.isEmpty());
        QCOMPARE(m_site->http().requestCount(), requests);
        // The record is filled by hand with a usable file and address, so only its id can be the
        // reason for refusal. startDownload() has to check the id itself and not rely on start();
        // it returns 0 when nothing was begun.
        DownloadVideo record;
        record.videoId = id;
        record.file = AppSettings::instance().GetVideoRecordingsFolder() + QStringLiteral("/x.mp4");
        record.url = m_site->baseUrl() + QStringLiteral("/get_video?video_id=abc");
        // Only for ids of a wrong form: "zzz" is well formed and would not be refused here.
        if (requests == 0)
            QCOMPARE(video.startDownload(record, nullptr, 0), 0);
    }

    void downloadReportsProgressOnlyAfterTheFirstByte()
    {
        m_site->setVideo(QStringLiteral("abc"), QStringLiteral("Alpha"), videoBytes(6000));
        m_site->setDownloadPace(1000, 300, 1300);
        HttpVideo video;
        QVERIFY(fetched(video, QStringLiteral("abc")));
        QSignalSpy progress(&video, &HttpVideo::signal_DownloadProgress);
        QSignalSpy finished(&video, &HttpVideo::signal_DownloadFinished);
        // Only the address of this variable matters. It travels through the download as user data
        // and must come back unchanged in the progress report.
        int row = 7;
        QVERIFY(video.startDownload(video.video(), &row, 0) > 0);
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.first().at(1).toBool(), false);
        QCOMPARE(fileBytes(video.video().file), videoBytes(6000));
        // The data is gathered in a part file next to the final name; after a success only the
        // final file may remain.
        QVERIFY(!QFileInfo::exists(HttpVideo::partFile(video.video().file)));
        QVERIFY(!progress.isEmpty());
        const auto first = progress.first().first().value<HttpVideo::Progress>();
        // A report without any bytes must not be sent, so even the first one has a count above 0.
        QVERIFY(first.receivedBytes > 0);
        QCOMPARE(first.seconds, 1);
        QCOMPARE(first.userData, static_cast<void *>(&row));
    }

    void failedDownloadsLeaveNoFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("size");
        // The bytes have the same pattern as a good video and the status is 200, so it is the
        // small size of 600 that marks this as an error page.
        QTest::newRow("error page with success") << 200 << 600;
        QTest::newRow("not found") << 404 << 4096;
    }
    void failedDownloadsLeaveNoFile()
    {
        QFETCH(int, status);
        QFETCH(int, size);
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        m_site->setVideo(QStringLiteral("abc"), QStringLiteral("Alpha"), videoBytes(size));
        HttpVideo video;
        QVERIFY(fetched(video, QStringLiteral("abc")));
        // Set only after the information was fetched, so that start() succeeds and just the
        // download itself fails.
        if (status != 200)
            m_site->setStatus("/get_video", status);
        // A download of the same video finished earlier stays as it was.
        QFile earlier(video.video().file);
        // Written to the very path the new download is meant for. If the old text is still there
        // at the end, the failed download neither replaced nor removed it.
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier download");
        earlier.close();
        QSignalSpy finished(&video, &HttpVideo::signal_DownloadFinished);
        QVERIFY(video.startDownload(video.video(), nullptr, 0) > 0);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(1).toBool(), true);
        QCOMPARE(fileBytes(video.video().file), QByteArray("an earlier download"));
        QVERIFY(!QFileInfo::exists(HttpVideo::partFile(video.video().file)));
    }

    void pausedDownloadGoesOnFromItsByte()
    {
        const QByteArray bytes = videoBytes(12000);
        m_site->setVideo(QStringLiteral("abc"), QStringLiteral("Alpha"), bytes);
        // Slow enough for the pause to fall in the middle of the 12000 bytes.
        m_site->setDownloadPace(500, 100);
        HttpVideo video;
        QVERIFY(fetched(video, QStringLiteral("abc")));
        QSignalSpy finished(&video, &HttpVideo::signal_DownloadFinished);
        QSignalSpy progress(&video, &HttpVideo::signal_DownloadProgress);
        QVERIFY(video.startDownload(video.video(), nullptr, 0) > 0);
        const QString part = HttpVideo::partFile(video.video().file);
        // Paused after the first second of data.
        QVERIFY(progress.wait(5000));
        video.cancel(true);
        QVERIFY(video.isPaused());
        // Checked without running the event loop in between, so the finished signal has to be sent
        // within cancel() itself.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(2).toBool(), true);
        // The final name must not appear before the download is whole, or half a video could be
        // taken for a finished one.
        QVERIFY(!QFileInfo::exists(video.video().file));
        // The size of the part file is the offset to go on from. It has to lie strictly between 0
        // and 12000: at 0 there would be nothing to resume, and at 12000 nothing left to fetch.
        const qint64 kept = QFileInfo(part).size();
        QVERIFY(kept > 0 && kept < bytes.size());

        m_site->setDownloadPace(0, 0);
        QVERIFY(video.startDownload(video.video(), nullptr, kept) > 0);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.last().at(1).toBool(), false);
        // The range is open at the end: with 3000 bytes kept it would be "bytes=3000-", asking for
        // bytes 3000 to 11999.
        QCOMPARE(m_site->ranges().last(), "bytes=" + QByteArray::number(kept) + "-");
        // Comparing the whole content shows that the new bytes were added to the kept ones at the
        // right place.
        QCOMPARE(fileBytes(video.video().file), bytes);
        QVERIFY(!video.isPaused());
    }
};

QTEST_MAIN(TestHttpVideo)
#include "tst_httpvideo.moc"
