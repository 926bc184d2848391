// The tags label: its links (shown text escaped, link text percent-encoded
// and read back whole), its order, what it stores under its object name,
// its menu, the Tags dialog and the wheel; and the tag suggestions asked of
// Last.fm.
#include "fakestationservice.h"
#include "logcapture.h"
#include "menurunner.h"
#include "settingsfixture.h"
#include "widgets/tagslabel.h"
#include "widgets/tagslabeldlg.h"
#include "tracks/tagsuggester.h"
#include "webserviceconfig.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

using TestSupport::FakeStationService;

namespace {

// The links of the label's text, in the order shown (attribute text as
// HTML gives it back).
QStringList linksOf(const QString &html)
{
    QStringList links;
    // Captures what stands between the quotes of an href attribute. The match stops at the first
    // quote, which is why a quote inside a link has to be written as &quot; in the label's HTML.
    QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    auto it = href.globalMatch(html);
    while (it.hasNext()) {
        QString link = it.next().captured(1);
        // The ampersand is turned back last. If &amp; went first, the written text &amp;lt; would
        // become &lt; and then <, though the link held the four characters &lt; all along.
        link.replace(QLatin1String("&quot;"), QLatin1String("\""));
        link.replace(QLatin1String("&lt;"), QLatin1String("<"));
        link.replace(QLatin1String("&gt;"), QLatin1String(">"));
        link.replace(QLatin1String("&amp;"), QLatin1String("&"));
        links << link;
    }
    return links;
}

// Gives the decoded targets of the label's links in the order they are shown, leaving out the
// arrow link that opens the menu. The arrow is known by its target alone, so a tag whose text is
// "menu" would be left out here too.
QStringList shownTags(const TagsLabel &label)
{
    QStringList tags;
    const QStringList links = linksOf(label.text());
    for (const QString &link : links) {
        const QString target = TagsLabel::linkTarget(link);
        if (target != QLatin1String("menu"))
            tags << target;
    }
    return tags;
}

// Reads the history string kept under the key back into texts, in stored order. A key that was
// never written gives an empty list just as a cleared label does, so tests that must tell the two
// apart also ask QSettings::contains().
QStringList storedTags(const QString &key)
{
    SavedSearchList list;
    QSettings settings;
    readSearchHistory(settings.value(key).toString(), list);
    QStringList texts;
    for (const SearchHistoryPtr &entry : qAsConst(list))
        texts << entry->text();
    return texts;
}

// Gives the texts in the list's own order. For a label that is the order of adding, while
// shownTags() gives the sorted order on screen.
QStringList textsOf(const SavedSearchList &list)
{
    QStringList texts;
    for (const SearchHistoryPtr &entry : list)
        texts << entry->text();
    return texts;
}

} // namespace

// Each test function, and each data row of one, runs between its own init() and cleanup(). The
// labels are locals of the tests, so they are destroyed, and write their tags, while the settings
// fixture is still in place.
class TestTagsLabel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storesTheFirstTwentyFive();
    void styleSheetsUseKnownProperties();
    void duplicatesAndEmptyTexts();
    void shownSortedStoredAsAdded();
    void withoutObjectNameNothingIsStored();
    void markupInATag_data();
    void markupInATag();
    void menuPicksClearsAndConfigures();
    void tagsDialog_data();
    void tagsDialog();
    void wheelScrollsTheStrip();
    void suggestionRequest_data();
    void suggestionRequest();
    void suggestionsFromTheService();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

// The label and its scroll area draw with their white background (light
// steel blue with the focus) and the style sheet warns of nothing.
void TestTagsLabel::styleSheetsUseKnownProperties()
{
    // The capture starts before the widgets exist, because Qt reports an unknown style property
    // while it handles the sheet, which can be as early as the first show.
    TestSupport::LogCapture log(QStringLiteral("*"));
    TagsLabelScroll scroll;
    scroll.resize(200, 30);
    scroll.show();
    TagsLabel label;
    label.setText(QStringLiteral("Jazz"));
    label.resize(100, 20);
    label.show();
    // Taken before the label gets the focus, which changes its background. grab() paints at once,
    // without waiting for the event loop.
    const QImage plain = label.grab().toImage();
    label.setFocus();
    QVERIFY(!scroll.grab().isNull());
    QVERIFY2(log.messages().filter(QStringLiteral("Unknown property")).isEmpty(), qPrintable(log.messages().join('\n')));
    // The point lies near the right edge at half height, away from the text at the left. It is
    // worked out from the image's own size, so it also fits a screen with scaled pixels.
    QCOMPARE(QColor(plain.pixel(plain.width() - 3, plain.height() / 2)), QColor(Qt::white));
}

