#pragma once
// The "Featured Stations" page of the real window as an HTML station list
// of given stations: the station service fake answers the page's request
// for random stations with them, and the page is opened as a user opens it,
// by a click on its entry in the category list.
//
//     FeaturedPage::answer(service, stations);   // before the window is made
//     ProgramWindow window; ... window.show();
//     TreeFeaturedView *view = FeaturedPage::open(window, stations.size());
//
// The window's settings must name the fake as the station service
// (SetStationServiceUrl(service.baseUrl())) before the window is made.

#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "fakestationservice.h"
#include "mainwindow/vantrelo.h"
#include "panels/treefeaturedframe.h"
#include "panels/treefeaturedview.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "htmlviews/webbrowserpage.h"

#include <QListWidget>
#include <QSharedPointer>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

namespace WindowPlayTest {
namespace FeaturedPage {

// A station as the service sends it: its names, places and texts, and each
// stream with its id (the station id + "-s" + its number when it has none),
// address, bitrate and type.
inline TestSupport::FakeStationService::Station serviceStation(const Preset &preset)
{
    TestSupport::FakeStationService::Station s;
    s.id = preset.stationId();
    s.name = preset.stationName();
    s.genre = preset.genre();
    s.country = preset.country();
    s.comment = preset.comment();
    s.website = preset.website();
    int n = 0;
    for (const auto &stream : preset.streams()) {
        TestSupport::FakeStationService::Stream out;
        out.id = stream->streamId().isEmpty() ? s.id + QStringLiteral("-s%1").arg(n) : stream->streamId();
        out.url = stream->url();
        out.bitrate = QString::number(stream->bitrateValue());
        out.type = stream->streamType();
        out.metadata = stream->hasMetadata();
        s.streams << out;
        ++n;
    }
    return s;
}

// The page's random-stations request gets these stations.
inline void answer(TestSupport::FakeStationService &service, const QList<QSharedPointer<Preset>> &stations)
{
    QList<TestSupport::FakeStationService::Station> reply;
    for (const QSharedPointer<Preset> &preset : stations)
        reply << serviceStation(*preset);
    service.answer(TestSupport::FakeStationService::StationPage,
                   TestSupport::FakeStationService::whenSqlContains("NEWID()"),
                   TestSupport::FakeStationService::stationsReply(reply));
}

// Clicks the category's entry in the category list; false without it.
inline bool clickCategory(Vantrelo &window, const QString &title)
{
    QListWidget *list = window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
    for (int row = 0; list && row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (item->text() == title) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
            return true;
        }
    }
    return false;
}

// The shown window's station browser, the Featured Stations page opened
// from the category list and drawn with `count` stations; null when any
// step fails.
inline TreeFeaturedView *open(Vantrelo &window, int count)
{
    window.slot_selectFavs();
    if (!clickCategory(window, QStringLiteral("Featured Stations")))
        return nullptr;
    auto *page = qobject_cast<TreeFeaturedFrame *>(window.categoryPanel(BrowserCategory::Featured));
    TreeFeaturedView *view = page ? page->featuredView() : nullptr;
    if (!view || !view->isVisible())
        return nullptr;
    // The list is in, sorted, and its first page drawn.
    const bool drawn = QTest::qWaitFor(
        [view, count] {
            if (view->shownStations().size() != count)
                return false;
            const QString first = view->shownStations().first()->stationId();
            return !view->documentElement()
                        .findFirst(WebBrowserPage::idSelector(WebBrowserPage::elementId(QStringLiteral("idStationName"), first)))
                        .isNull();
        },
        60000);
    if (!drawn)
        qWarning("the Featured Stations page holds %d stations of %d", int(view->shownStations().size()), count);
    return drawn ? view : nullptr;
}

} // namespace FeaturedPage
} // namespace WindowPlayTest
