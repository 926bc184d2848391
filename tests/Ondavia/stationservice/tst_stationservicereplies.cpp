// The station service client's reply side: the result envelope, station
// lists in both stream shapes, the external station list, the directory
// lists, and replies that arrive in pieces (on the data path, on both
// transports, over HTTP and HTTPS) giving the same records as whole ones.
#include "fakemainwindow.h"
#include "fakestationservice.h"
#include "fixturefile.h"
#include "metadataexclusionlist.h"
#include "requirements.h"
#include "settings/clangmanager.h"
#include "settingsfixture.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "webserviceconfig.h"

#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using TestSupport::FakeStationService;

namespace {

// One found station as the tests compare it.
QString describe(const BASS::Station &s)
{
    QStringList streams;
    for (const BASS::StationStream *stream : s.streams())
        streams << stream->url() + QLatin1Char('/') + QString::number(stream->streamType());
    // Empty fields keep their place between the bars, so a value that lands in the wrong field
    // changes the text. Blanks are not trimmed: a genre stored as "Folk " shows as "| Folk  |".
    return QStringList{s.stationID(),
                       s.name(),
                       s.genre(),
                       s.location(),
                       s.website(),
                       s.comment(),
                       s.customTag(),
                       s.dateAdded().toString(Qt::ISODate),
                       QString::number(s.playCount()),
                       streams.join(QLatin1Char(',')),
                       s.currentStream().url()}
        .join(QLatin1String(" | "));
}

// Everything a client reports while it reads.
struct Found
{
    // The connections hang on the client, while the lambdas write through this object. It must
    // therefore not be copied or moved, and the client must not report anything once it is gone.
    // The tests declare it after the client and let both end together.
    explicit Found(LumetraAPI &client)
    {
        QObject::connect(&client, &BASS::BaseRadioAPI::signal_stationFound, &client,
                         [this](const BASS::Station *s) {
                             stations << describe(*s);
                             ids << s->stationID();
                             // One flag for two conditions: a station from the external list has
                             // to be marked as external and as favorite to count as true.
                             external << (s->isExternal() && s->isFavorite());
                             lastPlayed << s->lastPlayed();
                         });
        QObject::connect(&client, &LumetraAPI::signal_presetFound, &client,
                         [this](const PresetPtr &preset) { presets << preset->stationId(); });
        QObject::connect(&client, &BASS::BaseRadioAPI::signal_genreFound, &client,
                         [this](const BASS::Genre *g) { genres << g->name() + QLatin1Char('|') + g->sourceName(); });
        QObject::connect(&client, &BASS::BaseRadioAPI::signal_networkFound, &client,
                         [this](const BASS::Network *n) { networks << n->name(); });
        QObject::connect(&client, &LumetraAPI::signal_tagFound, &client, [this](const QString &t) { tags << t; });
        QObject::connect(&client, &BASS::BaseRadioAPI::signal_customFound, &client,
                         [this](int type, const QObject *record) {
                             // The cast gives null for a record of another class. Such a record is
                             // still listed, as its type and a bar with nothing behind it, but
                             // adds no rule. A rule with an empty type, like "1000|Advert|", keeps
                             // both bars.
                             const auto *rule = qobject_cast<const BASS::MetaDataListItem *>(record);
                             custom << QString::number(type) + QLatin1Char('|')
                                     + (rule ? rule->Text() + QLatin1Char('|') + rule->Type() : QString());
                             if (rule)
                                 rules << *rule;
                         });
    }
    int total() const
    {
        // Presets are left out, because a station is reported as a preset too and would be counted
        // twice.
        return stations.size() + genres.size() + networks.size() + tags.size() + custom.size();
    }
    QStringList stations;
    QStringList ids;
    QList<bool> external;
    QList<QDateTime> lastPlayed;
    QStringList presets;
    QStringList genres;
    QStringList networks;
    QStringList tags;
    QStringList custom;
    QList<BASS::MetaDataListItem> rules;
};

// A status of 0 means that no result was found in the reply, 1 that it said ok, and 2 that it said
// anything else, an empty word included.
struct Outcome
{
    int status = 0;
    QString message;
    int kind = 0;
};

// A reply through the request's data path, in the given pieces.
Outcome feed(LumetraAPI &client, int kind, int type, const QList<QByteArray> &pieces)
{
    // The request is filled by hand, so nothing goes over the network. The kind and type have to
    // be set before the first piece, since they decide how the data is read.
    BASS::BaseRadioXmlRequest request(&client);
    request.prepare(kind, true);
    request.setRequestType(type);
    request.setId(77);
    for (const QByteArray &piece : pieces)
        request.appendData(piece);
    // Marks the end of the reply, so that text still held back while waiting for a closing tag
    // gets read.
    request.flushData();
    // The kind is read back after parsing because a reply can change it: an envelope sent to a
    // list request turns that request into an edit.
    return {request.resultCode(), request.errorMessage(), request.kind()};
}

Outcome feedWhole(LumetraAPI &client, int kind, int type, const QByteArray &reply)
{
    return feed(client, kind, type, {reply});
}

QList<QByteArray> cutAt(const QByteArray &reply, QList<int> offsets)
{
    // Callers may give the positions in any order; unsorted, the length passed to mid() would go
    // negative. "abcdef" cut at {4, 2} gives "ab", "cd" and "ef". The list is taken by value, so
    // the caller's own stays as it was.
    std::sort(offsets.begin(), offsets.end());
    QList<QByteArray> pieces;
    int from = 0;
    for (int at : offsets) {
        pieces << reply.mid(from, at - from);
        from = at;
    }
    pieces << reply.mid(from);
    return pieces;
}

QList<QByteArray> bytes(const QByteArray &reply)
{
    QList<QByteArray> pieces;
    // The constructor with a count keeps a zero byte as one byte, which the replies with a NUL
    // rely on. A character of several bytes is spread over as many pieces.
    for (char c : reply)
        pieces << QByteArray(1, c);
    return pieces;
}

const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// The station list of the edge cases, in both stream shapes.
QByteArray edgeCaseList()
{
    // Record 2 and the seventh have no name and are left out in both modes; the website and tag of
    // record 2 must not turn up in record 3. Record 3 gives its streams as attributes, one of them
    // with an empty address that is skipped. Records 5 and 6 both have a stream of type 8, as
    // attribute and as child element, but only 5 is dropped.
    return xmlHead + QByteArray(R"(<Stations>
<RadioStations>
  <StationID>1</StationID>
  <StationName>Radio Zürich</StationName>
  <Genre>Jazz/Blues</Genre>
  <Country>Switzerland</Country>
  <CountryState>Zurich</CountryState>
  <Website>http://zurich.example/</Website>
  <DateAdded>2012-08-31T10:22:00</DateAdded>
  <PlayCount>12</PlayCount>
  <Comment>Genres:  Jazz, Blues  Comment:  Live from the lake</Comment>
  <RadioStreams><URL>http://zurich.example/aac</URL><StreamType>3</StreamType><Bitrate>128 kbps</Bitrate></RadioStreams>
  <RadioStreams><URL>http://zurich.example/mp3</URL><StreamType>1</StreamType><Bitrate>64</Bitrate></RadioStreams>
</RadioStations>
<RadioStations>
  <StationID>2</StationID>
  <Website>http://carried.example/</Website>
  <Comment>Custom Tag: GHOST</Comment>
  <RadioStreams><URL>http://ghost.example/x</URL><StreamType>1</StreamType></RadioStreams>
</RadioStations>
<RadioStations>
  <StationID>3</StationID>
  <StationName>Radio <!-- the name in two pieces -->France</StationName>
  <Comment><![CDATA[Custom Tag: NOW </b> PLAYING]]></Comment>
  <RadioStreams URL="http://france.example/aac" StreamType="3" Bitrate="96"/>
  <RadioStreams URL="http://france.example/mp3" StreamType="1" Bitrate="128"/>
  <RadioStreams URL="" StreamType="1"/>
</RadioStations>
<RadioStations>
  <StationID>4</StationID>
  <StationName>Closing FM</StationName>
  <Comment>scheduled: TO BE DELETED next week</Comment>
  <RadioStreams><URL>http://closing.example/</URL><StreamType>1</StreamType></RadioStreams>
</RadioStations>
<RadioStations>
  <StationID>5</StationID>
  <StationName>Video Five</StationName>
  <RadioStreams URL="http://video.example/mp4" StreamType="8"/>
</RadioStations>
<RadioStations>
  <StationID>6</StationID>
  <StationName>Rock &amp;amp; Roll &amp;lt;3 &amp;amp;amp;</StationName>
  <Logo></Logo>
  <DateAdded>31/08/2012</DateAdded>
  <RadioStreams><URL>http://six.example/mp4</URL><StreamType>8</StreamType></RadioStreams>
</RadioStations>
<RadioStations>
  <Comment>To be deleted</Comment>
</RadioStations>
<RadioStations>
  <StationID>8</StationID>
  <StationName>After The Gap</StationName>
  <RadioStreams><URL>http://eight.example/</URL><StreamType>1</StreamType></RadioStreams>
</RadioStations>
</Stations>
)");
}

QStringList edgeCaseStations(bool keepAll)
{
    // The comment supplies both fields here: the text after "Genres:" replaces "Jazz/Blues", with
    // its two trailing blanks kept, and the text after "Comment:" becomes the comment. Of 10:22:00
    // in the added date only midnight is left. The MP3 stream of type 1 becomes the current one
    // although the AAC stream of type 3 is listed first.
    const QString one = QStringLiteral("1 | Radio Zürich | Jazz, Blues   | Switzerland, Zurich | http://zurich.example/ "
                                       "| Live from the lake |  | 2012-08-31T00:00:00 | 12 "
                                       "| http://zurich.example/aac/3,http://zurich.example/mp3/1 "
                                       "| http://zurich.example/mp3");
    // The tag is the part of the comment behind "Custom Tag:", and the comment itself stays whole.
    // The two parts of the name around the XML comment are joined.
    const QString three = QStringLiteral("3 | Radio France |  |  |  | Custom Tag: NOW </b> PLAYING "
                                         "| NOW </b> PLAYING |  | 0 "
                                         "| http://france.example/aac/3,http://france.example/mp3/1 "
                                         "| http://france.example/mp3");
    // "TO BE DELETED" is found in capitals and in the middle of the comment. The station is
    // therefore dropped unless all stations are to be shown.
    const QString four = QStringLiteral("4 | Closing FM |  |  |  | scheduled: TO BE DELETED next week |  |  | 0 "
                                        "| http://closing.example//1 | http://closing.example/");
    const QString five = QStringLiteral("5 | Video Five |  |  |  |  |  |  | 0 | http://video.example/mp4/8 "
                                        "| http://video.example/mp4");
    // Decoded once, by the XML reader: what the station is called is what
    // it shows ("&lt;3" stays text, never markup).
    const QString six = QStringLiteral("6 | Rock &amp; Roll &lt;3 &amp;amp; |  |  |  |  |  |  | 0 | http://six.example/mp4/8 "
                                       "| http://six.example/mp4");
    const QString eight = QStringLiteral("8 | After The Gap |  |  |  |  |  |  | 0 | http://eight.example//1 "
                                         "| http://eight.example/");
    // Keeping all stations brings back 4 and 5 only. The records without a name stay out even
    // then.
    return keepAll ? QStringList{one, three, four, five, six, eight} : QStringList{one, three, six, eight};
}

QByteArray envelope(const QByteArray &status, const QByteArray &message)
{
    // The return element says ok in every envelope built here, so a row with another status word
    // shows that status goes before return. The arguments are inserted as they are and must
    // already be valid XML text.
    return xmlHead + "<result><return>ok</return><status>" + status + "</status><message>" + message
           + "</message></result>\n";
}

// A list whose comment quotes an envelope: still a list.
QByteArray listQuotingAnEnvelope()
{
    // Inside CDATA the markers are plain text. A search through the raw bytes would find them, so
    // only the element structure can tell this reply from an envelope. The stream has no type, and
    // the station is reported all the same.
    return xmlHead + "<Stations><RadioStations><StationID>9</StationID><StationName>Quoting FM</StationName>"
                     "<Comment><![CDATA[<return>ok</return><status>ok</status><message>m</message>]]></Comment>"
                     "<RadioStreams><URL>http://quote.example/</URL></RadioStreams></RadioStations></Stations>";
}

} // namespace

