// The favourites upload dialog: each favourite sent in turn, each answer
// listed (a duplicate as "Station already exists"), answers to other
// requests ignored, "Finished" after the last one.
#include "dialogs/uploaddlg.h"
#include "presets/favoritestations.h"
#include "presets/preset.h"
#include "stationservice/lumetraapi.h"

#include "fakemainwindow.h"
#include "messageboxes.h"
#include "settingsfixture.h"

#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using TestSupport::FakeMainWindow;

namespace {

// The station service as the dialog sees it: each request's station id
// recorded, answers given by the test.
class RecordingClient : public LumetraAPI
{
public:
    // The id is stored before the size is taken, so the first request returns 101 and the second
    // 102. The tests pass these numbers to answer() to reply to a particular request.
    int addFavoriteOnline(const QString &stationId) override
    {
        sent << stationId;
        return 100 + sent.size();
    }
    void answer(int id, const QString &text)
    {
        QT_EXT::QHttpExt::httpInfo info;
        info.id = id;
        info.text = text;
        // The record lives on the stack, so receivers may use the pointer only during the emit. A
        // queued connection would read it after it is gone.
        emit signal_httpReady(&info);
    }
    QStringList sent;
};

QSharedPointer<Preset> station(const QString &id, const QString &name)
{
    QSharedPointer<Preset> preset(new Preset);
    preset->setStationId(id);
    preset->setStationName(name);
    return preset;
}

} // namespace

class TestUploadDlg : public QObject
{
    Q_OBJECT

private slots:
    void sendsEachFavouriteAndListsTheAnswers()
    {
        SettingsFixture fixture;
        FavoriteStations favorites;
        favorites.stations().insert(QStringLiteral("11"), station(QStringLiteral("11"), QStringLiteral("Alpha FM")));
        favorites.stations().insert(QStringLiteral("22"), station(QStringLiteral("22"), QStringLiteral("Beta Radio")));
        FakeMainWindow window;
        // The dialog's constructor is not given the favourites; the test supplies them through the
        // window, so this is set before the dialog is created.
        window.favoritesStore = &favorites;

        auto *client = new RecordingClient;
        UploadDlg dialog(nullptr, client);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Upload"));
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("btClose"));
        auto *progress = dialog.findChild<QProgressBar *>(QStringLiteral("pbStatus"));
        // Nothing in the test starts the upload: the dialog does so by itself once the event loop
        // runs, hence the retry. Only the first station goes out, as the second waits for an
        // answer.
        QTRY_COMPARE(client->sent, QStringList{"11"});
        QCOMPARE(dialog.statusRows(), QStringList{"Alpha FM"});
        QCOMPARE(button->text(), QStringLiteral("Cancel"));

        // An answer to another request changes nothing.
        client->answer(999, QStringLiteral("<message>other</message>"));
        QCOMPARE(dialog.statusRows(), QStringList{"Alpha FM"});
        QCOMPARE(client->sent.size(), 1);

        client->answer(101, QStringLiteral("<status>error</status><message>Violation of PRIMARY KEY constraint</message>"));
        // Checked without a wait, because handling the answer to 101 sends the next favourite
        // within the same call.
        QCOMPARE(client->sent, (QStringList{"11", "22"}));
        QCOMPARE(dialog.statusRows(), (QStringList{"Alpha FM", "Station already exists", "Beta Radio"}));
        // One of two favourites is answered; the bar counts answers, not requests sent.
        QCOMPARE(progress->value(), 1);

        // This must be in place before the last answer, since the "Finished" box opens inside
        // answer().
        QT_EXT::ScopedMessageBoxAnswers boxes;
        client->answer(102, QStringLiteral("<message>Added</message>"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Finished"));
        QCOMPARE(button->text(), QStringLiteral("Close"));
        QCOMPARE(progress->value(), progress->maximum());
        // These are still the three rows from before this answer; the message "Added" brings no
        // further one.
        QCOMPARE(dialog.statusRows().size(), 3);
    }

    void withoutFavouritesNothingHappens()
    {
        SettingsFixture fixture;
        FavoriteStations favorites;
        FakeMainWindow window;
        window.favoritesStore = &favorites;
        auto *client = new RecordingClient;
        UploadDlg dialog(nullptr, client);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        // The slot is called directly, so the checks below need no wait for the dialog's own
        // start.
        dialog.slot_Start();
        QCOMPARE(client->sent, QStringList());
        QCOMPARE(dialog.statusRows(), QStringList());
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btClose"))->text(), QStringLiteral("Close"));
        QCOMPARE(dialog.findChild<QProgressBar *>(QStringLiteral("pbStatus"))->value(), 24);
        dialog.findChild<QPushButton *>(QStringLiteral("btClose"))->click();
        // With nothing to upload the button closes the dialog, and this must reject it exactly
        // once.
        QCOMPARE(rejected.count(), 1);
    }
};

QTEST_MAIN(TestUploadDlg)
#include "tst_uploaddlg.moc"
