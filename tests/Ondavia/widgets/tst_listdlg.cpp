// The track list dialog: links in, looked up one at a time at the fake
// look-up service, resolved rows out.

#include "fakehttpserver.h"
#include "settingsfixture.h"
#include "widgets/listdlg.h"

#include "desktophelpers.h"
#include "messageboxes.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using TestSupport::FakeHttpServer;

namespace {

// The dialog's text for a look-up that gave no usable answer: a 500, the fake's default 404, or no
// host at all. It is compared letter for letter, so a change of wording in the dialog has to be
// made here too.
const QString Failed = QStringLiteral("Failed to download station information.");

// Builds a reply body. A null argument leaves its element out, while an empty but non-null one
// would still write an empty element. The order matters: the title's name element comes first and
// the artist's second, and the expected rows read "Band - Song" from that order. The texts go in
// unescaped, so a caller has to pass text that is already valid XML.
QByteArray trackXml(const QByteArray &title, const QByteArray &artist, const QByteArray &album,
                    const QByteArray &length)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<track>";
    if (!title.isNull())
        xml += "<name>" + title + "</name>";
    if (!artist.isNull())
        xml += "<artist><name>" + artist + "</name></artist>";
    if (!album.isNull())
        xml += "<album><name>" + album + "</name></album>";
    if (!length.isNull())
        xml += "<length>" + length + "</length>";
    return xml + "</track>\n";
}

// Takes the texts in row order, so a comparison checks the number and order of rows as well as
// their wording.
QStringList rowTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

// Each test starts with its own settings and its own server, and init() points the dialog's
// look-up host at that server. A test puts replies into m_replies, fills a ListDlg with links and
// lets the event loop run; the route in init() answers by the "uri" value and notes it in
// m_askedUris. Links without a prepared reply get a 404, which the dialog shows as Failed.
class TestListDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fillsOneRowPerLink_data();
    void fillsOneRowPerLink();
    void startsByItselfAfterFilling();
    void repliesBecomeRows_data();
    void repliesBecomeRows();
    void sendsTheIdentifierEncoded_data();
    void sendsTheIdentifierEncoded();
    void looksUpOneRowAtATime();
    void sendsNothingWithoutAHost();
    void copyAndSaveTakeCheckedRows();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeHttpServer> m_server;
    // Replies by the "uri" value the service was asked for.
    QMap<QString, FakeHttpServer::Reply> m_replies;
    // Decoded values in order of arrival. Only the route set in init() appends here, so a request
    // answered by a more exact route leaves no entry.
    QStringList m_askedUris;
};

void TestListDlg::init()
{
    // Made first, because the end of init() writes the look-up host into the application's
    // settings.
    m_settings = std::make_unique<SettingsFixture>();
    m_server = std::make_unique<FakeHttpServer>();
    // The port is read further down, so the server has to be listening by then.
    QVERIFY(m_server->listen());
    m_replies.clear();
    m_askedUris.clear();
    // The handler looks into m_replies when a request arrives, not now, so a test can add its
    // replies after init() has run.
    m_server->route("GET", "/lookup/1/", [this](const FakeHttpServer::Request &request) {
        // Decoding turns "spotify%3Atrack%3Aone" back into "spotify:track:one", the form in which
        // the tests write their keys.
        const QString uri = request.urlQuery().queryItemValue(QStringLiteral("uri"), QUrl::FullyDecoded);
        m_askedUris << uri;
        return m_replies.value(uri, FakeHttpServer::Reply::text(404, "unknown track"));
    });
    // Host and port only. The dialog adds the scheme and the path itself, as the full address
    // expected in repliesBecomeRows() shows.
    AppSettings::instance().SetTrackLookupHost(QStringLiteral("127.0.0.1:%1").arg(m_server->port()));
}

void TestListDlg::cleanup()
{
    // The reverse of the order in init(): the server goes while the settings still exist.
    m_server.reset();
    m_settings.reset();
}

void TestListDlg::fillsOneRowPerLink_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("values");
    const QStringList two{QStringLiteral("spotify:track:aa"), QStringLiteral("spotify:track:bb")};
    QTest::newRow("blank between") << "spotify:track:aa spotify:track:bb"
                                   << QStringList{"Spotify track 1", "Spotify track 2"} << two;
    // The trailing line feed leaves an empty last piece, which makes no row.
    QTest::newRow("two lines, trailing line feed") << "spotify:track:aa\nspotify:track:bb\n"
                                                   << QStringList{"Spotify track 1", "Spotify track 2"} << two;
    // Splitting at each blank gives "aa", an empty piece and "bb". The empty piece makes no row
    // but uses up its number, so the second row is called track 3.
    QTest::newRow("two blanks") << "spotify:track:aa  spotify:track:bb"
                                << QStringList{"Spotify track 1", "Spotify track 3"} << two;
    // Once the text holds a line feed, only line feeds split it: the blank stays inside the first
    // value, and the empty line uses up number 2.
    QTest::newRow("blank inside a line") << "spotify:track:aa x\n\nspotify:track:bb"
                                         << QStringList{"Spotify track 1", "Spotify track 3"}
                                         << QStringList{"spotify:track:aa x", "spotify:track:bb"};
}

