// The station editor on its own: what OK hands back for an existing, a new
// and a suggested station, the messages that keep it open, every stream type
// the program knows, the streams' own options, and the logo file it writes
// (a pasted logo only once OK is pressed, nothing after Cancel).
#include "dialogs/stationproperties.h"
#include "ui_stationproperties.h"

#include "fakemainwindow.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settingsfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QtTest>

#include <memory>

using TestSupport::FakeMainWindow;

namespace {

// One colour all over, so reading a single pixel of a written file tells which picture it came
// from.
QPixmap solidPicture(const QColor &color)
{
    QPixmap picture(32, 32);
    picture.fill(color);
    return picture;
}

// A record with every field the editor should carry through and one current stream. Without its
// own logo it shows whether a default picture gets written to disk.
Preset existingStation(bool ownLogo)
{
    Preset station;
    station.setStationId(QStringLiteral("ST1"));
    station.setStationName(QStringLiteral("Harbour Radio"));
    station.setWebsite(QStringLiteral("http://harbour.example"));
    station.setComment(QStringLiteral("by the sea"));
    station.setTags(QStringLiteral("waves"));
    station.setVolume(40);
    PresetStream stream;
    stream.setUrl(QStringLiteral("http://127.0.0.1:9/harbour"));
    stream.setStreamType(1);
    stream.setBitrate(128);
    stream.setMetadata(true);
    // The second argument makes this the current stream. streamsOfTheDialog() adds another with
    // false, and the dialog still opens on this one.
    station.addStream(stream, true);
    if (ownLogo)
        station.setLogoPixmap(solidPicture(Qt::red));
    return station;
}

// Names only, without the path. The tests compare the complete list, so a left-over file is
// noticed as well as a missing one.
QStringList logoFiles()
{
    const QDir folder(AppSettings::instance().GetLogosFolder());
    return folder.entryList(QDir::Files);
}

// The texts in the order in which the boxes were asked for, so a test can check the sequence and
// that no other box appeared.
QStringList boxTexts(const QT_EXT::ScopedMessageBoxAnswers &boxes)
{
    QStringList texts;
    for (const QT_EXT::MessageBoxRequest &request : boxes.requests())
        texts << request.text;
    return texts;
}

} // namespace

