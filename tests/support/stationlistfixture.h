#pragma once
// Station records for the station tree and HTML station list suites and the
// benchmarks (OndaviaCore).
//
// Records described in one line, "name;key=value;..." with the keys genre,
// tags, country, state, comment, website, kbps (a second "kbps2"/"type2" and
// a third "kbps3"/"type3" add streams), type (stream type name, MP3 without
// one), id (ID_<name> without one), url, played (play count), lastplayed
// ("yyyy-MM-dd"), meta ("1": the current stream carries metadata), folder and
// usertags:
//
//     std::unique_ptr<Preset> one = TestSupport::StationListFixture::record("Alpha;kbps=64");
//     TestSupport::StationListFixture::Stations trees({"Alpha", "Bravo;genre=Jazz"});
//     QList<PresetPtr> shared = TestSupport::StationListFixture::sharedStations({"Alpha;id=7"});
//
// and station lists built in code: one record builder, a 25-station set
// whose records hold the texts a page must show as they stand, a large
// generated list, and a wait for a web view's page:
//
//     QList<PresetPtr> stations = TestSupport::StationListFixture::mixedStations();
//     PresetPtr one = TestSupport::StationListFixture::station("S1", "Name", 128, 1);
//     QList<PresetPtr> many = TestSupport::StationListFixture::manyStations(10000, 2);

#include "htmlviews/webbrowserpage.h"
#include "presets/preset.h"
#include "presets/presets.h"
#include "presets/presetstream.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

#include <memory>
#include <vector>

// Signal spies read the station trees' Preset* arguments.
Q_DECLARE_METATYPE(Preset *)

namespace TestSupport {
namespace StationListFixture {
// The record a line describes.
inline std::unique_ptr<Preset> record(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char(';'));
    auto preset = std::make_unique<Preset>();
    preset->setStationName(parts.value(0));
    QString id = QStringLiteral("ID_") + parts.value(0);
    PresetStream streams[3];
    for (int i = 0; i < 3; ++i) {
        streams[i].setUrl(QStringLiteral("http://127.0.0.1:9/%1/%2").arg(parts.value(0)).arg(i));
        streams[i].setStreamTypeName(QStringLiteral("MP3"));
        streams[i].setStreamId(QStringLiteral("S%1_%2").arg(i).arg(parts.value(0)));
    }
    int streamCount = 1;
    for (const QString &part : parts.mid(1)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("genre"))
            preset->setGenre(value);
        else if (key == QLatin1String("tags"))
            preset->setTags(value);
        else if (key == QLatin1String("country"))
            preset->setCountry(value);
        else if (key == QLatin1String("state"))
            preset->setCountryState(value);
        else if (key == QLatin1String("comment"))
            preset->setComment(value);
        else if (key == QLatin1String("website"))
            preset->setWebsite(value);
        else if (key == QLatin1String("id"))
            id = value;
        else if (key == QLatin1String("played"))
            preset->setPlayed(value.toInt());
        else if (key == QLatin1String("lastplayed"))
            preset->setLastPlayed(QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd")));
        else if (key == QLatin1String("meta"))
            streams[0].setMetadata(value == QLatin1String("1"));
        else if (key == QLatin1String("folder"))
            preset->setFolder(value);
        else if (key == QLatin1String("usertags"))
            preset->setUserTags(value);
        else if (key == QLatin1String("url"))
            streams[0].setUrl(value);
        else if (key == QLatin1String("kbps"))
            streams[0].setBitrateText(value);
        else if (key == QLatin1String("type"))
            streams[0].setStreamTypeName(value);
        else if (key.startsWith(QLatin1String("kbps")) || key.startsWith(QLatin1String("type"))) {
            const int n = key.right(1).toInt() - 1;
            if (n < 1 || n > 2)
                continue;
            streamCount = qMax(streamCount, n + 1);
            if (key.startsWith(QLatin1String("kbps")))
                streams[n].setBitrateText(value);
            else
                streams[n].setStreamTypeName(value);
        }
    }
    for (int i = 0; i < streamCount; ++i)
        preset->addStream(streams[i], i == 0);
    preset->setStationId(id);
    return preset;
}

// Shared records, as the HTML station lists hold them.
inline QList<QSharedPointer<Preset>> sharedStations(const QStringList &lines)
{
    QList<QSharedPointer<Preset>> out;
    for (const QString &line : lines)
        out << QSharedPointer<Preset>(record(line).release());
    return out;
}

// The records and the list of pointers a tree is given.
struct Stations
{
    std::vector<std::unique_ptr<Preset>> records;
    QList<Preset *> list;

