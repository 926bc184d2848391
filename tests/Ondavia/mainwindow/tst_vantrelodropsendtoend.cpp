// Drops from another program onto the real window, on a real X server: the
// drag program (tests/support/dragsource) offers the data, xdotool presses
// the pointer on it, carries it over the window and lets go. A dragged MP3
// address of the loopback station is offered in the search dialog and plays
// once "Open URL" is clicked; a dragged station-list text asks "Add
// Stations?" and, on Yes, reports "1 station added".
#include "streams/appstream.h"
#include "fakeicyserver.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "search/searchcombobox.h"
#include "search/searchdlg.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

// The drag program with its data, shown and ready for the pointer.
class DragProgram
{
public:
    bool start(const QStringList &items)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(ONDAVIA_DRAGSOURCE), QStringList{"--at", "1000,850"} + items);
        if (!m_process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([this] { return readLines().contains(QLatin1String("ready")); }, 10000);
    }
    ~DragProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QPoint centre() const { return m_place.center(); }
    // What the drag program said its drag ended with ("copy", "move", "none").
    QString outcome()
    {
        QTest::qWaitFor([this] { return readLines().contains(QLatin1String("done")); }, 10000);
        return m_done;
    }

private:
    QString readLines()
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        for (const QString &line : m_output.split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.value(0) == QLatin1String("ready") && parts.size() == 5)
                m_place = QRect(parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), parts.at(4).toInt());
            if (parts.value(0) == QLatin1String("done") && parts.size() == 2)
                m_done = parts.at(1);
        }
        return m_output;
    }
    QProcess m_process;
    QString m_output;
    QRect m_place;
    QString m_done;
};

// Presses on the drag program, carries the pointer in steps to the point
// and lets go there.
bool dragTo(const DragProgram &source, const QPoint &target)
{
    const QPoint from = source.centre();
    if (!XdoTool::runProcessingEvents({"mousemove", QString::number(from.x()), QString::number(from.y())})
        || !XdoTool::runProcessingEvents({"mousedown", "1"}))
        return false;
    for (int step = 1; step <= 8; ++step) {
        const QPoint at = from + (target - from) * step / 8;
        if (!XdoTool::runProcessingEvents({"mousemove", QString::number(at.x()), QString::number(at.y())}))
            return false;
        QTest::qWait(30);
    }
    return XdoTool::runProcessingEvents({"mouseup", "1"});
}

} // namespace

class TestVantreloDropsEndToEnd : public QObject
{
    Q_OBJECT

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;

    std::unique_ptr<ProgramWindow> openWindow()
    {
        auto window = std::make_unique<ProgramWindow>();
        window->move(0, 0);
        window->resize(900, 700);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        window->slot_selectFavs();
        return window;
    }

    // A point of the window's status bar: no page there takes drops of its
    // own, so the window decides.
    static QPoint dropPoint(ProgramWindow &window)
    {
        QStatusBar *bar = window.statusBar();
        return bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2));
    }

private slots:
    void initTestCase()
    {
        ONDAVIA_NEEDS_XDOTOOL();
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        FakeIcyServer::Stream file;
        file.audio = m_audio;
        file.loop = true;
        file.statusLine = "HTTP/1.0 200 OK";
        file.headers = {{"Content-Type", "audio/mpeg"}};
        file.bytesPerSecond = 16000;
        file.burstBytes = 32000;
        m_icy.stream("/song.mp3", file);
        m_icy.stream("/live", threeTitleStation(m_audio, 320000));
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
        m_settings.reset();
    }

    void draggedMp3AddressPlays()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        const QString address = m_icy.url("/song.mp3");
        // The search dialog runs its own loop: it is answered from a timer,
        // with a click on "Open URL".
        QString offered;
        bool clicked = false;
        QTimer answer;
        answer.setInterval(50);
        connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<SearchDlg *>(QApplication::activeModalWidget());
            auto *open = dialog ? dialog->findChild<QPushButton *>("btURL") : nullptr;
            if (!open || !open->isVisible() || clicked)
                return;
            answer.stop();
            offered = dialog->searchBox()->currentText();
            clicked = XdoTool::clickAt(open, open->rect().center());
        });
        answer.start();
        DragProgram source;
        // Offered as a move, as a file manager does.
        QVERIFY(source.start({"--move", "text/uri-list", address + "\r\n"}));
        QVERIFY(dragTo(source, dropPoint(*window)));
        // Taken as a copy: the other program keeps what it dragged.
        QCOMPARE(source.outcome(), QString("copy"));
        QTRY_VERIFY_WITH_TIMEOUT(clicked, 10000);
        QCOMPARE(offered, address);
        QVERIFY(QTest::qWaitFor(
            [&] {
                AppStream *stream = window->currentStream();
                return stream && stream->currentUrl() == address
                    && stream->GetPlayState() == AppStream::PlayStatePlaying;
            },
            15000));
        QCOMPARE(boxes.count(), 0);
    }

    void draggedStationTextIsAdded()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        boxes.answer(QT_EXT::MsgYes);
        auto window = openWindow();
        QVERIFY(window);
        const QString text = QString("{drop1|Dropped FM|Freedonia|Jazz|http://127.0.0.1:9/|%1}").arg(m_icy.url("/live"));
        DragProgram source;
        QVERIFY(source.start({"text/plain", text}));
        QVERIFY(dragTo(source, dropPoint(*window)));
        QTRY_VERIFY_WITH_TIMEOUT(boxes.count() >= 2, 10000);
        QCOMPARE(boxes.requests().at(0).text, QString("Add Stations?"));
        QCOMPARE(boxes.requests().at(1).text, QString("1 station added"));
        QVERIFY(window->isFavoriteStation("drop1"));
    }
};

QTEST_MAIN(TestVantreloDropsEndToEnd)
#include "tst_vantrelodropsendtoend.moc"