// Most tests hand replies straight to the client, through a request's data path or as cached text.
// Only the edit page and the split replies go through a fake service. Since settings, service
// addresses, transport and language are shared by the whole process, init() and cleanup() frame
// each test.
class TestStationServiceReplies : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void envelopes_data();
    void envelopes();
    void envelopesOfTheEditPage_data();
    void envelopesOfTheEditPage();
    void ignoredTypedRequest();

    void stationListEdgeCases_data();
    void stationListEdgeCases();
    void everyCutGivesTheSameStations();
    void piecesOfOneTextAreJoined();
    void oddBytesReadAlikeInPieces_data();
    void oddBytesReadAlikeInPieces();
    void externalStations_data();
    void externalStations();

    void genres();
    void networks();
    void tags();
    void exclusionRules();

    void splitRepliesOverTheNetwork_data();
    void splitRepliesOverTheNetwork();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    // A full copy and not a reference, because applyTo() overwrites the global configuration in
    // place.
    BASS::WebServiceConfig m_savedConfig;
    bool m_savedTransport = true;
};

void TestStationServiceReplies::init()
{
    // The fixture is built before everything else here and dropped last in cleanup(), so the steps
    // in between run with its settings in place.
    m_settings = std::make_unique<SettingsFixture>();
    m_savedConfig = BASS::WebServiceConfig::global();
    m_savedTransport = BASS::BaseRadioAPI::useNetworkManager();
    installFavoriteIndex();
    CLangManager::instance().load(QString());
}

