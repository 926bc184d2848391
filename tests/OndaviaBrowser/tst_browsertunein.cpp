// The TuneIn look-up of the browser helper against a fake tune service, and
// the stream choice dialog it lists the streams in.
#include "browserdirectory.h"
#include "browsersettings.h"
#include "fakehttpserver.h"
#include "listurlsdialog.h"
#include "messageboxes.h"
#include "queuedmarker.h"
#include "tuneinlookup.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using TestSupport::FakeHttpServer;
using TestSupport::BrowserDirectory::TuneStream;
using TestSupport::BrowserDirectory::tuneReply;

namespace {

// Runs f on the next "Select a Stream " that opens.
void whenStreamChoiceOpens(std::function<void(ListUrlsDialog *)> f)
{
    // The dialog is modal and blocks its caller in an event loop of its own, so a timer is used:
    // it keeps firing inside that loop. Call this before starting the look-up. The timer has no
    // parent and deletes itself after the one dialog it serves. It stops before f runs, so f is
    // not entered twice if it handles events itself.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        // With no modal widget, or one of another type, the cast gives null and the timer tries
        // again 20 ms later.
        if (auto *dialog = qobject_cast<ListUrlsDialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(dialog);
        }
    });
    timer->start();
}

// Gives the texts in the order the list shows them, so comparing the result also checks the
// sorting.
QStringList rowsOf(const ListUrlsDialog &dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.list()->count(); ++i)
        out << dialog.list()->item(i)->text();
    return out;
}

// Must match what the look-up builds from the TuneInTuneUrl setting: the server's base with
// /tune/, then 2.0/json/TuneJson.aspx. It serves both as the route and as the start of the
// expected request target.
const QByteArray TunePath = "/tune/2.0/json/TuneJson.aspx";

} // namespace

