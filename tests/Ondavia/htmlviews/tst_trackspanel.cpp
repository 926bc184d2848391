// The store search address built from a track text, and the tracks panel's
// mark of the playing track.

#include "settingsfixture.h"
#include "htmlviews/trackhistoryview.h"
#include "htmlviews/trackspanel.h"

#include <QUrl>
#include <QUrlQuery>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

namespace {
// The "{0}" is where the keyword goes. The alias is written with "%3D" here, while the finished
// address has a plain "=", which is why the expected beginning below is kept as a text of its own.
const QString kTemplate = QStringLiteral(
    "http://store.test/s/ref=nb_ss?url=search-alias%3Ddigital-music&field-keywords={0}&tag=ond-20");
const QString kDecodedHead =
    QStringLiteral("http://store.test/s/ref=nb_ss?url=search-alias=digital-music&field-keywords=");
const QString kTail = QStringLiteral("&tag=ond-20");

// A page with two track rows and the page function the panel calls.
const QString kTrackPage = QStringLiteral(
    "<html><head><script>function changeInnerHtml(id, html) {"
    " var e = document.getElementById(id); if (e) e.innerHTML = html; }</script></head>"
    "<body><span id=\"idTrackName_1\">One</span><span id=\"idTrackName_2\">Two</span></body></html>");
} // namespace

// Two subjects share this class: the static search address of TrackHistoryView, compared as text,
// and the mark in TracksPanel, read from a small page whose rows are named idTrackName_ plus the
// rank. The mark tests set a track and read the rows right away, as the panel updates a visible
// page at once.
class TestTracksPanel : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }

    void storeSearchUrl_keyword_data();
    void storeSearchUrl_keyword();
    void storeSearchUrl_readsTheConfiguredTemplate();
    void storeSearchUrl_defaultSearchesDigitalMusic();

    void blankPage_marksChangeNothing();
    void mark_movesToTheNewTrackInBold();
    void mark_quoteInNameArrivesAsText();
    void mark_unseenPageTakesItWhenShown();

private:
    // Returns the inner markup and not the plain text, so the bold tags of the mark and escapes
    // such as "&amp;" can be compared.
    static QString bodyOf(TracksPanel &panel, const QString &id)
    {
        return panel.page()->mainFrame()->findFirstElement(QLatin1Char('#') + id).toInnerXml();
    }
    // Loads the page into the panel, shown unless asked otherwise.
    static void loadTrackPage(TracksPanel &panel, bool shown = true)
    {
        QSignalSpy loaded(&panel, &QWebView::loadFinished);
        panel.setHtml(kTrackPage);
        // The load may finish inside setHtml already, in which case waiting for another signal
        // would run into the time limit, so the count is looked at first. QVERIFY leaves through a
        // plain return, so this helper has to return void.
        QVERIFY(loaded.count() > 0 || loaded.wait(5000));
        if (shown)
            panel.show();
    }
    std::unique_ptr<SettingsFixture> m_settings;
};

// First "&" turns into "and" and "?" and "/" are removed; then the rest is encoded, with "+" for a
// space. "AC / DC" loses its slash but keeps both spaces, hence "AC++DC". Characters with a
// meaning in an address, such as "#", "%", "+" and "=", must come out as percent codes.
void TestTracksPanel::storeSearchUrl_keyword_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyword");
    QTest::newRow("spaces") << "Blue Monday" << "Blue+Monday";
    QTest::newRow("ampersand between spaces") << "Simon & Garfunkel" << "Simon+and+Garfunkel";
    QTest::newRow("slash between spaces") << "AC / DC" << "AC++DC";
    QTest::newRow("question mark") << "Why? Not" << "Why+Not";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("hash stays in the keyword") << "No #1" << "No+%231";
    QTest::newRow("percent stays in the keyword") << "100% Pure" << "100%25+Pure";
    QTest::newRow("plus stays in the keyword") << "C+C Music" << "C%2BC+Music";
    QTest::newRow("equals cannot add a field") << "a=b" << "a%3Db";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Björk") << "Bj%C3%B6rk";
}