void TestStationServiceReplies::cleanup()
{
    BASS::WebServiceConfig::global() = m_savedConfig;
    BASS::BaseRadioAPI::setUseNetworkManager(m_savedTransport);
    // Takes the language file of the genre test out of use again, so that later tests see
    // untranslated names.
    CLangManager::instance().load(QString());
    m_settings.reset();
}

// ---- envelopes ---------------------------------------------------------------

void TestStationServiceReplies::envelopes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kindAfter");
    QTest::addColumn<int>("stations");

    const int edit = BASS::BaseRadioAPI::KindStationEdit;
    const int list = BASS::BaseRadioAPI::KindStations;
    // Letter case and leading blanks do not matter for the word ok. Any other word, and an empty
    // one too, gives status 2, while the message is passed on in both cases.
    QTest::newRow("OK in capitals") << edit << envelope("OK", "Station saved") << 1 << "Station saved" << edit << 0;
    QTest::newRow("blanks before ok") << edit << envelope("  ok", "Fine") << 1 << "Fine" << edit << 0;
    QTest::newRow("another word") << edit << envelope("denied", "Not yours") << 2 << "Not yours" << edit << 0;
    QTest::newRow("empty status") << edit << envelope("", "") << 2 << "" << edit << 0;
    // A list request can be answered with an error envelope. The request then counts as an edit,
    // so that its result is handled as one, and no station is reported.
    QTest::newRow("envelope to a list request")
        << list << envelope("error", "Invalid column name") << 2 << "Invalid column name" << edit << 0;
    // Without a status element the return element decides: OK gives 1 here and "no" gives 2 in the
    // next row. That next request, of kind 2, also keeps its kind where a list request would
    // change it.
    QTest::newRow("return and message, no status")
        << edit << xmlHead + "<result><return>OK</return><message>Done</message></result>" << 1 << "Done" << edit << 0;
    QTest::newRow("operation result without status")
        << 2 << xmlHead + "<result><return>no</return><message>Refused</message></result>" << 2 << "Refused" << 2
        << 0;
    QTest::newRow("no status at all") << edit << xmlHead + "<result/>" << 0 << "" << edit << 0;
    QTest::newRow("a list quoting an envelope in CDATA") << list << listQuotingAnEnvelope() << 0 << "" << list << 1;
    // The markers only count directly below the root. Here they lie inside a record, so no status
    // is set, and the record has no name and yields no station.
    QTest::newRow("envelope markers below a record")
        << list
        << xmlHead + "<Stations><RadioStations><return>ok</return><status>ok</status><message>x</message>"
                     "</RadioStations></Stations>"
        << 0 << "" << list << 0;
}

