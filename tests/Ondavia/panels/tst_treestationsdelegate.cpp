// Station rows painted into pictures: the coloured badges of bitrate, stream
// type and play count and where they sit, the comment under a station name
// in both themes, and station logos, which are looked for once.
#include "panels/treestationsdelegate.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "panels/stationsmodel.h"
#include "settingsfixture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

// A fixed pixel size. The painter, the style option, the model and the tests' own metrics all use
// this font, because the expected badge sizes are worked out from it.
QFont testFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(18);
    return font;
}

} // namespace

// Each test adds stations to the model made in init(), paints one cell into a white picture and
// checks single pixels or counts colours. QtTest runs init() and cleanup() around every data row
// too, so no station or theme carries over.
class TestTreeStationsDelegate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void badgeColours_data();
    void badgeColours();
    void badgePlaces_data();
    void badgePlaces();
    void commentColour_data();
    void commentColour();
    void missingLogoIsLookedForOnce();
    void rowWithoutStation();

private:
    // The default type 1 is the one whose badge reads MP3.
    Preset &addStation(const QString &name, int kbps, int played, const QString &comment, int type = 1);
    QImage paint(TreeStationsDelegate &delegate, int row, int column, QSize size,
                 QStyle::State state = QStyle::State_Enabled, const QPalette &palette = QPalette());

    std::unique_ptr<SettingsFixture> m_settings;
    // Owns the stations. They sit behind unique_ptr, so their addresses hold when the vector
    // grows, and both m_list and the references given out by addStation() depend on that.
    std::vector<std::unique_ptr<Preset>> m_records;
    // Plain pointers into m_records. The model is given the address of this list.
    QList<Preset *> m_list;
    std::unique_ptr<StationsModel> m_model;
};

void TestTreeStationsDelegate::init()
{
    // The settings come first, so that the model and the delegates are made while the fixture and
    // theme 1, the light one, are in place.
    m_settings = std::make_unique<SettingsFixture>();
    m_settings->settings().SetStyleTheme(1);
    m_model = std::make_unique<StationsModel>();
    // The order of this list fixes the column numbers used in the data tables: name 0, genre 1,
    // bitrate 2, stream type 3, play count 4.
    for (int id : {StationsModel::ColumnName, StationsModel::ColumnGenre, StationsModel::ColumnBitrate,
                   StationsModel::ColumnStreamTypes, StationsModel::ColumnPlayed})
        m_model->addColumn(id);
    m_model->setFonts(testFont());
}

void TestTreeStationsDelegate::cleanup()
{
    // Taken down from user to used: the model refers to the list, the list points at the records,
    // and the settings go last.
    m_model.reset();
    m_list.clear();
    m_records.clear();
    m_settings.reset();
}

Preset &TestTreeStationsDelegate::addStation(const QString &name, int kbps, int played, const QString &comment,
                                             int type)
{
    auto preset = std::make_unique<Preset>();
    preset->setStationId(QStringLiteral("ID_") + name);
    preset->setStationName(name);
    preset->setPlayed(played);
    preset->setComment(comment);
    PresetStream stream;
    stream.setUrl(QStringLiteral("http://127.0.0.1:9/") + name);
    stream.setBitrate(kbps);
    stream.setStreamType(type);
    preset->addStream(stream, true);
    // The record has moved into the vector, so from here on it is reached through
    // m_records.back().
    m_records.push_back(std::move(preset));
    m_list << m_records.back().get();
    // The source is set again for every added station so that the model takes in the longer list;
    // -1 means no grouping.
    m_model->setSource(&m_list, QFont(), -1, false);
    return *m_records.back();
}

QImage TestTreeStationsDelegate::paint(TreeStationsDelegate &delegate, int row, int column, QSize size,
                                       QStyle::State state, const QPalette &palette)
{
    QImage image(size, QImage::Format_ARGB32);
    // White stands for "nothing painted" in all the pixel checks, so the picture must start out
    // white.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(testFont());
    QStyleOptionViewItem option;
    // The cell starts at the origin, which makes picture coordinates and cell coordinates the
    // same.
    option.rect = QRect(QPoint(0, 0), size);
    option.state = state;
    option.font = testFont();
    option.palette = palette;
    option.fontMetrics = QFontMetrics(option.font);
    delegate.paint(&painter, option, m_model->index(row, column));
    // Painting must be finished before the picture is handed out and read.
    painter.end();
    return image;
}

