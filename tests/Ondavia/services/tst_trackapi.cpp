// The bookmarks service client: the requests as they go over the wire, the
// list replies read into tracks and videos, the add and remove answers, the
// user prompt, and the requests it must not send (no user, no https base).
#include "fakebookmarksservice.h"
#include "fakehttpserver.h"
#include "services/trackapi.h"
#include "settingsfixture.h"
#include "trackinfo.h"
#include "useraccount.h"

#include "core/inputdialogs.h"
#include "core/messageboxes.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using TestSupport::FakeBookmarksService;
using TestSupport::FakeHttpServer;

namespace {

// Writes to the shared settings object, from which the client takes its user; init() has to have
// set up the settings fixture before.
void signIn(const QString &name, const QString &id)
{
    UserInfo user;
    user.userName = name;
    user.userId = id;
    AppSettings::instance().SetUserInfo(user);
}

// The cover address travels in the track's file field: it is sent as cover_art and comes back in
// the same field when a list is read.
BASS::TrackInfo track(const QString &id, const QString &artist, const QString &title, const QString &cover)
{
    BASS::TrackInfo t;
    t.setTrackID(id);
    t.setArtist(artist);
    t.setTitle(title);
    t.setFile(cover);
    return t;
}

// A video is made from a download record and takes over its fields only if the record has an id;
// with an empty id it would be an empty video.
Video video(const QString &id, const QString &title, const QString &thumbnail)
{
    DownloadVideo record;
    record.videoId = id;
    record.title = title;
    record.thumbnailUrl = thumbnail;
    return Video(record);
}

} // namespace

// Runs the bookmarks client against a loopback service over TLS, where each test has its own
// settings, service and signed-in user. Requests are checked in the service's log, results through
// the client's signals and its two lists. A call returns whether a request was sent, so refusals
// are seen at once, while answers arrive later through the event loop. To show that something was
// not sent or not reported, the tests make one more request and check that it is the one that was
// seen.
class TestTrackApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requestsGoOutInTheServiceForm_data();
    void requestsGoOutInTheServiceForm();
    void audioReplyFixtures_data();
    void audioReplyFixtures();
    void videoReplyFixtures();
    void downloadGivesBackWhatWasUploadedUnderOneName();
    void failedAddIsReportedWithItsId();
    void failedListKeepsTheListAndStillFinishes();
    void cancelledUserPromptSendsNothing();
    void nothingIsSentWithoutUserOrHttpsBase_data();
    void nothingIsSentWithoutUserOrHttpsBase();
    void abortedUploadsStayUnanswered();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeBookmarksService> m_service;
};

void TestTrackApi::initTestCase()
{
    // The certificate must exist before it can be added below. Without it among the accepted
    // authorities, the TLS connections to the loopback service would fail on an unknown issuer.
    QVERIFY(FakeHttpServer::ensureCertificate());
    QT_EXT::QHttpExt::addCaCertificate(FakeHttpServer::certificate());
}

void TestTrackApi::init()
{
    // Settings first, then the service, then its address: the base address is known once the
    // service listens, and storing it needs the fixture.
    m_settings.reset(new SettingsFixture);
    m_service.reset(new FakeBookmarksService);
    QVERIFY(m_service->listenTls());
    AppSettings::instance().SetBookmarksServiceUrl(m_service->baseUrl());
    // Name and id are different on purpose, so a request that carries the id where the name
    // belongs does not match.
    signIn(QStringLiteral("ann"), QStringLiteral("4711"));
}

void TestTrackApi::cleanup()
{
    // Reverse order of init().
    m_service.reset();
    m_settings.reset();
}

// ---- the wire form ---------------------------------------------------------------