void TestListDlg::fillsOneRowPerLink()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, values);
    ListDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Items"));
    // The event loop does not run after this, so the rows are seen as filled, before a look-up can
    // change them.
    dialog.setTrackLinks(text);
    QCOMPARE(rowTexts(dialog.list()), rows);
    QStringList checkedTexts;
    // The row texts were compared just above, so the index stays within values as long as a data
    // row lists as many values as rows.
    for (int i = 0; i < dialog.list()->count(); ++i) {
        QCOMPARE(dialog.list()->item(i)->checkState(), Qt::Checked);
        QCOMPARE(dialog.list()->item(i)->data(Qt::UserRole).toString(), values.at(i));
    }
    // Each checked row ends in a line feed, the last one included, hence the one added after the
    // join.
    QCOMPARE(dialog.checkedTexts(), rows.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QCOMPARE(dialog.checkedValues(), values.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// slot_Start() is not called here: filling the list has to be enough to set the look-up going.
void TestListDlg::startsByItselfAfterFilling()
{
    m_replies.insert(QStringLiteral("spotify:track:one"),
                     FakeHttpServer::Reply::text(200, trackXml("Song", "Band", "Record", "60"), "text/xml"));
    ListDlg dialog;
    dialog.setTrackLinks(QStringLiteral("spotify:track:one"));
    // Still zero, as the event loop has not run since the list was filled. The next line runs it
    // until the row changes or the wait times out.
    QCOMPARE(m_server->requestCount(), 0);
    QTRY_COMPARE(dialog.list()->item(0)->text(), QStringLiteral("Band - Song"));
    QCOMPARE(m_askedUris, QStringList{QStringLiteral("spotify:track:one")});
}

void TestListDlg::repliesBecomeRows_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("value"); // empty: the look-up address stays

    // The fraction is dropped, not rounded: 125 seconds are 2 minutes and 5 seconds, so "02:05".
    QTest::newRow("length 125.9") << 200 << trackXml("Song", "Band", "Record", "125.9")
                                  << "Band - Song" << true << "Band - Song\t02:05\tRecord";
    // 3725 is 3600 + 2 * 60 + 5. The hours appear only when there are some.
    QTest::newRow("an hour and more") << 200 << trackXml("Song", "Band", "Record", "3725")
                                      << "Band - Song" << true << "Band - Song\t01:02:05\tRecord";
    // A missing length counts as zero, and without an album the value ends after the time with no
    // trailing tab.
    QTest::newRow("no album, no length") << 200 << trackXml("Song", "Band", QByteArray(), QByteArray())
                                         << "Band - Song" << true << "Band - Song\t00:00";
    // Tag names match in either case, and the second name counts as the artist although no artist
    // element surrounds it. Entities are decoded to plain characters.
    QTest::newRow("upper-case tags, entities")
        << 200 << QByteArray("<TRACK><NAME>Rock &amp; Roll</NAME><Name>&lt;b&gt;Bold&lt;/b&gt;</Name></TRACK>")
        << "<b>Bold</b> - Rock & Roll" << true << "<b>Bold</b> - Rock & Roll\t00:00";
    // One name is not enough for a row. It is unchecked and keeps the look-up address as its
    // value.
    QTest::newRow("no second name") << 200 << trackXml("Song", QByteArray(), QByteArray(), "60")
                                    << "Nothing found" << false << QString();
    // The first name element has an attribute and is passed over, which leaves one name, "Band",
    // and so the same result as above.
    QTest::newRow("tags with attributes do not count")
        << 200 << QByteArray("<track><name lang=\"en\">Song</name><name>Band</name></track>")
        << "Nothing found" << false << QString();
    // The status decides here: a body without names under status 200 would read "Nothing found"
    // instead.
    QTest::newRow("server error") << 500 << QByteArray("broken") << Failed << false << QString();
}

void TestListDlg::repliesBecomeRows()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(bool, checked);
    QFETCH(QString, value);
    // The row under test sits between two good ones: the chain goes on past it.
    const FakeHttpServer::Reply good =
        FakeHttpServer::Reply::text(200, trackXml("Next", "Other", "Disc", "1"));
    m_replies.insert(QStringLiteral("spotify:track:first"), good);
    m_replies.insert(QStringLiteral("spotify:track:tested"), FakeHttpServer::Reply::text(status, body, "text/xml"));
    m_replies.insert(QStringLiteral("spotify:track:last"), good);

    ListDlg dialog;
    dialog.setTrackLinks(QStringLiteral("spotify:track:first spotify:track:tested spotify:track:last"));
    // Starts at once instead of waiting for the dialog's own start. The list of asked identifiers
    // at the end shows that the two do not send the same row twice.
    dialog.slot_Start();
    // Rows are looked up in order, so once the last one has its text the tested one is finished
    // too.
    QTRY_COMPARE(dialog.list()->item(2)->text(), QStringLiteral("Other - Next"));
    QListWidgetItem *row = dialog.list()->item(1);
    QCOMPARE(row->text(), text);
    QCOMPARE(row->checkState(), checked ? Qt::Checked : Qt::Unchecked);
    // The address as it was sent, with the colons of the identifier percent-encoded.
    const QString address = QStringLiteral("http://127.0.0.1:%1/lookup/1/?uri=spotify%3Atrack%3Atested")
                                .arg(m_server->port());
    QCOMPARE(row->data(Qt::UserRole).toString(), value.isEmpty() ? address : value);
    QCOMPARE(dialog.list()->item(0)->checkState(), Qt::Checked);
    QCOMPARE(dialog.list()->item(2)->checkState(), Qt::Checked);
    QCOMPARE(m_askedUris, (QStringList{"spotify:track:first", "spotify:track:tested", "spotify:track:last"}));
}

