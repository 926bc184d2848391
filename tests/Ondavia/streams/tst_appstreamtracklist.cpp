// The track list of an open stream on the no-sound device: an artist's top
// tracks from the loopback Last.fm route, each played from the file the
// fake audio-file search finds for it (a loopback MP3); results that do not
// name both the artist and the title connect nothing; records handed to the
// list play one after another; a found file becomes the stream's station.
#include "audiofixtures.h"
#include "fakeappstream.h"
#include "fakemusicservices.h"
#include "fakestationservice.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "streams/lastfmtracks.h"
#include "settingsfixture.h"
#include "station.h"
#include "stringhash.h"
#include "trackinfo.h"
#include "webserviceconfig.h"

#include <QFile>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using TestSupport::FakeMusicServices;
using TestSupport::FakeStationService;

namespace {

TrackEntry entry(const QString &artist, const QString &title)
{
    TrackEntry track;
    track.artist.name = artist;
    track.name = title;
    return track;
}

} // namespace

class TestAppStreamTrackList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void unnamedResultsConnectNothing_data();
    void unnamedResultsConnectNothing();
    void topTracksPlayOneAfterAnother();
    void recordsPlayInTheirOrder();
    void foundFileBecomesTheStation();
    void missingFileIsAsked();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    std::unique_ptr<FakeMusicServices> m_music;
    std::unique_ptr<QT_EXT::ScopedMessageBoxAnswers> m_boxes;
    BASS::WebServiceConfig m_savedConfig;
    QByteArray m_mp3;
    bool m_audio = false;
};

void TestAppStreamTrackList::initTestCase()
{
    m_audio = AudioFixtures::ffmpegAvailable();
    if (!m_audio)
        return;
    QString error;
    QVERIFY2(startStreamEngine(&error), qPrintable(error));
    QFile file(AudioFixtures::sine(QStringLiteral("mp3"), 3.0));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_mp3 = file.readAll();
}

void TestAppStreamTrackList::init()
{
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    m_service = std::make_unique<FakeStationService>();
    QVERIFY(m_service->listen());
    m_service->applyTo(BASS::WebServiceConfig::global());
    BASS::WebServiceConfig::global().lastFmApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    m_music = std::make_unique<FakeMusicServices>();
    // The engine reads the file on this thread while it connects.
    m_music->server().setOwnThread(true);
    m_music->serveFile(QStringLiteral("tide.mp3"), m_mp3);
    m_music->serveFile(QStringLiteral("dusk.mp3"), m_mp3);
    QVERIFY(m_music->listen());
    m_music->applyTo(m_settings->settings());
    LastFMTracks::storeAudioSearchAccounts(FakeMusicServices::accountsText());
    m_service->answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod(QStringLiteral("artist.gettoptracks")),
                      FakeStationService::xmlReply(FakeMusicServices::artistTopTracksXml(QStringLiteral("Lanterns"),
                                                                                          {"Tide", "Dusk"})));
    m_boxes = std::make_unique<QT_EXT::ScopedMessageBoxAnswers>(QT_EXT::MsgOk);
}

void TestAppStreamTrackList::cleanup()
{
    m_boxes.reset();
    m_music.reset();
    m_service.reset();
    m_settings.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
}

void TestAppStreamTrackList::unnamedResultsConnectNothing_data()
{
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");
    QTest::newRow("another title") << "Lanterns" << "Shore";
    QTest::newRow("another artist") << "Harbour" << "Tide";
    QTest::newRow("no artist") << "" << "Tide";
    QTest::newRow("no title") << "Lanterns" << "";
}

void TestAppStreamTrackList::unnamedResultsConnectNothing()
{
    QFETCH(QString, artist);
    QFETCH(QString, title);
    m_music->setFiles({{artist, title, m_music->url("/audio/tide.mp3"), 187}});
    FakeAppStream stream;
    const TrackEntry track = entry(QStringLiteral("Lanterns"), QStringLiteral("Tide"));
    QVERIFY(!stream.playTrack(&track));
    QCOMPARE(m_music->signedSearches(), 1);
    QCOMPARE(stream.GetStreamHandle(), DWORD(0));
    QVERIFY(stream.GetConnectURL().isEmpty());
    // Files were found, only not this track's: no message of any kind.
    QCOMPARE(m_boxes->count(), 0);
    QVERIFY(stream.statusText() != QStringLiteral("Failed to find track!"));

    // Nothing found at all is said on the status line.
    m_music->setFiles({});
    QVERIFY(!stream.playTrack(&track));
    QCOMPARE(stream.statusText(), QStringLiteral("Failed to find track!"));
    QCOMPARE(m_boxes->count(), 0);
}