void TestTagsLabel::init()
{
    m_settings = std::make_unique<SettingsFixture>();
}

void TestTagsLabel::cleanup()
{
    // Ends the fixture before the next init() makes another. With the assignment in init() alone,
    // the new fixture would be built while the old one still existed.
    m_settings.reset();
}

void TestTagsLabel::storesTheFirstTwentyFive()
{
    QStringList added;
    {
        // The label lives in an inner block so that its destructor, which does the writing, has
        // run before the stored value is read.
        TagsLabel label;
        label.setObjectName(QStringLiteral("SearchTags"));
        label.loadTags();
        for (int i = 1; i <= 26; ++i) {
            // Padded to two digits, from tag01 to tag26, so the alphabetical order is also the
            // order of adding.
            added << QStringLiteral("tag%1").arg(i, 2, 10, QLatin1Char('0'));
            label.addTag(added.last());
        }
        // All 26 show while the program runs.
        QCOMPARE(shownTags(label).size(), 26);
        // Adding alone writes nothing: the key is still missing while the label lives.
        QVERIFY(!QSettings().contains(QStringLiteral("SearchTags")));
    }
    // Written when the label goes: the first 25, the oldest first.
    QCOMPARE(storedTags(QStringLiteral("SearchTags")), added.mid(0, 25));

    // A second label under the same object name reads back what the first one left: tag01 to
    // tag25, without tag26.
    TagsLabel again;
    again.setObjectName(QStringLiteral("SearchTags"));
    again.loadTags();
    QCOMPARE(textsOf(again.tags()), added.mid(0, 25));
}

void TestTagsLabel::duplicatesAndEmptyTexts()
{
    TagsLabel label;
    label.addTag(QStringLiteral("Jazz"));
    label.addTag(QStringLiteral("Jazz"));
    // The whole HTML is kept for the comparison, so a null text may add neither an entry nor an
    // empty link.
    const QString before = label.text();
    label.addTag(QString());
    QCOMPARE(label.text(), before);
    // Texts are compared exactly: another case is another tag.
    label.addTag(QStringLiteral("jazz"));
    // The second "Jazz" left no entry, and the order is that of adding.
    QCOMPARE(textsOf(label.tags()), (QStringList{"Jazz", "jazz"}));
    QCOMPARE(shownTags(label).size(), 2);
}

void TestTagsLabel::shownSortedStoredAsAdded()
{
    {
        TagsLabel label;
        label.setObjectName(QStringLiteral("ArtistTagsLabel"));
        // Added out of order, so the shown order (A, b, c) and the stored one (b, A, c) differ and
        // cannot be mistaken for each other.
        for (const char *tag : {"b", "A", "c"})
            label.addTag(QString::fromLatin1(tag));
        QCOMPARE(shownTags(label), (QStringList{"A", "b", "c"}));
        // The arrow link comes first.
        QCOMPARE(TagsLabel::linkTarget(linksOf(label.text()).value(0)), QStringLiteral("menu"));
        // A link is made of the base, the label's object name, an underscore and the target. The
        // name tells an owner of several labels which one was clicked.
        QCOMPARE(linksOf(label.text()).value(0), TagsLabel::linkBase() + QStringLiteral("ArtistTagsLabel_menu"));
        QVERIFY(label.toolTip().contains(QStringLiteral("<b>Right click to configure</b>")));
        label.saveTags();
    }
    // Read after the block, so it sees what both the explicit save and the end of the label leave
    // behind.
    QCOMPARE(storedTags(QStringLiteral("ArtistTagsLabel")), (QStringList{"b", "A", "c"}));
}