void TestListDlg::sendsTheIdentifierEncoded_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("uri");
    QTest::newRow("track identifier") << "spotify:track:4uLU6hMCjMI75M1A2tKUQC"
                                      << "spotify:track:4uLU6hMCjMI75M1A2tKUQC";
    // Sent raw, the "&" would begin a second "uri" item, the "#" would cut the query off and "%41"
    // would arrive as "A".
    QTest::newRow("query characters stay in the value") << "spotify:track:a&uri=b#c%41"
                                                        << "spotify:track:a&uri=b#c%41";
    // The part after "/track/" is put behind "spotify:track:", so a web link asks for the same
    // thing as an identifier.
    QTest::newRow("web link") << "http://open.spotify.com/track/6rqhFgbbKwnb9MLmUQDhG6"
                              << "spotify:track:6rqhFgbbKwnb9MLmUQDhG6";
    QTest::newRow("secure web link") << "https://open.spotify.com/track/6rqhFgbbKwnb9MLmUQDhG6"
                                     << "spotify:track:6rqhFgbbKwnb9MLmUQDhG6";
    // With nothing after "/track" the value is empty, yet the request is still sent and fails like
    // one for an unknown track.
    QTest::newRow("web link without a track") << "http://open.spotify.com/track" << "";
}

void TestListDlg::sendsTheIdentifierEncoded()
{
    QFETCH(QString, link);
    QFETCH(QString, uri);
    ListDlg dialog;
    dialog.setTrackLinks(link);
    dialog.slot_Start();
    QVERIFY(m_server->waitForRequests(1));
    const FakeHttpServer::Request request = m_server->lastRequest();
    QCOMPARE(request.path, QByteArray("/lookup/1/"));
    const QUrlQuery query = request.urlQuery();
    // One item shows that an "&" in the link did not split the query.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
    QCOMPARE(query.queryItemValue(QStringLiteral("uri"), QUrl::FullyDecoded), uri);
    QTRY_COMPARE(dialog.list()->item(0)->text(), Failed); // the fake knows no such track
}

