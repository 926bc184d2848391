// The recording file-name format dialog: what it shows for stored values,
// what it gives back, its help links and its Test preview.
#include "environment.h"
#include "messageboxes.h"
#include "dialogs/recordingformatdlg.h"
#include "settingsfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestRecordingFormatDlg : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }
    void folderFormatsRoundTrip_data();
    void folderFormatsRoundTrip();
    void dateFormats_data();
    void dateFormats();
    void helpLinksInsertAtTheCursor();
    void defaultLinkInsertsTheStoredFormat();
    void testPreviewExpandsAnyCase();
    void okNeedsAFormat();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestRecordingFormatDlg::folderFormatsRoundTrip_data()
{
    // QFETCH and QTEST look these columns up by name at run time, so a renamed column has to be
    // renamed in folderFormatsRoundTrip() too.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("folderEditable");
    QTest::addColumn<QString>("returned");
    QTest::newRow("station name") << "{FOLDER_STATION_NAME}" << "Station Name" << false << "{FOLDER_STATION_NAME}";
    // The one row where the returned text differs from the stored one: after opening and
    // accepting, an empty format would be written back as "{FOLDER_STATION_NAME}".
    QTest::newRow("empty opens as station name") << "" << "Station Name" << false << "{FOLDER_STATION_NAME}";
    QTest::newRow("none") << "{FOLDER_NONE}" << "None" << false << "{FOLDER_NONE}";
    QTest::newRow("custom") << "Live/Sets" << "Custom" << true << "Live/Sets";
}

void TestRecordingFormatDlg::folderFormatsRoundTrip()
{
    QFETCH(QString, stored);
    RecordingFormatDlg dialog;
    // A new dialog starts on "None" with the folder field off.
    QCOMPARE(dialog.folderTypesBox()->currentText(), QStringLiteral("None"));
    QVERIFY(!dialog.folderEdit()->isEnabled());
    dialog.setFolderFormat(stored);
    QTEST(dialog.folderTypesBox()->currentText(), "shown");
    QTEST(dialog.folderEdit()->isEnabled(), "folderEditable");
    QTEST(dialog.folderFormat(), "returned");
}

void TestRecordingFormatDlg::dateFormats_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an entry") << "yyyy.MMM.dd" << "yyyy.MMM.dd";
    QTest::newRow("empty is the default") << "" << "dd.MMM.yyyy";
    // An unknown pattern does not fall back to the default: "d/M/yy" leaves the box on its first
    // entry, "dd.MM.yyyy", while the empty text selects "dd.MMM.yyyy".
    QTest::newRow("no entry keeps the first") << "d/M/yy" << "dd.MM.yyyy";
    QTest::newRow("case counts") << "DD.MM.YYYY" << "dd.MM.yyyy";
}

void TestRecordingFormatDlg::dateFormats()
{
    QFETCH(QString, stored);
    RecordingFormatDlg dialog;
    QCOMPARE(dialog.dateFormatsBox()->count(), 7);
    dialog.setDateFormat(stored);
    QTEST(dialog.dateFormat(), "shown");
    // Any Qt pattern may be typed.
    dialog.dateFormatsBox()->setEditText(QStringLiteral("yy-MM"));
    QCOMPARE(dialog.dateFormat(), QStringLiteral("yy-MM"));
}

void TestRecordingFormatDlg::helpLinksInsertAtTheCursor()
{
    RecordingFormatDlg dialog;
    dialog.setFormat(QStringLiteral("A B"));
    // Position 2 lies between the blank and "B", so the result shows insertion in the middle and
    // not at the end.
    dialog.formatEdit()->setCursorPosition(2);
    dialog.slot_helpLinkActivated(QStringLiteral("vtr://%Date%"));
    QCOMPARE(dialog.format(), QStringLiteral("A %Date%B"));
    // A selection is replaced; the clipboard keeps what was inserted.
    dialog.formatEdit()->setSelection(0, 1);
    // The selection covers just the "A", so "A %Date%B" becomes "%StationName% %Date%B" with the
    // blank after it kept.
    dialog.slot_helpLinkActivated(QStringLiteral("vtr://%StationName%"));
    QCOMPARE(dialog.format(), QStringLiteral("%StationName% %Date%B"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("%StationName%"));
    // The help offers the three placeholders and the default.
    const QString help = dialog.helpLabel()->text();
    for (const char *target : {"vtr://%StationName%", "vtr://%Date%", "vtr://%Time%", "vtr://Default"})
        QVERIFY2(help.contains(QLatin1String(target)), target);
    QVERIFY(help.contains(QStringLiteral("Add Default format")));
}

void TestRecordingFormatDlg::defaultLinkInsertsTheStoredFormat()
{
    {
        // The inner block ends this dialog before the stored format is changed, so each half of
        // the test has a dialog of its own.
        RecordingFormatDlg dialog;
        dialog.slot_helpLinkActivated(QStringLiteral("vtr://Default"));
        QCOMPARE(dialog.format(), QStringLiteral("%StationName% - %Date%_%Time%"));
    }
    AppSettings::instance().SetRecordingFormat(QString());
    RecordingFormatDlg dialog;
    // A marker on the clipboard: had the empty format been copied as well as inserted, "mine"
    // would be gone afterwards.
    QApplication::clipboard()->setText(QStringLiteral("mine"));
    dialog.slot_helpLinkActivated(QStringLiteral("vtr://Default"));
    QCOMPARE(dialog.format(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("mine"));
}

void TestRecordingFormatDlg::testPreviewExpandsAnyCase()
{
    // Fixes the current time at 9 March 2026, 07:05. With the pattern "yyyy.MM.dd" the preview
    // must read "2026.03.09", and the time is written "07.05", with a dot in place of the colon.
    QT_EXT::ScopedClock clock(QDateTime({2026, 3, 9}, {7, 5}));
    RecordingFormatDlg dialog;
    dialog.setFormat(QStringLiteral("%stationname% %DATE% %Time%"));
    dialog.setDateFormat(QStringLiteral("yyyy.MM.dd"));
    // Has to be in place before the click, because the message box comes up while the click is
    // being handled.
    QT_EXT::ScopedMessageBoxAnswers answers;
    QTest::mouseClick(dialog.testButton(), Qt::LeftButton);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.last().text, QStringLiteral("Station Name 2026.03.09 07.05"));
}

void TestRecordingFormatDlg::okNeedsAFormat()
{
    RecordingFormatDlg dialog;
    // Without show() the dialog would be invisible from the start and the isVisible() checks would
    // prove nothing.
    dialog.show();
    dialog.setFormat(QString());
    QTest::mouseClick(dialog.buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    // Any text that is not empty passes; a placeholder is not required.
    dialog.setFormat(QStringLiteral("no placeholder"));
    QTest::mouseClick(dialog.buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestRecordingFormatDlg)
#include "tst_recordingformatdlg.moc"
