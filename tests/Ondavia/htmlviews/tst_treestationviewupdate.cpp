// A shown station row changed in place: the play picture follows the
// station's state (and a state it already has runs no script), the stream
// labels, favourite mark, scheduled icon, details and comment are rewritten
// with record and outside texts arriving as text; stations with hostile ids
// are found by their ids and a change reaches only their row, with no alert;
// scrolling to a station drawn on another page narrows the list and draws
// its first page.
#include "fakemainwindow.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "htmlviews/treestationview.h"

#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

using namespace TestSupport::StationListFixture;

namespace {

// These are compared in full with the img src attribute. By the rows of listenImage_data, states
// 1, 3 and 4 show StopImage while 0 and 2 show PlayImage.
const QString PlayImage = QStringLiteral("qrc:/Vantrelo/Resources/play_large_over.png");
const QString StopImage = QStringLiteral("qrc:/Vantrelo/Resources/stop_large_over.png");

// Runs in the main frame, so a script sees the same window globals as the page's own functions.
// The value comes back as a QVariant for the caller to convert.
QVariant js(TreeStationView &view, const QString &script)
{
    return view.page()->mainFrame()->evaluateJavaScript(script);
}

// Counts the page's alerts and the calls of its update functions.
void instrument(TreeStationView &view)
{
    // The wrappers live in the window of the loaded page, so this has to run after the load;
    // another load brings a new window without them. The forEach callback gives each wrapper its
    // own name and original, which a shared loop variable would not. Every wrapped call still
    // reaches the real function, so the page changes as usual while being counted. Replacing alert
    // also keeps a dialog from blocking the test.
    js(view, QStringLiteral(
                 "window.alerts = 0; window.alert = function () { window.alerts++; };"
                 "window.calls = 0;"
                 "['changeImageSrc', 'changeInnerHtml', 'changeInnerText', 'changeElemTitle'].forEach(function (name) {"
                 "  var original = window[name];"
                 "  window[name] = function (id, value) { window.calls++; original(id, value); };"
                 "});"));
}

// An undefined window.calls converts to 0 as well, so the number means something only on the page
// that instrument() ran on.
int calls(TreeStationView &view)
{
    return js(view, QStringLiteral("window.calls")).toInt();
}

int alerts(TreeStationView &view)
{
    return js(view, QStringLiteral("window.alerts")).toInt();
}

} // namespace

// Each test builds its own view with showList(), changes one or more stations through the view's
// update methods, then reads the live page back through QWebElement. No view is shared between
// tests or data rows.
class TestTreeStationViewUpdate : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so that even without cleanup() the window would be destroyed
    // first.
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<TestSupport::FakeMainWindow> m_window;

    // Builds a view with the given number of rows per page, fills it, waits for the first page and
    // starts the counters. The view gets a newly created Preset for each entry, not the list's own
    // pointers. The caller owns the returned view.
    std::unique_ptr<TreeStationView> showList(const QList<PresetPtr> &list, int rows)
    {
        auto view = std::make_unique<TreeStationView>();
        view->resize(900, 300);
        view->setItemsPerPage(rows, false);
        for (const PresetPtr &preset : list)
            view->addStationEntry(PresetPtr::create(*preset), true);
        // QVERIFY returns without a value when it fails, which a function returning a pointer
        // cannot do. The lambda, called on the spot, takes that return; the failure is recorded
        // and showList() still hands back the view.
        [&] { QVERIFY(loadAndWait(*view, [&] { view->showFirstPage(false); })); }();
        // Counting starts after the load, so a test's first update begins from 0 calls.
        instrument(*view);
        return view;
    }

    // If nothing matches, findFirst() gives a null element whose attribute is an empty string, so
    // a comparison with an image address fails instead of crashing.
    static QString src(TreeStationView &view, const char *prefix, const QString &id)
    {
        return view.documentElement().findFirst(sel(prefix, id)).attribute(QStringLiteral("src"));
    }

