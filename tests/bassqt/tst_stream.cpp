// The engine stream: playlist and station downloads from the loopback HTTP
// fake, their signals and pending ids, play state, station id, levels; the
// Qt layer's metadata split and playlist lists as the engine runs them.
#include "fakehttpserver.h"
#include "stream.h"

#include <QSignalSpy>
#include <QtTest>

using BASS::Stream;
using TestSupport::FakeHttpServer;

namespace {

// Both entries are only compared as text in these tests and never connected to, so nothing has to
// listen on port 1.
const QByteArray kU1 = "http://127.0.0.1:1/one";
const QByteArray kU2 = "http://127.0.0.1:1/two";

// A snapshot taken inside the slot. The stream clears its ids once the signal has been handled, so
// reading them later from the test would give 0.
struct Finished
{
    int id = 0;
    QString text;
    int pendingPlaylist = 0; // the stream's ids while the signal runs
    int pendingStation = 0;
    bool downloading = false;
};

// Records each signal of a stream with the ids it had during the signal.
class Listener : public QObject
{
public:
    // The lambdas keep references to the stream and to the lists of this object. Each test
    // declares the stream first and the listener second, so the listener and its connections go
    // away before the stream does.
    explicit Listener(Stream &stream)
    {
        // A factory for slots: it binds one target list and returns the slot that fills it, so
        // both signals share the same recording code.
        const auto record = [&stream](QList<Finished> &into) {
            return [&stream, &into](Stream *from, int id, const QString &text) {
                // On a mismatch QCOMPARE returns from this lambda only. The signal is then not
                // recorded, and the test fails here as well as at its later counts.
                QCOMPARE(from, &stream);
                into.append({id, text, stream.playlistRequestId(), stream.stationRequestId(),
                             stream.IsDownloading()});
            };
        };
        connect(&stream, &Stream::sig_StreamReady, this, record(ready));
        connect(&stream, &Stream::sig_StreamError, this, record(errors));
    }
    QList<Finished> ready;
    QList<Finished> errors;
};

// The one address of the playlist a later download fetches.
const QByteArray kMarker = "http://127.0.0.1:1/marker";

// Downloads a later playlist and waits until something is handed on: it passes
// the same delays as the calls before it, so whatever those hand on comes
// first. True when the later playlist was the next thing handed on.
bool laterPlaylistIsNext(Stream &stream, FakeHttpServer &server, const Listener &listener)
{
    server.route("GET", "/marker.pls", FakeHttpServer::Reply::text(200, "[playlist]\r\nFile1=" + kMarker + "\r\n"));
    // Both lists are counted together, so a stray error shows up just as a stray playlist would.
    const int before = listener.ready.size() + listener.errors.size();
    stream.DownloadPlaylistFile(server.url("/marker.pls").toString());
    if (!QTest::qWaitFor([&] { return listener.ready.size() + listener.errors.size() > before; }, 5000))
        return false;
    // Exactly one new signal may have arrived, and the newest ready text must hold the marker
    // address. With 1 signal before, the total has to be 2; a leftover reply handed on first would
    // bring its own text and give false.
    return listener.ready.size() + listener.errors.size() == before + 1 && !listener.ready.isEmpty()
        && listener.ready.last().text.contains(QString::fromLatin1(kMarker));
}

} // namespace

// Runs each case on a fresh Stream against one shared HTTP fake. Most download cases attach a
// Listener and wait with the QTRY macros, which keep the event loop turning so that delays and
// replies can proceed. To show that something is not handed on, they request the marker playlist
// and check that it comes next, instead of sleeping for a fixed time.
class TestStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playlistDownloaded_data();
    void playlistDownloaded();
    void stationUrlAsUtf8AndPlaylistCodePage();
    void failedDownloadReportedAndCleared();
    void emptyBodyIsReady();
    void stopEventAndLateRepliesAreNoPlaylist();
    void abortAndResetForgetDownloads();
    void twoQuickRequestsKeepTheirUrls();
    void emptyUrlIsNoDownload();
    void stationIdAndPlayState();
    void levelsAndBitrateWithoutStream();
    void metaDataThroughEngine();
    void coverArtRelaysAndRelease();

private:
    // Shared by all tests, so routes and logged requests outlive the test that made them. A test
    // that compares the log has to call clearRequests() first.
    FakeHttpServer m_server;
};