void TestStationServiceReplies::envelopes()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(int, kindAfter);
    QFETCH(int, stations);

    // Rows without a status element get -1 here and are tried in two ways only. Otherwise the
    // third way cuts the marker itself, as "<st" and "atus>". In the CDATA row it is the quoted
    // marker that is cut.
    const int statusAt = reply.indexOf("<status>");
    QList<QList<QByteArray>> ways{{reply}, bytes(reply)};
    if (statusAt > 0)
        ways << cutAt(reply, {statusAt + 3}); // inside the marker
    for (const QList<QByteArray> &pieces : ways) {
        // A new client for each way, so that stations and results of the previous way cannot make
        // this one pass.
        LumetraAPI client;
        Found found(client);
        const Outcome outcome = feed(client, kind, 0, pieces);
        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.kind, kindAfter);
        QCOMPARE(found.stations.size(), stations);
    }
}

void TestStationServiceReplies::envelopesOfTheEditPage_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("hang");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("message");
    QTest::newRow("ok") << envelope("OK", "Saved") << false << false << "Saved";
    QTest::newRow("another word") << envelope("refused", "Not allowed") << false << true << "Not allowed";
    // Here neither status nor return is present, and for an edit that counts as failed, although
    // the message is still taken over.
    QTest::newRow("no status") << xmlHead + "<result><message>?</message></result>" << false << true << "?";
    // A list in answer to an edit carries no result even though its comment quotes one. The edit
    // therefore fails, with an empty message.
    QTest::newRow("CDATA comment") << listQuotingAnEnvelope() << false << true << "";
    // The empty reply is not sent in this row. The message comes from the client itself once its
    // time limit has run out.
    QTest::newRow("hang") << QByteArray() << true << true << "The station service did not answer";
}

// The hidden modal edit: what the service answered decides the outcome.
void TestStationServiceReplies::envelopesOfTheEditPage()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, hang);
    QFETCH(bool, failed);
    QFETCH(QString, message);
    FakeStationService service;
    QVERIFY(service.listen());
    service.applyTo(BASS::WebServiceConfig::global());
    service.answer(FakeStationService::StationPage,
                   hang ? FakeStationService::hang() : FakeStationService::xmlReply(reply));
    const int savedLimit = LumetraAPI::editTimeLimitMs();
    // Shortened to 300 ms so that the hanging row ends quickly. The limit is a static value of the
    // client class and not of one client, which is why the old one is kept.
    LumetraAPI::setEditTimeLimitMs(300);
    LumetraAPI client;
    LumetraAPI::FieldMap fields;
    fields.insert(QStringLiteral("action"), QStringLiteral("update_station"));
    // The call returns only when the edit is over, so the outcome can be read at once. It returns
    // 100 for refused and unanswered edits too; whether the edit worked is told by
    // lastRequestFailed() alone.
    QCOMPARE(client.postStationEdit(fields, QStringLiteral("Saving")), 100);
    LumetraAPI::setEditTimeLimitMs(savedLimit);
    QCOMPARE(client.lastRequestFailed(), failed);
    QCOMPARE(client.errorMessage(), message);
    // Exactly one hit: a refused or unanswered edit must not be sent a second time.
    QCOMPARE(service.hits(FakeStationService::StationPage), 1);
}

void TestStationServiceReplies::ignoredTypedRequest()
{
    LumetraAPI client;
    Found found(client);
    // The reply is sound XML with a named record in it, so the empty result comes from the request
    // type and not from a reading error.
    const QByteArray reply = xmlHead + "<lfm><tracks><track><name>Song</name></track></tracks></lfm>";
    const Outcome outcome = feedWhole(client, BASS::BaseRadioAPI::KindCustom, 1008, reply);
    QCOMPARE(found.total(), 0);
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.kind, int(BASS::BaseRadioAPI::KindCustom));
}

// ---- station lists -------------------------------------------------------------

void TestStationServiceReplies::stationListEdgeCases_data()
{
    QTest::addColumn<bool>("keepAll");
    QTest::newRow("stations to drop are dropped") << false;
    QTest::newRow("ShowAllStations") << true;
}

void TestStationServiceReplies::stationListEdgeCases()
{
    QFETCH(bool, keepAll);
    // Set before anything is parsed, because it decides during reading which stations are dropped.
    AppSettings::instance().SetShowAllStations(keepAll);
    LumetraAPI client;
    Found found(client);
    const Outcome outcome = feedWhole(client, BASS::BaseRadioAPI::KindStations, 0, edgeCaseList());
    QCOMPARE(found.stations, edgeCaseStations(keepAll));
    // A station is reported twice, as a station and as a preset, in the same order and with the
    // same id.
    QCOMPARE(found.presets, found.ids);
    // A list is no envelope: no status, the kind unchanged.
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.kind, int(BASS::BaseRadioAPI::KindStations));
    // The same text from the cache gives the same stations.
    found.stations.clear();
    // The cached text is already decoded, so its XML header still names an encoding that no longer
    // applies to it. The return value 100 stands for a load that has finished. Only the stations
    // were cleared, so the presets are not compared again.
    QCOMPARE(client.loadStationsCache(QString::fromUtf8(edgeCaseList())), 100);
    QCOMPARE(found.stations, edgeCaseStations(keepAll));
}

