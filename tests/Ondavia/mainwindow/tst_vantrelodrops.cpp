// Drops onto the real window: files, links and texts as the file manager, a
// web page or another program offer them, each sent to the window as the
// drag and the drop; what plays, what is imported, what goes into the
// favourites, what the dialogs show. "Play from clipboard" as a question.
#include "browser/browsercategory.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "htmlviews/treestationview.h"
#include "htmlviews/webbrowserpage.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "messageboxes.h"
#include "panels/stationsmodel.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "panels/treestations.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "presets/presetstream.h"
#include "presets/stationdragdata.h"
#include "qttoolbarmanager.h"
#include "queuedmarker.h"
#include "requirements.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "search/searchcombobox.h"
#include "search/searchdlg.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treeartisttracks.h"
#include "widgets/listdlg.h"
#include "windowplaytesthelpers.h"

#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeView>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

// The window, with every start of an address and every delayed step kept;
// delayed steps run from the event loop at once.
class DropWindow : public ProgramWindow
{
public:
    DropWindow()
    {
        setDelayRunner([this](int ms, std::function<void()> run) {
            delays << ms;
            QTimer::singleShot(0, this, std::move(run));
        });
        setDialogRunner([this](QDialog &dialog) {
            dialogs << dialog.metaObject()->className();
            if (auto *list = qobject_cast<ListDlg *>(&dialog)) {
                for (int row = 0; row < list->list()->count(); ++row)
                    listRows << list->list()->item(row)->text();
            }
            if (auto *search = qobject_cast<SearchDlg *>(&dialog)) {
                searchTexts << search->searchBox()->currentText();
                // The user takes the address as it stands ("Open URL").
                search->slot_openURL();
                return search->result();
            }
            return int(QDialog::Rejected);
        });
    }
    AppStream *connectURL(const QString &url, BASS::Song *song = nullptr) override
    {
        started << url;
        return Vantrelo::connectURL(url, song);
    }
    QStringList started;
    QStringList dialogs;
    QStringList listRows;
    QStringList searchTexts;
    QList<int> delays;
    // The drag's source widget (none: a drag from another program).
    QPointer<QObject> source;

protected:
    QObject *dropSource(const QDropEvent *) const override { return source; }
};