void TestTrackApi::requestsGoOutInTheServiceForm_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("page");
    // Names and values are matched by position, and the order of the names is part of the check.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");

    // In these requests type 0 stands for audio and type 1 for video; the userid item carries the
    // user's name.
    QTest::newRow("audio list") << "audio list" << FakeBookmarksService::ListPage
                                << QStringList{"format", "type", "userid"} << QStringList{"json", "0", "ann"};
    QTest::newRow("video list") << "video list" << FakeBookmarksService::ListPage
                                << QStringList{"format", "type", "userid"} << QStringList{"json", "1", "ann"};
    // The texts hold each character that has a meaning in a query (&, =, ?, +, % and #, the last
    // in the video row), besides a letter outside ASCII.
    QTest::newRow("audio add, & and ? in the texts")
        << "audio add" << FakeBookmarksService::AddPage
        << QStringList{"userid", "trackid", "artist", "song", "cover_art", "type"}
        << QStringList{"ann", "t1", "Tom & Jérry", "Why? Because=yes + 100%", "https://img.test/a.jpg?s=1&t=2", "0"};
    // A removal names the bookmark by id and type; the artist and title of the track passed in are
    // not sent.
    QTest::newRow("audio remove") << "audio remove" << FakeBookmarksService::RemovePage
                                  << QStringList{"userid", "trackid", "type"} << QStringList{"ann", "t1", "0"};
    // A video has a single title, which goes out as the artist, with the song item present but
    // empty.
    QTest::newRow("video add") << "video add" << FakeBookmarksService::AddPage
                               << QStringList{"userid", "trackid", "artist", "song", "cover_art", "type"}
                               << QStringList{"ann", "v9", "Live & Loud #2", "", "https://img.test/v9.jpg", "1"};
    QTest::newRow("video remove") << "video remove" << FakeBookmarksService::RemovePage
                                  << QStringList{"userid", "trackid", "type"} << QStringList{"ann", "v9", "1"};
}

void TestTrackApi::requestsGoOutInTheServiceForm()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, page);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);

    // The audio list asks for a user name before it sends; the other operations leave this answer
    // unused.
    QT_EXT::ScopedInputAnswers answers;
    answers.answerText(QStringLiteral("ann"));
    TrackAPI api;
    bool sent = false;
    if (operation == QLatin1String("audio list"))
        sent = api.requestAudioBookmarks();
    else if (operation == QLatin1String("video list"))
        sent = api.requestVideoBookmarks();
    else if (operation == QLatin1String("audio add"))
        sent = api.addAudioBookmark(track("t1", "Tom & Jérry", "Why? Because=yes + 100%", "https://img.test/a.jpg?s=1&t=2"));
    else if (operation == QLatin1String("audio remove"))
        sent = api.removeAudioBookmark(track("t1", "Tom & Jerry", "Why", ""));
    else if (operation == QLatin1String("video add"))
        sent = api.addVideoBookmark(video("v9", "Live & Loud #2", "https://img.test/v9.jpg"));
    else if (operation == QLatin1String("video remove"))
        sent = api.removeVideoBookmark(QStringLiteral("v9"));
    // True means the request was sent, not that it succeeded; its arrival is awaited next.
    QVERIFY(sent);
    QVERIFY(m_service->waitForLog(1));

    const FakeBookmarksService::LogEntry entry = m_service->log().first();
    QCOMPARE(entry.page, page);
    // Comparing the whole list also catches an extra, missing or repeated item, which looking up
    // single values would not.
    QCOMPARE(entry.names(), names);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(entry.value(names.at(i)), values.at(i));
    // Every value travels as one query value: nothing but the separators
    // between the items is a raw "&", "=" or "?".
    const QByteArray query = entry.target.mid(entry.target.indexOf('?') + 1);
    // For the audio add, 6 items need 5 separators and 6 equals signs. A raw & or = from "Tom &
    // Jérry" or "Because=yes" would raise these counts.
    QCOMPARE(query.count('&'), names.size() - 1);
    QCOMPARE(query.count('='), names.size());
    // The query was cut off after the first ?, so one found here would come from a value such as
    // "Why?".
    QVERIFY(!query.contains('?'));
    QVERIFY(!query.contains(' '));
}

// ---- list replies ------------------------------------------------------------------

void TestTrackApi::audioReplyFixtures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected"); // artist|title|file|unique id per track

    // A numeric id is accepted and turned into text: 7 becomes "7".
    QTest::newRow("one bookmark")
        << QByteArray(R"([{"Artist":"A","SongTitle":"B","CoverArt":"C","TrackID":7,"UserID":"u"}])")
        << QStringList{"A|B|C|7"};
    // Artist and title are joined and split again at " - ": "A - X" and "B" give A, X and B, of
    // which the first two become artist and title, and B is lost.
    QTest::newRow("artist holding a title: only the first two parts count")
        << QByteArray(R"([{"Artist":"A - X","SongTitle":"B","CoverArt":"C","TrackID":"8","UserID":"u"}])")
        << QStringList{"A|X|C|8"};
    // Bookmarks are found at whatever depth they are nested. Entities are decoded, and the
    // backslash that JSON leaves before the apostrophe in "It\'s" is removed. The id 2.5 stays
    // "2.5".
    QTest::newRow("deeply nested, entities, members in any order")
        << QByteArray(R"({"r":[{"x":{"list":[[{"UserID":"u","TrackID":1,"CoverArt":"c1","SongTitle":"Rock &amp; Roll","Artist":"Tom&#39;s"},)"
                      R"({"CoverArt":"c2","Artist":"&lt;Two&gt;","TrackID":2.5,"SongTitle":"It\\'s &quot;on&quot;"}]]}}]})")
        << QStringList{"Tom's|Rock & Roll|c1|1", "<Two>|It's \"on\"|c2|2.5"};
    // An unreadable reply gives an empty list, and the finished signal still comes, so a caller
    // waiting for it is not left hanging.
    QTest::newRow("not JSON") << QByteArray("<html>Service down</html>") << QStringList{};
}