void TestListDlg::looksUpOneRowAtATime()
{
    // The second request may only come once the first reply has been taken.
    QString firstRowWhenAskedSecond;
    // On the heap, because the test deletes the dialog midway, while its second request is still
    // open.
    auto *dialog = new ListDlg;
    m_replies.insert(QStringLiteral("spotify:track:one"),
                     FakeHttpServer::Reply::text(200, trackXml("Song", "Band", "Record", "60")));
    // This route names the encoded query of the second link and answers in place of the general
    // one. The silent reply keeps the request open, so the dialog stays at row two.
    m_server->route("GET", "/lookup/1/?uri=spotify%3Atrack%3Atwo", [&](const FakeHttpServer::Request &) {
        firstRowWhenAskedSecond = dialog->list()->item(0)->text();
        FakeHttpServer::Reply reply;
        reply.silent = true;
        return reply;
    });
    dialog->setTrackLinks(QStringLiteral("spotify:track:one\nspotify:track:two\nspotify:track:three"));
    dialog->slot_Start();
    QVERIFY(m_server->waitForRequests(2));
    QCOMPARE(firstRowWhenAskedSecond, QStringLiteral("Band - Song"));
    QCOMPARE(dialog->list()->item(1)->text(), QStringLiteral("Working..."));

    // While the second look-up hangs, the third is not asked for: a later
    // request from elsewhere is served first.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> marker(manager.get(QNetworkRequest(m_server->url("/marker"))));
    QTRY_VERIFY(marker->isFinished());
    // Links one and two plus the marker. A look-up of the third link would make it four.
    QCOMPARE(m_server->requestCount(), 3);
    QCOMPARE(m_server->lastRequest().path, QByteArray("/marker"));
    QCOMPARE(dialog->list()->item(2)->text(), QStringLiteral("Spotify track 3"));

    // Closing aborts the hanging request; nothing more is sent.
    delete dialog;
    // The round trip of a second marker gives a request left over from the dialog time to arrive
    // before the look-ups are counted.
    marker.reset(manager.get(QNetworkRequest(m_server->url("/marker"))));
    QTRY_VERIFY(marker->isFinished());
    QCOMPARE(m_server->requestCount("/lookup/1/"), 2);
}

void TestListDlg::sendsNothingWithoutAHost()
{
    AppSettings::instance().SetTrackLookupHost(QString());
    ListDlg dialog;
    dialog.setTrackLinks(QStringLiteral("spotify:track:one spotify:track:two"));
    dialog.slot_Start();
    // Compared straight after the start, without the event loop: the failure is reported at once
    // and the chain still runs through both rows.
    QCOMPARE(rowTexts(dialog.list()), (QStringList{Failed, Failed}));
    // Failed rows are unchecked, and with no checked row there is not even a line feed.
    QCOMPARE(dialog.checkedTexts(), QString());
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> marker(manager.get(QNetworkRequest(m_server->url("/marker"))));
    QTRY_VERIFY(marker->isFinished());
    QCOMPARE(m_server->requestCount(), 1);
}

void TestListDlg::copyAndSaveTakeCheckedRows()
{
    m_replies.insert(QStringLiteral("spotify:track:one"),
                     FakeHttpServer::Reply::text(200, trackXml("Song", "Band", "Record", "125.9")));
    ListDlg dialog;
    dialog.setTrackLinks(QStringLiteral("spotify:track:one\nspotify:track:two\nspotify:track:three"));
    // Unchecked before the start, so the look-up passes this row over and it keeps its first text
    // and value.
    dialog.list()->item(2)->setCheckState(Qt::Unchecked);
    dialog.slot_Start();
    // The second link has no reply prepared. Its failure also means that the first row is done.
    QTRY_COMPARE(dialog.list()->item(1)->text(), Failed);
    QCOMPARE(dialog.list()->item(2)->text(), QStringLiteral("Spotify track 3"));
    QCOMPARE(dialog.list()->item(2)->data(Qt::UserRole).toString(), QStringLiteral("spotify:track:three"));

    QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
    // Copying takes the values, with length and album, while saving below takes the row texts. The
    // failed and the unchecked row are in neither.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Band - Song\t02:05\tRecord\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    // Queues the answers before the click, since the dialogs open while the click is handled, and
    // returns what the file holds afterwards.
    auto save = [&](int answer) {
        QT_EXT::ScopedFileDialogAnswers files;
        QT_EXT::ScopedMessageBoxAnswers boxes;
        files.answer(path);
        boxes.answer(answer);
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    };
    // Yes appends, so the second save doubles the line. Cancel leaves the file as it is, and No
    // starts it afresh with one line.
    QCOMPARE(save(QT_EXT::MsgYes), QStringLiteral("Band - Song\n"));
    QCOMPARE(save(QT_EXT::MsgYes), QStringLiteral("Band - Song\nBand - Song\n"));
    QCOMPARE(save(QT_EXT::MsgCancel), QStringLiteral("Band - Song\nBand - Song\n"));
    QCOMPARE(save(QT_EXT::MsgNo), QStringLiteral("Band - Song\n"));
}

// Supplies main() with the application object that widgets need. The moc include below is required
// because the class with Q_OBJECT stands in a source file.
QTEST_MAIN(TestListDlg)
#include "tst_listdlg.moc"
