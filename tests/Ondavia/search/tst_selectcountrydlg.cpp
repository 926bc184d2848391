// The country chooser: its form, choosing a country in any letter case, and
// OK that needs a country while Cancel always closes.
#include "settingsfixture.h"
#include "settings/ccountriesfile.h"
#include "search/selectcountrydlg.h"
#include "widgets/comboboxbase.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

// QtTest runs init() and cleanup() around each test function and each data row, so a row gets
// settings made anew and builds its own dialog on the stack. No choice carries over from one row
// to the next.
class TestSelectCountryDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_settings.reset(); }

    void form();
    void setCountryInAnyCase_data();
    void setCountryInAnyCase();
    void okNeedsACountry_data();
    void okNeedsACountry();
    void cancelCloses();

private:
    // Finds the button by way of the box's object name, so the form must keep the name
    // "buttonBox". The result is null when there is no such box or the box lacks that button;
    // form() checks both buttons for that.
    static QPushButton *button(SelectCountryDlg &dlg, QDialogButtonBox::StandardButton which)
    {
        auto *box = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        return box ? box->button(which) : nullptr;
    }
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestSelectCountryDlg::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    // The tables have to be loaded before a test makes its dialog, because the dialog fills its
    // country box while it is constructed.
    QVERIFY(NS_COUNTRIES::loadShippedTables(m_settings->settings().GetCountriesFile()));
}

void TestSelectCountryDlg::form()
{
    SelectCountryDlg dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("SelectCountryDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Select"));
    QCOMPARE(dlg.size(), QSize(213, 98));
    auto *label = dlg.findChild<QLabel *>(QStringLiteral("lblCountry"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Country"));
    // 75 is QFont::Bold on the weight scale of Qt 5, which runs from 0 to 99.
    QCOMPARE(label->font().weight(), 75);
    ComboBoxCountries *box = dlg.countryBox();
    QCOMPARE(box->objectName(), QStringLiteral("cbCountries"));
    QVERIFY(!box->isEditable());
    // Filled once when the dialog is made.
    QVERIFY(box->isLoaded());
    // A lower bound rather than an exact count, so small changes to the country table don't break
    // the test. The "None" entry and region headers such as "Europe" are counted too.
    QVERIFY(box->count() > 100);
    auto *grid = qobject_cast<QGridLayout *>(dlg.layout());
    QVERIFY(grid);
    QCOMPARE(grid->spacing(), 6);
    QCOMPARE(grid->contentsMargins(), QMargins(11, 11, 11, 11));
    QCOMPARE(grid->itemAtPosition(1, 0)->widget(), box);
    QVERIFY(button(dlg, QDialogButtonBox::Ok) && button(dlg, QDialogButtonBox::Cancel));
}

void TestSelectCountryDlg::setCountryInAnyCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selected");
    QTest::newRow("as stored") << "France" << "France";
    QTest::newRow("lower case") << "france" << "France";
    QTest::newRow("upper case") << "NEW ZEALAND" << "New Zealand";
    QTest::newRow("unknown keeps the choice") << "Atlantis" << "Spain";
    QTest::newRow("empty keeps the choice") << "" << "Spain";
}

void TestSelectCountryDlg::setCountryInAnyCase()
{
    QFETCH(QString, name);
    QFETCH(QString, selected);
    SelectCountryDlg dlg;
    // A known choice to start from: a name that matches nothing must leave "Spain" selected, not
    // clear the box. For "france" the second call replaces it, and countryName() gives the stored
    // spelling "France", not the text passed in.
    dlg.setCountry(QStringLiteral("Spain"));
    dlg.setCountry(name);
    QCOMPARE(dlg.countryName(), selected);
}

void TestSelectCountryDlg::okNeedsACountry_data()
{
    QTest::addColumn<QString>("entry");   // the text of the entry selected
    QTest::addColumn<bool>("closes");
    // "None" and "Europe" are rows the box lets you select although they are no countries, so OK
    // has to look at what kind of row is current, not just whether there is one.
    QTest::newRow("lead entry") << "None" << false;
    QTest::newRow("region header") << "Europe" << false;
    QTest::newRow("country") << "Ghana" << true;
}

void TestSelectCountryDlg::okNeedsACountry()
{
    QFETCH(QString, entry);
    QFETCH(bool, closes);
    SelectCountryDlg dlg;
    dlg.show();
    // The window has to be on screen before the click. It also gives the isVisible() check below
    // its meaning, since a dialog that was never shown would look closed.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const int row = dlg.countryBox()->findText(entry);
    // findText() gives -1 for a missing text. Setting index -1 would deselect everything, and the
    // two refused rows could then pass without their entry ever being tried.
    QVERIFY(row >= 0);
    dlg.countryBox()->setCurrentIndex(row);
    QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(dlg.isVisible(), !closes);
    if (closes) {
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.countryName(), entry);
    } else {
        // For a lead entry or region header the name is empty; the row's own text is not handed
        // out as a country.
        QCOMPARE(dlg.countryName(), QString());
    }
}

void TestSelectCountryDlg::cancelCloses()
{
    SelectCountryDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.setCountry(QStringLiteral("kenya"));
    QTest::mouseClick(button(dlg, QDialogButtonBox::Cancel), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // What was selected can still be read; callers read it only after OK.
    QCOMPARE(dlg.countryName(), QStringLiteral("Kenya"));

    // With no country selected Cancel closes as well.
    SelectCountryDlg empty;
    empty.show();
    QVERIFY(QTest::qWaitForWindowExposed(&empty));
    // Row 0 is chosen explicitly, so this case doesn't depend on what a new dialog selects by
    // itself.
    empty.countryBox()->setCurrentIndex(0);
    QTest::mouseClick(button(empty, QDialogButtonBox::Cancel), Qt::LeftButton);
    QVERIFY(!empty.isVisible());
}

// Supplies main() with an application object. The class with Q_OBJECT is defined in this .cpp, so
// its moc output has to be included below it.
QTEST_MAIN(TestSelectCountryDlg)
#include "tst_selectcountrydlg.moc"