void TestStream::initTestCase()
{
    // Set ahead of InitBass, so that the choice is in place when the audio engine starts.
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    BASS::CBass::InitBass(-1);
    QVERIFY(m_server.listen());
    m_server.route("GET", "/radio.pls",
                   FakeHttpServer::Reply::text(200, "[playlist]\r\nFile1=" + kU1 + "\r\nTitle1=One\r\nLength1=-1\r\nFile2="
                                                        + kU2 + "\r\nNumberOfEntries=2\r\n",
                                               "audio/x-scpls"));
    // The last entry, stream.mp3, has no scheme or host. The expected list holds just the two full
    // addresses, so the parser has to leave it out.
    m_server.route("GET", "/radio.m3u",
                   FakeHttpServer::Reply::text(200, "#EXTM3U\r\n#EXTINF:-1,One\r\n" + kU1 + "\r\n#EXTINF:-1,Two\r\n" + kU2
                                                        + "\r\nstream.mp3\r\n",
                                               "audio/x-mpegurl"));
    m_server.route("GET", "/radio.asx",
                   FakeHttpServer::Reply::text(200, "<asx version=\"3.0\">\r\n<entry>\r\n<ref href=\"" + kU1
                                                        + "\"/>\r\n</entry>\r\n<entry>\r\n<ref href=\"" + kU2
                                                        + "\"/>\r\n</entry>\r\n</asx>\r\n",
                                               "video/x-ms-asf"));
    m_server.route("GET", "/radio.smil",
                   FakeHttpServer::Reply::text(200, "<smil><body><audio media src=\"" + kU1
                                                        + "\"/><audio media src=\"" + kU2 + "\"/></body></smil>",
                                               "application/smil"));
}

void TestStream::playlistDownloaded_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("urls");
    // The lists are compared element by element, so the order of the entries counts as well as
    // their number.
    const QStringList both{QString::fromLatin1(kU1), QString::fromLatin1(kU2)};
    QTest::newRow("pls") << "/radio.pls" << both;
    QTest::newRow("m3u") << "/radio.m3u" << both;
    QTest::newRow("asx, each entry once") << "/radio.asx" << both;
    QTest::newRow("smil, first media only") << "/radio.smil" << QStringList{QString::fromLatin1(kU1)};
}

void TestStream::playlistDownloaded()
{
    QFETCH(QString, path);
    QFETCH(QStringList, urls);
    Stream stream;
    Listener listener(stream);
    const QString url = m_server.url(path).toString();
    // The .smil row is let through without the address check; its download is requested by the
    // test directly.
    QVERIFY(Stream::IsPlaylistURL(url) || path.endsWith(QLatin1String(".smil")));

    stream.DownloadPlaylistFile(url);
    QVERIFY(!stream.IsDownloading()); // starts after the delay
    QTRY_VERIFY(stream.IsDownloading());
    // Taken while the download runs, because the id is back to 0 once the reply has been handed
    // on.
    const int id = stream.playlistRequestId();
    QVERIFY(id > 0);
    // No play state was set, so the running download alone makes the stream busy.
    QVERIFY(stream.IsBusy());
    QTRY_COMPARE(listener.ready.size(), 1);
    QVERIFY(listener.errors.isEmpty());

    const Finished &got = listener.ready.first();
    QCOMPARE(got.id, id);
    QCOMPARE(got.pendingPlaylist, id); // still comparable during the signal
    QVERIFY(!stream.IsDownloading());
    QCOMPARE(stream.playlistRequestId(), 0);

    // The stream hands on plain text and does not parse it. The receiver picks the parser, here by
    // the ending of the path, and the List variants store their result in the stream's own
    // playlistURLs().
    if (path.endsWith(QLatin1String(".pls")))
        stream.ParsePLSList(got.text);
    else if (path.endsWith(QLatin1String(".m3u")))
        stream.ParseM3UList(got.text);
    else if (path.endsWith(QLatin1String(".asx")))
        stream.ParseASXList(got.text);
    else
        stream.ParseSMILList(got.text);
    QCOMPARE(stream.playlistURLs(), urls);

    QStringList own;
    stream.ParsePLS(got.text, own);
    stream.Reset();
    QVERIFY(stream.playlistURLs().isEmpty());
}

