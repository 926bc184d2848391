/*
 * Tests the geometry saving, button box wiring and mnemonic handling of BaseDialog, together with
 * ButtonUtils. CountingDialog overrides the dialog's hooks so that a test can count saves, refuse
 * an accept and see which check buttons were clicked. Geometry travels through QSettings, which
 * initTestCase() points at a temporary directory and init() empties before each test; a dialog
 * writes under a key made from its object name and reads it back when shown. Saves after a hide
 * are deferred, so those tests poll with a timeout, while a close or a direct onSaveSize() writes
 * at once.
 */
#include "basedialog.h"
#include "buttonutils.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using QT_EXT::BaseDialog;

namespace {

class CountingDialog : public BaseDialog
{
public:
    using BaseDialog::BaseDialog;
    int saves = 0;
    bool allowAccept = true;
    QList<QObject *> clicked;

    void onSaveSize() override
    {
        ++saves;
        BaseDialog::onSaveSize();
    }
    bool canAccept() override { return allowAccept; }
    void onCheckClicked(QObject *button) override { clicked.append(button); }
    // Delivers only the close event. QWidget::close() would hide the window itself once the event
    // is accepted; here, a dialog found hidden afterwards was hidden by its event handler.
    void closeNow()
    {
        QCloseEvent ev;
        QCoreApplication::sendEvent(this, &ev);
    }
};

// Translates the dialog's "Cancel" so the re-translation is visible.
class CancelTranslator : public QTranslator
{
public:
    // Without a loaded file the base class reports itself empty, and installTranslator() then
    // returns early without announcing a language change. This translator has no file but does
    // have a translation.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (QByteArray(context) == "QT_EXT::BaseDialog" && QByteArray(source) == "Cancel")
            return QStringLiteral("Abbrechen");
        // A null string means no translation here, and Qt goes on to the source text; an empty but
        // non-null one would blank the label.
        return QString();
    }
};

} // namespace

class TestBaseDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(settingsDir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("OndaviaTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_basedialog"));
        // A default-constructed QSettings takes its format, organisation and application from
        // these globals, and setPath() does not affect objects that already exist, so all of this
        // runs before the first QSettings is made.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }
    void init() { QSettings().clear(); }

    void geometryKeyFollowsObjectName()
    {
        CountingDialog unnamed;
        QCOMPARE(unnamed.geometryKey(), QStringLiteral("Window"));
        unnamed.onSaveSize();
        QVERIFY(QSettings().contains(QStringLiteral("Window")));

        // Two dialogs with one name share one entry: the size a saves is the one b takes when
        // shown.
        CountingDialog a, b;
        a.setObjectName(QStringLiteral("Search"));
        b.setObjectName(QStringLiteral("Search"));
        a.setGeometry(100, 120, 333, 222);
        a.onSaveSize();
        QVERIFY(QSettings().value(QStringLiteral("WindowSearch")).type() == QVariant::ByteArray);
        b.show();
        QCOMPARE(b.size(), QSize(333, 222));
        b.hide();
    }

    void restoresOnEveryShowAndSavesAfterHide()
    {
        CountingDialog dlg;
        dlg.setObjectName(QStringLiteral("Geo"));
        dlg.resize(300, 200);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.resize(410, 260);
        dlg.hide();
        QVERIFY(dlg.isSavePending());
        QCOMPARE(dlg.saves, 0);
        // A second hide inside the delay schedules nothing more.
        dlg.show();
        dlg.hide();
        QTRY_COMPARE_WITH_TIMEOUT(dlg.saves, 1, 2000);
        QVERIFY(!dlg.isSavePending());
        // The next hide schedules a save of its own; a second one from the
        // hide inside the delay would have come before it.
        dlg.show();
        dlg.hide();
        QVERIFY(dlg.isSavePending());
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isSavePending(), 2000);
        QCOMPARE(dlg.saves, 2);

        // This size is not saved, so the next show() replaces it with the stored 410 x 260.
        dlg.resize(150, 150);
        dlg.show();
        QCOMPARE(dlg.size(), QSize(410, 260));
        dlg.hide();
    }

    void rememberSizeOffStillSavesOnClose()
    {
        CountingDialog dlg;
        dlg.setObjectName(QStringLiteral("NoRemember"));
        dlg.setRememberSize(false);
        dlg.show();
        dlg.hide();
        QVERIFY(!dlg.isSavePending());
        QCOMPARE(dlg.saves, 0);
        QVERIFY(!QSettings().contains(QStringLiteral("WindowNoRemember")));

        dlg.show();
        // Closing writes straight away even with remembering off: the count goes from 0 to 1 with
        // no wait.
        dlg.closeNow();
        QCOMPARE(dlg.saves, 1);
        QVERIFY(!dlg.isVisible());
        QVERIFY(QSettings().contains(QStringLiteral("WindowNoRemember")));

        // Remembering again, a hide schedules its save; one from the hides
        // above would have come before it.
        dlg.setRememberSize(true);
        dlg.show();
        dlg.hide();
        QVERIFY(dlg.isSavePending());
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isSavePending(), 2000);
        QCOMPARE(dlg.saves, 2);
    }

    void destroyedBeforeDeferredSaveSavesNothing()
    {
        {
            CountingDialog dlg;
            dlg.setObjectName(QStringLiteral("Stack"));
            dlg.show();
            dlg.accept();
            QVERIFY(dlg.isSavePending());
        }
        // A dialog closed after it saves once its delay is up; the gone
        // dialog's save would have come first.
        CountingDialog later;
        later.setObjectName(QStringLiteral("StackLater"));
        later.show();
        later.accept();
        QVERIFY(later.isSavePending());
        QTRY_VERIFY_WITH_TIMEOUT(QSettings().contains(QStringLiteral("WindowStackLater")), 2000);
        // The first dialog's counter went with it, so the missing key is what shows that it did
        // not save.
        QVERIFY(!QSettings().contains(QStringLiteral("WindowStack")));
    }

    void buttonBoxRoutesThroughChecks()
    {
        CountingDialog dlg;
        auto *edit = new QLineEdit(&dlg);
        auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        dlg.setButtonBox(box, edit);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        QSignalSpy accepted(&dlg, &QDialog::accepted);
        // Ok has to ask canAccept(): when refused, the dialog stays open and accepted is not
        // emitted.
        dlg.allowAccept = false;
        box->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(accepted.count(), 0);

        dlg.allowAccept = true;
        box->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(accepted.count(), 1);

        QSignalSpy rejected(&dlg, &QDialog::rejected);
        dlg.show();
        box->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(rejected.count(), 1);
    }

    void onlyExactCancelIsRetranslated()
    {
        CancelTranslator translator;
        QCoreApplication::installTranslator(&translator);
        CountingDialog dlg;
        auto *box = new QDialogButtonBox(&dlg);
        QPushButton *plain = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        QPushButton *mnemonic = box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
        QPushButton *lower = box->addButton(QStringLiteral("cancel"), QDialogButtonBox::RejectRole);
        // The translation is looked up inside this call, so it sticks although the translator is
        // removed before the texts are compared. The match is on the whole text: an ampersand or a
        // lower-case first letter leaves the button alone.
        dlg.setButtonBox(box, nullptr);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(plain->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(mnemonic->text(), QStringLiteral("&Cancel"));
        QCOMPARE(lower->text(), QStringLiteral("cancel"));
    }

    void checkButtonsReportAndGetMnemonics()
    {
        CountingDialog dlg;
        auto *open = new QCheckBox(QStringLiteral("&Open"), &dlg);
        auto *options = new QCheckBox(QStringLiteral("&Options"), &dlg);
        auto *play = new QCheckBox(QStringLiteral("Play"), &dlg);
        // Open keeps O, so Options moves on to p, which in turn leaves l for Play.
        dlg.setCheckButtons({open, options, play});
        QCOMPARE(open->text(), QStringLiteral("&Open"));
        QCOMPARE(options->text(), QStringLiteral("O&ptions"));
        QCOMPARE(play->text(), QStringLiteral("P&lay"));
        options->click();
        play->click();
        QCOMPARE(dlg.clicked, (QList<QObject *>{options, play}));
    }

    void mnemonics_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("keep, clash, new") << QStringList{"&Open", "&Options", "Play"}
                                          << QStringList{"&Open", "O&ptions", "P&lay"};
        QTest::newRow("case-insensitive clash") << QStringList{"&Alpha", "&apple"}
                                                << QStringList{"&Alpha", "a&pple"};
        QTest::newRow("never a blank") << QStringList{"ab", "a b"} << QStringList{"&ab", "a &b"};
        // a and b are both gone and a blank does not count, so the last text stays without a
        // mnemonic.
        QTest::newRow("only used chars and blanks") << QStringList{"ab", "ba", "a b"}
                                                    << QStringList{"&ab", "&ba", "a b"};
        // An ampersand before the last character does not count as a mnemonic here, so S gets one
        // and the old marker stays.
        QTest::newRow("ampersand before last char") << QStringList{"Sav&e"} << QStringList{"&Sav&e"};
        // Qt shows && as a literal ampersand, so the text has no mnemonic yet and D gets one.
        QTest::newRow("doubled ampersand") << QStringList{"&&Drop"} << QStringList{"&&&Drop"};
        QTest::newRow("empty text") << QStringList{""} << QStringList{""};
    }
    void mnemonics()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);
        QWidget parent;
        QList<QAbstractButton *> buttons;
        for (const QString &t : texts)
            buttons.append(new QPushButton(t, &parent));
        QT_EXT::ButtonUtils utils;
        utils.assignMnemonics(buttons);
        QStringList got;
        for (QAbstractButton *b : buttons)
            got.append(b->text());
        QCOMPARE(got, expected);
    }

    void buttonListedTwiceHandledOnce()
    {
        QPushButton a(QStringLiteral("Go"));
        QPushButton b(QStringLiteral("Get"));
        // Handled twice, a would find its own G already taken. Skipped the second time, it keeps
        // G, and b, whose G is then in use, gets e.
        QT_EXT::ButtonUtils().assignMnemonics({&a, &a, &b});
        QCOMPARE(a.text(), QStringLiteral("&Go"));
        QCOMPARE(b.text(), QStringLiteral("G&et"));
    }

    void ellipsisAndAccessibleText()
    {
        CountingDialog dlg;
        QPushButton plain(QStringLiteral("Browse"));
        QPushButton dotted(QStringLiteral("Open... file"));
        dlg.addEllipsis(&plain);
        dlg.addEllipsis(&dotted);
        // The second call finds the dots and adds none; "Open... file" shows that they count
        // anywhere in the text, not just at the end.
        dlg.addEllipsis(&plain);
        QCOMPARE(plain.text(), QStringLiteral("Browse..."));
        QCOMPARE(dotted.text(), QStringLiteral("Open... file"));

        QLineEdit edit;
        // Every ampersand goes, doubled or not, while the blanks around the pair stay, which
        // leaves two in a row.
        dlg.setAccessibleText(&edit, QStringLiteral("&Station && name"));
        QCOMPARE(edit.toolTip(), QStringLiteral("Station  name"));
        QCOMPARE(edit.accessibleName(), QStringLiteral("Station  name"));
    }

private:
    QTemporaryDir settingsDir;
};

QTEST_MAIN(TestBaseDialog)
#include "tst_basedialog.moc"