// Wherever the reply is cut (every byte, inside "ü", inside a marker,
// inside a record), and however the pieces reach the reader.
void TestStationServiceReplies::everyCutGivesTheSameStations()
{
    const QByteArray reply = edgeCaseList();
    const QStringList expected = edgeCaseStations(false);
    {
        LumetraAPI client;
        Found found(client);
        feed(client, BASS::BaseRadioAPI::KindStations, 0, bytes(reply));
        QCOMPARE(found.stations, expected);
    }
    // The letter takes two bytes, and a cut one byte further falls between them.
    const int umlaut = reply.indexOf("\xc3\xbc");
    // Starting at 200 skips the opening tag of the first record, so this is the second one, cut as
    // "<Radi" and "oStations>".
    const int marker = reply.indexOf("<RadioStations>", 200) + 5;
    const int record = reply.indexOf("<URL>http://zurich.example/mp3") + 12;
    // A text that is not found gives -1, which the additions would hide: -1 + 5 is 4 and -1 + 12
    // is 11. Comparing with 5 and 12 catches that.
    QVERIFY(umlaut > 0 && marker > 5 && record > 12);
    // In the last set the marker comes before the record position although it lies behind it in
    // the text; cutAt() puts them in order.
    for (const QList<int> &offsets : QList<QList<int>>{{umlaut + 1}, {marker}, {record}, {umlaut + 1, marker, record}}) {
        LumetraAPI client;
        Found found(client);
        feed(client, BASS::BaseRadioAPI::KindStations, 0, cutAt(reply, offsets));
        QCOMPARE(found.stations, expected);
    }
    // A reader given every cut as it stands (no holding back to a closing
    // tag): every cut position in the text.
    const QString text = QString::fromUtf8(reply);
    // Both parts hold at least one character. Positions count characters and not bytes, so "ü" is
    // not cut inside here; the byte cuts above cover that.
    for (int at = 1; at < text.size(); ++at) {
        LumetraAPI client;
        Found found(client);
        BASS::BaseRadioXmlRequest request(&client);
        request.prepare(BASS::BaseRadioAPI::KindStations, true);
        request.reader().addData(text.left(at));
        // The first call runs out of text in the middle of the document. It must leave its place
        // and any half-read record in the request, so that the second call carries on from there
        // without losing or repeating a station.
        client.parseReply(&request);
        request.reader().addData(text.mid(at));
        client.parseReply(&request);
        // Compared by hand so that a failure names the position of the cut, which a plain
        // comparison inside the loop would not show.
        if (found.stations != expected)
            QFAIL(qPrintable(QStringLiteral("cut at %1: %2").arg(at).arg(found.stations.join(QLatin1String(" // ")))));
    }
}

// A text in several pieces is stored whole, not as its last piece.
void TestStationServiceReplies::piecesOfOneTextAreJoined()
{
    const QByteArray reply = xmlHead + "<Stations><RadioStations><StationID>7</StationID>"
                                       "<StationName>Radio France</StationName>"
                                       "<RadioStreams><URL>http://fr.example/</URL></RadioStreams>"
                                       "</RadioStations></Stations>";
    const QString text = QString::fromUtf8(reply);
    // Cuts the name as "Radio Fr" and "ance". If the later text replaced the earlier one, the
    // station would be called "ance".
    const int inName = text.indexOf(QLatin1String("France")) + 2;
    LumetraAPI client;
    Found found(client);
    BASS::BaseRadioXmlRequest request(&client);
    request.prepare(BASS::BaseRadioAPI::KindStations, true);
    request.reader().addData(text.left(inName));
    client.parseReply(&request);
    request.reader().addData(text.mid(inName));
    client.parseReply(&request);
    // Checked before first() is used below, which needs a list that is not empty. The bars around
    // the name there make sure that the whole field matches and not just a part of it.
    QCOMPARE(found.ids, QStringList{"7"});
    QVERIFY2(found.stations.first().contains(QLatin1String("| Radio France |")), qPrintable(found.stations.first()));
}