void TestStream::stationUrlAsUtf8AndPlaylistCodePage()
{
    // The same word is sent in two encodings: the station reply has é as the two UTF-8 bytes C3
    // A9, the playlist as the single byte E9, which is not valid UTF-8 there. Both must arrive as
    // the same letter, so the two kinds of download need different decoding.
    m_server.route("GET", "/station", FakeHttpServer::Reply::text(200, "Caf\xc3\xa9 " + kU1));
    m_server.route("GET", "/latin.m3u", FakeHttpServer::Reply::text(200, "Caf\xe9\r\n" + kU1 + "\r\n"));
    Stream stream;
    Listener listener(stream);
    stream.DownloadStationURL(m_server.url("/station").toString());
    QTRY_COMPARE(listener.ready.size(), 1);
    QVERIFY(listener.ready.first().pendingStation > 0);
    // Station and playlist downloads have separate ids; a station reply leaves the playlist id at
    // 0.
    QCOMPARE(listener.ready.first().pendingPlaylist, 0);
    QCOMPARE(listener.ready.first().text, QString::fromUtf8("Caf\xc3\xa9 ") + QString::fromLatin1(kU1));
    QCOMPARE(stream.stationRequestId(), 0);

    stream.DownloadPlaylistFile(m_server.url("/latin.m3u").toString());
    QTRY_COMPARE(listener.ready.size(), 2);
    QVERIFY(listener.ready.last().text.startsWith(QString::fromUtf8("Caf\xc3\xa9\r\n")));
}

void TestStream::failedDownloadReportedAndCleared()
{
    Stream stream;
    Listener listener(stream);
    // No route is registered for this path, so the fake answers with an error status.
    stream.DownloadPlaylistFile(m_server.url("/missing.pls").toString());
    QTRY_COMPARE(listener.errors.size(), 1);
    QVERIFY(listener.ready.isEmpty());
    const Finished &got = listener.errors.first();
    QVERIFY(got.id > 0);
    QCOMPARE(got.pendingPlaylist, got.id);
    // The wording is left open: either the status number or the phrase in any letter case will do.
    QVERIFY(got.text.contains(QLatin1String("404")) || got.text.contains(QLatin1String("not found"), Qt::CaseInsensitive));
    QCOMPARE(stream.downloadErrorText(), got.text);
    QVERIFY(!stream.IsDownloading());

    // A refused connection is an error as well.
    stream.DownloadPlaylistFile(QStringLiteral("http://127.0.0.1:1/radio.pls"));
    // The count goes from 1 to 2 on the same stream, which shows that a failed download leaves it
    // able to start and report another.
    QTRY_COMPARE(listener.errors.size(), 2);
    QVERIFY(!listener.errors.last().text.isEmpty());
    QVERIFY(!stream.IsDownloading());
}

// A successful reply without a body is reported as ready, not as an error, so whoever handles
// sig_StreamReady must expect an empty text.
void TestStream::emptyBodyIsReady()
{
    m_server.route("GET", "/empty.pls", FakeHttpServer::Reply::text(200, QByteArray()));
    Stream stream;
    Listener listener(stream);
    stream.DownloadPlaylistFile(m_server.url("/empty.pls").toString());
    QTRY_COMPARE(listener.ready.size(), 1);
    QVERIFY(listener.ready.first().text.isEmpty());
    QVERIFY(listener.errors.isEmpty());
}

void TestStream::stopEventAndLateRepliesAreNoPlaylist()
{
    // The reply is itself a valid playlist, with kU2 in it. If it were taken for the download, the
    // text check for kU1 below would notice.
    m_server.route("GET", "/stop", FakeHttpServer::Reply::text(200, "[playlist]\r\nFile1=" + kU2 + "\r\n"));
    Stream stream;
    Listener listener(stream);
    // The finish is watched on the client itself, since the stream emits no signal of its own for
    // a stop event.
    QSignalSpy eventDone(&stream.eventClient(), &QT_EXT::QHttpExt::sig_Finished);
    const int stopId = stream.sendStopEvent(m_server.url("/stop").toString());
    QVERIFY(stopId > 0);
    QVERIFY(eventDone.wait());
    // Same id counter start on both clients: the stop event must not pass
    // for the playlist download that got the same number.
    stream.DownloadPlaylistFile(m_server.url("/radio.pls").toString());
    QTRY_COMPARE(listener.ready.size(), 1);
    QVERIFY(laterPlaylistIsNext(stream, m_server, listener));
    QCOMPARE(listener.ready.size(), 2);
    QVERIFY(listener.ready.first().text.contains(QString::fromLatin1(kU1)));

    // A reply nobody waits for any more (its id was replaced) is dropped.
    QSignalSpy stationDone(&stream.stationClient(), &QT_EXT::QHttpExt::sig_Finished);
    // GetURLs sends at once through the station client and returns the id to the caller, without
    // making it the id the stream waits for.
    const int stray = stream.GetURLs(m_server.url("/radio.m3u").toString());
    QVERIFY(stray > 0);
    QVERIFY(stationDone.wait());
    QVERIFY(laterPlaylistIsNext(stream, m_server, listener));
    // The three are radio.pls and the marker twice; the stray m3u reply added nothing.
    QCOMPARE(listener.ready.size(), 3);
    QVERIFY(listener.errors.isEmpty());
}