// The text column is what the badge should read; the test measures it to work out the badge's
// width. Values that do not belong to the tested column are just filled in.
void TestTreeStationsDelegate::badgeColours_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<int>("played");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("64 kbps") << 2 << 64 << 0 << 1 << "64" << "Brown";
    QTest::newRow("96 kbps") << 2 << 96 << 0 << 1 << "96" << "DarkGoldenRod";
    QTest::newRow("128 kbps") << 2 << 128 << 0 << 1 << "128" << "ForestGreen";
    // 999 and 1000 sit on either side of a limit: 999 is written in full on light gray, 1000 is
    // shortened to 1k and changes colour. At 5000 the colour changes again.
    QTest::newRow("999 plays") << 4 << 128 << 999 << 1 << "999" << "lightgray";
    QTest::newRow("1000 plays") << 4 << 128 << 1000 << 1 << "1k" << "deepskyblue";
    QTest::newRow("5000 plays") << 4 << 128 << 5000 << 1 << "5k" << "firebrick";
    QTest::newRow("MP3") << 3 << 128 << 0 << 1 << "MP3" << "ForestGreen";
    QTest::newRow("WMA") << 3 << 128 << 0 << 2 << "WMA" << "Brown";
    QTest::newRow("AAC") << 3 << 128 << 0 << 3 << "AAC" << "DodgerBlue";
    QTest::newRow("OGG") << 3 << 128 << 0 << 4 << "OGG" << "DarkKhaki";
}

void TestTreeStationsDelegate::badgeColours()
{
    QFETCH(int, column);
    QFETCH(int, kbps);
    QFETCH(int, played);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    addStation(QStringLiteral("a"), kbps, played, QString(), type);
    TreeStationsDelegate delegate;
    const QSize cell(120, 40);
    const QImage image = paint(delegate, 0, column, cell);

    // The badge: the text's width plus 10, the font's height plus 2, 2 px
    // in from the left and centred vertically.
    const QFontMetrics metrics(testFont());
    const int width = metrics.horizontalAdvance(text) + 10;
    const int height = metrics.height() + 2;
    // With a font height of 22, for example, the badge is 24 high and starts at (40 - 24) / 2 = 8,
    // filling rows 8 to 31.
    const int top = (cell.height() - height) / 2;
    // The colour is read near the top edge and again near the bottom edge, away from the white
    // text in the middle. In the example above these are rows 10 and 29.
    QCOMPARE(QColor(image.pixel(2 + width / 2, top + 2)), QColor(colour));
    QCOMPARE(QColor(image.pixel(2 + width / 2, top + height - 3)), QColor(colour));
    // Three pixels past the right edge must be blank, which catches a badge that is too wide.
    QCOMPARE(QColor(image.pixel(2 + width + 3, cell.height() / 2)), QColor(Qt::white));
    // White text in the middle.
    bool white = false;
    // Glyph edges are blended with the badge colour, so one pure white pixel along the middle row
    // is enough.
    for (int x = 2; x < 2 + width && !white; ++x)
        white = QColor(image.pixel(x, top + height / 2)) == QColor(Qt::white);
    QVERIFY(white);
}

// A comment moves the badges up from the centre: bitrate and stream type to 2 px from the top, the
// play count to 4 px.
void TestTreeStationsDelegate::badgePlaces_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("comment");
    QTest::addColumn<int>("top"); // -1: centred
    QTest::newRow("bitrate") << 2 << false << -1;
    QTest::newRow("bitrate under a comment") << 2 << true << 2;
    QTest::newRow("stream type under a comment") << 3 << true << 2;
    QTest::newRow("play count") << 4 << false << -1;
    QTest::newRow("play count under a comment") << 4 << true << 4;
}

void TestTreeStationsDelegate::badgePlaces()
{
    QFETCH(int, column);
    QFETCH(bool, comment);
    QFETCH(int, top);
    addStation(QStringLiteral("a"), 64, 0, comment ? QStringLiteral("Morning") : QString());
    TreeStationsDelegate delegate;
    const QSize cell(120, 44);
    const QImage image = paint(delegate, 0, column, cell);
    const int height = QFontMetrics(testFont()).height() + 2;
    // For a font height of 22 the badge is 24 high, so a centred one starts at (44 - 24) / 2 = 10.
    if (top < 0)
        top = (cell.height() - height) / 2;
    const QColor fill = QColor(image.pixel(7, top + 2));
    // The exact colour is the business of badgeColours(); here any fill will do, as the place is
    // what counts.
    QVERIFY(fill != QColor(Qt::white));
    // Blank above and below pins the badge's height and place. With top at 2 this reads row 0,
    // still inside the picture, so a smaller top would need another offset.
    QCOMPARE(QColor(image.pixel(7, top - 2)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(7, top + height + 1)), QColor(Qt::white));
}

void TestTreeStationsDelegate::commentColour_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("colour");
    // Has to equal the palette's text colour set in commentColour(), since a selected row draws
    // its comment in that colour in both themes.
    const QColor text(200, 0, 200);
    QTest::newRow("light theme") << 1 << false << QColor(Qt::blue);
    QTest::newRow("dark theme") << 2 << false << QColor(159, 220, 223);
    QTest::newRow("light theme, selected") << 1 << true << text;
    QTest::newRow("dark theme, selected") << 2 << true << text;
}