// The tests share one server and one settings folder. The server's request list grows from test to
// test, so tests that count requests note its size first and compare against that.
class TestBrowserTuneIn : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_config;
    FakeHttpServer m_server;

    // Sets the answer for the next look-up, so it has to come before start(). Every test uses the
    // same path and depends on its own reply being the one served.
    void serve(const FakeHttpServer::Reply &reply) { m_server.route("GET", TunePath, reply); }
    static FakeHttpServer::Reply json(const QByteArray &body)
    {
        return FakeHttpServer::Reply::text(200, body, "application/json");
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy keeps signal arguments as QVariant, which needs the type to be known.
        // chosenStreamGoesFirst() reads the station back with value<StreamItem>().
        qRegisterMetaType<StreamItem>();
        QVERIFY(m_config.isValid());
        // Has to come before the first BrowserSettings::open(), since setPath() does not affect
        // QSettings objects that already exist.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
        QVERIFY(m_server.listen());
        BrowserSettings::open()->setValue(BrowserSettings::TuneInTuneUrl, m_server.baseUrl() + "/tune/");
    }

    // The station text: the four fields always there, then the addresses.
    void stationText_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("fields"); // title, genre, location, logo
        QTest::addColumn<QString>("text");
        QTest::newRow("a stream link alone") << QStringList{"http://s.test/a.pls"} << QStringList{"", "", "", ""}
                                             << "||||http://s.test/a.pls";
        // The separator after the logo stays even with no address, so the text ends in "|" and a
        // reader still finds four fields.
        QTest::newRow("no address") << QStringList() << QStringList{"T", "G", "L", "http://l.test/x.png"}
                                    << "T|G|L|http://l.test/x.png|";
        QTest::newRow("two addresses") << QStringList{"http://s.test/1", "http://s.test/2"}
                                       << QStringList{"T", "G", "L", "O"} << "T|G|L|O|http://s.test/1|http://s.test/2";
        // "|" separates the fields, so one inside a value becomes %7C. "%" becomes %25, which
        // keeps a literal "%7C" in a title distinct from an escaped bar. Addresses are escaped
        // too: x=1|2 gives x=1%7C2.
        QTest::newRow("| and % escaped (mended)") << QStringList{"http://s.test/a?x=1|2"}
                                                  << QStringList{"Rock|Pop", "100%", "Paris|FR", ""}
                                                  << "Rock%7CPop|100%25|Paris%7CFR||http://s.test/a?x=1%7C2";
    }
    void stationText()
    {
        QFETCH(QStringList, urls);
        QFETCH(QStringList, fields);
        QFETCH(QString, text);
        StreamItem item;
        item.urls = urls;
        item.title = fields.at(0);
        item.genre = fields.at(1);
        item.location = fields.at(2);
        item.logo = fields.at(3);
        QCOMPARE(item.toText(), text);
    }

    void tuneUrl_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("query");
        QTest::newRow("station page") << "http://tunein.test/radio/Jazz-Radio-s12345/" << "StationId=12345&&open=true";
        QTest::newRow("four ids") << "javascript:Play(a,b,c,d)" << "StationId=a&ProgramId=b&TopicId=c&StreamId=d&open=true";
        // An id of exactly "0" drops out together with its name. The doubled "&" before open=true
        // is expected whenever StreamId is left out; with all four ids, as in the row above, there
        // is just one.
        QTest::newRow("zero ids left out") << "javascript:Play(12345,0,0,0)" << "StationId=12345&&open=true";
        // Ids are compared as text, not as numbers, so "00" is not the "0" that is left out. The
        // same goes for " 0" in the next row, whose blank is sent as %20.
        QTest::newRow("00 is an id") << "javascript:Play(12345,00,0,0)" << "StationId=12345&ProgramId=00&&open=true";
        QTest::newRow("blank and 0 is an id") << "javascript:Play(12345, 0,0,0)"
                                              << "StationId=12345&ProgramId=%200&&open=true";
        // The empty place between the two commas does not count as an id: 8 becomes the ProgramId,
        // not the TopicId, and the later ids move up with it.
        QTest::newRow("a run of commas is one separator") << "javascript:Play(7,,8,9,10)"
                                                         << "StationId=7&ProgramId=8&TopicId=9&StreamId=10&open=true";
        // Unencoded, the id "1&x=2" would end the StationId at 1 and add a parameter x to the
        // request.
        QTest::newRow("query characters encoded (mended)") << "javascript:Play(1&x=2,0,0,0)"
                                                           << "StationId=1%26x%3D2&&open=true";
    }
    void tuneUrl()
    {
        QFETCH(QString, link);
        QFETCH(QString, query);
        TuneInLookup::Ids ids;
        QVERIFY(TuneInLookup::idsFromLink(link, &ids));
        // The base has no closing slash here, while the setting used by the look-up tests ends in
        // one. Both must lead to a single slash before 2.0.
        QCOMPARE(QT_EXT::TuneReply::tuneUrl("http://tune.test", ids),
                 "http://tune.test/2.0/json/TuneJson.aspx?" + query);
    }

    void linksWithoutIds()
    {
        // Null is passed because only the result matters: a link without ids has nothing to store.
        // The second link has the /radio/ path of a station page but lacks the "s" and digits that
        // end one, as in Jazz-Radio-s12345.
        QVERIFY(!TuneInLookup::idsFromLink("javascript:Play", nullptr));
        QVERIFY(!TuneInLookup::idsFromLink("http://tunein.test/radio/stations/", nullptr));
    }

    // Which streams a reply lists, as "address|row".
    void readReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("rows");
        // Each entry holds the address, media type, bandwidth and reliability, in that order; the
        // expected rows below show where each one ends up.
        const QList<TuneStream> three = {{"http://s.test/u1", "MP3", "128", "99"},
                                         {"http://s.test/u2", "AAC", "64", "98"},
                                         {"http://s.test/u3", "MP3", "32", "97"}};
        const QStringList threeRows = {"http://s.test/u1|Jazz FM - MP3 stream - 128 kbps - 99% reliable",
                                       "http://s.test/u2|Jazz FM - AAC stream - 64 kbps - 98% reliable",
                                       "http://s.test/u3|Jazz FM - MP3 stream - 32 kbps - 97% reliable"};
        QTest::newRow("compact") << tuneReply("Jazz FM", "Jazz", "Paris", "http://l.test/a.png", three) << threeRows;
        QTest::newRow("pretty reads as compact (mended)")
            << tuneReply("Jazz FM", "Jazz", "Paris", "http://l.test/a.png", three, true) << threeRows;
        QTest::newRow("no Genre still lists (mended)")
            << tuneReply("Jazz FM", QString(), "Paris", "", three) << threeRows;
        // The media type is matched without regard to case, so both "HTML" and "html" drop out,
        // while "aac" is listed in the spelling the service sent.
        QTest::newRow("HTML streams are not listed")
            << tuneReply("Jazz FM", "Jazz", "Paris", "",
                         {{"http://s.test/page", "HTML", "0", "0"}, {"http://s.test/u2", "aac", "64", "98"},
                          {"http://s.test/p2", "html", "0", "0"}})
            << QStringList{"http://s.test/u2|Jazz FM - aac stream - 64 kbps - 98% reliable"};
        // The brace that closes "Extra" must not end the stream's record: the type, bandwidth and
        // reliability come after it and still have to appear in the row. The two numbers are also
        // bare here, not quoted.
        QTest::newRow("a nested object keeps its record whole (mended)")
            << QByteArray("{\"Title\":\"Jazz FM\",\"Genre\":\"Jazz\",\"Streams\":[{\"Url\":\"http://s.test/u1\","
                          "\"Extra\":{\"a\":1},\"MediaType\":\"MP3\",\"Bandwidth\":128,\"Reliability\":99}]}")
            << QStringList{"http://s.test/u1|Jazz FM - MP3 stream - 128 kbps - 99% reliable"};
        QTest::newRow("% leaves the title")
            << tuneReply("100% Jazz", "Jazz", "", "", {{"http://s.test/u1", "MP3", "128", "99"}})
            << QStringList{"http://s.test/u1|100 Jazz - MP3 stream - 128 kbps - 99% reliable"};
        // An error page in place of a reply gives a station without streams, which notFound() then
        // sees as the not-found message.
        QTest::newRow("not JSON") << QByteArray("<html>Not found</html>") << QStringList();
    }
    void readReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, rows);
        // Runs the same steps as a real look-up, but with no network or dialog: read the reply,
        // keep the listable streams, build the text of each row.
        const TuneInLookup::Station station = QT_EXT::TuneReply::read(QString::fromUtf8(body));
        QStringList shown;
        for (const TuneInLookup::Stream &stream : TuneInLookup::listedStreams(station))
            shown << stream.url + "|" + QT_EXT::TuneReply::rowText(station, stream);
        QCOMPARE(shown, rows);
    }

    // The whole look-up: the request as the service expects it, the
    // streams in the dialog, the chosen one first and the others after it.
    void chosenStreamGoesFirst()
    {
        serve(json(tuneReply("Jazz FM", "Jazz", "Paris, France", "http://l.test/logo.png",
                             {{"http://s.test/u1", "MP3", "128", "99"},
                              {"http://s.test/u2", "AAC", "64", "98"},
                              {"http://s.test/u3", "MP3", "32", "97"}})));
        QWidget parent;
        TuneInLookup lookup(&parent);
        QSignalSpy stations(&lookup, &TuneInLookup::signal_station);
        QSignalSpy status(&lookup, &TuneInLookup::signal_statusText);
        QStringList shown;
        // Set up before start(), because the dialog opens while stations.wait() is running the
        // event loop. The rows are copied out and compared later, since a failing QCOMPARE in the
        // lambda would leave only the lambda and not the test.
        whenStreamChoiceOpens([&shown](ListUrlsDialog *dialog) {
            shown = rowsOf(*dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Select a Stream "));
            // The AAC row sorts first and is selected: OK takes it.
            QTest::keyClick(dialog->list(), Qt::Key_Return);
        });
        QVERIFY(lookup.start("javascript:Play(12345,0,0,0)"));
        // Read before any event loop has run, so start() itself must have emitted this text.
        QCOMPARE(status.first().first().toString(), QStringLiteral("Downloading..."));
        QVERIFY(stations.wait(10000));
        // The order is that of text, not of numbers: "AAC" comes before "MP3", and "128 kbps"
        // before "32 kbps" because "1" sorts before "3".
        QCOMPARE(shown, (QStringList{"Jazz FM - AAC stream - 64 kbps - 98% reliable",
                                     "Jazz FM - MP3 stream - 128 kbps - 99% reliable",
                                     "Jazz FM - MP3 stream - 32 kbps - 97% reliable"}));
        // The chosen u2 moves to the front. The others follow in the order of the reply, u1 then
        // u3, not in the order of the dialog's rows.
        const StreamItem item = stations.first().first().value<StreamItem>();
        QCOMPARE(item.toText(), QStringLiteral("Jazz FM|Jazz|Paris, France|http://l.test/logo.png|"
                                               "http://s.test/u2|http://s.test/u1|http://s.test/u3"));

        const FakeHttpServer::Request request = m_server.lastRequest();
        QCOMPARE(request.target, TunePath + "?StationId=12345&&open=true");
        QCOMPARE(request.header("User-Agent"), QByteArray("InetURL/1.0"));
        QCOMPARE(request.header("Accept"), QByteArray("text/*"));
        QCOMPARE(request.header("Content-Type"), QByteArray("text/*"));
        QCOMPARE(request.header("Cache-Control"), QByteArray("no-cache"));
    }

    void emptyAddressOrCancelSendsNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("row without an address") << false;
        QTest::newRow("cancelled") << true;
    }
    void emptyAddressOrCancelSendsNothing()
    {
        QFETCH(bool, cancel);
        // When not cancelling, the only row has an empty address, so accepting it must have the
        // same outcome as a cancel: no station.
        serve(json(tuneReply("Jazz FM", "Jazz", "", "", {{cancel ? "http://s.test/u1" : "", "MP3", "128", "99"}})));
        QWidget parent;
        TuneInLookup lookup(&parent);
        QSignalSpy stations(&lookup, &TuneInLookup::signal_station);
        bool closed = false;
        whenStreamChoiceOpens([&closed, cancel](ListUrlsDialog *dialog) {
            cancel ? dialog->reject() : dialog->accept();
            closed = true;
        });
        QVERIFY(lookup.start("javascript:Play(1,0,0,0)"));
        QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
        // The closed flag is set while the dialog is still returning to the look-up. Handling the
        // queued events first gives a late signal the chance to arrive, so the count of 0 means
        // something.
        QVERIFY(TestSupport::handleQueuedEvents(&lookup));
        QCOMPARE(stations.count(), 0);
        QVERIFY(!lookup.isBusy());
    }

    // No listable stream: the not-found message, whatever the status.
    void notFound_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Here the reply is valid and has a stream, but the filter leaves nothing to list. The
        // next row has no streams at all, and the 404 row has a body that is not JSON. All three
        // end in the same message.
        QTest::newRow("only HTML streams") << 200 << tuneReply("Jazz FM", "Jazz", "", "", {{"http://s.test/p", "HTML", "0", "0"}});
        QTest::newRow("no streams") << 200 << tuneReply("Jazz FM", "Jazz", "", "", {});
        QTest::newRow("404 page") << 404 << QByteArray("<html><body>Not Found</body></html>");
    }
    void notFound()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        serve(FakeHttpServer::Reply::text(status, body));
        // Answers the message box with OK, so that it does not hold up the test, and records its
        // text for the check below.
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        QWidget parent;
        TuneInLookup lookup(&parent);
        QVERIFY(lookup.start("http://tunein.test/radio/Jazz-s5/"));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 10000);
        QCOMPARE(boxes.last().text, TuneInLookup::NotFoundText);
    }

    // A service that never answers: the failure shows on the status line.
    void silentServiceFails()
    {
        m_server.silent(TunePath);
        QWidget parent;
        TuneInLookup lookup(&parent);
        QSignalSpy status(&lookup, &TuneInLookup::signal_statusText);
        QVERIFY(lookup.start("javascript:Play(7,0,0,0)"));
        // The limit follows the downloader's own timeout with 2 seconds to spare, so changing that
        // constant needs no change here.
        QTRY_VERIFY_WITH_TIMEOUT(!lookup.isBusy(), PageDownloader::RequestTimeoutMs + 2000);
        QVERIFY(status.last().first().toString().startsWith("The TuneIn station could not be looked up"));
    }

    // One look-up at a time: a link caught meanwhile is ignored.
    void secondLinkIgnored()
    {
        FakeHttpServer::Reply slow = json(tuneReply("Jazz FM", "Jazz", "", "", {{"http://s.test/u1", "MP3", "1", "1"}}));
        // Holds back the reply, so the first look-up is still running when the second link
        // arrives.
        slow.firstByteDelayMs = 300;
        serve(slow);
        const int before = m_server.requests().size();
        QWidget parent;
        TuneInLookup lookup(&parent);
        bool shown = false;
        whenStreamChoiceOpens([&shown](ListUrlsDialog *dialog) {
            shown = true;
            dialog->reject();
        });
        QVERIFY(lookup.start("javascript:Play(1,0,0,0)"));
        QVERIFY(!lookup.start("javascript:Play(2,0,0,0)"));
        QTRY_VERIFY_WITH_TIMEOUT(shown, 10000);
        // Lets queued work run before counting, so that a request made for the second link would
        // show up as before + 2.
        QVERIFY(TestSupport::handleQueuedEvents(&lookup));
        QCOMPARE(m_server.requests().size(), before + 1);
        // The closing "&" pins the id to exactly 1; without it, ids such as 12 would match as
        // well.
        QVERIFY(m_server.lastRequest().target.contains("StationId=1&"));
    }

    void missingServiceSetting()
    {
        auto settings = BrowserSettings::open();
        settings->remove(BrowserSettings::TuneInTuneUrl);
        // Writes the removal out at once, so that the settings the look-up reads no longer hold
        // the key.
        settings->sync();
        QWidget parent;
        TuneInLookup lookup(&parent);
        QSignalSpy status(&lookup, &TuneInLookup::signal_statusText);
        const int before = m_server.requests().size();
        lookup.start("javascript:Play(1,0,0,0)");
        // The status text has to name the missing key, which tells the user what to set. It is
        // there as soon as start() returns, and the request count below shows that the service was
        // not contacted.
        QVERIFY(status.last().first().toString().contains("TuneInTuneUrl"));
        QVERIFY(TestSupport::handleQueuedEvents(&lookup));
        QCOMPARE(m_server.requests().size(), before);
        // initTestCase() sets this key only once for the whole suite, so it is put back for any
        // look-up that runs later.
        settings->setValue(BrowserSettings::TuneInTuneUrl, m_server.baseUrl() + "/tune/");
    }

    // The dialog: rows in alphabetical order, the first selected, OK and a
    // double click take the selected row.
    void streamChoice()
    {
        // The rows are added out of order on purpose. Sorting has to carry each address along with
        // its text, and the selection has to end on "A" although "B" was added first, so accept()
        // yields /a. The optional third argument is shown in brackets after the title.
        ListUrlsDialog dialog;
        dialog.addRow("B", "http://s.test/b");
        dialog.addRow("A", "http://s.test/a");
        dialog.addRow("C", "http://s.test/c", "Paris");
        QCOMPARE(rowsOf(dialog), (QStringList{"A", "B", "C (Paris)"}));
        QCOMPARE(dialog.list()->currentItem()->text(), QStringLiteral("A"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedUrl(), QStringLiteral("http://s.test/a"));

        ListUrlsDialog second;
        second.addRow("B", "http://s.test/b");
        second.addRow("A", "http://s.test/a");
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QListWidget *list = second.list();
        // The window has to be on screen for the row's rectangle to be usable. Row 1 is "B" after
        // sorting, although it was added first.
        const QRect rect = list->visualItemRect(list->item(1));
        // "A" is selected at the start, so this click moves the selection to "B"; the double click
        // then accepts that row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QCOMPARE(second.result(), int(QDialog::Accepted));
        QVERIFY(!second.isVisible());
        QCOMPARE(second.selectedUrl(), QStringLiteral("http://s.test/b"));

        // With no rows nothing is selected, and accepting gives an empty address, which the
        // look-up treats like a cancel.
        ListUrlsDialog empty;
        empty.accept();
        QCOMPARE(empty.selectedUrl(), QString());
    }
};

QTEST_MAIN(TestBrowserTuneIn)
#include "tst_browsertunein.moc"