// The tests fill the editor's form directly, press its buttons and then read the dialog's own copy
// of the station, the recorded message boxes and the logo folder. New settings for each data row
// keep logo files and stored values from reaching the next one.
class TestStationProperties : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }

    // Every row describes one run of the editor: what is filled in, how it is closed, and what
    // must come out. The last columns hold the expected result, where 0 streams and a null address
    // go with rows that are not accepted and are not compared.
    void okAndCancel_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("urlOptional");
        QTest::addColumn<QString>("station");   // "existing", "existing-no-logo" or "new"
        QTest::addColumn<QString>("name");      // null: as filled
        QTest::addColumn<QString>("url");       // null: as filled; typed over the selected entry
        QTest::addColumn<int>("type");          // -1: as filled
        QTest::addColumn<bool>("paste");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("streams");
        QTest::addColumn<QString>("currentUrl");
        QTest::addColumn<bool>("logoWritten");

        const QString harbour = QStringLiteral("http://127.0.0.1:9/harbour");
        const QString fresh = QStringLiteral("http://127.0.0.1:9/fresh");
        // A null string means that the field is left as filled. The rows with "" are different:
        // they are empty but not null, so okAndCancel() types the empty text into the field.
        const QString none;
        QTest::newRow("existing, OK") << false << false << "existing" << none << none << -1 << false << true << true
                                      << "" << 1 << harbour << true;
        // The record already has one stream and must still have one afterwards, so the typed
        // address replaces the old one and is not added as a second stream.
        QTest::newRow("existing, typed URL changes its stream")
            << false << false << "existing" << none << fresh << 3 << false << true << true << "" << 1 << fresh
            << true;
        QTest::newRow("default logo is not written")
            << false << false << "existing-no-logo" << none << none << -1 << false << true << true << "" << 1
            << harbour << false;
        QTest::newRow("new, pasted logo, OK")
            << false << false << "new" << "Fresh FM" << fresh << 7 << true << true << true << "" << 1 << fresh << true;
        QTest::newRow("new, pasted logo, Cancel")
            << false << false << "new" << "Fresh FM" << fresh << 7 << true << false << false << "" << 0 << none
            << false;
        QTest::newRow("new without URL") << false << false << "new" << "Fresh FM" << "" << 1 << false << true << false
                                         << "Missing URL" << 0 << none << false;
        // The same input as the row above, but with the address declared optional. It is accepted
        // and hands back one stream with an empty address.
        QTest::newRow("suggestion without URL")
            << false << true << "new" << "Fresh FM" << "" << 1 << false << true << true << "" << 1 << "" << false;
        QTest::newRow("Undefined type") << false << false << "new" << "Fresh FM" << fresh << 0 << false << true
                                        << false << "Invalid Stream Type" << 0 << none << false;
        QTest::newRow("empty name stays silently")
            << false << false << "new" << "" << fresh << 1 << false << true << false << "" << 0 << none << false;
        // The name and address typed here must not come out. The expected address is the record's
        // own, and its logo is not written either.
        QTest::newRow("view only stores nothing")
            << true << false << "existing" << "Other Name" << fresh << -1 << false << true << true << "" << 1
            << harbour << false;
    }

    // Fills the form from the row, closes the dialog and checks the result first. The station and
    // the final logo are compared only for accepted rows, because the function returns early for
    // the others.
    void okAndCancel()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, urlOptional);
        QFETCH(QString, station);
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(bool, paste);
        QFETCH(bool, ok);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(int, streams);
        QFETCH(QString, currentUrl);
        QFETCH(bool, logoWritten);

        FakeMainWindow window;
        // Declared after the window so that it is destroyed first and never outlives the window it
        // points to.
        const ScopedMainWindowApi api(&window);
        // Answers every message box with OK and records it, so a row that expects "Missing URL"
        // does not stop and wait for a user.
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        StationProperties dialog(nullptr, readOnly);
        if (urlOptional)
            dialog.setUrlOptional();
        Preset record;
        if (station != QLatin1String("new")) {
            // True only for "existing"; the "existing-no-logo" row gets the same station without a
            // picture.
            record = existingStation(station == QLatin1String("existing"));
            dialog.setPreset(&record);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Station Properties"));
        } else {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("New Station"));
        }
        Ui_StationPropertiesClass *ui = dialog.form();
        QPushButton *okButton = ui->buttonBox->button(QDialogButtonBox::Ok);
        QCOMPARE(okButton->isEnabled(), !readOnly);
        // isNull() and not isEmpty(), because the "empty name" row has to reach the field with its
        // empty text.
        if (!name.isNull())
            ui->teStationName->setText(name);
        if (!url.isNull())
            ui->cbURL->setEditText(url);
        // Looks up the entry by its type code, as the code and the position in the list can
        // differ. -1 leaves the type alone, while 0 chooses "Undefined".
        if (type >= 0)
            ui->cbStreamTypes->setCurrentIndex(ui->cbStreamTypes->findData(type));
        if (paste) {
            QApplication::clipboard()->setImage(solidPicture(Qt::green).toImage());
            QTest::mouseClick(ui->btPasteLogo, Qt::LeftButton);
            // Pasting writes a file into the logo folder right away. Until OK it is the only one
            // there and goes by a name of its own.
            QVERIFY(!dialog.pastedLogoFile().isEmpty());
            // Nothing carries the station's name before OK.
            QCOMPARE(logoFiles(), QStringList{QFileInfo(dialog.pastedLogoFile()).fileName()});
        }

        // The view-only row has a disabled OK button, which would ignore a click, so the slot is
        // called directly to show that accepting still stores nothing. Rows that are not meant to
        // be accepted by OK press Cancel instead.
        if (ok && okButton->isEnabled())
            QTest::mouseClick(okButton, Qt::LeftButton);
        else if (ok)
            dialog.slot_Accepted();
        else
            QTest::mouseClick(ui->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);

        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(boxTexts(boxes), message.isEmpty() ? QStringList() : QStringList{message});
        if (!accepted) {
            // Cancel must also remove the file that pasting wrote.
            if (paste)
                QCOMPARE(logoFiles(), QStringList());
            return;
        }
        const Preset &edited = dialog.preset();
        QCOMPARE(edited.streamCount(), streams);
        QCOMPARE(edited.currentUrl(), currentUrl);
        // In view-only mode the typed "Other Name" has to be dropped, so the name is compared with
        // the record and not with the row.
        if (readOnly) {
            QCOMPARE(edited.stationName(), record.stationName());
        } else {
            QCOMPARE(edited.stationName(), name.isNull() ? record.stationName() : name);
            if (type > 0)
                QCOMPARE(edited.currentStream()->streamType(), type);
        }
        // Nothing was typed into these fields, so they show that saving does not lose what the
        // test left alone.
        if (station != QLatin1String("new")) {
            QCOMPARE(edited.website(), QStringLiteral("http://harbour.example"));
            QCOMPARE(edited.comment(), QStringLiteral("by the sea"));
            QCOMPARE(edited.tags(), QStringLiteral("waves"));
            QCOMPARE(edited.volume(), 40);
        }
        // The logo file is named after the station's id, not its name; that holds for a new
        // station as well.
        const QString expected = edited.stationId() + QStringLiteral(".png");
        // The list holds exactly this one file, so after OK nothing remains under the name the
        // pasted picture had before.
        QCOMPARE(logoFiles(), logoWritten ? QStringList{expected} : QStringList());
        if (logoWritten) {
            QCOMPARE(QFileInfo(edited.logoLocation()).fileName(), expected);
            const QImage written(AppSettings::instance().GetLogoFilePath(expected));
            // Green is the pasted picture and red the record's own, so the pixel shows which of
            // the two was written. PNG keeps colours exactly, which makes an exact comparison
            // possible.
            QCOMPARE(written.pixelColor(1, 1), QColor(paste ? Qt::green : Qt::red));
        }
    }

    // Every stream type of the program can be chosen and saved;
    // "Undefined" is the only entry OK refuses.
    void everyStreamTypeSaves_data()
    {
        // The codes are not consecutive: they go from 8 to 10.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("MP3") << 1 << "MP3";
        QTest::newRow("WMA") << 2 << "WMA";
        QTest::newRow("AAC") << 3 << "AAC";
        QTest::newRow("OGG") << 4 << "OGG";
        QTest::newRow("RealPlayer") << 5 << "RealPlayer";
        QTest::newRow("FLAC") << 6 << "FLAC";
        QTest::newRow("MP3 Pro") << 7 << "MP3 Pro";
        QTest::newRow("MP4") << 8 << "MP4";
        QTest::newRow("Website") << 10 << "Website";
    }

    void everyStreamTypeSaves()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        StationProperties dialog(nullptr, false);
        Ui_StationPropertiesClass *ui = dialog.form();
        // The nine types of the table and "Undefined". A type added to the program needs a row in
        // the table and a new count here.
        QCOMPARE(ui->cbStreamTypes->count(), 10);
        QCOMPARE(ui->cbStreamTypes->itemText(0), QStringLiteral("Undefined"));
        // An exact match is needed because "MP3" is also the beginning of "MP3 Pro".
        const int index = ui->cbStreamTypes->findText(text, Qt::MatchExactly);
        // Excludes both -1 for a missing text and 0, the place of "Undefined".
        QVERIFY(index > 0);
        // The entry carries the code itself. "Website" shows why the position will not do: its
        // code is 10, but the last position in a list of ten is 9.
        QCOMPARE(ui->cbStreamTypes->itemData(index).toInt(), code);
        ui->teStationName->setText(QStringLiteral("Typed FM"));
        ui->cbURL->setEditText(QStringLiteral("http://127.0.0.1:9/typed"));
        ui->cbStreamTypes->setCurrentIndex(index);
        QTest::mouseClick(ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.preset().currentStream()->streamType(), code);
    }

    // Choosing a stream shows its type and metadata flag; Add Stream and
    // Delete Stream act on the dialog's copy and tell in the help line.
    void streamsOfTheDialog()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        Preset station = existingStation(false);
        PresetStream second;
        second.setUrl(QStringLiteral("http://127.0.0.1:9/second"));
        // Type and metadata flag both differ from the first stream, so switching between the two
        // has to change both controls.
        second.setStreamType(4);
        second.setMetadata(false);
        station.addStream(second, false);
        StationProperties dialog(nullptr, false);
        dialog.setPreset(&station);
        Ui_StationPropertiesClass *ui = dialog.form();
        QCOMPARE(ui->cbURL->currentText(), QStringLiteral("http://127.0.0.1:9/harbour"));
        QCOMPARE(ui->cbStreamTypes->currentData().toInt(), 1);
        QVERIFY(ui->chkMetaData->isChecked());
        ui->cbURL->setCurrentIndex(1);
        QCOMPARE(ui->cbStreamTypes->currentData().toInt(), 4);
        QVERIFY(!ui->chkMetaData->isChecked());

        // The steps build on each other. An empty address and one already present leave the count
        // at 2, and only the third, a new one, raises it to 3.
        const struct { QString url; QString help; int streams; } steps[] = {
            {QString(), QStringLiteral("URL cannot be empty"), 2},
            {QStringLiteral("http://127.0.0.1:9/second"), QStringLiteral("Stream already exists"), 2},
            {QStringLiteral("http://127.0.0.1:9/third"), QStringLiteral("New stream added"), 3},
        };
        for (const auto &step : steps) {
            ui->cbURL->setEditText(step.url);
            // Typed again on every pass, so it is certain to be in the field when the new stream
            // is added.
            ui->teBitrate->setText(QStringLiteral("not a number"));
            QTest::mouseClick(ui->btAddStream, Qt::LeftButton);
            QCOMPARE(ui->lblHelp->text(), step.help);
            QCOMPARE(dialog.preset().streamCount(), step.streams);
        }
        // Text that is not a number does not stop the stream from being added; its bitrate becomes
        // 0.
        QCOMPARE(dialog.preset().findStreamByUrl(QStringLiteral("http://127.0.0.1:9/third"))->bitrateValue(), 0);

        // Delete Stream acts on the stream chosen in the address box, so it is selected first.
        // Afterwards the box returns to position 0.
        ui->cbURL->setCurrentIndex(ui->cbURL->findText(QStringLiteral("http://127.0.0.1:9/second")));
        QTest::mouseClick(ui->btDeleteStream, Qt::LeftButton);
        QCOMPARE(dialog.preset().streamCount(), 2);
        QVERIFY(!dialog.preset().findStreamByUrl(QStringLiteral("http://127.0.0.1:9/second")));
        QCOMPARE(ui->cbURL->count(), 2);
        QCOMPARE(ui->cbURL->currentIndex(), 0);
        // The caller's record is untouched.
        QCOMPARE(station.streamCount(), 2);
        QCOMPARE(boxes.count(), 0);

        // The copy: the name, the website and every address, a line each.
        ui->teStationName->setText(QStringLiteral("Harbour FM"));
        ui->teWebsite->setText(QStringLiteral("http://harbour.example/"));
        // Called directly, as no button is needed for the check. The address deleted above must be
        // missing from the copied text, and the one added must be in it.
        dialog.slot_copyDetails();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Harbour FM\nhttp://harbour.example/\nhttp://127.0.0.1:9/harbour\nhttp://127.0.0.1:9/third\n"));
    }

    // A station name is shown as text, never as markup.
    void headingShowsTheNameAsText()
    {
        Preset station = existingStation(false);
        station.setStationName(QStringLiteral("<b>Bold</b> & Co"));
        StationProperties dialog(nullptr, true);
        dialog.setPreset(&station);
        // The format matters as much as the text: with automatic detection the same string could
        // be taken for HTML and lose its tags.
        QCOMPARE(dialog.form()->lblHeading->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.form()->lblHeading->text(), QStringLiteral("<b>Bold</b> & Co"));
    }

    void messagesOfTheButtons()
    {
        FakeMainWindow window;
        const ScopedMainWindowApi api(&window);
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        StationProperties dialog(nullptr, false);
        Ui_StationPropertiesClass *ui = dialog.form();
        // An earlier test leaves its picture in the clipboard, and with that the paste button
        // would find an image and show no message.
        QApplication::clipboard()->clear();
        QTest::mouseClick(ui->btPasteLogo, Qt::LeftButton);
        QTest::mouseClick(ui->btGetCurrent, Qt::LeftButton);
        QTest::mouseClick(ui->btLookUp, Qt::LeftButton);
        // The texts come in the order of the three clicks. The extra parentheses keep the commas
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(boxTexts(boxes), (QStringList{QStringLiteral("No image found in the clipboard."),
                                               QStringLiteral("No current station found"),
                                               QStringLiteral("You need to enter a website or url")}));
        // A paste that found no image must not leave a file behind.
        QCOMPARE(logoFiles(), QStringList());
    }

    // A look-up that finds nothing says so and gives the country text back;
    // the boxes stay marked red.
    void lookUpWithoutResult()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        StationProperties dialog(nullptr, false);
        Ui_StationPropertiesClass *ui = dialog.form();
        // A loopback address, so the look-up stays on this machine and the test needs no network.
        ui->teWebsite->setText(QStringLiteral("http://127.0.0.1:9/"));
        // A text of its own, so that finding it again afterwards shows the user's entry came back
        // and not just some default.
        ui->cbCountries->setEditText(QStringLiteral("Atlantis"));
        QTest::mouseClick(ui->btLookUp, Qt::LeftButton);
        QCOMPARE(boxTexts(boxes), QStringList{QStringLiteral("Nothing Found")});
        QCOMPARE(ui->cbCountries->currentText(), QStringLiteral("Atlantis"));
        // Read from the states box, in which the test typed nothing: the marking covers more than
        // the country the user entered.
        QCOMPARE(ui->cbStates->styleSheet(), QStringLiteral("QLineEdit { color: red; }"));
    }
};

QTEST_MAIN(TestStationProperties)
#include "tst_stationproperties.moc"