void TestTracksPanel::storeSearchUrl_keyword()
{
    QFETCH(QString, text);
    QFETCH(QString, keyword);
    const QString address = TrackHistoryView::storeSearchUrl(text, kTemplate);
    QCOMPARE(address, kDecodedHead + keyword + kTail);
    // The store reads the text back whole, the tag untouched.
    const QUrlQuery query(QUrl(address).query(QUrl::FullyEncoded));
    QString expected = text;
    expected.replace(QLatin1Char('&'), QLatin1String("and")).remove(QLatin1Char('?')).remove(QLatin1Char('/'));
    const QString field = query.queryItemValue(QStringLiteral("field-keywords"), QUrl::FullyEncoded);
    // The plus signs become spaces before the percent codes are decoded. The other way round,
    // "C%2BC+Music" would first give "C+C Music" and then lose its real plus to a space.
    QCOMPARE(QUrl::fromPercentEncoding(QString(field).replace('+', ' ').toUtf8()), expected);
    QCOMPARE(query.queryItemValue(QStringLiteral("tag")), QStringLiteral("ond-20"));
}

void TestTracksPanel::storeSearchUrl_readsTheConfiguredTemplate()
{
    // Without a template argument the address is built from the settings, so the result must equal
    // the one for the same template passed directly.
    m_settings->settings().SetStoreSearchUrl(kTemplate);
    QCOMPARE(TrackHistoryView::storeSearchUrl(QStringLiteral("Blue Monday")),
             kDecodedHead + QStringLiteral("Blue+Monday") + kTail);
}

void TestTracksPanel::storeSearchUrl_defaultSearchesDigitalMusic()
{
    const QString address = TrackHistoryView::storeSearchUrl(QStringLiteral("x"));
    QVERIFY2(address.contains(QStringLiteral("/s/ref=nb_ss?url=search-alias=digital-music&field-keywords=x&tag=")),
             qPrintable(address));
}

// A page without track rows takes no mark and raises no error, yet the panel still remembers the
// track. Before the first mark the rank is -1 and the name empty; clearing the mark keeps the last
// track.
void TestTracksPanel::blankPage_marksChangeNothing()
{
    TracksPanel panel;
    QCOMPARE(panel.objectName(), QStringLiteral("trackInfo"));
    QCOMPARE(panel.currentTrack().rank, -1);
    QVERIFY(panel.currentTrack().name.isEmpty());
    // The signal carries a Track pointer, and the spy can record that type only once it is
    // registered.
    qRegisterMetaType<LastFMTracks::Track *>("LastFMTracks::Track*");
    QSignalSpy activated(&panel, &TracksPanel::signal_trackActivated);
    LastFMTracks::Track first{QStringLiteral("First"), 1};
    LastFMTracks::Track second{QStringLiteral("Second"), 2};
    panel.setCurrentTrack(&first);
    panel.setCurrentTrack(&second);
    panel.clearCurrentTrack();
    QCOMPARE(panel.currentTrack().name, QStringLiteral("Second"));
    QCOMPARE(panel.currentTrack().rank, 2);
    QVERIFY(panel.page()->mainFrame()->toPlainText().isEmpty());
    QCOMPARE(activated.count(), 0);
}