void TestTagsLabel::withoutObjectNameNothingIsStored()
{
    QSettings().setValue(QString(), QStringLiteral("not read"));
    // Taken after the write above, so whatever that write leaves is in both lists, and only a key
    // added by the label can make them differ.
    const QStringList keysBefore = QSettings().allKeys();
    {
        TagsLabel label;
        label.loadTags();
        QVERIFY(label.tags().isEmpty());
        label.addTag(QStringLiteral("Rock"));
        label.saveTags();
        QCOMPARE(shownTags(label), QStringList{"Rock"});
        // Clearing is one more occasion to write, as the menu's Clear shows, so it is tried here
        // without a name as well. The keys are compared after the block to cover the destructor
        // too.
        label.clearTags();
    }
    QCOMPARE(QSettings().allKeys(), keysBefore);
}

// Each tag holds at least one character that HTML must escape. The check that the raw tag is
// missing from the label's text depends on this: a plain "Rock" would be found there and fail.
void TestTagsLabel::markupInATag_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("markup") << "<b>Rock</b>" << "%3Cb%3ERock%3C%2Fb%3E";
    // The underscore stays as it is in the encoded text although it also separates the object name
    // from the target. Reading from the last underscore would give back only "UK".
    QTest::newRow("ampersand and underscore") << "Drum & Bass_UK" << "Drum%20%26%20Bass_UK";
    QTest::newRow("quote") << "say \"hi\"" << "say%20%22hi%22";
    QTest::newRow("all three") << "a<b&c_d" << "a%3Cb%26c_d";
}

void TestTagsLabel::markupInATag()
{
    QFETCH(QString, tag);
    QFETCH(QString, encoded);
    TagsLabel label;
    label.setObjectName(QStringLiteral("FavSearchTags"));
    label.addTag(tag);
    const QString html = label.text();
    // The text shows as written, never as markup.
    QVERIFY2(html.contains(QStringLiteral(">%1</a>").arg(tag.toHtmlEscaped())), qPrintable(html));
    QVERIFY2(!html.contains(tag), qPrintable(html));
    const QStringList links = linksOf(html);
    // Link 0 is the arrow and link 1 the single tag.
    QCOMPARE(links.size(), 2);
    QCOMPARE(links.at(1), TagsLabel::linkBase() + QStringLiteral("FavSearchTags_") + encoded);
    // What the owner reads from the link is the tag, whole.
    QCOMPARE(TagsLabel::linkTarget(links.at(1)), tag);

    // The label's own link signal carries the same link.
    QSignalSpy activated(&label, &QLabel::linkActivated);
    // Emitted by hand in place of a mouse click. The spy is called directly, so its record is
    // there on the next line.
    emit label.linkActivated(links.at(1));
    QCOMPARE(TagsLabel::linkTarget(activated.at(0).at(0).toString()), tag);
}

void TestTagsLabel::menuPicksClearsAndConfigures()
{
    TagsLabel label;
    label.setObjectName(QStringLiteral("SearchTags"));
    // An ampersand in a QAction's text marks a shortcut letter, so this tag shows whether the text
    // gets through the menu and into the signal unchanged.
    label.addTag(QStringLiteral("Rock & Roll"));
    label.addTag(QStringLiteral("Blues"));
    QSignalSpy selected(&label, &TagsLabel::signal_itemSelected);

    QT_EXT::ScopedMenuPicks picks;
    picks.pick({"Rock & Roll"});
    label.slot_customContextMenuRequested(QPoint(3, 3));
    QVERIFY(picks.missed().isEmpty());
    QStringList texts;
    for (const QT_EXT::MenuEntry &entry : picks.last().entries)
        texts << (entry.separator ? QStringLiteral("-") : entry.text);
    // The commands come first, then the tags in sorted order: "Blues" stands before "Rock & Roll"
    // although it was added later.
    QCOMPARE(texts, (QStringList{"Clear", "-", "Configure...", "-", "Blues", "Rock & Roll"}));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("Rock & Roll"));

    // With the menu switched off a right click shows nothing.
    label.setMenuEnabled(false);
    label.slot_customContextMenuRequested(QPoint(3, 3));
    // Still the one menu from before: the second request opened none.
    QCOMPARE(picks.count(), 1);
    label.setMenuEnabled(true);

    picks.pick({"Clear"});
    label.slot_customContextMenuRequested(QPoint(3, 3));
    QVERIFY(label.tags().isEmpty());
    QVERIFY(label.text().isEmpty());
    // Clearing writes at once, while the label is still alive, unlike adding. The key has to
    // exist, since an empty list alone would also fit a key never written.
    QVERIFY(QSettings().contains(QStringLiteral("SearchTags")));
    QCOMPARE(storedTags(QStringLiteral("SearchTags")), QStringList());
}