// Sends the drag and the drop of the data to the window (by default near its
// bottom edge, where no page takes drops of its own); whether the drop was
// taken.
bool dropOnto(QWidget *window, QMimeData *data, Qt::DropAction action = Qt::CopyAction, QPoint at = QPoint())
{
    if (at.isNull())
        at = QPoint(window->width() / 2, window->height() - 10);
    QDragEnterEvent enter(at, action, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, action, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

// The station ids of a toolbar's station buttons, left to right.
QStringList buttonIds(const QToolBar *bar)
{
    QStringList ids;
    for (const QAction *action : bar->actions()) {
        const QSharedPointer<Preset> record = Vantrelo::stationButtonRecord(action);
        if (record && action->objectName() == QLatin1String("StationButton"))
            ids << record->stationId();
    }
    return ids;
}

QPoint middleOf(QWidget *window, QWidget *widget)
{
    return widget->mapTo(window, widget->rect().center());
}

Preset numbered(int i)
{
    return stationFor(QStringLiteral("S%1").arg(i), QStringLiteral("Station %1").arg(i),
                      QStringLiteral("http://127.0.0.1:9/%1").arg(i));
}

// The station among the favourites, as the favourites page keeps them.
bool addFavourite(Vantrelo &window, Preset &station)
{
    if (!window.addToFavorites(station, true))
        return false;
    Vantrelo::favoriteStations()->add(station);
    return true;
}

QStringList boxTexts(const QT_EXT::ScopedMessageBoxAnswers &boxes)
{
    QStringList out;
    for (const auto &box : boxes.requests())
        out << box.text;
    return out;
}

} // namespace

class TestVantreloDrops : public QObject
{
    Q_OBJECT

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
    QTemporaryDir m_files;

    std::unique_ptr<DropWindow> openWindow()
    {
        auto window = std::make_unique<DropWindow>();
        window->resize(1100, 800);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        window->slot_selectFavs();
        return window;
    }

    QString fileNamed(const QString &name)
    {
        const QString path = QDir(m_files.path()).filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(m_audio);
        return path;
    }

    static bool waitPlaying(DropWindow &window, const QString &url)
    {
        const bool playing = QTest::qWaitFor(
            [&] {
                AppStream *stream = window.currentStream();
                return stream && stream->currentUrl() == url
                    && stream->GetPlayState() == AppStream::PlayStatePlaying;
            },
            15000);
        if (!playing && window.currentStream())
            qWarning("playing %s, state %d", qPrintable(window.currentStream()->currentUrl()),
                     int(window.currentStream()->GetPlayState()));
        return playing;
    }

    // A local file plays on a stream of the window named after the file.
    static bool waitPlayingFile(DropWindow &window, const QString &path)
    {
        return QTest::qWaitFor(
            [&] {
                for (const QSharedPointer<AppStream> &stream : window.streamManager().streams()) {
                    if (stream->IsPlaying() && stream->GetStation().name(false) == QFileInfo(path).fileName())
                        return true;
                }
                return false;
            },
            15000);
    }

private slots:
    void initTestCase()
    {
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(m_audio, 320000));
        QVERIFY(m_files.isValid());
    }

    void init()
    {
        Vantrelo::favoriteStations()->stations().clear();
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        m_settings->settings().SetMultipleStreams(false);
    }

    void cleanup()
    {
        Vantrelo::favoriteStations()->stations().clear();
        g_toolbarPresets.clear(false);
        g_quickPresets.clear(false);
        m_settings.reset();
    }

    // A station dragged from a station tree onto the main toolbar.
    void stationDroppedOnToolbar_data()
    {
        QTest::addColumn<QString>("stationId");
        QTest::addColumn<bool>("alreadyButton");
        QTest::addColumn<bool>("fromTree");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("favourite") << "S1" << false << false << QStringList() << QStringList{"S1"};
        QTest::newRow("already a button")
            << "S1" << true << false << QStringList{" <b>Station 1</b> has already been added as a toolbar button"}
            << QStringList{"S1"};
        QTest::newRow("unknown") << "S77" << false << false << QStringList{"Station not found"} << QStringList();
        QTest::newRow("not a favourite, from a station tree")
            << "S5" << false << true << QStringList{"Would you like to add the station to your favorites as well?"}
            << QStringList{"S5"};
    }
    void stationDroppedOnToolbar()
    {
        QFETCH(QString, stationId);
        QFETCH(bool, alreadyButton);
        QFETCH(bool, fromTree);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, buttons);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        Preset favourite = numbered(1);
        QVERIFY(addFavourite(*window, favourite));
        auto *bar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QVERIFY(bar);
        if (alreadyButton)
            QVERIFY(window->addToolbarStation(bar, favourite, true));
        // A station tree as the list panels show one, holding a station that
        // is no favourite; a drag out of it carries what its model gives.
        Preset listed = numbered(5);
        QList<Preset *> stations{&listed};
        TreeStations tree;
        tree.setStations(&stations);
        std::unique_ptr<QMimeData> data;
        if (fromTree) {
            window->source = &tree;
            StationsModel *model = tree.stationsModel();
            QVERIFY(model);
            QModelIndexList rows;
            for (int row = 0; row < model->rowCount(); ++row) {
                const Preset *station = model->presetFromIndex(model->index(row, 0));
                if (station && station->stationId() == stationId)
                    rows << model->index(row, 0);
            }
            QCOMPARE(rows.size(), 1);
            data.reset(model->mimeData(rows));
        } else {
            data = std::make_unique<QMimeData>();
            data->setData("text/station_id", StationDragData::encode({stationId}));
        }
        QVERIFY(dropOnto(window.get(), data.get(), Qt::CopyAction, middleOf(window.get(), bar)));
        QCOMPARE(boxTexts(boxes), messages);
        QCOMPARE(buttonIds(bar), buttons);
        QCOMPARE(g_toolbarPresets.find(stationId).isNull(), buttons.isEmpty());
    }

    // A station's link dragged out of a station list onto a toolbar: the
    // list's station becomes a button (and, not being a favourite, is
    // offered to the favourites).
    void stationLinkDroppedOnToolbar()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        auto *bar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QVERIFY(bar);
        TreeStationView view;
        view.addStation(numbered(5), false);
        window->source = &view;
        QMimeData data;
        data.setUrls({QUrl(WebBrowserPage::internalLink(QStringLiteral("cmd1"), QStringLiteral("S5")))});
        QVERIFY(dropOnto(window.get(), &data, Qt::CopyAction, middleOf(window.get(), bar)));
        QCOMPARE(buttonIds(bar), QStringList{"S5"});
        QCOMPARE(boxTexts(boxes), QStringList{"Would you like to add the station to your favorites as well?"});
    }

    // A station button dragged onto another toolbar: one button, on that
    // toolbar, and its record names that toolbar.
    void buttonMovedToAnotherToolbar()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        Preset favourite = numbered(1);
        QVERIFY(addFavourite(*window, favourite));
        auto *mainBar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QVERIFY(mainBar);
        auto *other = new QToolBar(QStringLiteral("Other stations"), window.get());
        other->setObjectName(QStringLiteral("_Custom_Toolbar_1"));
        other->setMinimumWidth(300);
        window->addToolBarBreak();
        window->addToolBar(other);
        window->toolBarManager()->addToolBar(other, QStringLiteral("Custom"));
        other->show();
        QVERIFY(window->addToolbarStation(mainBar, favourite, true));
        QWidget *button = nullptr;
        for (QAction *action : mainBar->actions()) {
            if (Vantrelo::stationButtonRecord(action))
                button = mainBar->widgetForAction(action);
        }
        QVERIFY(button);
        QTRY_VERIFY(other->isVisible() && other->width() > 0);
        window->source = button;
        QMimeData data;
        data.setData("text/station_id", StationDragData::encodeButton("S1"));
        QVERIFY(dropOnto(window.get(), &data, Qt::MoveAction, middleOf(window.get(), other)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(buttonIds(mainBar), QStringList());
        QCOMPARE(buttonIds(other), QStringList{"S1"});
        QCOMPARE(g_toolbarPresets.find("S1")->toolbar(), QString("_Custom_Toolbar_1"));
        QCOMPARE(window->findFavorite("S1")->toolbar(), QString("_Custom_Toolbar_1"));
        QCOMPARE(boxes.count(), 0);
    }

    // A local audio file plays at once by its lower-case ending; the same
    // name in upper case is nothing the window plays.
    void droppedFilePlays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plays");
        QTest::newRow("x.mp3") << "x.mp3" << true;
        QTest::newRow("X.MP3") << "X.MP3" << false;
    }
    void droppedFilePlays()
    {
        QFETCH(QString, name);
        QFETCH(bool, plays);
        const QString path = fileNamed(name);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QCOMPARE(dropOnto(window.get(), &data), plays);
        if (plays) {
            QCOMPARE(window->started, QStringList{path});
            QVERIFY(waitPlayingFile(*window, path));
        } else {
            QVERIFY(TestSupport::handleQueuedEvents(window.get()));
            QVERIFY(window->started.isEmpty());
            QVERIFY(window->delays.isEmpty());
        }
        QCOMPARE(boxes.count(), 0);
    }

    // A station database is offered half a second after the drop (here the
    // question whether to play it).
    void droppedDatabaseWaitsHalfASecond()
    {
        const QString path = QDir(m_files.path()).filePath("other.sqlite");
        QFile::copy(QDir(databaseTemplateDir()).filePath("stationfavorites.sqlite"), path);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        boxes.answer(QT_EXT::MsgNo);
        auto window = openWindow();
        QVERIFY(window);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QVERIFY(dropOnto(window.get(), &data));
        QCOMPARE(window->delays, QList<int>{500});
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QString("Do you wish to play %1?").arg(path));
        QVERIFY(window->started.isEmpty());
    }

    // Links: the first that is not a picture is offered in the search
    // dialog and played once the user takes it; a secure link counts as a
    // web link; a script or a lone picture is nothing to play.
    void droppedLinks_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("plays");
        const QString live = m_icy.url("/live");
        QTest::newRow("picture, then stream") << QStringList{"http://127.0.0.1:9/cover.jpg", live} << true;
        QTest::newRow("only a picture") << QStringList{"http://127.0.0.1:9/cover.png"} << false;
        QTest::newRow("script") << QStringList{"javascript:alert(1)"} << false;
    }
    void droppedLinks()
    {
        QFETCH(QStringList, links);
        QFETCH(bool, plays);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &link : links)
            urls << QUrl(link);
        data.setUrls(urls);
        QCOMPARE(dropOnto(window.get(), &data), plays);
        if (!plays) {
            QVERIFY(TestSupport::handleQueuedEvents(window.get()));
            QVERIFY(window->searchTexts.isEmpty());
            QVERIFY(window->started.isEmpty());
            return;
        }
        QCOMPARE(window->delays, QList<int>{100});
        QTRY_COMPARE(window->searchTexts, QStringList{links.last()});
        QCOMPARE(window->started, QStringList{links.last()});
        QVERIFY(waitPlaying(*window, links.last()));
    }

    // An https address is started like an http one (the engine is not
    // asked to reach it here: the start is what counts).
    void secureLinkStarted()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        QMimeData data;
        data.setUrls({QUrl("https://127.0.0.1:9/stream")});
        QVERIFY(dropOnto(window.get(), &data));
        QTRY_COMPARE(window->searchTexts, QStringList{"https://127.0.0.1:9/stream"});
        QCOMPARE(window->started, QStringList{"https://127.0.0.1:9/stream"});
    }

    // A playlist text file dropped on the window is opened half a second
    // later as the artist playlist, and the Playlist page shows its tracks;
    // nothing plays.
    void droppedPlaylistFile()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->playlistPanel(), 10000);
        const QString path = QDir(m_files.path()).filePath(QStringLiteral("road trip.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Lanterns - Tide\nSea - Ocean\nnot a track line\n");
        file.close();

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QVERIFY(dropOnto(window.get(), &data));
        QCOMPARE(window->delays, QList<int>{500});
        TreeArtistPlaylistFrame *playlist = window->playlistPanel();
        QTRY_VERIFY_WITH_TIMEOUT(playlist->isVisible(), 5000);
        QList<BASS::TrackInfo *> tracks;
        playlist->trackView()->tracks(tracks);
        QStringList names;
        for (const BASS::TrackInfo *track : tracks)
            names << track->name();
        names.sort();
        QCOMPARE(names, (QStringList{"Lanterns - Tide", "Sea - Ocean"}));
        QVERIFY(window->started.isEmpty());
        QVERIFY(boxes.requests().isEmpty());
    }

    // Any other local file is no drop of the window's.
    void droppedDocumentRefused()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fileNamed(QStringLiteral("notes.odt")))});
        QVERIFY(!dropOnto(window.get(), &data));
        QVERIFY(window->delays.isEmpty());
        QVERIFY(TestSupport::handleQueuedEvents(window.get()));
        QVERIFY(window->started.isEmpty());
    }

    // Two favourites dragged in the favourites' list onto a folder row move
    // into that folder, and are in it after a restart; a station that is no
    // favourite is left alone.
    void favouritesDroppedOnFolder()
    {
        m_settings->settings().SetGroupColumn(StationsModel::ColumnFolder);
        QStringList ids;
        {
            auto window = openWindow();
            QVERIFY(window);
            Preset jazz = numbered(1);
            jazz.setFolder(QStringLiteral("Jazz"));
            Preset first = numbered(2);
            Preset second = numbered(3);
            for (Preset *station : {&jazz, &first, &second})
                QVERIFY(addFavourite(*window, *station));
            window->slot_selectFavs();
            TreeFavoritesFrame *page = window->favoritesPanel();
            QVERIFY(page);
            auto *tree = qobject_cast<TreeFavorites *>(page->listTree());
            QVERIFY(tree);
            // The list as the favourites page shows it.
            tree->loadFavorites(false);
            auto folderRow = [tree]() {
                StationsModel *model = tree->stationsModel();
                for (int row = 0; model && row < model->rowCount(); ++row) {
                    if (model->index(row, 0).data().toString() == QLatin1String("Jazz"))
                        return model->index(row, 0);
                }
                return QModelIndex();
            };
            QTRY_VERIFY_WITH_TIMEOUT(folderRow().isValid(), 10000);
            const QModelIndex folder = folderRow();
            // What a drag of the two rows carries, plus one id that is no
            // favourite.
            ids = QStringList{first.stationId(), second.stationId(), QStringLiteral("not-a-favourite")};
            QMimeData data;
            data.setData(StationsModel::mimeType(), StationDragData::encode(ids));

            tree->scrollTo(folder);
            const QPoint at = tree->visualRect(folder).center();
            QWidget *viewport = tree->viewport();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QVERIFY(move.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
            QTRY_COMPARE_WITH_TIMEOUT(window->findFavorite(second.stationId())->folder(), QStringLiteral("Jazz"),
                                      5000);
            QCOMPARE(window->findFavorite(first.stationId())->folder(), QStringLiteral("Jazz"));
            QVERIFY(!window->findFavorite(QStringLiteral("not-a-favourite")));
        }
        // A new window on the same data reads the folders back.
        Vantrelo::favoriteStations()->stations().clear();
        auto again = openWindow();
        QVERIFY(again);
        QTRY_VERIFY_WITH_TIMEOUT(again->findFavorite(ids.at(1)), 10000);
        QCOMPARE(again->findFavorite(ids.at(0))->folder(), QStringLiteral("Jazz"));
        QCOMPARE(again->findFavorite(ids.at(1))->folder(), QStringLiteral("Jazz"));
    }

    // Station-list texts: what "Add Stations?" followed by Yes puts into the
    // favourites.
    void droppedStationText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("streams");
        const QString u1 = "http://127.0.0.1:9/u1";
        const QString u2 = "http://127.0.0.1:9/u2";
        QTest::newRow("two streams") << QString("{a|b|c|d|e|%1,%2}").arg(u1, u2) << "1 station added"
                                     << QStringList{u1, u2};
        QTest::newRow("five fields") << QString("{a|b|c|d|%1}").arg(u1) << "0 stations added" << QStringList();
        QTest::newRow("script streams") << "{a|b|c|d|e|javascript:alert(1),javascript:x}"
                                        << "0 stations added" << QStringList();
        QTest::newRow("leading comma") << QString("{a|b|c|d|e|,%1}").arg(u1) << "1 station added"
                                       << QStringList{u1};
        QTest::newRow("padded fields, carriage return")
            << QString("{ a | b |c|d|e| %1 \r\n}").arg(u1) << "1 station added" << QStringList{u1};
        QTest::newRow("control character in the name")
            << QString("{a|b\x07|c|d|e|%1}").arg(u1) << "0 stations added" << QStringList();
        QTest::newRow("same station twice")
            << QString("{a|b|c|d|e|%1\na|b|c|d|e|%2}").arg(u1, u2) << "1 station added" << QStringList{u1};
    }
    void droppedStationText()
    {
        QFETCH(QString, text);
        QFETCH(QString, added);
        QFETCH(QStringList, streams);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        boxes.answer(QT_EXT::MsgYes);
        auto window = openWindow();
        QVERIFY(window);
        QMimeData data;
        data.setText(text);
        QVERIFY(dropOnto(window.get(), &data));
        QTRY_VERIFY(boxes.count() >= 3);
        QCOMPARE(boxTexts(boxes).mid(0, 2), (QStringList{"Add Stations?", added}));
        // The restart offer comes after every import (answered No here).
        QCOMPARE(boxes.requests().at(2).kind, QT_EXT::MessageBoxRequest::QuestionYesNo);
        const QSharedPointer<Preset> station = window->findFavorite("a");
        QCOMPARE(!station.isNull(), !streams.isEmpty());
        if (!station)
            return;
        QCOMPARE(station->stationName(), QString("b"));
        QStringList urls;
        for (const auto &stream : station->streams())
            urls << stream->url();
        QCOMPARE(urls, streams);
        QCOMPARE(station->currentStream()->url(), streams.first());
    }

    // A declined question adds nothing; a text that only looks like a list
    // is not asked about.
    void stationTextDeclined()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        boxes.answer(QT_EXT::MsgNo);
        auto window = openWindow();
        QVERIFY(window);
        QMimeData data;
        data.setText("{a|b|c|d|e|http://127.0.0.1:9/u1}");
        QVERIFY(dropOnto(window.get(), &data));
        QTRY_COMPARE(boxes.count(), 1);
        QVERIFY(TestSupport::handleQueuedEvents(window.get()));
        QCOMPARE(boxes.count(), 1);
        QVERIFY(!window->isFavoriteStation("a"));

        boxes.clear();
        QMimeData plain;
        plain.setText("a|b|c|d|e|http://127.0.0.1:9/u1");
        QVERIFY(!dropOnto(window.get(), &plain));
        QVERIFY(TestSupport::handleQueuedEvents(window.get()));
        QCOMPARE(boxes.count(), 0);
    }

    // Track links of the music service: a dropped link is looked up at the
    // track look-up service, a dropped text of links opens the check list
    // ("Items"); a text that only begins with the service's domain is
    // neither.
    void droppedTrackLinks_data()
    {
        QTest::addColumn<bool>("asLink");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("lookedUp");
        QTest::newRow("link") << true << "spotify:track:abc" << QStringList() << "spotify:track:abc";
        QTest::newRow("two links") << false << "spotify:track:aa spotify:track:bb"
                                   << QStringList{"Spotify track 1", "Spotify track 2"} << "";
        QTest::newRow("web link") << false << "http://open.spotify.com/track/xyz" << QStringList{"Spotify track 1"}
                                  << "";
        QTest::newRow("begins with the domain") << false << "spotify.com/track/xyz" << QStringList() << "";
    }
    void droppedTrackLinks()
    {
        QFETCH(bool, asLink);
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(QString, lookedUp);
        FakeHttpServer lookup;
        QVERIFY(lookup.listen());
        QStringList asked;
        lookup.route("GET", "/lookup/1/", [&asked](const FakeHttpServer::Request &request) {
            asked << request.urlQuery().queryItemValue(QStringLiteral("uri"), QUrl::FullyDecoded);
            return FakeHttpServer::Reply::text(
                200, "<track><name>Song</name><artists><artist><name>Singer</name></artist></artists></track>",
                "text/xml");
        });
        m_settings->settings().SetTrackLookupHost(QStringLiteral("127.0.0.1:%1").arg(lookup.port()));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        QMimeData data;
        if (asLink)
            data.setUrls({QUrl(text)});
        else
            data.setText(text);
        QVERIFY(dropOnto(window.get(), &data));
        if (!lookedUp.isEmpty()) {
            QTRY_COMPARE(asked, QStringList{lookedUp});
        } else if (!rows.isEmpty()) {
            QTRY_COMPARE(window->dialogs, QStringList{"ListDlg"});
            QCOMPARE(window->listRows, rows);
        }
        QVERIFY(TestSupport::handleQueuedEvents(window.get()));
        QCOMPARE(window->dialogs.size(), rows.isEmpty() ? 0 : 1);
        QCOMPARE(boxes.count(), 0);
    }

    // The clipboard's text is shown as it stands (markup and all) and
    // played only on Yes.
    void playFromClipboard_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QT_EXT::MsgYes);
        QTest::newRow("no") << int(QT_EXT::MsgNo);
    }
    void playFromClipboard()
    {
        QFETCH(int, answer);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        boxes.answer(answer);
        auto window = openWindow();
        QVERIFY(window);
        const QString text = m_icy.url("/live") + "?<b>x</b>";
        QApplication::clipboard()->setText(text);
        window->playFromClipboard();
        QCOMPARE(boxes.count(), 1);
        QTextDocument shown;
        shown.setHtml(boxes.last().text);
        QCOMPARE(shown.toPlainText(), text);
        QCOMPARE(window->started, answer == QT_EXT::MsgYes ? QStringList{text} : QStringList());
    }
};

QTEST_MAIN(TestVantreloDrops)
#include "tst_vantrelodrops.moc"