void TestStationServiceReplies::oddBytesReadAlikeInPieces_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("name");
    // The placeholder is filled in on a copy in each row, because replace() changes the array it
    // is called on.
    const QByteArray station = "<RadioStations><StationID>1</StationID><StationName>Radio%1One</StationName>"
                               "<RadioStreams><URL>http://one.example/</URL></RadioStreams></RadioStations>";
    // The zero byte is given with its length, since a plain string literal would end at it. It is
    // expected to come out as the replacement character U+FFFD, with the rest of the name intact.
    QTest::newRow("NUL in a name") << QByteArray("<Stations>") + QByteArray(station).replace("%1", QByteArray(1, '\0'))
                                          + "</Stations>"
                                   << QStringLiteral("Radio\uFFFDOne");
    // A zero byte before the root leaves nothing to read. The empty name stands for no station at
    // all.
    QTest::newRow("NUL first") << QByteArray(1, '\0') + "<Stations>" + QByteArray(station).replace("%1", " ")
                                      + "</Stations>"
                               << QString();
    // The station was complete before the second root began, so it is still reported. What follows
    // the root adds nothing.
    QTest::newRow("content after the root")
        << QByteArray("<Stations>") + QByteArray(station).replace("%1", " ") + "</Stations><Stations><RadioStations>"
        << QStringLiteral("Radio One");
    // Characters of two, three and four bytes, cut inside by the pieces below.
    QTest::newRow("two-byte character") << QByteArray("<Stations>") + QByteArray(station).replace("%1", "\xC3\xBC")
                                               + "</Stations>"
                                        << QString::fromUtf8("Radio\xC3\xBCOne");
    QTest::newRow("three-byte character")
        << QByteArray("<Stations>") + QByteArray(station).replace("%1", "\xE2\x82\xAC") + "</Stations>"
        << QString::fromUtf8("Radio\xE2\x82\xACOne");
    QTest::newRow("four-byte character")
        << QByteArray("<Stations>") + QByteArray(station).replace("%1", "\xF0\x9F\x8E\xB5") + "</Stations>"
        << QString::fromUtf8("Radio\xF0\x9F\x8E\xB5One");
    // These three bytes are also the UTF-8 byte order mark. Within the text they are dropped, so
    // the name closes up to "RadioOne".
    QTest::newRow("zero-width no-break space inside")
        << QByteArray("<Stations>") + QByteArray(station).replace("%1", "\xEF\xBB\xBF") + "</Stations>"
        << QStringLiteral("RadioOne");
}

// Bytes the reader would take differently for each way the reply was cut
// are read the same whole and in pieces.
void TestStationServiceReplies::oddBytesReadAlikeInPieces()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, name);
    QStringList first;
    // No outcome has a negative status, so -1 marks the first round, in which the whole reply sets
    // what the other ways must match.
    int firstStatus = -1;
    // The name's fifth letter ends at byte 67: the last cuts fall inside
    // whatever follows it.
    const QList<QList<QByteArray>> ways{{reply}, bytes(reply), cutAt(reply, {3, 40}), cutAt(reply, {3, 68, 69, 70})};
    for (const QList<QByteArray> &pieces : ways) {
        LumetraAPI client;
        QStringList names;
        connect(&client, &BASS::BaseRadioAPI::signal_stationFound, this,
                [&names](const BASS::Station *s) { names << s->name(); });
        const Outcome outcome = feed(client, BASS::BaseRadioAPI::KindStations, 0, pieces);
        if (firstStatus < 0) {
            first = names;
            firstStatus = outcome.status;
        }
        QCOMPARE(names, first);
        QCOMPARE(outcome.status, firstStatus);
    }
    // Agreement between the ways is not enough, as all of them could be wrong alike, so the shared
    // result is also compared with the expected name.
    QCOMPARE(first, name.isEmpty() ? QStringList() : QStringList{name});
}

void TestStationServiceReplies::externalStations_data()
{
    QTest::addColumn<bool>("keepAll");
    QTest::newRow("stream type 5 dropped") << false;
    QTest::newRow("ShowAllStations") << true;
}

void TestStationServiceReplies::externalStations()
{
    QFETCH(bool, keepAll);
    AppSettings::instance().SetShowAllStations(keepAll);
    // Has to exist while the list is loaded, because the last played times of stations without a
    // date of their own are looked up in it.
    TestSupport::FakeMainWindow window;
    const QDateTime recent(QDate(2024, 3, 9), QTime(20, 15));
    window.recentPlayed.insert(QStringLiteral("e1"), recent);
    // The date 1/1/0001 stands for no date. e1 and e3 both have it, but only e1 is known to the
    // window. e4 brings its own date, 8:15 PM, which equals the 20:15 above. It has neither
    // address nor stream type and is kept all the same.
    const QString reply = QString::fromUtf8(xmlHead) + QStringLiteral(R"(<stations>
<station><COL_ID>e1</COL_ID><COL_NAME>Ext One</COL_NAME><COL_URL>http://e1.example/live</COL_URL>
  <COL_STREAM_TYPE>7</COL_STREAM_TYPE><COL_DATE_LAST_PLAYED>1/1/0001 12:00:00 AM</COL_DATE_LAST_PLAYED>
  <COL_DATE_ADDED>8/31/2012 10:22:00 PM</COL_DATE_ADDED><COL_COUNTRY>France</COL_COUNTRY>
  <COL_COUNTRY_STATE>Bretagne</COL_COUNTRY_STATE><COL_WEBSITE>http://e1.example/</COL_WEBSITE></station>
<station><COL_ID>e2</COL_ID><COL_NAME>Ext Real</COL_NAME><COL_URL>http://e2.example/</COL_URL>
  <COL_STREAM_TYPE>5</COL_STREAM_TYPE></station>
<station><COL_ID>e3</COL_ID><COL_NAME>Ext Three</COL_NAME><COL_URL>http://e3.example/</COL_URL>
  <COL_DATE_LAST_PLAYED>1/1/0001 12:00:00 AM</COL_DATE_LAST_PLAYED>
  <COL_COMMENT>Genres: Folk Comment: from the archive</COL_COMMENT></station>
<station><COL_ID>e4</COL_ID><COL_NAME>Ext Four</COL_NAME>
  <COL_DATE_LAST_PLAYED>3/9/2024 8:15:00 PM</COL_DATE_LAST_PLAYED></station>
</stations>)");
    LumetraAPI client;
    Found found(client);
    QCOMPARE(client.loadExternalCache(reply), 100);
    QCOMPARE(found.ids, keepAll ? QStringList({"e1", "e2", "e3", "e4"}) : QStringList({"e1", "e3", "e4"}));
    // Each reported station must carry both marks, whichever stations were kept.
    QCOMPARE(found.external, QList<bool>(QVector<bool>(found.ids.size(), true).toList()));
    // The mark is on the stations only; the client itself is not left in external mode after
    // loading.
    QVERIFY(!client.isExternal());
    // The address goes to the current stream without being added to the stream list, so the field
    // before it is empty. Unlike in the station list, the time of the added date is kept, and
    // 10:22:00 PM becomes 22:22.
    QCOMPARE(found.stations.first(),
             QStringLiteral("e1 | Ext One |  | France, Bretagne | http://e1.example/ |  |  | 2012-08-31T22:22:00 | 0 "
                            "|  | http://e1.example/live"));
    QCOMPARE(found.lastPlayed.first(), recent);
    // Looked up by id because the position depends on the mode: e3 is third when all stations are
    // kept and second when e2 is dropped.
    const int three = found.ids.indexOf(QStringLiteral("e3"));
    QVERIFY(!found.lastPlayed.at(three).isValid());
    QVERIFY(found.stations.at(three).contains(QLatin1String("| Folk  |  | ")));
    QVERIFY(found.stations.at(three).contains(QLatin1String("| from the archive |")));
    QCOMPARE(found.lastPlayed.last(), recent);
}