void TestTrackApi::audioReplyFixtures()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);

    m_service->setListBody(FakeBookmarksService::Audio, body);
    QT_EXT::ScopedInputAnswers answers;
    // The audio list asks for a name each time it is requested, even with a user signed in.
    answers.answerText(QStringLiteral("ann"));
    TrackAPI api;
    QSignalSpy finished(&api, &TrackAPI::signal_audioTracksFinished);
    QVERIFY(api.requestAudioBookmarks());
    QVERIFY(finished.wait(5000));

    // Each track becomes one string, so a single comparison covers the number, the order and the
    // fields.
    QStringList got;
    for (const auto &t : api.audioBookmarks())
        got << QStringList{t->artist(), t->title(), t->file(), t->uniqueID()}.join(QLatin1Char('|'));
    QCOMPARE(got, expected);
}

void TestTrackApi::videoReplyFixtures()
{
    m_service->setListBody(FakeBookmarksService::Video,
                           R"({"data":[{"Artist":"Concert","SongTitle":"Part 1","CoverArt":"https://i/1.jpg","TrackID":"v1"},)"
                           R"({"Artist":"Uploaded title","SongTitle":"","CoverArt":"https://i/2.jpg","TrackID":"v2"},)"
                           R"({"Artist":"No id","CoverArt":"https://i/3.jpg"}]})");
    TrackAPI api;
    QSignalSpy finished(&api, &TrackAPI::signal_videoTracksFinished);
    // No answer is queued: the video list takes the signed-in user without asking.
    QVERIFY(api.requestVideoBookmarks());
    QVERIFY(finished.wait(5000));

    const TrackAPI::VideoList videos = api.videoBookmarks();
    // The entry without an id still takes its place in the list, so the count is 3 and not 2.
    QCOMPARE(videos.size(), 3);
    // Artist and song title are joined with " - "; when the song title is empty, as in the second
    // entry, no separator is added.
    QCOMPARE(videos.at(0)->title(), QStringLiteral("Concert - Part 1"));
    QCOMPARE(videos.at(0)->videoId(), QStringLiteral("v1"));
    QCOMPARE(videos.at(0)->thumbnailUrl(), QStringLiteral("https://i/1.jpg"));
    // A video bookmarked by this program has no song title; its title reads
    // back whole.
    QCOMPARE(videos.at(1)->title(), QStringLiteral("Uploaded title"));
    QCOMPARE(videos.at(1)->videoId(), QStringLiteral("v2"));
    // The record reaches a video only with its id.
    QVERIFY(videos.at(2)->isEmpty());
    QVERIFY(videos.at(2)->title().isEmpty());
}

void TestTrackApi::downloadGivesBackWhatWasUploadedUnderOneName()
{
    // The station service's id and name differ; adds and lists must name
    // the user the same way, so what was added comes back.
    TrackAPI api;
    QSignalSpy done(&api, &TrackAPI::signal_trackFinished);
    QVERIFY(api.addAudioBookmark(track("t1", "Alpha", "First Song", "https://img.test/1.jpg")));
    QVERIFY(api.addVideoBookmark(video("v1", "A video", "https://img.test/v1.jpg")));
    // Both adds have to be answered before the lists are requested, or a list could be read before
    // the service has stored the bookmark. The count is polled because the two answers may come in
    // either order.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 5000);
    // The second argument is the error text, and empty means success. Checking it here makes a
    // failed add show its reason rather than a missing entry later.
    for (const auto &args : done)
        QVERIFY2(args.at(1).toString().isEmpty(), qPrintable(args.at(1).toString()));

    QT_EXT::ScopedInputAnswers answers;
    answers.answerText(QStringLiteral("ann"));
    QSignalSpy audio(&api, &TrackAPI::signal_audioTracksFinished);
    QSignalSpy videos(&api, &TrackAPI::signal_videoTracksFinished);
    QVERIFY(api.requestAudioBookmarks());
    QVERIFY(audio.wait(5000));
    QVERIFY(api.requestVideoBookmarks());
    QVERIFY(videos.wait(5000));

    // One entry in each list also shows that audio and video bookmarks are kept apart, though they
    // were added through the same page.
    QCOMPARE(api.audioBookmarks().size(), 1);
    QCOMPARE(api.audioBookmarks().first()->name(), QStringLiteral("Alpha - First Song"));
    QCOMPARE(api.audioBookmarks().first()->file(), QStringLiteral("https://img.test/1.jpg"));
    QCOMPARE(api.videoBookmarks().size(), 1);
    QCOMPARE(api.videoBookmarks().first()->videoId(), QStringLiteral("v1"));
    QCOMPARE(api.videoBookmarks().first()->title(), QStringLiteral("A video"));
}

void TestTrackApi::failedAddIsReportedWithItsId()
{
    m_service->failPage(FakeBookmarksService::AddPage, 500);
    TrackAPI api;
    QSignalSpy done(&api, &TrackAPI::signal_trackFinished);
    // The call still returns true, since the request went out; the failure arrives with the
    // signal.
    QVERIFY(api.addAudioBookmark(track("t42", "Alpha", "First Song", "")));
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first().at(0).toString(), QStringLiteral("t42"));
    const QString error = done.first().at(1).toString();
    // "Failed - " is 9 characters long, so a longer text means that a reason follows the prefix.
    QVERIFY2(error.startsWith(QStringLiteral("Failed - ")) && error.size() > 9, qPrintable(error));
}

