#pragma once
// Station lists for the HTML station list suites and benchmarks (OndaviaCore):
// one record builder, a 25-station set whose records hold the texts a page
// must show as they stand, a large generated list, and a wait for a web
// view's page.
//
//     QList<PresetPtr> stations = TestSupport::StationListFixture::mixedStations();
//     PresetPtr one = TestSupport::StationListFixture::station("S1", "Name", 128, 1);
//     QList<PresetPtr> many = TestSupport::StationListFixture::manyStations(10000, 2);

#include "presets/preset.h"
#include "presets/presets.h"
#include "presets/presetstream.h"

#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

namespace TestSupport {
namespace StationListFixture {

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

} // namespace StationListFixture
} // namespace TestSupport