// ---- directory lists -----------------------------------------------------------

void TestStationServiceReplies::genres()
{
    // A genre made of blanks only is dropped. The others are trimmed for display, while the source
    // name keeps the text as sent, blanks included.
    const QByteArray reply = xmlHead + "<Stations>\n<RadioStations><Genre>  Rock  </Genre></RadioStations>\n"
                                       "<RadioStations><Genre>   </Genre></RadioStations>\n"
                                       "<RadioStations><Genre>Jazz/Blues</Genre></RadioStations>\n</Stations>";
    {
        LumetraAPI client;
        Found found(client);
        feedWhole(client, BASS::BaseRadioAPI::KindGenres, 0, reply);
        QCOMPARE(found.genres, QStringList({"Rock|  Rock  ", "Jazz/Blues|Jazz/Blues"}));
    }
    QTemporaryDir dir;
    const QString language = writeFixtureFile(dir, "Deutsch.lng",
                                              "; Genres\r\nRock|Felsen\r\nJazz|Jatz\r\nBlues|Blaue\r\n\r\n");
    CLangManager::instance().load(language);
    // The language file stays loaded for both rounds, so the window's English setting alone
    // decides whether names are translated. "Jazz/Blues" has no entry of its own and is translated
    // part by part into "Jatz/Blaue"; the source name stays untranslated.
    for (bool english : {false, true}) {
        TestSupport::FakeMainWindow window;
        window.englishLanguage = english;
        LumetraAPI client;
        Found found(client);
        QCOMPARE(client.loadGenresCache(QString::fromUtf8(reply)), 100);
        QCOMPARE(found.genres, english ? QStringList({"Rock|  Rock  ", "Jazz/Blues|Jazz/Blues"})
                                       : QStringList({"Felsen|  Rock  ", "Jatz/Blaue|Jazz/Blues"}));
    }
}

void TestStationServiceReplies::networks()
{
    // An empty network is reported, unlike an empty genre. The entity is decoded once by the XML
    // reader, so "&amp;" remains as text.
    const QByteArray reply = xmlHead + "<Stations><RadioStations><Network>BBC</Network></RadioStations>"
                                       "<RadioStations><Network></Network></RadioStations>"
                                       "<RadioStations><Network>Radio &amp;amp; Co</Network></RadioStations></Stations>";
    LumetraAPI client;
    Found found(client);
    feedWhole(client, BASS::BaseRadioAPI::KindNetworks, 0, reply);
    QCOMPARE(found.networks, QStringList({"BBC", "", "Radio &amp; Co"}));
}

void TestStationServiceReplies::tags()
{
    // Of the first list only "rock" and "jazz" are left: entries are trimmed, and "x", "(live)",
    // the repeated "rock" and the empty ones are skipped. Lists that are empty or hold just blanks
    // and commas report nothing.
    const QByteArray reply = xmlHead + "<Stations><RadioStations><Tags>rock, jazz ,x,(live),rock,,</Tags></RadioStations>"
                                       "<RadioStations><Tags></Tags></RadioStations>"
                                       "<RadioStations><Tags> , ,  </Tags></RadioStations>"
                                       "<RadioStations><Tags>news</Tags></RadioStations></Stations>";
    LumetraAPI client;
    Found found(client);
    feedWhole(client, BASS::BaseRadioAPI::KindCustom, LumetraAPI::TypeTags, reply);
    QCOMPARE(found.tags, QStringList({"rock", "jazz", "news"}));
    // Read again from the cache file: nothing new to report.
    found.tags.clear();
    // The client remembers the tags it has reported, so the same text gives none the second time,
    // though the load still returns 100.
    QCOMPARE(client.loadTagsCache(QString::fromUtf8(reply)), 100);
    QVERIFY(found.tags.isEmpty());
}

