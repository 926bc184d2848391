/*
 * Tests the clickable labels by sending them real mouse, wheel and help events and checking what
 * comes out: signals, opened addresses, menu choices, main window calls and tool tips. The helpers
 * build the events, while the fixtures record opened addresses and answer menus and message boxes,
 * so a test runs without a user. LabelClick sets the rules on which links may open and which
 * signal a click gives; the flag, logo and cover labels add content taken from a stream, and the
 * ticker has its own click cases. The fixtures must exist before the click, because menus and
 * links are handled while the event is being sent.
 */
#include "widgets/coverlabel.h"
#include "widgets/flaglabel.h"
#include "widgets/labelbold.h"
#include "widgets/labelclick.h"
#include "widgets/logolabel.h"
#include "widgets/tickerlabel.h"

#include "environment.h"
#include "fakeappstream.h"
#include "fakemainwindow.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "settingsfixture.h"
#include "urlcapture.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

using TestSupport::FakeMainWindow;
using TestSupport::UrlCapture;

namespace {

// Includes schemes that the labels must refuse. An attempt to open one of them then shows up in
// the captured list and fails the test, instead of passing unnoticed.
const QStringList kSchemes{"http", "https", "file", "javascript", "ftp"};

// The label's signals in the order they came.
template <typename Label>
QStringList *recordSignals(Label *label, QObject *context)
{
    // Belongs to the context object and is deleted when that is destroyed, so callers must not
    // delete it or use it afterwards. Declare the context before the label: the label then goes
    // first, and the list outlives everything that can write to it.
    auto *out = new QStringList;
    QObject::connect(context, &QObject::destroyed, [out] { delete out; });
    QObject::connect(label, &Label::signal_mouseButtonLeft, context, [out] { *out << "left"; });
    QObject::connect(label, &Label::signal_mouseButtonRight, context, [out] { *out << "right"; });
    return out;
}

// Sends one vertical wheel step straight to the widget. The delta is the angle in eighths of a
// degree, so the usual 120 is one notch of a common mouse; negative values turn towards the user.
void wheel(QWidget *w, int delta)
{
    QWheelEvent event(QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

void click(QWidget *w, Qt::MouseButton button, bool doubleClick = false)
{
    // The widget must be larger than this point, which is why the tests resize their labels first.
    const QPoint at(4, 4);
    if (doubleClick) {
        // Sent as a lone double-click event without the press and release that come with it on a
        // real desktop, so only the double-click handling is tested.
        QMouseEvent event(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
        return;
    }
    QTest::mousePress(w, button, Qt::NoModifier, at);
    QTest::mouseRelease(w, button, Qt::NoModifier, at);
}

// Asks for the tool tip as hovering would, but without the delay. An empty result means that no
// tip is on screen.
QString toolTipFor(QWidget *w)
{
    QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), w->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(w, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TestLabelClick : public QObject
{
    Q_OBJECT
private slots:
    void init() { settings.reset(new SettingsFixture); }
    void cleanup()
    {
        // The tool tip is global to the application; one left open would be read by toolTipFor()
        // in the next test.
        QToolTip::hideText();
        settings.reset();
    }

    // A left click either handles the link or emits its signal, never both in these rows. A
    // refused link still counts as a link, so the file, javascript and ftp rows expect neither a
    // signal nor an opened address.
    void clicks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("signalNames");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("plain, no link") << "" << "" << "left" << QStringList{"left"} << QStringList{};
        QTest::newRow("plain, www") << "www.radio.example" << "" << "left" << QStringList{}
                                    << QStringList{"http://www.radio.example"};
        QTest::newRow("plain, https www") << "https://www.radio.example/a" << "" << "left" << QStringList{}
                                          << QStringList{"https://www.radio.example/a"};
        QTest::newRow("plain, http") << "http://radio.example/www.page" << "" << "left" << QStringList{}
                                     << QStringList{"http://radio.example/www.page"};
        QTest::newRow("plain, file") << "file:///etc/passwd" << "" << "left" << QStringList{} << QStringList{};
        QTest::newRow("plain, javascript") << "javascript:alert('www.x')" << "" << "left" << QStringList{}
                                           << QStringList{};
        // The www in the host name does not help here: the scheme decides, and ftp is not one that
        // may be opened.
        QTest::newRow("plain, ftp www") << "ftp://www.files.example/" << "" << "left" << QStringList{}
                                        << QStringList{};
        // Without a second link, Ctrl and click gives its own signal followed by the ordinary left
        // one, and the first link stays closed.
        QTest::newRow("ctrl, no second") << "www.one.example" << "" << "ctrl" << QStringList{"controlLeft", "left"}
                                         << QStringList{};
        QTest::newRow("ctrl, second") << "www.one.example" << "www.two.example" << "ctrl" << QStringList{}
                                      << QStringList{"http://www.two.example"};
        QTest::newRow("ctrl, javascript second") << "" << "javascript:void(0)" << "ctrl" << QStringList{}
                                                 << QStringList{};
        QTest::newRow("right") << "www.one.example" << "" << "right" << QStringList{"right"} << QStringList{};
        QTest::newRow("right double") << "www.one.example" << "" << "rightdouble" << QStringList{"left"}
                                      << QStringList{};
        // Zero is the edge of the rule: only a negative delta counts as wheel up, everything else
        // as wheel down.
        QTest::newRow("wheel 0") << "" << "" << "wheel0" << QStringList{"wheelDown"} << QStringList{};
        QTest::newRow("wheel towards user") << "" << "" << "wheel-120" << QStringList{"wheelUp"} << QStringList{};
        QTest::newRow("wheel away") << "" << "" << "wheel120" << QStringList{"wheelDown"} << QStringList{};
    }
    void clicks()
    {
        QFETCH(QString, link);
        QFETCH(QString, second);
        QFETCH(QString, action);
        QFETCH(QStringList, signalNames);
        QFETCH(QStringList, opened);
        UrlCapture urls(kSchemes);
        QWidget context;
        LabelClick label;
        label.resize(40, 20);
        label.show();
        label.setLink(link);
        label.setSecondLink(second);
        QCOMPARE(label.secondLink(), second);
        QStringList *seen = recordSignals(&label, &context);
        // Connected here and not in recordSignals(), because that helper also serves the ticker
        // label and keeps to the two signals both tests need.
        connect(&label, &LabelClick::signal_mouseButtonControlLeft, &context, [seen] { *seen << "controlLeft"; });
        connect(&label, &LabelClick::signal_mouseWheelUp, &context, [seen] { *seen << "wheelUp"; });
        connect(&label, &LabelClick::signal_mouseWheelDown, &context, [seen] { *seen << "wheelDown"; });

        if (action == "left") {
            click(&label, Qt::LeftButton);
        } else if (action == "ctrl") {
            // The label therefore has to ask for the current keyboard state. The override ends
            // with this block.
            QT_EXT::ScopedKeyboardModifiers mods(Qt::ControlModifier);
            click(&label, Qt::LeftButton); // the event itself carries no modifier
        } else if (action == "right") {
            click(&label, Qt::RightButton);
        } else if (action == "rightdouble") {
            click(&label, Qt::RightButton, true);
        } else if (action.startsWith("wheel")) {
            // Cuts off the five letters of "wheel" and reads the rest as the delta: "wheel-120"
            // gives -120 and "wheel0" gives 0.
            wheel(&label, action.mid(5).toInt());
        }
        QCOMPARE(*seen, signalNames);
        QCOMPARE(urls.texts(), opened);
    }

    // Links of the label's own rich text go through the same rule; a
    // refused one is said in the window's status line.
    void richTextLinks()
    {
        UrlCapture urls(kSchemes);
        FakeMainWindow window;
        const ScopedMainWindowApi api(&window);
        LabelClick label;
        // With this property off, QLabel emits linkActivated() instead of opening the address
        // itself. That signal is where the label applies its rule, so turning the property on
        // would bypass it.
        QVERIFY(!label.openExternalLinks());
        for (const QString &link : {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"),
                                    QStringLiteral("www.site.example"), QStringLiteral("https://a.example/")})
            emit label.linkActivated(link);
        QCOMPARE(urls.texts(), (QStringList{"http://www.site.example", "https://a.example/"}));
        QCOMPARE(window.calls("showStatusMessage"),
                 (QList<QVariantList>{{"Not opened: file:///etc/passwd is not a web address", 5000},
                                      {"Not opened: javascript:alert(1) is not a web address", 5000}}));
        // The plain label of the library takes the same rule, silently.
        urls.clear();
        QT_EXT::LabelEx plain;
        for (const QString &link : {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"),
                                    QStringLiteral("https://b.example/")})
            emit plain.linkActivated(link);
        QCOMPARE(urls.texts(), QStringList{"https://b.example/"});
    }

    void linkAndCursor()
    {
        LabelClick label;
        label.setLink("www.a.example");
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        label.setToolTip("tip");
        // Taking the link away also removes the tool tip and brings back the arrow cursor.
        label.setLink(QString());
        QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(label.toolTip(), QString());

        // In clickable mode the label is there for its signals: setLink() is ignored, link() stays
        // empty, and the hand cursor remains even after clear().
        label.setClickable(true);
        label.setLink("www.b.example");
        QCOMPARE(label.link(), QString());
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        label.clear();
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);

        // The name goes into the style sheet's tool tip selector, so it must be set before the
        // style is built.
        label.setObjectName("logo");
        label.setLabelStyleSheet("QLabel { color: red; }");
        QCOMPARE(label.styleSheet(),
                 QStringLiteral("QLabel { color: red; } QToolTip#logo { background-color: white; color: black; } "));
        // Replaces the whole sheet with the tool tip rule alone, so the red text colour set before
        // is gone. The leading space is the separator that follows the now empty label style.
        label.setToolTipStyle();
        QCOMPARE(label.styleSheet(), QStringLiteral(" QToolTip#logo { background-color: white; color: black; } "));
    }

    // The language file picks the Wikipedia edition, the country gives the article, and the search
    // text is built from the country plus the state if there is one, as in c:USA|s:Texas.
    void flagLinks_data()
    {
        QTest::addColumn<QString>("langFile");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("search");
        QTest::newRow("english") << "English.lng" << "Madrid" << "Spain" << "" << true
                                 << "http://en.wikipedia.org/wiki/Spain" << "c:Spain";
        QTest::newRow("spanish") << "Spanish.lng" << "Madrid" << "Spain" << "" << true
                                 << "http://es.wikipedia.org/wiki/Spain" << "c:Spain";
        QTest::newRow("polish") << "Polski.lng" << "Madrid" << "Spain" << "" << true
                                << "http://pl.wikipedia.org/wiki/Spain" << "c:Spain";
        QTest::newRow("german, state") << "Deutsch.lng" << "Austin" << "USA" << "Texas" << true
                                       << "http://de.wikipedia.org/wiki/USA" << "c:USA|s:Texas";
        // The space is percent-encoded in the link only; the search text keeps it as it is.
        QTest::newRow("encoded country") << "English.lng" << "Abidjan" << "Ivory Coast" << "" << true
                                         << "http://en.wikipedia.org/wiki/Ivory%20Coast" << "c:Ivory Coast";
        // With text on both sides of the dash, the part before it becomes a web search and there
        // is no flag and no station search. The ampersand has to be encoded as %26, or it would
        // end the query value.
        QTest::newRow("place - region") << "English.lng" << "Berlin & Potsdam - Brandenburg" << "Germany" << ""
                                        << false << "https://www.bing.com/search?query=Berlin%20%26%20Potsdam"
                                        << "";
        // Nothing stands before the dash, so there is no place to search for and the country is
        // used as usual.
        QTest::newRow("dash first") << "English.lng" << " - Madrid" << "Spain" << "" << true
                                    << "http://en.wikipedia.org/wiki/Spain" << "c:Spain";
        // A country without a flag gives neither a link nor a search text, even though a state is
        // set.
        QTest::newRow("no flag") << "English.lng" << "Nowhere" << "Atlantis" << "Deep" << false << "" << "";
    }
    void flagLinks()
    {
        QFETCH(QString, langFile);
        QFETCH(QString, location);
        QFETCH(QString, country);
        QFETCH(QString, state);
        QFETCH(bool, flag);
        QFETCH(QString, info);
        QFETCH(QString, search);
        // Must come before setStream(), so that the language is in place when the link is built
        // from the stream.
        AppSettings::instance().SetLangFile(langFile);
        FakeAppStream stream;
        stream.GetStation().setLocation(location);
        stream.GetStation().setCountry(country);
        stream.GetStation().setCountryState(state);
        FlagLabel label;
        label.setStream(&stream);
        QCOMPARE(!label.pixmap(Qt::ReturnByValue).isNull(), flag);
        QCOMPARE(label.infoLink(), info);
        QCOMPARE(label.stationSearchText(), search);
        // The label keeps the country's name even when it has no flag for it.
        QCOMPARE(label.country(), country);
    }

    void flagLanguageCodes()
    {
        // An empty name falls back to English, as does a name that matches no known language, such
        // as the last one below.
        QCOMPARE(FlagLabel::languageCode(""), QStringLiteral("en"));
        QCOMPARE(FlagLabel::languageCode("Sp"), QStringLiteral("es"));
        QCOMPARE(FlagLabel::languageCode("Portugues.lng"), QStringLiteral("pl"));
        QCOMPARE(FlagLabel::languageCode("Français.lng"), QStringLiteral("fr"));
        QCOMPARE(FlagLabel::languageCode("../evil.lng"), QStringLiteral("en"));
    }

    void flagMenu()
    {
        FakeMainWindow window;
        UrlCapture urls(kSchemes);
        FakeAppStream stream;
        stream.GetStation().setLocation("Madrid");
        stream.GetStation().setCountry("Spain");
        FlagLabel label;
        label.resize(20, 12);
        label.show();
        label.setStream(&stream);

        // The picks are used in the order they are queued, one for each menu that opens, so the
        // three clicks below choose the three entries in turn.
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({"Click for stations from Madrid"});
        picks.pick({"Click for information about Madrid"});
        picks.pick({"Weather from Madrid"});
        click(&label, Qt::LeftButton);
        click(&label, Qt::LeftButton);
        click(&label, Qt::LeftButton);
        // The menu texts name the city, but the calls carry the country: the search gets c:Spain
        // and the weather gets Spain.
        QCOMPARE(window.calls("searchByCountry"), (QList<QVariantList>{{"c:Spain", false}}));
        QCOMPARE(urls.texts(), QStringList{"http://en.wikipedia.org/wiki/Spain"});
        QCOMPARE(window.calls("showWeather"), QList<QVariantList>{{"Spain"}});

        // Without a flag there is no article: stations and weather only.
        stream.GetStation().setCountry("Atlantis");
        // Setting the same stream again makes the label read the changed country.
        label.setStream(&stream);
        // No pick is left for this fourth menu; the test only looks at the entries it offered.
        click(&label, Qt::LeftButton);
        QStringList texts;
        for (const QT_EXT::MenuEntry &e : picks.last().entries) {
            if (!e.separator)
                texts << e.text;
        }
        QCOMPARE(texts, (QStringList{"Click for stations from Madrid", "Weather from Madrid"}));

        // A right click is the plain label's.
        QSignalSpy right(&label, &LabelClick::signal_mouseButtonRight);
        // Taken before the right click, so that an unchanged number shows that no menu was opened
        // by it.
        const int menus = picks.requests().size();
        click(&label, Qt::RightButton);
        QCOMPARE(right.count(), 1);
        QCOMPARE(picks.requests().size(), menus);
    }

    // Station data may contain markup, and a Qt tool tip would render it. The label must escape
    // it, so the image tag appears as readable text and is not loaded.
    void flagToolTipIsText()
    {
        FakeAppStream stream;
        stream.GetStation().setCountry("<img src=x>Spain");
        FlagLabel label;
        label.resize(20, 12);
        label.show();
        label.setStream(&stream);
        const QString tip = toolTipFor(&label);
        QVERIFY2(!tip.contains("<img"), qPrintable(tip));
        QVERIFY(tip.contains("&lt;img src=x&gt;Spain"));
    }

    // The website the logo menu opens: station, then favourite, then the
    // stream's URL header; only web addresses.
    void logoWebsite_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("favorite");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("noWebsiteMessage");
        // All three sources are filled, and the station's own address wins.
        QTest::newRow("station") << "http://station.example/" << "http://fav.example/" << "http://header.example/"
                                 << QStringList{"http://station.example/"} << false;
        QTest::newRow("favourite") << "" << "www.fav.example" << "http://header.example/"
                                   << QStringList{"http://www.fav.example"} << false;
        QTest::newRow("header") << "" << "" << "http://header.example/" << QStringList{"http://header.example/"}
                                << false;
        QTest::newRow("none") << "" << "" << "" << QStringList{} << true;
        // An address that may not be opened still counts as a website: the click opens nothing,
        // and the message about a missing website does not appear either.
        QTest::newRow("file") << "file:///home" << "" << "" << QStringList{} << false;
    }
    void logoWebsite()
    {
        QFETCH(QString, station);
        QFETCH(QString, favorite);
        QFETCH(QString, header);
        QFETCH(QStringList, opened);
        QFETCH(bool, noWebsiteMessage);
        FakeMainWindow window;
        auto fav = QSharedPointer<Preset>::create();
        fav->setStationId("42");
        fav->setWebsite(favorite);
        // The favourite is found through the station id, so the key here, the preset's id and the
        // id given to the stream must all be the same.
        window.favorites["42"] = fav;
        UrlCapture urls(kSchemes);
        // Answers message boxes in place of a user; a modal box would otherwise hold up the test.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        FakeAppStream stream;
        stream.setStation("42", "http://stream.example/live");
        stream.GetStation().setWebsite(station);
        stream.GetStreamHeaders().setStationUrl(header);

        LogoLabel label;
        label.resize(20, 12);
        label.show();
        label.setStream(&stream);
        QT_EXT::ScopedMenuPicks picks;
        // Queued before the click, because the menu opens and is answered while the click is still
        // being handled.
        picks.pick({"Open website"});
        click(&label, Qt::LeftButton);
        QCOMPARE(urls.texts(), opened);
        QCOMPARE(boxes.count(), noWebsiteMessage ? 1 : 0);
        if (noWebsiteMessage)
            QVERIFY(boxes.last().text.contains("No website found"));
    }

    void logoSimilarAndToolTip()
    {
        FakeMainWindow window;
        FakeAppStream stream;
        stream.setName("<b>Radio</b> & Co");
        stream.GetStation().setGenre("Jazz");
        LogoLabel label;
        label.resize(20, 12);
        label.show();
        label.setStream(&stream);
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({"Similar Stations"});
        click(&label, Qt::LeftButton);
        QCOMPARE(window.calls("showFeaturedStations"), (QList<QVariantList>{{"Jazz", ""}}));

        // Without a logo there is nothing to enlarge, so no tip appears, although the station has
        // a name.
        QCOMPARE(toolTipFor(&label), QString()); // no logo yet
        QPixmap logo(400, 200);
        logo.fill(Qt::blue);
        stream.setLogo(logo);
        // The logo was set after setStream(), so the tip has to read it from the stream at the
        // moment it is asked for.
        const QString tip = label.toolTipText();
        // The name is escaped while the tags around it are the label's own: its bold tags become
        // text, and the line break and image remain markup.
        QVERIFY(tip.startsWith("<html>&lt;b&gt;Radio&lt;/b&gt; &amp; Co<br><img"));
        QVERIFY(tip.endsWith("</html>"));

        // Also lets go of the stream, so the label no longer refers to it once it has been
        // cleared.
        label.clear();
        QVERIFY(!label.stream());
        QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
    }

    void coverToolTipAndProviders()
    {
        FakeAppStream stream;
        stream.GetCurrentSong().setArtist("<i>Artist</i>");
        stream.GetCurrentSong().setTitle("Song");
        CoverLabel label;
        label.setStream(&stream);
        QCOMPARE(label.toolTipText(), QString()); // no cover
        QPixmap cover(600, 300);
        cover.fill(Qt::red);
        stream.setCoverArt(cover);
        const QString tip = label.toolTipText();
        QVERIFY2(tip.startsWith("<html><b>&lt;i&gt;Artist&lt;/i&gt; - Song</b><br><img"), qPrintable(tip.left(80)));
        QVERIFY(tip.endsWith("</html>"));
        // A song taken from the feed gets no tip, even though the stream still has a cover.
        stream.setSongFromFeed(true);
        QCOMPARE(label.toolTipText(), QString());

        label.createMenu();
        QList<int> ids;
        QStringList tips;
        for (QAction *a : label.menuActions()) {
            // The provider's number is kept in the action's data and does not follow the position
            // in the menu: the four entries carry 10, 1, 8 and 9 in that order.
            ids << a->data().toInt();
            tips << a->statusTip();
            // The label is the parent and so deletes its actions; callers only borrow them.
            QCOMPARE(a->parent(), &label);
        }
        QCOMPARE(ids, (QList<int>{10, 1, 8, 9}));
        QCOMPARE(tips.at(2), QStringLiteral("Download cover art from Google Small"));
        QSignalSpy download(&label, &CoverLabel::signal_DownloadCoverArt);
        label.slot_menuAction(label.menuActions().at(3));
        // value() returns an empty result if the signal never came, so the comparison fails with 0
        // against 9 instead of reading outside the list.
        QCOMPARE(download.value(0).value(0).toInt(), 9);

        QSignalSpy up(&label, &CoverLabel::signal_mouseWheelUp);
        QSignalSpy down(&label, &CoverLabel::signal_mouseWheelDown);
        // The cover label keeps the same wheel rule: -120 counts as up, and 0 counts as down.
        wheel(&label, -120);
        wheel(&label, 0);
        QCOMPARE(up.count(), 1);
        QCOMPARE(down.count(), 1);
    }

    void ticker_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("signalNames");
        QTest::newRow("left") << "Artist - Title" << false << "left" << QStringList{"left"};
        // With Ctrl held down, a left click on the ticker gives no signal at all.
        QTest::newRow("ctrl left") << "Artist - Title" << true << "left" << QStringList{};
        // Text with a link in it keeps the click for the link, so the label does not report it as
        // a click of its own.
        QTest::newRow("link text") << "<a href=\"x\">t</a>" << false << "left" << QStringList{};
        // The word at the very start of the text does not make it a link, so the click is reported
        // as usual.
        QTest::newRow("href first") << "href=x" << false << "left" << QStringList{"left"};
        QTest::newRow("right") << "Artist - Title" << false << "right" << QStringList{"right"};
    }
    void ticker()
    {
        QFETCH(QString, text);
        QFETCH(bool, ctrl);
        QFETCH(QString, button);
        QFETCH(QStringList, signalNames);
        QWidget context;
        TickerLabel label;
        label.resize(50, 20);
        label.show();
        label.setText(text);
        // Without tracking, Qt sends move events only while a button is held, and the ticker could
        // not notice a mouse that merely passes over it.
        QVERIFY(label.hasMouseTracking());
        QStringList *seen = recordSignals(&label, &context);
        // Created in both cases, so a key that happens to be held on the keyboard cannot change
        // the result.
        QT_EXT::ScopedKeyboardModifiers mods(ctrl ? Qt::ControlModifier : Qt::NoModifier);
        click(&label, button == "left" ? Qt::LeftButton : Qt::RightButton);
        QCOMPARE(*seen, signalNames);
    }

    void tickerStopsUnderTheMouse()
    {
        TickerLabel label;
        // Ten pixels are far too narrow for the text set below, which is what makes the ticker
        // scroll.
        label.resize(10, 20);
        label.show();
        label.setText("A long text that scrolls along");
        QVERIFY(label.isScrolling());
        QTest::mouseMove(&label, QPoint(3, 3));
        QVERIFY(label.isPaused());
        // Sent by hand, since a simulated move out of the label is no sure way to get a leave
        // event. Leaving must end the pause, or the text would stand still for good.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&label, &leave);
        QVERIFY(!label.isPaused());
    }

    void boldLabel()
    {
        LabelBold label;
        QVERIFY(label.font().bold());
    }

private:
    // Made anew for each test and each data row, so a language file chosen by one row does not
    // reach the next.
    std::unique_ptr<SettingsFixture> settings;
};

QTEST_MAIN(TestLabelClick)
#include "tst_labelclick.moc"