void TestAppStreamTrackList::topTracksPlayOneAfterAnother()
{
    if (!m_audio)
        QSKIP("ffmpeg is needed for the loopback songs");
    // The files name the track in other letters: the names are compared
    // without case, and the file's own names are shown.
    m_music->setFilesForQuery(QStringLiteral("Lanterns Tide"),
                              {{"Lanterns", "Shore", m_music->url("/audio/dusk.mp3"), 100},
                               {"LANTERNS", "tide", m_music->url("/audio/tide.mp3"), 187}});
    m_music->setFilesForQuery(QStringLiteral("Lanterns Dusk"),
                              {{"Lanterns", "Dusk", m_music->url("/audio/dusk.mp3"), 200}});
    FakeAppStream stream;
    QVERIFY(!stream.isTrackList());
    QVERIFY(stream.searchArtistTopTracks(QStringLiteral("Lanterns")));
    QVERIFY(stream.isTrackList());

    QVERIFY(stream.playTrackAt(0));
    QVERIFY(stream.GetStreamHandle() != 0);
    QCOMPARE(stream.GetConnectURL(), m_music->url("/audio/tide.mp3"));
    QCOMPARE(stream.GetCurrentSong().artist(), QStringLiteral("LANTERNS"));
    QCOMPARE(stream.GetCurrentSong().title(), QStringLiteral("tide"));

    QVERIFY(stream.playNextTrack());
    QCOMPARE(stream.GetConnectURL(), m_music->url("/audio/dusk.mp3"));
    QCOMPARE(stream.GetCurrentSong().artistTitle(), QStringLiteral("Lanterns - Dusk"));
    // The end of the list: nothing more to play, the last track stays current.
    QVERIFY(!stream.playNextTrack());
    QCOMPARE(stream.trackList()->currentIndex(), 1);

    // A stop keeps the list for the next track; a reset empties it.
    stream.stop(false);
    QVERIFY(stream.isTrackList());
    stream.Reset();
    QVERIFY(!stream.isTrackList());
}

void TestAppStreamTrackList::recordsPlayInTheirOrder()
{
    // Records handed to the list (a wish list) all carry the same rank:
    // each skip still moves on to the next one.
    QMap<QString, QSharedPointer<BASS::TrackInfo>> records;
    for (const char *name : {"A - One", "B - Two", "C - Three"}) {
        auto record = QSharedPointer<BASS::TrackInfo>::create();
        record->setName(QString::fromLatin1(name));
        records.insert(QString::fromLatin1(name), record);
    }
    FakeAppStream stream;
    LastFMTracks *list = stream.trackList();
    list->loadTrackInfos(records, nullptr);
    QVERIFY(stream.isTrackList());
    QVERIFY(list->trackAt(0));
    QStringList searched;
    for (int step = 0; step < 3; ++step) {
        stream.playNextTrack();
        const auto requests = m_music->requestsTo("/api.php");
        searched << (requests.isEmpty() ? QString()
                                        : QUrlQuery(QString::fromUtf8(requests.last().query))
                                              .queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded));
    }
    QCOMPARE(searched, (QStringList{"B Two", "C Three", "C Three"}));
    QCOMPARE(list->currentIndex(), 2);
}

void TestAppStreamTrackList::foundFileBecomesTheStation()
{
    const QString url = m_music->url("/audio/tide.mp3");
    m_music->setFiles({{"Lanterns", "Tide", url, 187}});
    FakeAppStream stream;
    const TrackEntry track = entry(QStringLiteral("Lanterns"), QStringLiteral("Tide"));
    const TrackFileEntry *file = stream.playTrackFileSearch(&track);
    QVERIFY(file);
    QCOMPARE(file->url, url);
    // Made the stream's station, not connected.
    QCOMPARE(stream.GetStreamHandle(), DWORD(0));
    BASS::Station &station = stream.GetStation();
    QCOMPARE(station.stationID(), makeIdFromUrl(url));
    QCOMPARE(station.name(), QStringLiteral("Lanterns Tracks"));
    QCOMPARE(station.country(), QStringLiteral("UK"));
    QCOMPARE(station.currentStream().url(), url);
    QCOMPARE(m_boxes->count(), 0);
}

void TestAppStreamTrackList::missingFileIsAsked()
{
    m_music->setFiles({});
    FakeAppStream stream;
    const TrackEntry track = entry(QStringLiteral("Lanterns"), QStringLiteral("Tide"));
    QVERIFY(!stream.playTrackFileSearch(&track));
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().kind, QT_EXT::MessageBoxRequest::Question);
    QCOMPARE(m_boxes->last().text, QStringLiteral("Track not found for Tide"));
    // Files of other tracks: no station, and no question.
    m_music->setFiles({{"Lanterns", "Shore", m_music->url("/audio/tide.mp3"), 100}});
    QVERIFY(!stream.playTrackFileSearch(&track));
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(stream.GetStation().currentStream().url().isEmpty());
}

QTEST_MAIN(TestAppStreamTrackList)
#include "tst_appstreamtracklist.moc"