// The tags left are in the order of adding, the deleted ones in the dialog's sorted order. So
// "Blues" is reported before "Country", although "Country" was added first.
void TestTagsLabel::tagsDialog_data()
{
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("deleted");
    QTest::newRow("OK removes the unticked") << true << QStringList{"Ambient"} << QStringList{"Blues", "Country"};
    QTest::newRow("Cancel removes none") << false << QStringList{"Country", "Ambient", "Blues"} << QStringList();
}

void TestTagsLabel::tagsDialog()
{
    QFETCH(bool, pressOk);
    QFETCH(QStringList, left);
    QFETCH(QStringList, deleted);

    TagsLabel label;
    label.setObjectName(QStringLiteral("SearchTags"));
    for (const char *tag : {"Country", "Ambient", "Blues"})
        label.addTag(QString::fromLatin1(tag));
    QSignalSpy removed(&label, &TagsLabel::signal_itemDeleted);

    QStringList listed;
    QString title;
    // The user unticks "Blues" and "Country" in the dialog, then presses a button.
    QTimer::singleShot(0, this, [&] {
        // The zero timer needs a running event loop, and the first to run is the dialog's own,
        // started inside showMenu(). By then the dialog is the active modal widget.
        auto *dialog = qobject_cast<TagsLabelDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        title = dialog->windowTitle();
        QListWidget *list = dialog->tagList();
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem *item = list->item(row);
            listed << item->text();
            QCOMPARE(item->checkState(), Qt::Checked);
            if (item->text() == QLatin1String("Blues") || item->text() == QLatin1String("Country"))
                item->setCheckState(Qt::Unchecked);
        }
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // This click ends the dialog and lets showMenu() return. The title and the row texts were
        // copied before it, so the checks below do not need the dialog.
        QTest::mouseClick(box->button(pressOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({"Configure..."});
    label.showMenu();

    QCOMPARE(title, QStringLiteral("Tags"));
    QCOMPARE(listed, (QStringList{"Ambient", "Blues", "Country"}));
    QCOMPARE(textsOf(label.tags()), left);
    QStringList removedTexts;
    for (const QList<QVariant> &args : qAsConst(removed))
        removedTexts << args.at(0).toString();
    QCOMPARE(removedTexts, deleted);
    // OK stores the shortened list at once, while the label still lives. Cancel must not even
    // create the key.
    if (pressOk)
        QCOMPARE(storedTags(QStringLiteral("SearchTags")), left);
    else
        QVERIFY(!QSettings().contains(QStringLiteral("SearchTags")));
}

void TestTagsLabel::wheelScrollsTheStrip()
{
    TagsLabelScroll strip;
    strip.resize(120, 24);
    TagsLabel *label = strip.label();
    QCOMPARE(label->scrollArea(), &strip);
    QCOMPARE(strip.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Thirty tags are far wider than the 120 pixel strip, which gives the hidden scroll bar a
    // range to move in.
    for (int i = 0; i < 30; ++i)
        label->addTag(QStringLiteral("Station tag %1").arg(i));
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QScrollBar *bar = strip.horizontalScrollBar();
    // The range follows from layout events, so it is waited for. Above 100, none of the positions
    // checked below is cut off at the end.
    QTRY_VERIFY(bar->maximum() > 100);
    bar->setValue(60);

    // Sends the turn straight to the label, as angle delta only. sendEvent() returns after the
    // handling, so the bar can be read at once.
    auto wheel = [label](int delta) {
        QWheelEvent event(QPointF(5, 5), QPointF(label->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(label, &event);
    };
    // One notch toward the user's fingers (+120): 20 pixels toward the start.
    wheel(120);
    QCOMPARE(bar->value(), 40);
    // Two notches the other way: 40 + 2 * 20 = 80.
    wheel(-240);
    QCOMPARE(bar->value(), 80);
    // Less than a notch moves nothing.
    wheel(100);
    QCOMPARE(bar->value(), 80);

    // A label without a strip leaves the wheel to its parent.
    TagsLabel alone;
    QWheelEvent event(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Marked accepted beforehand, so the last check holds only if handling the event cleared the
    // mark.
    event.setAccepted(true);
    QApplication::sendEvent(&alone, &event);
    QVERIFY(!event.isAccepted());
}

void TestTagsLabel::suggestionRequest_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("ampersand") << "drum & bass" << "drum%20%26%20bass";
    QTest::newRow("question mark") << "what?" << "what%3F";
    // Left unencoded, the ampersand would end the tag field after "r" and start another field. The
    // three signs become %26, %3F and %3D.
    QTest::newRow("both, with an equals sign") << "r&b?x=1" << "r%26b%3Fx%3D1";
}

void TestTagsLabel::suggestionRequest()
{
    QFETCH(QString, typed);
    QFETCH(QString, encoded);
    BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
    // The configuration is one global object, so a copy is kept and put back at the end for the
    // tests that follow.
    const BASS::WebServiceConfig saved = config;
    config.lastFmServiceUrl = QStringLiteral("http://127.0.0.1:9/lastfm/");
    config.lastFmApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    tagSuggester suggester;
    // Only the address is built here and nothing is sent. The encoded text goes in with a single
    // arg() call, so its own percent codes, such as %26, are not taken for place markers.
    QCOMPARE(suggester.requestUrl(typed),
             QStringLiteral("http://127.0.0.1:9/lastfm/2.0/?method=tag.search&tag=%1&limit=10"
                            "&api_key=0123456789abcdef0123456789abcdef").arg(encoded));
    config = saved;
}

void TestTagsLabel::suggestionsFromTheService()
{
    FakeStationService service;
    QVERIFY(service.listen());
    BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
    const BASS::WebServiceConfig saved = config;
    service.applyTo(config);
    // Set after applyTo(), so this key stands whatever applyTo() writes into the configuration.
    config.lastFmApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The names are escaped as XML, so r&amp;b has to arrive as "r&b". Two of the three tags carry
    // no count and must be listed all the same.
    const QByteArray reply = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<lfm status=\"ok\"><results for=\"r&amp;b?\">"
                             "<tagmatches><tag><name>r&amp;b</name><count>9</count></tag>"
                             "<tag><name>rnb</name></tag><tag><name>r&amp;b soul</name></tag></tagmatches>"
                             "</results></lfm>";
    service.answer(FakeStationService::LastFm, FakeStationService::whenField(QStringLiteral("method"),
                                                                             QStringLiteral("tag.search")),
                   FakeStationService::xmlReply(reply));

    tagSuggester suggester;
    QSignalSpy ready(&suggester, &QT_EXT::Suggestor::ready);
    suggester.request(QStringLiteral("r&b?"));
    QVERIFY(ready.wait(10000));
    // The names come in the order of the reply, not sorted.
    QCOMPARE(ready.at(0).at(0).toStringList(), (QStringList{"r&b", "rnb", "r&b soul"}));
    // The service got the typed text whole, in its own field.
    const auto requests = service.requestsTo(FakeStationService::LastFm);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).field(QStringLiteral("tag")), QStringLiteral("r&b?"));
    QCOMPARE(requests.at(0).field(QStringLiteral("limit")), QStringLiteral("10"));
    config = saved;
}

// Makes the QApplication that the widgets need and runs the tests. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTagsLabel)
#include "tst_tagslabel.moc"