void TestTrackApi::failedListKeepsTheListAndStillFinishes()
{
    // A first, successful load puts an entry in the list; without it, "kept" could not be told
    // from "empty".
    m_service->setBookmarks(QStringLiteral("ann"), FakeBookmarksService::Video, {{"v1", "Kept", "", ""}});
    TrackAPI api;
    QSignalSpy finished(&api, &TrackAPI::signal_videoTracksFinished);
    QVERIFY(api.requestVideoBookmarks());
    QVERIFY(finished.wait(5000));
    QCOMPARE(api.videoBookmarks().size(), 1);

    m_service->failPage(FakeBookmarksService::ListPage, 503);
    // Takes the message box the failure brings up; a real one would wait for a click and stall the
    // test.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    QVERIFY(api.requestVideoBookmarks());
    // Waits for a further signal, as the one from the first load is already recorded. It comes
    // after a failure too, so a caller can end its waiting state.
    QVERIFY(finished.wait(5000));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Information);
    QVERIFY(!boxes.last().text.isEmpty());
    // The failed reply leaves the earlier entries in place instead of clearing them.
    QCOMPARE(api.videoBookmarks().size(), 1);
    QCOMPARE(api.videoBookmarks().first()->title(), QStringLiteral("Kept"));
}

void TestTrackApi::cancelledUserPromptSendsNothing()
{
    TrackAPI api;
    {
        QT_EXT::ScopedInputAnswers answers; // no answer queued: the prompt is cancelled
        QVERIFY(!api.requestAudioBookmarks());
        QCOMPARE(answers.count(), 1);
        QCOMPARE(answers.last().title, QStringLiteral("Bookmarks"));
        QCOMPARE(answers.last().label, QStringLiteral("Username:"));
        // The prompt opens with the signed-in user's name filled in.
        QCOMPARE(answers.last().text, QStringLiteral("ann"));
    }
    // A cancelled prompt gives the same message as having no user, although one is signed in.
    QCOMPARE(api.lastError(), QStringLiteral("No user is currently signed in"));
    // Read once; then the add/remove client's own text, which is empty.
    QCOMPARE(api.lastError(), QString());

    // A later request is the first the service sees.
    QVERIFY(api.requestVideoBookmarks());
    QVERIFY(m_service->waitForLog(1));
    QCOMPARE(m_service->log().size(), 1);
    QCOMPARE(m_service->log().first().value(QStringLiteral("type")), QStringLiteral("1"));
}