private slots:
    // QtTest runs this before each test function and again for each data row, so rows do not
    // inherit settings or a window from one another.
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        m_window = std::make_unique<TestSupport::FakeMainWindow>();
    }

    // Runs after the test function has returned, when its local view is already gone. The window
    // goes before the settings, the reverse of init().
    void cleanup()
    {
        m_window.reset();
        m_settings.reset();
    }

    // The script count follows changes of state, starting from 0, not changes of picture. For {1,
    // 0} both steps change the state, giving 2 calls; for {1, 1} the second step changes nothing,
    // giving 1. State 2 keeps the play picture but still costs 1 call, because 0 became 2.
    void listenImage_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("scriptCalls");
        QTest::newRow("playing") << QList<int>{1} << StopImage << 1;
        QTest::newRow("playing twice: one script") << QList<int>{1, 1} << StopImage << 1;
        QTest::newRow("played, then stopped") << QList<int>{1, 0} << PlayImage << 2;
        QTest::newRow("downloading") << QList<int>{4} << StopImage << 1;
        QTest::newRow("connected") << QList<int>{3} << StopImage << 1;
        QTest::newRow("a state that is not active") << QList<int>{2} << PlayImage << 1;
        QTest::newRow("the state it has: nothing") << QList<int>{0} << PlayImage << 0;
    }

    void listenImage()
    {
        QFETCH(QList<int>, states);
        QFETCH(QString, image);
        QFETCH(int, scriptCalls);
        auto view = showList(mixedStations(), 10);
        const QString before = view->documentElement().toOuterXml();
        // A QWebElement refers to the live node, so this handle shows the new src later, whereas
        // the strings taken before and after this line stay frozen.
        const QWebElement picture = view->documentElement().findFirst(sel("idListenImage", QStringLiteral("M03")));
        const QString pictureBefore = picture.toOuterXml();
        for (int state : states)
            view->setListenImage(QStringLiteral("M03"), state);
        QCOMPARE(calls(*view), scriptCalls);
        QCOMPARE(view->findStation(QStringLiteral("M03"))->state(), states.last());
        QCOMPARE(picture.attribute(QStringLiteral("src")), image);
        // Only that picture changed.
        QString expected = before;
        // Puts the picture's new markup into the old page text. If the result equals the page as
        // it is now, nothing outside that element moved. For the {0} row the markup is replaced by
        // itself.
        expected.replace(pictureBefore, picture.toOuterXml());
        QCOMPARE(view->documentElement().toOuterXml(), expected);
        for (const QString &other : {QStringLiteral("M02"), QStringLiteral("M04")})
            QCOMPARE(src(*view, "idListenImage", other), PlayImage);
        // A station that is not in the view: no script, no change.
        view->setListenImage(QStringLiteral("ELSEWHERE"), 1);
        QCOMPARE(calls(*view), scriptCalls);
    }

    void favoriteMark()
    {
        auto view = showList(mixedStations(), 10);
        view->updateFavoriteMark(QStringLiteral("M02"), true);
        QVERIFY(view->findStation(QStringLiteral("M02"))->isFavorite());
        const QWebElement mark = view->documentElement().findFirst(sel("idFavoritesImage", QStringLiteral("M02")));
        // Looked up after the mark is set, because the img is part of what the update writes into
        // the cell.
        const QWebElement star = mark.findFirst(QStringLiteral("img.clsFavImage"));
        QCOMPARE(star.attribute(QStringLiteral("src")), QStringLiteral("qrc:/Vantrelo/Resources/star_active.png"));
        QCOMPARE(star.attribute(QStringLiteral("title")), QString());
        view->updateFavoriteMark(QStringLiteral("M02"), false);
        QVERIFY(!view->findStation(QStringLiteral("M02"))->isFavorite());
        // Taking the mark away empties the cell itself, so no hidden image is left behind. A null
        // QString compares equal to an empty one.
        QCOMPARE(mark.toInnerXml(), QString());
        // Taken as a starting value, so the check below does not depend on how many scripts the
        // two earlier updates ran.
        const int before = calls(*view);
        // Not in the view: not even the record changes.
        view->updateFavoriteMark(QStringLiteral("ELSEWHERE"), true);
        QCOMPARE(calls(*view), before);
    }

    // The other-streams cell of a shown station is rewritten through the
    // page's changeInnerHtml (once, with no alert even where the row holds
    // no such cell); a station the page does not list is not touched.
    void otherStreams()
    {
        auto view = showList(mixedStations(), 10);
        // The edits go to a copy and the copy is handed to the update, as the caller of the view
        // would do with a changed record.
        Preset changed = *view->findStation(QStringLiteral("M02"));
        PresetStream second;
        second.setStreamId(QStringLiteral("M02-2"));
        second.setUrl(QStringLiteral("http://radio.invalid/two"));
        changed.addStream(second, false);
        view->updateOtherStreams(changed);
        QCOMPARE(calls(*view), 1);
        // ZZ9 is in no row of the list, so the count has to stay at the 1 call made for M02.
        Preset stranger;
        stranger.setStationId(QStringLiteral("ZZ9"));
        view->updateOtherStreams(stranger);
        QCOMPARE(calls(*view), 1);
        QCOMPARE(alerts(*view), 0);
    }

    void streamInfo()
    {
        auto view = showList(mixedStations(), 10);
        Preset changed = *view->findStation(QStringLiteral("M02"));
        // The text is it's\a<b>: an apostrophe that could end a script string, a backslash that
        // could start an escape and a tag that could be read as markup. It has to come back
        // unchanged from the title.
        changed.streams().first()->setUrl(QStringLiteral("http://radio.invalid/it's\\a<b>"));
        changed.streams().first()->setBitrate(256);
        PresetStream second;
        second.setStreamId(QStringLiteral("M02-2"));
        second.setUrl(QStringLiteral("http://radio.invalid/two"));
        second.setStreamType(3);
        second.setBitrate(48);
        changed.addStream(second, false);
        view->updateStreamInfo(changed);
        // Three calls for one update; the checks that follow look at three places in the row: the
        // address title, the bitrate and the stream types.
        QCOMPARE(calls(*view), 3);
        QCOMPARE(view->documentElement().findFirst(sel("idListenURL", QStringLiteral("M02"))).attribute(QStringLiteral("title")),
                 QStringLiteral("http://radio.invalid/it's\\a<b>"));
        QCOMPARE(view->documentElement().findFirst(sel("idBitrate", QStringLiteral("M02"))).toPlainText(), QStringLiteral("256k"));
        const QWebElement types = view->documentElement().findFirst(sel("idStreamType", QStringLiteral("M02")));
        QCOMPARE(types.findAll(QStringLiteral("div.clsMacLabel")).count(), 2); // MP3 and the count label
        // The count label sits inside a link and shows the number of streams, here the first one
        // plus the one added.
        QCOMPARE(types.findFirst(QStringLiteral("a div.clsMacLabel")).toPlainText(), QStringLiteral("2"));
        QCOMPARE(alerts(*view), 0);
    }

    void stationDetails()
    {
        auto view = showList(mixedStations(), 10);
        Preset changed = *view->findStation(QStringLiteral("M02"));
        changed.setStationName(QStringLiteral("New <i>name</i> & co"));
        changed.setGenre(QStringLiteral("Blues"));
        changed.setCountry(QStringLiteral("Chile<br>"));
        // The cell shows a shortened comment: commentOf(130) goes in, and commentOf(120) followed
        // by three dots is expected.
        changed.setComment(commentOf(130));
        view->updateStationDetails(changed);
        const QWebElement doc = view->documentElement();
        const QWebElement name = doc.findFirst(sel("idStationName", QStringLiteral("M02")));
        QCOMPARE(name.toPlainText(), QStringLiteral("New <i>name</i> & co"));
        // The single b element is the cell's own markup. With no i element beside it, the tags in
        // the station name must have arrived as text.
        QCOMPARE(name.findAll(QStringLiteral("b")).count(), 1);
        QCOMPARE(name.findAll(QStringLiteral("i")).count(), 0);
        QCOMPARE(doc.findFirst(sel("idStationGenre", QStringLiteral("M02")) + QStringLiteral(" li a")).toPlainText(), QStringLiteral("Blues"));
        QCOMPARE(doc.findFirst(sel("idStationCountry", QStringLiteral("M02"))).toPlainText(), QStringLiteral("Chile<br>"));
        QCOMPARE(doc.findFirst(sel("idStationComment", QStringLiteral("M02"))).toPlainText(), commentOf(120) + "...");

        // An element that is missing ends the update there.
        doc.findFirst(sel("idStationCountry", QStringLiteral("M03"))).removeFromDocument();
        Preset third = *view->findStation(QStringLiteral("M03"));
        third.setStationName(QStringLiteral("Third"));
        third.setComment(QStringLiteral("not shown"));
        view->updateStationDetails(third);
        QCOMPARE(doc.findFirst(sel("idStationName", QStringLiteral("M03"))).toPlainText(), QStringLiteral("Third"));
        QVERIFY(doc.findFirst(sel("idStationComment", QStringLiteral("M03"))).toPlainText() != QStringLiteral("not shown"));
    }

    // The shown column equals the input for markup, since it has to appear letter for letter. An
    // empty text falls back to the comment stored in the station, shortened in the same way as in
    // stationDetails().
    void comment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("now playing with markup") << "<img src=x onerror=alert(1)>Artist & Song" << "<img src=x onerror=alert(1)>Artist & Song";
        QTest::newRow("a script end") << "</script><script>alert(2)</script>" << "</script><script>alert(2)</script>";
        QTest::newRow("empty: the station's comment") << "" << commentOf(120) + "...";
    }

    void comment()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        auto view = showList(mixedStations(), 10);
        Preset station = *view->findStation(QStringLiteral("M06"));
        view->updateComment(station, text);
        const QWebElement element = view->documentElement().findFirst(sel("idStationComment", QStringLiteral("M06")));
        QCOMPARE(element.toPlainText(), shown);
        // A comment that had been parsed as markup would leave child elements in the cell, so none
        // may exist.
        QCOMPARE(element.findAll(QStringLiteral("*")).count(), 0);
        // An image's onerror handler runs later, from the event loop. Events are processed first
        // so that such an alert could be counted.
        QCoreApplication::processEvents();
        QCOMPARE(alerts(*view), 0);
    }

    void scheduleIcon()
    {
        auto view = showList(mixedStations(), 10);
        view->updateScheduleIcon(QStringLiteral("M04"), true);
        const QWebElement box = view->documentElement().findFirst(sel("idScheduledImage", QStringLiteral("M04")));
        QWebElement trigger = box.findFirst(QStringLiteral("a.tip_trigger"));
        QVERIFY(!trigger.isNull());
        QCOMPARE(trigger.findFirst(QStringLiteral("img")).attribute(QStringLiteral("src")),
                 QStringLiteral("qrc:/Vantrelo/Resources/scheduled.png"));
        // initToolTips ran over the new icon: its tip shows while the pointer is over it.
        const QWebElement tip = trigger.findFirst(QStringLiteral("span.tip"));
        // The computed style is read because display may come from a style sheet or a script and
        // need not stand in the element's own style attribute.
        QCOMPARE(tip.styleProperty(QStringLiteral("display"), QWebElement::ComputedStyle), QStringLiteral("none"));
        // Inside the script, this is the trigger element. Sending the event directly avoids any
        // dependence on the real pointer or on the window being in front.
        trigger.evaluateJavaScript(QStringLiteral(
            "var e = document.createEvent('MouseEvents');"
            "e.initMouseEvent('mouseover', true, true, window, 0, 0, 0, 10, 10, false, false, false, false, 0, null);"
            "this.dispatchEvent(e);"));
        QCOMPARE(tip.styleProperty(QStringLiteral("display"), QWebElement::ComputedStyle), QStringLiteral("block"));
        trigger.evaluateJavaScript(QStringLiteral(
            "var e = document.createEvent('MouseEvents');"
            "e.initMouseEvent('mouseout', true, true, window, 0, 0, 0, 10, 10, false, false, false, false, 0, null);"
            "this.dispatchEvent(e);"));
        QCOMPARE(tip.styleProperty(QStringLiteral("display"), QWebElement::ComputedStyle), QStringLiteral("none"));
        view->updateScheduleIcon(QStringLiteral("M04"), false);
        QCOMPARE(box.toInnerXml(), QString());
    }

    void logo()
    {
        auto view = showList(mixedStations(), 10);
        view->findStation(QStringLiteral("M05"))->setLogo(QStringLiteral("/tmp/logos/M05.png"));
        view->updateLogo(QStringLiteral("M05"), false);
        QCOMPARE(src(*view, "idStationLogo", QStringLiteral("M05")), QStringLiteral("file:///tmp/logos/M05.png"));
        QCOMPARE(calls(*view), 1);
        // No logo: nothing.
        view->updateLogo(QStringLiteral("M06"), false);
        QCOMPARE(calls(*view), 1);
    }

    // ---- hostile ids ----------------------------------------------------------

    void hostileIds_data()
    {
        // Each id is awkward in some place it passes through: an apostrophe in a script string, a
        // double quote in an attribute, a closing script tag in a page, spaces and # in a
        // selector. The underscore also separates prefix from id in element ids, as in
        // idStationLogo_a_b. U+2028 counts as a line end in older JavaScript and would break a
        // string literal.
        QTest::addColumn<QString>("id");
        QTest::newRow("apostrophe") << "a'b";
        QTest::newRow("double quote") << "x\"y";
        QTest::newRow("script end") << "</script>";
        QTest::newRow("underscore") << "a_b";
        QTest::newRow("line separator") << QString(QChar(0x2028)) + "z";
        QTest::newRow("selector characters") << "#x .y";
        QTest::newRow("backslash and braces") << "\\{ID_BITRATE}\\";
    }

    void hostileIds()
    {
        QFETCH(QString, id);
        // The awkward id stands between two plain stations, so that damage to the row before or
        // after it would show.
        QList<PresetPtr> list{station(QStringLiteral("N1"), QStringLiteral("Before"), 128),
                              station(id, QStringLiteral("Hostile"), 64), station(QStringLiteral("N2"), QStringLiteral("After"), 96)};
        auto view = showList(list, 10);
        const QWebElement doc = view->documentElement();

        // The row is found by its id, and its links read back to the id.
        const QWebElement name = doc.findFirst(sel("idStationName", id));
        QCOMPARE(name.toPlainText(), QStringLiteral("Hostile"));
        // Three logos for three stations: no row was swallowed or doubled by the id's characters.
        QCOMPARE(doc.findAll(QStringLiteral("img[id^=\"idStationLogo_\"]")).count(), 3);
        // The link is read twice, once as the attribute was written and once as the page resolves
        // it, which may encode characters differently. parseLink() has to return the same command
        // and id for both.
        for (const QString &href : {name.findFirst(QStringLiteral("a")).attribute(QStringLiteral("href")),
                                    name.findFirst(QStringLiteral("a")).evaluateJavaScript(QStringLiteral("this.href")).toString()}) {
            QString command, parsed;
            view->parseLink(href, command, parsed);
            QCOMPARE(command, QStringLiteral("cmd30"));
            QCOMPARE(parsed, id);
        }

        // A script call changes that row only.
        const QString before = doc.toOuterXml();
        const QWebElement image = doc.findFirst(sel("idListenImage", id));
        const QString imageBefore = image.toOuterXml();
        view->setListenImage(id, 1);
        QCOMPARE(calls(*view), 1);
        QCOMPARE(image.attribute(QStringLiteral("src")), StopImage);
        QString expected = before;
        // replace() changes every match, so the comparison is only meaningful when the old image
        // markup occurs exactly once.
        QCOMPARE(expected.count(imageBefore), 1);
        expected.replace(imageBefore, image.toOuterXml());
        QCOMPARE(doc.toOuterXml(), expected);

        const QWebElement mark = doc.findFirst(sel("idFavoritesImage", id));
        const QString markBefore = mark.toOuterXml();
        // A new snapshot is needed here, because the earlier one still holds the old play picture
        // and would differ for that reason alone.
        const QString beforeMark = doc.toOuterXml();
        view->updateFavoriteMark(id, true);
        QVERIFY(!mark.findFirst(QStringLiteral("img.clsFavImage")).isNull());
        expected = beforeMark;
        expected.replace(markBefore, mark.toOuterXml());
        QCOMPARE(doc.toOuterXml(), expected);

        Preset changed = *view->findStation(id);
        // Placed unescaped between apostrophes in a script, this text would close the string and
        // call alert. The title has to hold it literally, and the alert count at the end has to be
        // 0.
        changed.streams().first()->setUrl(QStringLiteral("http://radio.invalid/') + alert('x"));
        view->updateStreamInfo(changed);
        QCOMPARE(doc.findFirst(sel("idListenURL", id)).attribute(QStringLiteral("title")),
                 QStringLiteral("http://radio.invalid/') + alert('x"));
        view->updateComment(changed, QStringLiteral("now ') alert('y"));
        QCOMPARE(doc.findFirst(sel("idStationComment", id)).toPlainText(), QStringLiteral("now ') alert('y"));
        view->updateScheduleIcon(id, true);
        QVERIFY(!doc.findFirst(sel("idScheduledImage", id) + QStringLiteral(" a.tip_trigger")).isNull());
        view->scrollToStation(id);

        // The neighbours are as they were.
        for (const QString &other : {QStringLiteral("N1"), QStringLiteral("N2")}) {
            QCOMPARE(src(*view, "idListenImage", other), PlayImage);
            QCOMPARE(doc.findFirst(sel("idFavoritesImage", other)).toInnerXml(), QString());
            QCOMPARE(doc.findFirst(sel("idScheduledImage", other)).toInnerXml(), QString());
        }
        QCoreApplication::processEvents();
        QCOMPARE(alerts(*view), 0);
    }

    // ---- scrolling to a station ----------------------------------------------------

    void scrollToStationOnAnotherPage()
    {
        auto view = showList(mixedStations(), 10);
        // This second load replaces the window that was instrumented, so the test makes no use of
        // calls() or alerts().
        QVERIFY(loadAndWait(*view, [&] { view->showPage(2, true); }));
        QCOMPARE(view->findStation(QStringLiteral("M03"))->page(), 1);
        view->scrollToStation(QStringLiteral("M03"));
        // Narrowed at once to the stations whose name holds its name ...
        QVERIFY(view->isFiltered());
        // The filter is checked before any events are processed, so the narrowing has to happen
        // inside scrollToStation() itself and not with the page load that follows.
        QCOMPARE(view->shownStations().size(), 1);
        QCOMPARE(view->shownStations().first()->stationId(), QStringLiteral("M03"));
        // ... and page 1 of that list follows shortly.
        QTRY_VERIFY(!view->documentElement().findFirst(sel("idStationName", QStringLiteral("M03"))).isNull());
        // The view went from page 2 to page 1, and M13 is no longer drawn because the narrowed
        // list holds M03 alone.
        QCOMPARE(view->currentPage(), 1);
        QVERIFY(view->documentElement().findFirst(sel("idStationName", QStringLiteral("M13"))).isNull());
    }

    void scrollToStationOnThisPage()
    {
        // With 25 rows a page, M13 is drawn together with the first stations. The view is only 300
        // pixels high, so reaching it takes real scrolling and no filter.
        auto view = showList(mixedStations(), 25);
        QCOMPARE(view->page()->mainFrame()->scrollPosition().y(), 0);
        view->scrollToStation(QStringLiteral("M13"));
        QVERIFY(!view->isFiltered());
        QVERIFY(view->page()->mainFrame()->scrollPosition().y() > 0);
        const QWebElement logo = view->documentElement().findFirst(sel("idStationLogo", QStringLiteral("M13")));
        // The logo's top at the window's top, as far as the page reaches.
        QWebFrame *frame = view->page()->mainFrame();
        // The furthest the frame can scroll: content height less visible height. With 1000 pixels
        // of content and 300 visible it is 700, so a logo at 850 gives a position of 700, while
        // one at 420 gives 420. One pixel of difference is allowed.
        const int bottom = frame->contentsSize().height() - frame->geometry().height();
        QVERIFY(qAbs(frame->scrollPosition().y() - qMin(logo.geometry().top(), bottom)) <= 1);
        // Unknown: nothing.
        view->scrollToStation(QStringLiteral("ELSEWHERE"));
        QCOMPARE(alerts(*view), 0);
    }

    void scriptStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << "it's";
        // The text is a\b\'. Escaping the apostrophe alone would turn its end into two backslashes
        // and an apostrophe, which closes the string early, so the backslashes need escaping too.
        QTest::newRow("backslash") << "a\\b\\'";
        QTest::newRow("line breaks") << "one\ntwo\r\nthree";
        QTest::newRow("separators") << QString("a") + QChar(0x2028) + "b" + QChar(0x2029);
        QTest::newRow("script end") << "</script><script>alert(1)</script>";
    }

    void scriptStrings()
    {
        QFETCH(QString, text);
        auto view = showList(mixedStations(), 10);
        const QString literal = TreeStationView::scriptString(text);
        // Without this pair of characters the literal cannot end a script block it is written
        // into.
        QVERIFY(!literal.contains(QStringLiteral("</")));
        QVERIFY(!literal.contains(QLatin1Char('\n')) && !literal.contains(QChar(0x2028)));
        // Round trip: the literal goes between apostrophes, the page's own engine evaluates it,
        // and the original text has to come back, line breaks and separators included.
        QCOMPARE(js(*view, QStringLiteral("'") + literal + QStringLiteral("'")).toString(), text);
        QCOMPARE(alerts(*view), 0);
    }
};

// Supplies main() with the application object the view needs. The moc file is included after the
// class because Q_OBJECT is used in a source file, not a header.
QTEST_MAIN(TestTreeStationViewUpdate)
#include "tst_treestationviewupdate.moc"