void TestStream::abortAndResetForgetDownloads()
{
    m_server.silent("/hang.pls");
    Stream stream;
    Listener listener(stream);
    stream.DownloadPlaylistFile(m_server.url("/hang.pls").toString());
    // Reset() has to meet a download that has really started, not one still waiting for its delay.
    QTRY_VERIFY(stream.IsDownloading());
    QVERIFY(m_server.waitForRequests(1));
    stream.SetPlayState(Stream::PlayStateDownloading);
    stream.SetPlaylistURLs({QString::fromLatin1(kU1)});
    stream.Reset();
    QVERIFY(!stream.IsDownloading());
    QCOMPARE(stream.GetPlayState(), int(Stream::PlayStateStopped));
    QVERIFY(stream.playlistURLs().isEmpty());
    // A later download is the first thing handed on.
    QVERIFY(laterPlaylistIsNext(stream, m_server, listener));
    QCOMPARE(listener.ready.size(), 1);
    QVERIFY(listener.errors.isEmpty()); // a stop is no download error
    m_server.clearRequests();
}

// Each request must keep its own address through the delay. With one shared slot the second call
// would overwrite the first, and the same path would be fetched twice.
void TestStream::twoQuickRequestsKeepTheirUrls()
{
    Stream stream;
    Listener listener(stream);
    m_server.clearRequests();
    stream.DownloadStationURL(m_server.url("/radio.m3u").toString());
    stream.DownloadPlaylistFile(m_server.url("/radio.pls").toString());
    QTRY_COMPARE(listener.ready.size(), 2);
    QStringList paths;
    for (const auto &request : m_server.requests())
        paths << QString::fromLatin1(request.path);
    // Sorted because the order in which the two requests reach the server is not part of the
    // check.
    paths.sort();
    QCOMPARE(paths, (QStringList{QStringLiteral("/radio.m3u"), QStringLiteral("/radio.pls")}));
}

void TestStream::emptyUrlIsNoDownload()
{
    Stream stream;
    Listener listener(stream);
    stream.DownloadPlaylistFile(QString());
    // An address of blanks counts as empty.
    stream.DownloadStationURL(QStringLiteral("   "));
    // An id of 0 means that no request was made; real ids are above 0.
    QCOMPARE(stream.RequestURL(stream.stationClient(), QString()), 0);
    // Only web addresses are fetched; a playlist address never reads a file.
    QCOMPARE(stream.GetURLs(QStringLiteral("file:///etc/passwd")), 0);
    QVERIFY(!stream.IsDownloading());
    // A later download is the first thing handed on, and then nothing is
    // left downloading.
    m_server.clearRequests();
    QVERIFY(laterPlaylistIsNext(stream, m_server, listener));
    QCOMPARE(listener.ready.size(), 1);
    QVERIFY(listener.errors.isEmpty());
    QVERIFY(!stream.IsDownloading());
    // The marker is the single request logged, so none of the refused addresses reached the
    // server.
    QCOMPARE(m_server.requestCount(), 1);
}

void TestStream::stationIdAndPlayState()
{
    // The value ends at the next ampersand, giving 123. An address without a station_id is
    // returned whole and serves as the id itself.
    QCOMPARE(Stream::ParseStationID(QStringLiteral("http://x/play?station_id=123&k=v")), QStringLiteral("123"));
    QCOMPARE(Stream::ParseStationID(QStringLiteral("http://x/live")), QStringLiteral("http://x/live"));
    QCOMPARE(Stream::ParseStationID(QString()), QString());

    Stream stream;
    // The play states are compared as plain numbers here, so renumbering the enum breaks this
    // test: 0 is the initial state and 2 is stalled.
    QCOMPARE(stream.GetPlayState(), 0);
    stream.SetPlayState(Stream::PlayStateStalled);
    QCOMPARE(stream.GetPlayState(), 2);
    stream.GetStation().setStationID(QStringLiteral("s-42"));
    QCOMPARE(stream.GetStationID(), QStringLiteral("s-42"));
}