    Stations() = default;
    explicit Stations(const QStringList &lines)
    {
        for (const QString &line : lines)
            add(line);
    }
    Preset *add(const QString &line)
    {
        records.push_back(record(line));
        list << records.back().get();
        return records.back().get();
    }
    // The record of a name (the trees sort the list in place).
    Preset *byName(const QString &name) const
    {
        for (const auto &record : records) {
            if (record->stationName() == name)
                return record.get();
        }
        return nullptr;
    }
    static QStringList names(const QList<Preset *> &stations)
    {
        QStringList out;
        for (const Preset *p : stations)
            out << (p ? p->stationName() : QStringLiteral("(null)"));
        return out;
    }
};


// A station with one current stream of that bitrate and type code.
inline PresetPtr station(const QString &id, const QString &name, int bitrate = 128, int type = 1,
                         const QString &url = QString())
{
    auto preset = PresetPtr::create();
    preset->setStationId(id);
    preset->setStationName(name);
    PresetStream stream;
    stream.setStreamId(id + QStringLiteral("-1"));
    stream.setUrl(url.isEmpty() ? QStringLiteral("http://radio.invalid/%1").arg(id) : url);
    stream.setBitrate(bitrate);
    stream.setStreamType(type);
    preset->addStream(stream, true);
    return preset;
}

// A comment of exactly n characters.
inline QString commentOf(int n)
{
    QString text;
    while (text.size() < n)
        text += QStringLiteral("abcdefghij");
    return text.left(n);
}

// 25 stations, ids "M01" to "M25", whose names sort in id order ("Aa01 ..."
// to "Ay25 ..."): bitrates 64, 65, 127, 128 and more; stream types 1 to 4;
// M04 a name with markup characters (<b>&"), M05 and M06 comments of 120 and
// 121 characters, M07 a name that is an address, M08 a name that begins with
// "://", M09 the only station of type 10 (it opens only in a browser).
inline QList<PresetPtr> mixedStations()
{
    static const int bitrates[] = {64, 65, 127, 128, 96, 192, 32, 256, 48, 320};
    QList<PresetPtr> list;
    for (int i = 1; i <= 25; ++i) {
        const QString id = QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
        const QChar letter = QChar(QLatin1Char('a' + (i - 1)));
        PresetPtr preset = station(id, QStringLiteral("A%1%2 Radio").arg(letter).arg(i, 2, 10, QLatin1Char('0')),
                                   bitrates[(i - 1) % 10], 1 + (i - 1) % 4);
        preset->setGenre(i % 2 ? QStringLiteral("Rock, Pop") : QStringLiteral("Jazz"));
        preset->setCountry(i % 3 ? QStringLiteral("Spain") : QStringLiteral("France"));
        list << preset;
    }
    list[3]->setStationName(QStringLiteral("Ad04 <b>&\" Radio"));
    list[4]->setComment(commentOf(120));
    list[5]->setComment(commentOf(121));
    list[6]->setStationName(QStringLiteral("Ag07http://custom.invalid/stream"));
    list[7]->setStationName(QStringLiteral("://Ah08 lead"));
    list[8]->streams().first()->setStreamType(10);
    return list;
}

// n stations with `streams` streams each (the first current), bitrates 32 to
// 320, types 1 to 4, twelve countries, seven genres, comments.
inline QList<PresetPtr> manyStations(int n, int streams = 1)
{
    static const int bitrates[] = {32, 48, 64, 96, 128, 160, 192, 256, 320};
    static const char *countries[] = {"Spain", "France", "Italy", "Germany", "Chile", "Peru", "Japan",
                                      "Kenya", "Canada", "Brazil", "India", "Norway"};
    static const char *genres[] = {"Rock", "Jazz", "News", "Pop", "Classical", "Talk", "Dance"};
    QList<PresetPtr> list;
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto preset = PresetPtr::create();
        preset->setStationId(QStringLiteral("ST%1").arg(i));
        preset->setStationName(QStringLiteral("Station %1 %2").arg(i, 5, 10, QLatin1Char('0')).arg(genres[i % 7]));
        preset->setGenre(QLatin1String(genres[i % 7]));
        preset->setCountry(QLatin1String(countries[i % 12]));
        preset->setComment(QStringLiteral("The best of %1 around the clock, number %2").arg(genres[i % 7]).arg(i));
        for (int s = 0; s < streams; ++s) {
            PresetStream stream;
            stream.setStreamId(QStringLiteral("ST%1-%2").arg(i).arg(s));
            stream.setUrl(QStringLiteral("http://radio.invalid/%1/%2").arg(i).arg(s));
            stream.setBitrate(bitrates[(i + s) % 9]);
            stream.setStreamType(1 + (i + s) % 4);
            preset->addStream(stream, s == 0);
        }
        list << preset;
    }
    return list;
}

// Waits for the view's next loadFinished after `load` ran.
template <typename Load>
inline bool loadAndWait(QWebView &view, Load load, int timeoutMs = 10000)
{
    QSignalSpy finished(&view, &QWebView::loadFinished);
    load();
    return !finished.isEmpty() || finished.wait(timeoutMs);
}

// The CSS selector of a page element by its id prefix and station id.
inline QString sel(const char *prefix, const QString &id)
{
    return WebBrowserPage::idSelector(WebBrowserPage::elementId(QLatin1String(prefix), id));
}

// The element's centre in the view's coordinates, scrolled into sight first.
inline QPoint onScreen(QWebView *view, QWebElement element)
{
    element.evaluateJavaScript(QStringLiteral("this.scrollIntoView(false)"));
    const QPoint scroll = view->page()->mainFrame()->scrollPosition();
    return element.geometry().center() - scroll;
}

} // namespace StationListFixture
} // namespace TestSupport