void TestStationServiceReplies::exclusionRules()
{
    const QByteArray reply = xmlHead + R"(<ExcludeLists>
<ExcludeList><Text>#@</Text><Type>Chars</Type></ExcludeList>
<ExcludeList><Text>Advert</Text><Type></Type></ExcludeList>
<ExcludeList><Text>Station ID</Text><Type>Abs</Type></ExcludeList>
<ExcludeList><Text>^News</Text><Type>RegEx</Type></ExcludeList>
<ExcludeList><Text>Beta</Text><Type>Other</Type></ExcludeList>
</ExcludeLists>)";
    LumetraAPI client;
    Found found(client);
    QCOMPARE(client.loadExcludeListCache(QString::fromUtf8(reply)), 100);
    // Rules are passed on whatever their type says, even with an empty or unknown one. What a type
    // means is decided later, when titles are matched.
    QCOMPARE(found.custom, QStringList({"1000|#@|Chars", "1000|Advert|", "1000|Station ID|Abs", "1000|^News|RegEx",
                                        "1000|Beta|Other"}));

    // The rules as the engine applies them.
    BASS::MetaDataExclusionList list;
    for (const BASS::MetaDataListItem &rule : qAsConst(found.rules))
        list.add(rule);
    struct Case { const char *title; bool excluded; };
    // One character of "#@" in the title is enough. The rule without a type matches anywhere and
    // in any letter case. "Abs" needs the whole title, so "Station ID 2" stays, and "^News" only
    // matches at the start. A rule of type "Other" excludes nothing, not even a title equal to its
    // text.
    const Case cases[] = {
        {"Song #1", true},           {"Mail us @ home", true},  {"aDvErT break", true},
        {"Station ID", true},        {"Station ID 2", false},   {"News at ten", true},
        {"Good news", false},        {"Beta", false},           {"Artist - Title", false},
    };
    for (const Case &c : cases)
        QVERIFY2(list.matches(QString::fromUtf8(c.title)) == c.excluded, c.title);
}

// ---- over the network ----------------------------------------------------------

void TestStationServiceReplies::splitRepliesOverTheNetwork_data()
{
    QTest::addColumn<bool>("networkManager");
    QTest::addColumn<bool>("tls");
    QTest::newRow("network manager, http") << true << false;
    QTest::newRow("HTTP/1.1 road, http") << false << false;
    QTest::newRow("network manager, https") << true << true;
    QTest::newRow("HTTP/1.1 road, https") << false << true;
}

void TestStationServiceReplies::splitRepliesOverTheNetwork()
{
    QFETCH(bool, networkManager);
    QFETCH(bool, tls);
    // Tested before the server starts, because the HTTPS rows cannot run at all on a Qt without
    // TLS.
    if (tls && !QSslSocket::supportsSsl())
        ONDAVIA_MISSING("TLS support");
    FakeStationService service;
    QVERIFY(tls ? service.listenTls() : service.listen());
    // The list is static and shared by all connections. It is replaced by the fake server's own
    // certificate for these rows and emptied again at the end.
    if (tls)
        QT_EXT::QHttpExt::caCertificates() = {TestSupport::FakeHttpServer::certificate()};
    service.applyTo(BASS::WebServiceConfig::global());

    const QByteArray reply = edgeCaseList();
    const int umlaut = reply.indexOf("\xc3\xbc");
    const int marker = reply.indexOf("<RadioStations>", 200) + 5;
    const int record = reply.indexOf("<URL>http://zurich.example/mp3") + 12;
    // The closing tag in the search text singles out the station name, since "France" alone could
    // also be met elsewhere. The cut falls within the name, behind the XML comment that already
    // divides it.
    const int name = reply.indexOf("France</StationName>") + 3;
    // The cuts are positions in the reply text, and they fall inside a character, an address, a
    // tag and a name. The answer is tied to the search field, so the client must send exactly this
    // search to get the list.
    service.answer(FakeStationService::StationPage, FakeStationService::whenField("search", "c:France"),
                   FakeStationService::split(FakeStationService::xmlReply(reply),
                                             {umlaut + 1, record, marker, name}));
    // Made before the client, and the check below it confirms that the shared transport switch has
    // followed the setting. The setting asks for the old way, hence the negation.
    AppSettings::instance().SetUseOldNetworkManager(!networkManager);
    LumetraAPI client;
    QCOMPARE(BASS::BaseRadioAPI::useNetworkManager(), networkManager);
    Found found(client);
    QSignalSpy finished(&client, &BASS::BaseRadioAPI::signal_requestFinished);
    const int id = client.search(QStringLiteral("c:France"), 1);
    // 100 is what calls return when they are already finished, as the cache loaders do. Any other
    // positive id shows that a request is under way.
    QVERIFY(id > 0 && id != 100);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.first().at(0).toInt(), id);
    QCOMPARE(finished.first().at(1).toBool(), false);
    // The same list as for the replies fed in by hand, so cutting and transport must make no
    // difference to the records.
    QCOMPARE(found.stations, edgeCaseStations(false));
    QCOMPARE(found.presets, found.ids);
    if (tls)
        QT_EXT::QHttpExt::caCertificates().clear();
}

QTEST_MAIN(TestStationServiceReplies)
#include "tst_stationservicereplies.moc"
