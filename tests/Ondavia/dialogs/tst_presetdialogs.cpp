// The preset edit dialog (name, toolbar, the hidden shortcut number), the
// stream list dialog and the drag data of the preset manager's list.
#include "dialogs/editpresetdlg.h"
#include "dialogs/listurlsdlg.h"
#include "fakemainwindow.h"
#include "presets/preset.h"
#include "dialogs/presetsdlg.h"
#include "settingsfixture.h"
#include "widgets/comboboxbase.h"

#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using TestSupport::FakeMainWindow;

namespace {

// Returns the entries in box order, including the blank first one, so the comparison covers order
// as well as content.
QStringList numberTexts(const EditPresetDlg &dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog.numberBox()->count(); ++i)
        texts << dialog.numberBox()->itemText(i);
    return texts;
}

} // namespace

class TestPresetDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The expected list is a blank entry, then the numbers from 1 to 9 that are not in use, then
    // the preset's own number if it was among the used ones. With 5 in use and owned, the list
    // runs 1 to 4, 6 to 9 and then 5, because it is appended and not sorted in. With 2 and 5 in
    // use and no own number, the blank entry stays selected and the shortcut is 0.
    void shortcutNumbers_data()
    {
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("own");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("shortcut");
        QTest::newRow("1 to 9 in use") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << 4
                                       << QStringList{QString(), QStringLiteral("4")} << 4;
        QTest::newRow("no shortcut") << QList<int>{2, 5} << 0
                                     << QStringList{QString(), QStringLiteral("1"), QStringLiteral("3"),
                                                    QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("7"),
                                                    QStringLiteral("8"), QStringLiteral("9")}
                                     << 0;
        QTest::newRow("own number after the free ones") << QList<int>{5} << 5
                                                        << QStringList{QString(), QStringLiteral("1"),
                                                                       QStringLiteral("2"), QStringLiteral("3"),
                                                                       QStringLiteral("4"), QStringLiteral("6"),
                                                                       QStringLiteral("7"), QStringLiteral("8"),
                                                                       QStringLiteral("9"), QStringLiteral("5")}
                                                        << 5;
    }

    void shortcutNumbers()
    {
        QFETCH(QList<int>, used);
        QFETCH(int, own);
        QFETCH(QStringList, entries);
        QFETCH(int, shortcut);
        SettingsFixture settings;
        EditPresetDlg dialog(used, QString());
        // The constructor leaves out every used number, even the preset's own. This call has to
        // bring that one back: with 1 to 9 all in use, the box holds only the blank until 4 is
        // set.
        dialog.setShortcut(own);
        QCOMPARE(numberTexts(dialog), entries);
        QCOMPARE(dialog.shortcut(), shortcut);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit preset"));
        // isHidden() is true only for a widget hidden on its own account. isVisible() would prove
        // nothing, since this dialog is never shown and all its children are invisible.
        QVERIFY(dialog.numberBox()->isHidden());
    }

    void emptyNameKeepsTheDialogOpen()
    {
        SettingsFixture settings;
        EditPresetDlg dialog({}, QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.setName(QString());
        dialog.buttons()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog.isVisible());
        // Rejected is also the result a dialog starts with, so this shows only that OK did not
        // accept; the visibility check before it shows that the dialog was not closed either.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The field is empty at this point, so the typed text becomes the whole name.
        QTest::keyClicks(dialog.nameEdit(), QStringLiteral("Jazz"));
        dialog.buttons()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.name(), QStringLiteral("Jazz"));
    }

    void toolbarChooser()
    {
        SettingsFixture settings;
        {
            // No toolbars at all: no toolbar name.
            FakeMainWindow none;
            // Lives only in this block, so the window without toolbars is unregistered before the
            // second window takes its place.
            ScopedMainWindowApi api(&none);
            EditPresetDlg dialog({}, QStringLiteral("Rock"));
            QCOMPARE(dialog.toolbar(), QString());
        }
        QToolBar first(QStringLiteral("Jazz"));
        QToolBar second(QStringLiteral("Rock"));
        FakeMainWindow window;
        // The window gets plain pointers to toolbars on the stack, which are declared before it
        // and so outlive it.
        window.bars = {&first, &second};
        ScopedMainWindowApi api(&window);
        EditPresetDlg match({}, QStringLiteral("Rock"));
        // The match is the second toolbar on purpose: the first is the fallback and would be
        // returned even if the name were ignored.
        QCOMPARE(match.toolbar(), QStringLiteral("Rock"));
        // Case counts; no match keeps the first toolbar.
        EditPresetDlg other({}, QStringLiteral("rock"));
        QCOMPARE(other.toolbar(), QStringLiteral("Jazz"));
    }

    void streamList()
    {
        SettingsFixture settings;
        ListURLsDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Streams"));
        // With no entries there is no current row, and the result is an empty string.
        QCOMPARE(dialog.selectedData(), QString());
        // Both entries share one title, so the address must be stored with its row; a lookup by
        // title could not tell them apart.
        dialog.addEntry(QStringLiteral("Same"), QStringLiteral("http://a/1"), QStringLiteral("MP3"));
        dialog.addEntry(QStringLiteral("Same"), QStringLiteral("http://a/2"), QStringLiteral("AAC"));
        QCOMPARE(dialog.list()->count(), 2);
        dialog.list()->setCurrentRow(1);
        QCOMPARE(dialog.selectedData(), QStringLiteral("http://a/2"));
        dialog.list()->setCurrentRow(0);
        QCOMPARE(dialog.selectedData(), QStringLiteral("http://a/1"));
    }

    void dragCarriesTheFirstStationId()
    {
        SettingsFixture settings;
        Preset one;
        one.setStationId(QStringLiteral("ONE"));
        Preset two;
        two.setStationId(QStringLiteral("TWO"));
        PresetsListView list;
        QList<QListWidgetItem *> rows;
        for (Preset *preset : {&one, &two}) {
            auto *item = new QListWidgetItem(preset->stationId(), &list);
            // Each row carries the address of its preset as an unsigned 64-bit number, from which
            // the list gets back to the preset when a drag starts. The presets are declared before
            // the list and so outlive its rows.
            item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(preset)));
            rows << item;
        }
        // mimeData() is protected in the list class; the using declaration makes it callable here
        // and adds nothing else.
        struct Probe : PresetsListView
        {
            using PresetsListView::mimeData;
        };
        // The caller owns the returned drag data, so the smart pointer frees it.
        std::unique_ptr<QMimeData> data(static_cast<Probe &>(list).mimeData(rows));
        QVERIFY(data);
        QByteArray bytes = data->data(QStringLiteral("text/station_id"));
        QDataStream stream(&bytes, QIODevice::ReadOnly);
        QString id;
        stream >> id;
        QCOMPARE(id, QStringLiteral("ONE"));
        // Two rows were passed, yet the stream ends after one string, so only the first station
        // travels with the drag.
        QVERIFY(stream.atEnd());
        // Without rows there is nothing to drag, and the result is null instead of an empty data
        // object.
        QVERIFY(!static_cast<Probe &>(list).mimeData({}));
    }
};

QTEST_MAIN(TestPresetDialogs)
#include "tst_presetdialogs.moc"