void TestTracksPanel::mark_movesToTheNewTrackInBold()
{
    TracksPanel panel;
    loadTrackPage(panel);
    LastFMTracks::Track first{QStringLiteral("One"), 1};
    LastFMTracks::Track second{QStringLiteral("Two"), 2};
    panel.setCurrentTrack(&first);
    // The row is found by the rank: rank 1 belongs to idTrackName_1, and the bold tags are put
    // around the name of the track.
    QCOMPARE(bodyOf(panel, QStringLiteral("idTrackName_1")), QStringLiteral("<b>One</b>"));
    panel.setCurrentTrack(&second);
    // The old row must return to its plain name when the mark moves on, or two tracks would look
    // as if they were playing.
    QCOMPARE(bodyOf(panel, QStringLiteral("idTrackName_1")), QStringLiteral("One"));
    QCOMPARE(bodyOf(panel, QStringLiteral("idTrackName_2")), QStringLiteral("<b>Two</b>"));
    // A new title in the same row (a stream's titles share one) is the
    // only one shown there, in bold.
    LastFMTracks::Track again{QStringLiteral("Two & more"), 2};
    // Same rank, other name: the row takes the new title, and taking the mark off the old one must
    // not write "Two" back over it. The ampersand is escaped in the markup.
    panel.setCurrentTrack(&again);
    QCOMPARE(bodyOf(panel, QStringLiteral("idTrackName_2")), QStringLiteral("<b>Two &amp; more</b>"));
    QCOMPARE(bodyOf(panel, QStringLiteral("idTrackName_1")), QStringLiteral("One"));
    panel.clearCurrentTrack();
    // Clearing removes the bold but leaves the latest title in the row, and the current track
    // stays known.
    QCOMPARE(bodyOf(panel, QStringLiteral("idTrackName_2")), QStringLiteral("Two &amp; more"));
    QCOMPARE(panel.currentTrack().name, QStringLiteral("Two & more"));
}

// The name reaches the page through a call of its script function, so it passes two layers: the
// apostrophe and the backslash must survive the script text, and the tags must survive as HTML
// text. The only element in the row is the bold of the mark.
void TestTracksPanel::mark_quoteInNameArrivesAsText()
{
    TracksPanel panel;
    loadTrackPage(panel);
    LastFMTracks::Track track{QStringLiteral("Don't <i>stop</i> \\ me"), 1};
    panel.setCurrentTrack(&track);
    const QWebElement cell = panel.page()->mainFrame()->findFirstElement(QStringLiteral("#idTrackName_1"));
    QCOMPARE(cell.toPlainText(), track.name);
    QVERIFY(cell.findFirst(QStringLiteral("i")).isNull());
    QVERIFY(!cell.findFirst(QStringLiteral("b")).isNull());
}

void TestTracksPanel::mark_unseenPageTakesItWhenShown()
{
    TracksPanel panel;
    // The page is loaded but never shown yet, so the mark has to be kept back; currentTrack gives
    // the new track all the same.
    loadTrackPage(panel, false);
    LastFMTracks::Track first{QStringLiteral("One"), 1};
    LastFMTracks::Track second{QStringLiteral("Two"), 2};
    panel.setCurrentTrack(&first);
    QCOMPARE(panel.currentTrack().name, QStringLiteral("One"));
    panel.show();
    QCOMPARE(bodyOf(panel, QStringLiteral("idTrackName_1")), QStringLiteral("<b>One</b>"));
    // Titles that come while the page is hidden: the last one is marked,
    // and the row marked before goes back to plain text, when it shows.
    panel.hide();
    panel.setCurrentTrack(&second);
    panel.show();
    QCOMPARE(bodyOf(panel, QStringLiteral("idTrackName_1")), QStringLiteral("One"));
    QCOMPARE(bodyOf(panel, QStringLiteral("idTrackName_2")), QStringLiteral("<b>Two</b>"));
    // Clearing while hidden is kept back as well: the row is plain when the page shows again,
    // without losing the name of the track.
    panel.hide();
    panel.clearCurrentTrack();
    panel.show();
    QCOMPARE(bodyOf(panel, QStringLiteral("idTrackName_2")), QStringLiteral("Two"));
    QCOMPARE(panel.currentTrack().name, QStringLiteral("Two"));
}

QTEST_MAIN(TestTracksPanel)
#include "tst_trackspanel.moc"