void TestTreeStationsDelegate::commentColour()
{
    QFETCH(int, theme);
    QFETCH(bool, selected);
    QFETCH(QColor, colour);
    // Replaces the theme from init() before the delegate is made.
    m_settings->settings().SetStyleTheme(theme);
    addStation(QStringLiteral("Name"), 64, 0, QStringLiteral("Morning show with all the news"));
    TreeStationsDelegate delegate;
    QPalette palette;
    // Three colours that differ from each other, from white and from both comment colours, so each
    // pixel can be traced to its role.
    palette.setColor(QPalette::Text, QColor(200, 0, 200));
    palette.setColor(QPalette::Highlight, QColor(250, 250, 200));
    palette.setColor(QPalette::HighlightedText, QColor(0, 200, 0));
    const QSize cell(400, 70);
    QStyle::State state = QStyle::State_Enabled;
    if (selected)
        state |= QStyle::State_Selected;
    const QImage image = paint(delegate, 0, 0, cell, state, palette);

    // The comment sits at the bottom of the cell, the name at its top.
    auto count = [&](const QColor &wanted, int fromY, int toY) {
        int n = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < cell.width(); ++x)
                n += QColor(image.pixel(x, y)) == wanted;
        return n;
    };
    // The lowest strip, one line of text high: with a font height of 22 it covers rows 48 to 69.
    // The name is counted well above it, because in a selected row name and comment share one
    // colour.
    const int lower = cell.height() - QFontMetrics(testFont()).height();
    QVERIFY2(count(colour, lower, cell.height()) > 5, "comment colour");
    // Compares two yes-or-no answers: blue must appear when it is the expected colour and be
    // absent otherwise. The next check does the same for the dark theme's colour.
    QCOMPARE(count(QColor(Qt::blue), 0, cell.height()) > 0, colour == QColor(Qt::blue));
    QCOMPARE(count(QColor(159, 220, 223), 0, cell.height()) > 0, colour == QColor(159, 220, 223));
    // The palette's highlighted text colour must not be used, not even in a selected row.
    QCOMPARE(count(QColor(0, 200, 0), 0, cell.height()), 0);
    // The name above it keeps the palette's text colour in every case.
    QVERIFY(count(QColor(200, 0, 200), 0, lower - 8) > 5);
}

void TestTreeStationsDelegate::missingLogoIsLookedForOnce()
{
    // The logo folder exists but the station's logo does not, so the search fails for want of the
    // picture alone.
    QDir().mkpath(AppSettings::instance().GetLogoFilePath(QString()));
    Preset &station = addStation(QStringLiteral("S1"), 64, 0, QString());
    m_model->setShowLogos(true);
    TreeStationsDelegate delegate;
    for (int i = 0; i < 100; ++i)
        paint(delegate, 0, 0, QSize(200, 24));
    // The failed search has to be remembered; otherwise each of the 100 paints would go looking
    // again.
    QCOMPARE(delegate.logoLoadAttempts(), 1);
    QVERIFY(!station.hasLogoPixmap());

    // A logo the station gets later is drawn, shrunk 2 px at top and bottom
    // of the 20 x 20 icon place.
    QPixmap red(20, 20);
    red.fill(Qt::red);
    station.setLogoPixmap(red);
    QImage image = paint(delegate, 0, 0, QSize(200, 24));
    // The middle of the icon is red, while row 0 belongs to the 2 px left free at the top.
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(10, 0)), QColor(Qt::white));
    // A picture already held by the station is drawn without a search, so the count stays at 1.
    QCOMPARE(delegate.logoLoadAttempts(), 1);

    // A new logo location is looked for again, once.
    station.setLogoPixmap(QPixmap());
    station.setLogo(AppSettings::instance().GetLogoFilePath(QStringLiteral("other.png")));
    for (int i = 0; i < 10; ++i)
        paint(delegate, 0, 0, QSize(200, 24));
    // The changed location allows one further search, and its failure is remembered in turn: ten
    // paints add one attempt.
    QCOMPARE(delegate.logoLoadAttempts(), 2);

    // Without logos shown, nothing is looked for.
    m_model->setShowLogos(false);
    station.setLogo(QStringLiteral("/nowhere/third.png"));
    paint(delegate, 0, 0, QSize(200, 24));
    QCOMPARE(delegate.logoLoadAttempts(), 2);
}

// A group row has no station behind it: it is painted the standard way,
// its text included.
void TestTreeStationsDelegate::rowWithoutStation()
{
    addStation(QStringLiteral("a"), 64, 0, QString());
    m_list.first()->setGenre(QStringLiteral("Rock"));
    // addStation() has set the source ungrouped and before the genre was known, so it is set
    // again, this time grouped by genre.
    m_model->setSource(&m_list, QFont(), StationsModel::ColumnGenre, false);
    m_model->sort(0);
    // The station is called "a", so reading "Rock" in the first row proves that it is the group
    // row.
    QCOMPARE(m_model->data(m_model->index(0, 0)).toString(), QStringLiteral("Rock"));
    TreeStationsDelegate delegate;
    const QImage image = paint(delegate, 0, 0, QSize(200, 24));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += QColor(image.pixel(x, y)) != QColor(Qt::white);
    QVERIFY(inked > 10);
    // Painting must not leave the model with its text switched off, or later readers would miss
    // it.
    QVERIFY(!m_model->isTextHidden());
}

QTEST_MAIN(TestTreeStationsDelegate)
#include "tst_treestationsdelegate.moc"