void TestStream::levelsAndBitrateWithoutStream()
{
    Stream stream;
    // Runs past the end of the level history twice, plus three calls, so that wrapping round is
    // covered. The start value of -1 shows that the zeros were written by GetLevels.
    for (int i = 0; i < 2 * Stream::LevelHistorySize + 3; ++i) {
        int left = -1;
        int right = -1;
        stream.GetLevels(left, right);
        QCOMPARE(left, 0);
        QCOMPARE(right, 0);
    }
    QCOMPARE(stream.levelHistoryLeft(Stream::LevelHistorySize), 0);
    QCOMPARE(stream.GetLocalFileBitrate(), 0);
}

void TestStream::metaDataThroughEngine()
{
    Stream stream;
    BASS::CMetaData record;
    record.setRawText(QStringLiteral("StreamTitle='Go|Ann';"));
    record.setTitle(QStringLiteral("Go|Ann"));
    // The custom tag names the fields in the order the station sends them. Go|Ann is therefore
    // song Go and artist Ann, which reads "Ann - Go" when joined.
    stream.GetStation().setCustomTag(QStringLiteral("<Song>|<Artist>"));
    QVERIFY(stream.ProcessMetaData(record));
    QCOMPARE(stream.GetEngineSong().artistTitle(), QStringLiteral("Ann - Go"));
    // The same record a second time brings no change and returns false.
    QVERIFY(!stream.ProcessMetaData(record));

    // The program's exclusion rules, fed as the station service hands them.
    Stream::MetaDataListItem rule(QStringLiteral("tst_stream jingle"), QString());
    Stream::AddMetaDataListItem(nullptr);
    Stream::AddMetaDataListItem(&rule);
    // The rule matches anywhere in the raw text and ignores letter case. The rule list is static,
    // so the entry outlives this stream; its unusual wording keeps it from matching other titles.
    QVERIFY(Stream::IsMetaDataExcluded(QStringLiteral("StreamTitle='TST_STREAM JINGLE';")));
    record.setRawText(QStringLiteral("StreamTitle='tst_stream jingle - x';"));
    record.setTitle(QStringLiteral("tst_stream jingle - x"));
    // Cleared so that the refusal below comes from the rule, not from a tag that expects a bar the
    // title lacks.
    stream.GetStation().setCustomTag(QString());
    QVERIFY(!stream.ProcessMetaData(record));
    // An excluded title leaves the previous song in place.
    QCOMPARE(stream.GetEngineSong().artist(), QStringLiteral("Ann"));
}

void TestStream::coverArtRelaysAndRelease()
{
    using BASS::CoverArt;
    Stream stream;
    // The QPointer turns null when the object is deleted, which is how both releases below are
    // observed.
    QPointer<CoverArt> art = stream.GetCoverArt();
    QVERIFY(art);
    // Without a parent, Qt's object tree does not delete the fetcher; the stream has to do it, as
    // the last block checks.
    QVERIFY(!art->parent());
    QList<int> types;
    QList<int> states;
    connect(&stream, &BASS::BassQt::sig_coverArtReady, this, [&](BASS::BassQt *from, CoverArt::coverArtType type) {
        QCOMPARE(from, &stream);
        types << type;
    });
    connect(&stream, &BASS::BassQt::sig_coverArtStatusChanged, this, [&](BASS::BassQt *from, CoverArt::status value) {
        QCOMPARE(from, &stream);
        states << value;
    });
    // Everything lives in one thread, so the relayed signals have run by the time the emit returns
    // and the lists can be compared at once.
    Q_EMIT art->sig_coverArtProcess(CoverArt::COVER_ART_END);
    Q_EMIT art->sig_statusChanged(CoverArt::STATUS_FOUND);
    QCOMPARE(types, QList<int>{CoverArt::COVER_ART_END});
    QCOMPARE(states, QList<int>{CoverArt::STATUS_FOUND});

    // Once the fetcher is gone every look-up is a no-op.
    delete art.data();
    QVERIFY(!stream.GetCoverArt());
    stream.StopCoverArt();
    stream.CoverArtLookup(0);
    stream.CoverArtLookup2(0, true);
    stream.InfoLookup();
    QVERIFY(!stream.InfoLookupKind4());

    // A stream releases its own fetcher.
    QPointer<CoverArt> other;
    {
        Stream second;
        other = second.GetCoverArt();
        QVERIFY(other);
    }
    QVERIFY(!other);
}

// Creates the application object that the timers, sockets and waits of these tests need for their
// event loop.
QTEST_MAIN(TestStream)
#include "tst_stream.moc"