void TestTrackApi::nothingIsSentWithoutUserOrHttpsBase_data()
{
    QTest::addColumn<QString>("base"); // "plain": the plain HTTP fake, "https": the service, else as it stands
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("error"); // what lastError() starts with after an audio add

    QTest::newRow("no user") << "https" << false << "No user is currently signed in";
    QTest::newRow("http base") << "plain" << true << "The bookmarks service address must be an https:// address";
    // An empty address has a message of its own that names the setting, so it can be told from a
    // wrong one.
    QTest::newRow("no base") << "" << true << "The bookmarks service address (BookmarksServiceUrl) is not set";
    // The right scheme without a host is refused with the same message as a plain http address.
    QTest::newRow("not an address") << "https://" << true << "The bookmarks service address must be an https:// address";
}

void TestTrackApi::nothingIsSentWithoutUserOrHttpsBase()
{
    QFETCH(QString, base);
    QFETCH(bool, signedIn);
    QFETCH(QString, error);

    FakeBookmarksService plain;
    // It really listens, so a request wrongly sent over plain HTTP would arrive and be counted
    // instead of failing unseen.
    QVERIFY(plain.listen());
    const QString url = base == QLatin1String("https") ? m_service->baseUrl()
                      : base == QLatin1String("plain") ? plain.baseUrl()
                                                       : base;
    AppSettings::instance().SetBookmarksServiceUrl(url);
    if (!signedIn)
        AppSettings::instance().ClearUserInfo();

    QT_EXT::ScopedInputAnswers answers;
    // One answer is enough: the audio list is the only call here that asks for a name.
    answers.answerText(QStringLiteral("ann"));
    TrackAPI api;
    QSignalSpy done(&api, &TrackAPI::signal_trackFinished);
    QVERIFY(!api.addAudioBookmark(track("t1", "Alpha", "First Song", "")));
    // Read straight after the audio add: reading the error clears it, and the calls below would
    // leave errors of their own.
    QVERIFY(api.lastError().startsWith(error));
    QVERIFY(!api.removeAudioBookmark(track("t1", "Alpha", "First Song", "")));
    QVERIFY(!api.addVideoBookmark(video("v1", "V", "")));
    QVERIFY(!api.removeVideoBookmark(QStringLiteral("v1")));
    QVERIFY(!api.requestVideoBookmarks());
    if (!signedIn)
        QVERIFY(api.requestAudioBookmarks()); // the prompt names a user: that one is asked for
    else
        QVERIFY(!api.requestAudioBookmarks());

    // A request that goes out afterwards is the only one anybody sees.
    AppSettings::instance().SetBookmarksServiceUrl(m_service->baseUrl());
    signIn(QStringLiteral("marker"), QStringLiteral("1"));
    QVERIFY(api.removeVideoBookmark(QStringLiteral("marker")));
    QVERIFY(done.wait(5000));
    // The refused calls are known by their return value alone; none of them also sends the
    // finished signal.
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toString(), QStringLiteral("marker"));
    QCOMPARE(plain.server().requestCount(), 0);
    // Looks at the changes rather than the whole log, because in the row without a user the audio
    // list was sent to this service as well.
    const auto changes = m_service->changes();
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().value(QStringLiteral("trackid")), QStringLiteral("marker"));
}

void TestTrackApi::abortedUploadsStayUnanswered()
{
    // The add page takes the request but does not answer, so the upload is still open when it is
    // aborted.
    m_service->hangPage(FakeBookmarksService::AddPage);
    auto api = std::make_unique<TrackAPI>();
    QSignalSpy done(api.get(), &TrackAPI::signal_trackFinished);
    QVERIFY(api->addAudioBookmark(track("hung", "Alpha", "First Song", "")));
    // The add must have arrived before the abort, otherwise the test could be cancelling something
    // not yet sent.
    QVERIFY(m_service->waitForLog(1));
    api->abortUploads();
    // The client stays usable after an abort. This answer also serves as the marker: once it is
    // in, a report for the aborted add would have shown up beside it.
    QVERIFY(api->removeAudioBookmark(track("after", "Alpha", "First Song", "")));
    QVERIFY(done.wait(5000));
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toString(), QStringLiteral("after"));

    // Destroyed with an add in flight: nothing is reported.
    QVERIFY(api->addAudioBookmark(track("hung2", "Alpha", "First Song", "")));
    // The third entry after "hung" and "after", so the second hanging add is known to be on its
    // way when the client is destroyed.
    QVERIFY(m_service->waitForLog(3));
    api.reset();
    // The spy outlives the client and keeps its records, so a signal sent during destruction would
    // raise the count to 2.
    QCOMPARE(done.size(), 1);
}

QTEST_MAIN(TestTrackApi)
#include "tst_trackapi.moc"
