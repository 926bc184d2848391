// The Import dialog: OK needs a path, Browse fills the field from the open
// dialog (database folder, the two filters), a typed path is taken as it is.
#include "desktophelpers.h"
#include "dialogs/importfavsdlg.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestImportFavsDlg : public QObject
{
    Q_OBJECT

private slots:
    void okNeedsAPath()
    {
        SettingsFixture settings;
        ImportFavsDlg dialog;
        QCOMPARE(dialog.windowTitle(), QString("Import"));
        QCOMPARE(dialog.browseButton()->text(), QString("Browse..."));
        dialog.show();
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // Typed by hand, no check that the file exists.
        dialog.fileEdit()->setText("/nowhere/presets_old.xml");
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.path(), QString("/nowhere/presets_old.xml"));
    }

    void browseFillsTheField()
    {
        SettingsFixture settings;
        QT_EXT::ScopedFileDialogAnswers files;
        files.answer("/data/my stations.xml");
        ImportFavsDlg dialog;
        dialog.fileEdit()->setText("old");
        QTest::mouseClick(dialog.browseButton(), Qt::LeftButton);
        QCOMPARE(files.count(), 1);
        QCOMPARE(files.last().caption, QString("Import"));
        QCOMPARE(files.last().filter, QString("XML files (*.xml);;Database Files (*.sqlite)"));
        const QString folder = AppSettings::instance().GetDatabaseFolder();
        QCOMPARE(files.last().dir, folder.isEmpty() ? QDir::currentPath() : folder);
        QCOMPARE(dialog.fileEdit()->text(), QDir::toNativeSeparators("/data/my stations.xml"));

        // A cancelled browse keeps what was there.
        QTest::mouseClick(dialog.browseButton(), Qt::LeftButton);
        QCOMPARE(dialog.fileEdit()->text(), QDir::toNativeSeparators("/data/my stations.xml"));
        QVERIFY(dialog.path().isEmpty());
    }
};

QTEST_MAIN(TestImportFavsDlg)
#include "tst_importfavsdlg.moc"
