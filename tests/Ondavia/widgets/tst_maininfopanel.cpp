// The now-playing strip: its form, the meters at its right edge, the open
// streams' counter, the station name's alignment, what its clicks and
// wheel turns ask of the window, the quick search and the cover's menu.

#include "widgets/appvolume.h"
#include "widgets/coverlabel.h"
#include "widgets/flaglabel.h"
#include "widgets/frametrackpanel.h"
#include "widgets/infopanel.h"
#include "widgets/lineeditlabel.h"
#include "widgets/logolabel.h"
#include "widgets/maininfopanel.h"
#include "widgets/peakmeter.h"
#include "widgets/tickerlabel.h"
#include "ui_maininfopanel.h"

#include "desktophelpers.h"
#include "environment.h"
#include "fakeappstream.h"
#include "fakemainwindow.h"
#include "lineeditfilter.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "settingsfixture.h"
#include "urlcapture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

using TestSupport::FakeMainWindow;

namespace {

// Sends one wheel event to the widget that lies under a point of top, as a user would hit it. A
// positive delta turns away from the user, and 120 is one notch. A widget that ignores the event
// passes it on to its parent, so the panel can react to a turn over one of its children.
void wheelAt(QWidget *top, const QPoint &at, int delta)
{
    QWidget *target = top->childAt(at);
    // Ends this helper only. The calling test is marked as failed but runs on.
    QVERIFY2(target, "nothing under the point");
    const QPoint local = target->mapFrom(top, at);
    // The position is given twice, in the target's own coordinates and in screen coordinates, and
    // both have to mean the same spot.
    QWheelEvent event(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Clicks whatever lies under the point rather than a named widget, so a part covered by another
// one shows up as a wrong or missing call.
void clickAt(QWidget *top, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *target = top->childAt(at);
    QVERIFY2(target, "nothing under the point");
    const QPoint local = target->mapFrom(top, at);
    QTest::mouseClick(target, button, Qt::NoModifier, local);
}

// Gives the point in top's coordinates, which wheelAt() and clickAt() expect. The widget has to be
// a descendant of top.
QPoint centreOf(QWidget *w, QWidget *top)
{
    return w->mapTo(top, w->rect().center());
}

// The text a user reads in a tool tip.
QString shownToolTip(const QString &tip)
{
    // Plain tips come back as they are. Rich ones are rendered, so an escaped "&lt;b&gt;" reads
    // "<b>" again and can be compared with the station's real name.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

// Filled with one colour, because a new pixmap's content is undefined. The tests recognise a
// picture by its size.
QPixmap picture(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::darkCyan);
    return p;
}

} // namespace

// Each test, and each row of a data table, gets new settings and a new panel. Tests drive the
// panel through real mouse, wheel and key events or its public methods, then read the form's
// widgets through ui. What the panel asks of the application ends up in a FakeMainWindow, which
// keeps the arguments of each call in order; while a test has not made one, mainWindowApi() is
// null.
class TestMainInfoPanel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsFixture> settings;
    std::unique_ptr<MainInfoPanel> panel;
    // Borrowed from the panel: valid from init() until cleanup() destroys the panel, and never
    // deleted here.
    Ui::MainInfoPanel *ui = nullptr;

    // Sizes the panel before showing it and waits until it is on screen. Clicks and wheel turns
    // need this, since childAt() finds visible widgets only. Tests of the bare form do not call
    // it.
    void showPanel(int w = 900, int h = 80)
    {
        panel->resize(w, h);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }

private slots:
    void init()
    {
        // The settings come before the panel and, in cleanup(), go after it, so the panel never
        // outlives them.
        settings.reset(new SettingsFixture);
        panel.reset(new MainInfoPanel);
        ui = panel->form();
    }
    void cleanup()
    {
        panel.reset();
        settings.reset();
    }

    // The logo's provider slot asks for the download from the action's
    // provider; no action, no request.
    void logoProviderSlot()
    {
        LogoLabel logo;
        QSignalSpy asked(&logo, &LogoLabel::signal_DownloadCoverArt);
        // The slot is called directly, as if a menu had closed without a choice.
        logo.slot_menuAction(nullptr);
        QCOMPARE(asked.count(), 0);
        QAction provider(QStringLiteral("Amazon"));
        // The number in the action's data is what the signal carries. The action's text plays no
        // part.
        provider.setData(2);
        logo.slot_menuAction(&provider);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().first().toInt(), 2);
    }

    // Geometry is relative to the parent widget, so the three lines inside frameInfo start near
    // (0, 0) and not at the frame's own place in the strip.
    void formHasEveryWidget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("frameTrackPanel") << "frameTrackPanel" << "FrameTrackPanel" << QRect(0, 0, 675, 80);
        QTest::newRow("lblLogo") << "lblLogo" << "LogoLabel" << QRect(139, 2, 76, 76);
        QTest::newRow("frameInfo") << "frameInfo" << "InfoPanel" << QRect(216, 2, 241, 51);
        QTest::newRow("lblInfo") << "lblInfo" << "TickerLabel" << QRect(4, 0, 232, 21);
        QTest::newRow("lblTrack") << "lblTrack" << "TickerLabel" << QRect(4, 18, 232, 16);
        QTest::newRow("lblStreamType") << "lblStreamType" << "LabelClick" << QRect(4, 34, 232, 16);
        // One pixel taller than the form has it.
        QTest::newRow("lblCoverArt") << "lblCoverArt" << "CoverLabel" << QRect(458, 2, 76, 79);
        QTest::newRow("lblActiveStations") << "lblActiveStations" << "LabelClick" << QRect(161, 52, 30, 20);
        QTest::newRow("lblPrevStation") << "lblPrevStation" << "LabelClick" << QRect(140, 56, 16, 16);
        QTest::newRow("lblNextStation") << "lblNextStation" << "LabelClick" << QRect(196, 56, 16, 16);
        QTest::newRow("lblStatus") << "lblStatus" << "LabelClick" << QRect(216, 58, 238, 16);
        QTest::newRow("lblFlag") << "lblFlag" << "FlagLabel" << QRect(535, 2, 51, 31);
        QTest::newRow("sldVolume") << "sldVolume" << "AppVolume" << QRect(26, 49, 104, 22);
        QTest::newRow("btVolumeMute") << "btVolumeMute" << "QPushButton" << QRect(6, 50, 21, 20);
        QTest::newRow("lblSpectrum2") << "lblSpectrum2" << "PeakMeter" << QRect(663, 2, 12, 78);
        QTest::newRow("lblSpectrum1") << "lblSpectrum1" << "PeakMeter" << QRect(650, 2, 13, 78);
        QTest::newRow("btRecord") << "btRecord" << "QToolButton" << QRect(44, 9, 38, 35);
        QTest::newRow("btPlay") << "btPlay" << "QPushButton" << QRect(5, 10, 32, 32);
        QTest::newRow("btCancel") << "btCancel" << "QPushButton" << QRect(370, 50, 91, 31);
        QTest::newRow("btForward") << "btForward" << "QPushButton" << QRect(96, 18, 20, 20);
        QTest::newRow("teSearch") << "teSearch" << "QT_EXT::LineEditFilter" << QRect(570, 56, 101, 20);
        QTest::newRow("tbSearch") << "tbSearch" << "QToolButton" << QRect(650, 50, 20, 22);
        QTest::newRow("lblStationTime") << "lblStationTime" << "LabelClick" << QRect(535, 34, 59, 16);
    }
    void formHasEveryWidget()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        QCOMPARE(panel->objectName(), QString("MainInfoPanel"));
        // Searches all levels, so a widget is found inside a nested frame as well.
        auto *w = panel->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        // Catches a widget that has fallen back to a plain Qt class. For a class in a namespace
        // the name includes the namespace.
        QCOMPARE(QString(w->metaObject()->className()), className);
        // Before the window gives the panel its size.
        QCOMPARE(w->geometry(), geometry);
    }

    void formLooks()
    {
        // The form's own size, before any resize. The track frame inside it is 80 high and so
        // taller than the panel.
        QCOMPARE(panel->size(), QSize(1182, 77));
        QCOMPARE(ui->btCancel->text(), QString("Cancel"));
        QCOMPARE(ui->lblInfo->text(), QString("TextLabel"));
        QCOMPARE(ui->lblStationTime->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        QVERIFY(ui->lblStationTime->styleSheet().contains("QToolTip#lblStationTime"));
        // The arrow opens the menu while a click on the button itself still acts, which
        // buttonsAndLabelsAskTheWindow() relies on.
        QCOMPARE(ui->btRecord->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(ui->btRecord->iconSize(), QSize(24, 24));
        QCOMPARE(ui->btPlay->iconSize(), QSize(32, 32));
        QCOMPARE(ui->sldVolume->orientation(), Qt::Horizontal);
        // The panel's own pictures load.
        for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{
                 ui->btPlay, ui->btRecord, ui->btCancel, ui->btForward, ui->btVolumeMute, ui->tbSearch})
            QVERIFY2(!button->icon().pixmap(16, 16).isNull(), qPrintable(button->objectName()));
        QVERIFY(!ui->lblPrevStation->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(!ui->lblNextStation->pixmap(Qt::ReturnByValue).isNull());
        // The tab order follows the creation order.
        QCOMPARE(ui->btRecord->nextInFocusChain(), static_cast<QWidget *>(ui->btPlay));
    }

    void metersFollowTheRightEdge_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("right");
        QTest::addColumn<QRect>("left");
        // Edges inclusive: 888 to 900 and 875 to 888, from 0 to 79.
        QTest::newRow("900 x 80") << QSize(900, 80) << QRect(QPoint(888, 0), QPoint(900, 79))
                                  << QRect(QPoint(875, 0), QPoint(888, 79));
        // Both meters keep their distance from the right edge: 1200 - 12 = 1188 and 1200 - 25 =
        // 1175. Only their height follows the panel's.
        QTest::newRow("1200 x 60") << QSize(1200, 60) << QRect(QPoint(1188, 0), QPoint(1200, 59))
                                   << QRect(QPoint(1175, 0), QPoint(1188, 59));
    }
    void metersFollowTheRightEdge()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, right);
        QFETCH(QRect, left);
        showPanel(size.width(), size.height());
        // The track frame fills the panel in both directions, beyond the 675 x 80 it has in the
        // form.
        QCOMPARE(ui->frameTrackPanel->size(), size);
        QCOMPARE(ui->lblSpectrum2->geometry(), right);
        QCOMPARE(ui->lblSpectrum1->geometry(), left);
        // With inclusive edges, 888 to 900 are 13 columns and 875 to 888 are 14. Column 888
        // belongs to both meters.
        QCOMPARE(ui->lblSpectrum2->width(), 13);
        QCOMPARE(ui->lblSpectrum1->width(), 14);
    }

    // The parts follow the panel's width: the meters at the right edge, the
    // station's place whole in its column before them, the cover before
    // that, and the info frame and status line in the room that is left.
    void partsFollowThePanelWidth_data()
    {
        // Zero stands for a width that is not known beforehand, because it depends on the place's
        // text and on the font.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("place");
        QTest::newRow("window minimum, United States") << 598 << "United States";
        QTest::newRow("minimum for United States") << 0 << "United States";
        QTest::newRow("form width, United States") << 684 << "United States";
        QTest::newRow("first start, United States") << 900 << "United States";
        QTest::newRow("form width, long place") << 684 << "Saint Vincent and the Grenadines";
        QTest::newRow("wide, long place") << 1400 << "Saint Vincent and the Grenadines";
        QTest::newRow("no place") << 684 << "";
    }
    void partsFollowThePanelWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, place);
        // Comes before the minimum is asked for, as the minimum width grows with the place.
        panel->showLocation(place);
        // 0: the panel's own minimum width for the place.
        if (width == 0)
            width = panel->minimumSizeHint().width();
        showPanel(width, MainInfoPanel::PanelHeight);
        const QRect info = ui->frameInfo->geometry();
        const QRect cover = ui->lblCoverArt->geometry();
        const QRect flag = ui->lblFlag->geometry();
        const QRect left = ui->lblSpectrum1->geometry();
        const QRect right = ui->lblSpectrum2->geometry();

        // The meters: each a readable bar the panel's height, at its right edge.
        QVERIFY(left.width() >= 8 && right.width() >= 8);
        QCOMPARE(right.top(), 0);
        QCOMPARE(right.bottom(), MainInfoPanel::PanelHeight - 1);
        // The inclusive right edge equals the panel's width, the same as the 900 in
        // metersFollowTheRightEdge_data().
        QCOMPARE(right.right(), width);
        QCOMPARE(left.right(), right.left());
        // From the panel's minimum width on, the place is whole, not cut, in
        // a label that holds its text; below it, its start and "...".
        const QString shown = ui->lblFlag->text();
        // The test works out which case applies instead of listing it in the table, since the font
        // decides whether a given width is enough.
        if (width >= panel->minimumSizeHint().width()) {
            QCOMPARE(shown, place);
        } else {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            // Without the final ellipsis, the rest has to be the unchanged beginning of the place.
            QVERIFY(place.startsWith(shown.chopped(1)));
        }
        // Measures the room inside the label's margins, not its outer width, because that is where
        // the text is drawn.
        QVERIFY2(ui->lblFlag->contentsRect().width() >= ui->lblFlag->fontMetrics().horizontalAdvance(shown),
                 qPrintable(QString::number(flag.width())));
        // Left to right without overlap: info frame, cover, place, meters.
        QVERIFY(info.right() < cover.left());
        QVERIFY(cover.right() < flag.left());
        QVERIFY(flag.right() < left.left());
        QVERIFY(ui->lblStationTime->geometry().right() < left.left());
        // The station time stands in the same column as the place, so both start at the same x.
        QCOMPARE(ui->lblStationTime->x(), flag.x());
        // The info frame gives up room to the place, but not below this width.
        QVERIFY(info.width() >= MainInfoPanel::MinInfoWidth);
        // The status line and the info lines as wide as the frame lets them.
        QCOMPARE(ui->lblStatus->x(), info.x());
        QCOMPARE(ui->lblStatus->width(), info.width() - 3);
        // Again the form's margin: a line at x 4 with a width of 232 ends at 235, which is 241 -
        // 6.
        for (QWidget *line : std::initializer_list<QWidget *>{ui->lblInfo, ui->lblTrack, ui->lblStreamType})
            QCOMPARE(line->geometry().right(), info.width() - 6);
        // The cancel button stays within the info frame.
        QVERIFY(info.contains(ui->btCancel->geometry().center()));
        QCOMPARE(panel->sizeHint().height(), MainInfoPanel::PanelHeight);
        QVERIFY(panel->minimumSizeHint().width() <= panel->sizeHint().width());
        // From the size hint on, the info frame is at least as wide as the
        // form makes it (241).
        if (width >= panel->sizeHint().width())
            QVERIFY2(info.width() >= 241, qPrintable(QString::number(info.width())));
        else
            QVERIFY(info.width() < 241);
    }

    void placeWiderThanAllTheRoomIsCutAtItsEnd()
    {
        // Forty characters four times over, far more than a panel 684 wide can show.
        const QString place = QStringLiteral("The Very Long Name Of A Place Far Away, ").repeated(4);
        panel->showLocation(place);
        showPanel(684, MainInfoPanel::PanelHeight);
        const QString shown = ui->lblFlag->text();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(place.startsWith(shown.chopped(1)));
        QVERIFY(ui->lblFlag->fontMetrics().horizontalAdvance(shown) <= ui->lblFlag->contentsRect().width());
        // The place gets all the room that can be given: the info frame is at its minimum and the
        // text is still cut.
        QCOMPARE(ui->frameInfo->width(), MainInfoPanel::MinInfoWidth);
        // A later station without a place empties the label.
        panel->showLocation(QString());
        QVERIFY(ui->lblFlag->text().isEmpty());
    }

    // What the status line shows of a status: markup read, never shown or
    // cut in half; a long text cut at its end, whole characters only.
    void statusIsPlainTextCutWhole_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("plain");
        // The two line breaks at the end become a single blank in the plain text.
        const QString failed = QStringLiteral("Failed to download station information.<br><br>");
        QTest::newRow("plain") << "Playing" << "Playing";
        QTest::newRow("the failure's line breaks") << failed + "Host 127.0.0.1 not found"
                                                   << "Failed to download station information. Host 127.0.0.1 not found";
        // Text from outside is escaped before it is joined on, so its "<b>" has to come out as
        // visible characters and not as bold.
        QTest::newRow("escaped outside text") << failed + QStringLiteral("<b>x</b> & y").toHtmlEscaped()
                                              << "Failed to download station information. <b>x</b> & y";
        QTest::newRow("bold") << "<b>Connecting</b>..." << "Connecting...";
        QTest::newRow("entities") << "Rock &amp; Roll<br>FM" << "Rock & Roll FM";
        // Angle brackets that do not form a tag stay as they are.
        QTest::newRow("no markup") << "a < b > c" << "a < b > c";
        // The tab and the line feed become blanks, while the 0x01 character disappears without
        // leaving one.
        QTest::newRow("control characters") << QString("one\ttwo\nthree\x01!") << "one two three!";
        QTest::newRow("long failure") << failed + QString(300, QLatin1Char('x'))
                                      << "Failed to download station information. " + QString(300, QLatin1Char('x'));
        // The markup has to be read before the text is cut. Cutting first could leave half a tag
        // or lose the closing one.
        QTest::newRow("long markup") << QStringLiteral("<b>%1</b>").arg(QString(200, QLatin1Char('y')))
                                     << QString(200, QLatin1Char('y'));
    }
    void statusIsPlainTextCutWhole()
    {
        QFETCH(QString, status);
        QFETCH(QString, plain);
        showPanel(684, MainInfoPanel::PanelHeight);
        panel->showStatus(status);
        // The whole plain text is kept whatever the width. Only the label shows a shortened one.
        QCOMPARE(panel->statusText(), plain);
        // Without this the label would read an unescaped "<b>x</b>" as markup a second time.
        QCOMPARE(ui->lblStatus->textFormat(), Qt::PlainText);
        // Checks the label against its present width, so it can be run again after each resize. A
        // failed check leaves the lambda, not the test.
        auto check = [&] {
            const QString shown = ui->lblStatus->text();
            const QFontMetrics metrics(ui->lblStatus->font());
            const int room = ui->lblStatus->contentsRect().width();
            QVERIFY(metrics.horizontalAdvance(shown) <= room);
            // A text that just fits must not be shortened. Only a longer one ends in an ellipsis
            // after an unchanged beginning.
            if (metrics.horizontalAdvance(plain) <= room) {
                QCOMPARE(shown, plain);
            } else {
                QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
                QVERIFY2(plain.startsWith(shown.chopped(1)), qPrintable(shown));
            }
        };
        check();
        // Narrower and wider again: the whole text is cut each time.
        panel->resize(598, MainInfoPanel::PanelHeight);
        check();
        // The widening shows that the label is filled from the kept text: one cut for 598 pixels
        // could not grow back.
        panel->resize(1600, MainInfoPanel::PanelHeight);
        check();
    }

    void openStreamsCounter()
    {
        showPanel();
        FakeStreamManager streams;
        // Creating a stream does not open it. The counter takes in open streams only, so the other
        // two do not count at first.
        for (int i = 0; i < 3; ++i)
            streams.createStream(QStringLiteral("http://127.0.0.1:9/%1").arg(i));
        // Station names come from the streams: markup, a bell and a tab.
        const QStringList names{"Alpha FM", "<b>Beta</b> & Co", QString("Gam\u0007ma\tFM")};
        // What has to be shown for the names above: the bell is dropped, the tab becomes a blank
        // and the markup stays as characters.
        const QStringList shown{"Alpha FM", "<b>Beta</b> & Co", "Gamma FM"};
        for (int i = 0; i < 3; ++i)
            streams.fake(i)->setName(names.at(i));

        // One open stream: no counter nor arrows, the logo the full height.
        streams.fake(0)->setOpen(true);
        streams.setCurrentStream(streams.fake(0));
        // The panel reads the manager's state when this is called, so the call is repeated after
        // every change below.
        panel->showOpenStreams(streams);
        QVERIFY(ui->lblActiveStations->isHidden());
        QVERIFY(ui->lblPrevStation->isHidden());
        QVERIFY(ui->lblNextStation->isHidden());
        QCOMPARE(ui->lblActiveStations->text(), QString());
        QCOMPARE(ui->lblPrevStation->toolTip(), QString());
        // The full height is that of the shown panel, 80, not the 76 the logo has in the form.
        QCOMPARE(ui->lblLogo->height(), 80);
        QCOMPARE(ui->lblLogo->pos(), QPoint(139, 2));

        // Three, the second current: "2/3", neighbours both ways, the logo
        // leaves room for the arrows under it.
        streams.fake(1)->setOpen(true);
        streams.fake(2)->setOpen(true);
        streams.setCurrentStream(streams.fake(1));
        panel->showOpenStreams(streams);
        // The position among the open streams counts from one: the stream at index 1 gives "2/3".
        QCOMPARE(ui->lblActiveStations->text(), QString("2/3"));
        QVERIFY(ui->lblActiveStations->isVisible());
        QVERIFY(ui->lblPrevStation->isVisible());
        QVERIFY(ui->lblNextStation->isVisible());
        // Ending level with the info frame leaves the space below the logo to the arrows and the
        // counter.
        QCOMPARE(ui->lblLogo->height(), ui->frameInfo->height());
        QCOMPARE(shownToolTip(ui->lblPrevStation->toolTip()), QString("Alpha FM"));
        QCOMPARE(shownToolTip(ui->lblNextStation->toolTip()), QString("Gamma FM"));
        // A name that looks like markup reads as it stands, one a line,
        // without control characters.
        QCOMPARE(shownToolTip(ui->lblActiveStations->toolTip()), shown.join('\n'));

        // The last one current: the next wraps to the first.
        streams.setCurrentStream(streams.fake(2));
        panel->showOpenStreams(streams);
        QCOMPARE(ui->lblActiveStations->text(), QString("3/3"));
        QCOMPARE(shownToolTip(ui->lblNextStation->toolTip()), QString("Alpha FM"));
        // This name holds no control characters, so the original serves as the expected text.
        QCOMPARE(shownToolTip(ui->lblPrevStation->toolTip()), names.at(1));

        // Back to one: hidden again, the logo the full height again.
        streams.fake(0)->setOpen(false);
        // The stream left open is the third, which is also the current one.
        streams.fake(1)->setOpen(false);
        panel->showOpenStreams(streams);
        QVERIFY(ui->lblActiveStations->isHidden());
        QCOMPARE(ui->lblLogo->height(), 80);
    }

    void stationNameAlignment()
    {
        showPanel();
        const QString name = QStringLiteral("Radio Loopback Classics");
        // Measured in the label's own font, so the limit is exact on a machine with other fonts
        // too.
        const int width = QFontMetrics(ui->lblInfo->font()).horizontalAdvance(name);

        // Exactly as wide as the line: it fits, centred.
        ui->lblInfo->resize(width, ui->lblInfo->height());
        panel->showStationName(name);
        QCOMPARE(ui->lblInfo->alignment(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(ui->lblInfo->text(), name);
        // The status tip holds the full name.
        QCOMPARE(ui->lblInfo->statusTip(), name);

        // One pixel wider than the line: left-aligned, so it scrolls from its start.
        ui->lblInfo->resize(width - 1, ui->lblInfo->height());
        // Shown again after the resize, so that the name is measured against the new width.
        panel->showStationName(name);
        QCOMPARE(ui->lblInfo->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

        // A short name in the form's line is centred again.
        ui->lblInfo->resize(232, 21);
        // The form's width is restored first: a short name in a line cut to another name's width
        // would prove less.
        panel->showStationName(QStringLiteral("FM"));
        QCOMPARE(ui->lblInfo->alignment(), Qt::Alignment(Qt::AlignCenter));
    }

    void wheelTurns()
    {
        showPanel();
        FakeMainWindow window;
        // Towards the user over the logo: the previous stream; away: the next.
        wheelAt(panel.get(), centreOf(ui->lblLogo, panel.get()), -120);
        wheelAt(panel.get(), centreOf(ui->lblLogo, panel.get()), 120);
        // Over the station's info frame (its right margin, beside the lines)
        // and the counter alike.
        const QPoint besideLines(ui->frameInfo->geometry().right() - 1, 12);
        // Makes sure that the point hits the frame itself. If a line reached this far, the turn
        // would test the line instead.
        QCOMPARE(panel->childAt(besideLines), static_cast<QWidget *>(ui->frameInfo));
        wheelAt(panel.get(), besideLines, -120);
        wheelAt(panel.get(), centreOf(ui->lblActiveStations, panel.get()), 120);
        // One entry for each of the four turns, in order: logo back and forward, then info frame
        // back and counter forward.
        QCOMPARE(window.calls("selectStream"), (QList<QVariantList>{{-1}, {1}, {-1}, {1}}));
        QCOMPARE(window.count("stepVolume"), 0);

        // Over an empty part of the strip (the gap before the meters): one
        // step quieter, or louder.
        const QPoint empty(ui->lblSpectrum1->x() - 1, 20);
        // The same precaution for the gap: the point has to belong to the strip and not to a meter
        // or the place.
        QCOMPARE(panel->childAt(empty), static_cast<QWidget *>(ui->frameTrackPanel));
        wheelAt(panel.get(), empty, -120);
        wheelAt(panel.get(), empty, 120);
        QCOMPARE(window.calls("stepVolume"), (QList<QVariantList>{{-1}, {1}}));
        // Still the four from above, so a turn over the gap changes the volume without switching
        // the stream.
        QCOMPARE(window.count("selectStream"), 4);
    }

    void buttonsAndLabelsAskTheWindow()
    {
        showPanel();
        FakeMainWindow window;
        QT_EXT::ScopedMenuPicks menus;
        // Set before the record button is clicked, so the arguments expected of startRecording do
        // not rest on a default.
        settings->settings().SetSplitRecordings(false);

        QTest::mouseClick(ui->btPlay, Qt::LeftButton);
        QTest::mouseClick(ui->btRecord, Qt::LeftButton);
        QTest::mouseClick(ui->btForward, Qt::LeftButton);
        QTest::mouseClick(ui->btCancel, Qt::LeftButton);
        QCOMPARE(window.calls("togglePlay"), QList<QVariantList>{{true}});
        // The first argument is written as a quintptr to give the expected value the type of the
        // recorded one.
        QCOMPARE(window.calls("startRecording"), (QList<QVariantList>{{quintptr(0), true, false, 0}}));
        QCOMPARE(window.count("nextTrack"), 1);
        QCOMPARE(window.count("cancelOperation"), 1);

        clickAt(panel.get(), centreOf(ui->lblPrevStation, panel.get()));
        clickAt(panel.get(), centreOf(ui->lblNextStation, panel.get()));
        QCOMPARE(window.calls("selectStream"), (QList<QVariantList>{{-1}, {1}}));

        // Taken in panel coordinates for the click. The window has to receive the same point in
        // screen coordinates, where the menu opens.
        const QPoint counter = centreOf(ui->lblActiveStations, panel.get());
        clickAt(panel.get(), counter);
        QCOMPARE(window.calls("showOpenStreamsMenu"), QList<QVariantList>{{panel->mapToGlobal(counter)}});

        const QPoint track = centreOf(ui->lblTrack, panel.get());
        clickAt(panel.get(), track);
        clickAt(panel.get(), track, Qt::RightButton);
        // One click each: the left button opens the track menu, the right one the tray menu, both
        // at the pointer.
        QCOMPARE(window.calls("showTrackMenu"), QList<QVariantList>{{panel->mapToGlobal(track)}});
        QCOMPARE(window.calls("showTrayMenu"), QList<QVariantList>{{panel->mapToGlobal(track)}});

        // Ctrl+click on the logo clears and reloads it; a right click on the
        // flag reloads it.
        {
            // The clicks are sent without a modifier, so Ctrl comes from this object. The block
            // ends its effect before the flag is clicked.
            QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
            clickAt(panel.get(), centreOf(ui->lblLogo, panel.get()));
        }
        clickAt(panel.get(), centreOf(ui->lblFlag, panel.get()), Qt::RightButton);
        // True comes from the Ctrl+click on the logo, which also clears it, and false from the
        // flag, which only reloads.
        QCOMPARE(window.calls("reloadLogo"), (QList<QVariantList>{{true}, {false}}));
        QCOMPARE(window.count("playText"), 0);
    }

    void withoutAWindowNothingHappens()
    {
        showPanel();
        // Confirms the premise: no window is left registered from an earlier test.
        QVERIFY(!mainWindowApi());
        QT_EXT::ScopedMenuPicks menus;
        QTest::mouseClick(ui->btPlay, Qt::LeftButton);
        QTest::mouseClick(ui->btRecord, Qt::LeftButton);
        wheelAt(panel.get(), centreOf(ui->lblLogo, panel.get()), -120);
        wheelAt(panel.get(), QPoint(610, 20), -120);
        clickAt(panel.get(), centreOf(ui->lblCoverArt, panel.get()));
        clickAt(panel.get(), centreOf(ui->lblCoverArt, panel.get()), Qt::RightButton);
        // Neither click on the cover opened a menu. Beyond that, the test passes by getting
        // through the clicks and turns at all.
        QCOMPARE(menus.count(), 0);
    }

    void quickSearchFromTheStatusLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("handed");
        QTest::newRow("address") << "http://127.0.0.1:8000/live" << "http://127.0.0.1:8000/live";
        // Blanks around the text are trimmed before it is handed on; the one between the words
        // stays.
        QTest::newRow("words") << "  smooth jazz " << "smooth jazz";
    }
    void quickSearchFromTheStatusLine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, handed);
        showPanel();
        FakeMainWindow window;
        // A title on the status line that holds a link opens nothing.
        TestSupport::UrlCapture urls;
        // Set on the label directly, past showStatus(), so the label itself has to treat the link
        // as text.
        ui->lblStatus->setText("<a href=\"http://evil.example/\">click</a>");
        // The box does not exist until the first click on the status line creates it.
        QVERIFY(!panel->quickSearch());

        clickAt(panel.get(), centreOf(ui->lblStatus, panel.get()));
        LineEditLabel *box = panel->quickSearch();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QRect over = ui->lblStatus->geometry();
        // The box lies exactly over the status line but is two pixels taller.
        over.setHeight(over.height() + 2);
        QCOMPARE(box->geometry(), over);
        // Focus may arrive only after the event loop has run, so this waits. Keys sent earlier
        // could miss the box.
        QTRY_VERIFY(box->hasFocus());
        QVERIFY(urls.urls().isEmpty());

        QTest::keyClicks(box, typed);
        QCOMPARE(window.count("playText"), 0); // nothing while typing
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(box->isHidden());
        QCOMPARE(window.calls("playText"), (QList<QVariantList>{{handed, QString(), true}}));

        // A second click shows the same box again, its last text selected:
        // what is typed replaces it.
        clickAt(panel.get(), centreOf(ui->lblStatus, panel.get()));
        // The same object as before: the box was hidden, not destroyed, so the pointer stays
        // usable.
        QCOMPARE(panel->quickSearch(), box);
        QVERIFY(box->isVisible());
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("Second"));
        QTest::keyClick(box, Qt::Key_Return);
        // Just "Second", without the earlier text in front. That text was selected, and the first
        // key replaced it.
        QCOMPARE(window.calls("playText").last(), (QVariantList{QStringLiteral("Second"), QString(), true}));
        // Return on an empty box hands nothing on.
        clickAt(panel.get(), centreOf(ui->lblStatus, panel.get()));
        // Needed because the box opens with its last text, which Return would otherwise hand on
        // again.
        box->lineEdit()->clear();
        QTest::keyClick(box, Qt::Key_Return);
        // The two calls from the searches above and none for the empty box.
        QCOMPARE(window.count("playText"), 2);
    }

    void streamTextsStayPlain()
    {
        showPanel();
        const QString title = QStringLiteral("<a href=\"http://evil.example/\"><b>Bold</b></a> <script>x</script>");
        // Labels that show text from streams or servers. Each has to keep the text format plain
        // when new text is set.
        for (QLabel *label : std::initializer_list<QLabel *>{ui->lblStatus, ui->lblStreamType,
                                                            ui->lblActiveStations, ui->lblStationTime}) {
            label->setText(title);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // Drawn as the characters themselves: as wide as the plain text.
            QCOMPARE(label->sizeHint().width() >= QFontMetrics(label->font()).horizontalAdvance(title), true);
        }
        // The ticker lines draw their text as it stands.
        ui->lblTrack->setText(title);
        // Read as markup, the tags would take up no room and the width would be smaller.
        QCOMPARE(ui->lblTrack->textWidth(), QFontMetrics(ui->lblTrack->font()).boundingRect(title).width());
        // A long text (4,080 characters) scrolls inside its line: the panel
        // keeps its size and asks a layout for no more room than before.
        const QSize before = panel->size();
        const QSize hint = panel->sizeHint();
        const QSize minimum = panel->minimumSizeHint();
        const int statusWidth = ui->lblStatus->width();
        const int infoWidth = ui->lblInfo->width();
        // The title has 65 characters, so seventy copies give 4,550, enough to cut 4,080 from.
        const QString longTitle = title.repeated(70).left(4080);
        QCOMPARE(longTitle.size(), 4080);
        ui->lblTrack->setText(longTitle);
        ui->lblStatus->setText(longTitle);
        ui->lblStreamType->setText(longTitle);
        panel->showStationName(longTitle);
        QCOMPARE(panel->size(), before);
        // If a label passed the width of its text on to the hints, a long title would push the
        // window wider.
        QCOMPARE(panel->sizeHint(), hint);
        QCOMPARE(panel->minimumSizeHint(), minimum);
        QVERIFY(ui->lblTrack->isScrolling());
        QCOMPARE(ui->lblStatus->width(), statusWidth);
        QCOMPARE(ui->lblInfo->width(), infoWidth);
    }

    void rightClickMenuOfTheStrip()
    {
        showPanel();
        FakeMainWindow window;
        QT_EXT::ScopedMenuPicks menus;
        // Over the cover art: no menu.
        panel->showPanelMenu(ui->lblCoverArt->mapToGlobal(QPoint(10, 10)));
        QCOMPARE(menus.count(), 0);
        // Elsewhere: "Play from clipboard".
        menus.pick({"Play from clipboard"});
        // The gap before the meters, which wheelTurns() also uses. The pick is queued beforehand
        // because the menu opens while the click is handled.
        clickAt(panel.get(), QPoint(ui->lblSpectrum1->x() - 1, 20), Qt::RightButton);
        QCOMPARE(menus.count(), 1);
        // A single entry, so there is no separator either.
        QCOMPARE(menus.last().entries.size(), 1);
        QCOMPARE(menus.last().entries.at(0).text, QString("Play from clipboard"));
        QCOMPARE(window.count("playFromClipboard"), 1);
    }

    void coverClicks()
    {
        showPanel();
        FakeMainWindow window;
        // The stream is open but not yet known to the window, and its song has neither artist nor
        // title.
        FakeAppStream stream(1);
        stream.setOpen(true);
        const QPoint cover = centreOf(ui->lblCoverArt, panel.get());

        // No stream, or no song: nothing.
        clickAt(panel.get(), cover);
        window.current = &stream;
        clickAt(panel.get(), cover);
        // Counts cannot be negative, so a sum of zero means that neither was called.
        QCOMPARE(window.count("showTrackMenu") + window.count("downloadCoverArt"), 0);

        stream.GetCurrentSong().setArtist("Loopback");
        stream.GetCurrentSong().setTitle("First Song");
        clickAt(panel.get(), cover);
        // With a song known, a plain click opens the track menu at the pointer.
        QCOMPARE(window.calls("showTrackMenu"), QList<QVariantList>{{panel->mapToGlobal(cover)}});
        {
            QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
            clickAt(panel.get(), cover);
        }
        // Ctrl+click asks for a download, with 10 as the provider, instead of opening the menu;
        // the menu's own Refresh passes 8.
        QCOMPARE(window.calls("downloadCoverArt"), QList<QVariantList>{{10}});
        // The label's provider list asks for its provider.
        emit ui->lblCoverArt->signal_DownloadCoverArt(9);
        // A choice from the label's own list reaches the window with its number unchanged.
        QCOMPARE(window.calls("downloadCoverArt").last(), QVariantList{9});
    }

    void coverMenu()
    {
        showPanel();
        FakeMainWindow window;
        QT_EXT::ScopedMenuPicks menus;
        const QPoint at = ui->lblCoverArt->mapToGlobal(QPoint(5, 5));

        // Nothing shown and no stream: no menu at all.
        panel->showCoverMenu(at);
        // With nothing to offer, no menu opens, not even an empty one.
        QCOMPARE(menus.count(), 0);

        // A stream but no picture: only "Refresh" (provider 8).
        FakeAppStream stream(1);
        stream.setOpen(true);
        window.current = &stream;
        menus.pick({"Refresh"});
        panel->showCoverMenu(at);
        QCOMPARE(menus.last().entries.last().text, QString("Refresh"));
        // A separator at the top is allowed but not counted. Besides it, "Refresh" has to be the
        // only entry.
        QCOMPARE(menus.last().entries.size() - (menus.last().entries.first().separator ? 1 : 0), 1);
        QCOMPARE(window.calls("downloadCoverArt"), QList<QVariantList>{{8}});

        // A picture shown: copy, save, refresh.
        ui->lblCoverArt->setPixmap(picture(40, 30));
        menus.pick({"Copy to clipboard"});
        panel->showCoverMenu(at);
        // Gathers the entries without separators, so their number and place do not matter here.
        QStringList texts;
        for (const auto &entry : menus.last().entries) {
            if (!entry.separator)
                texts << entry.text;
        }
        QCOMPARE(texts, (QStringList{"Copy to clipboard", "Save as...", "Refresh"}));
        // Width and height differ, so a picture turned or scaled on its way to the clipboard would
        // be noticed.
        QCOMPARE(QApplication::clipboard()->pixmap().size(), QSize(40, 30));
    }

    void coverSaveAs_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "Loopback" << "First Song" << "Loopback - First Song.jpg";
        // Each slash becomes a dash, so neither name can lead to another folder. The dots are
        // kept.
        QTest::newRow("slashes") << "AC/DC" << "../../../etc/passwd" << "AC-DC - ..-..-..-etc-passwd.jpg";
        // Dots alone are left as they are: ".", " - ", "." and ".jpg" join to ". - ..jpg".
        QTest::newRow("dots") << "." << "." << ". - ..jpg";
        // The line feed and the tab are dropped without a replacement, while "*" and "?" each
        // become a dash.
        QTest::newRow("controls") << "A\nB" << "C\tD*?" << "AB - CD--.jpg";
    }
    void coverSaveAs()
    {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        showPanel();
        FakeMainWindow window;
        FakeAppStream stream(1);
        stream.setOpen(true);
        stream.GetCurrentSong().setArtist(artist);
        stream.GetCurrentSong().setTitle(title);
        window.current = &stream;
        ui->lblCoverArt->setPixmap(picture(60, 60));

        QTemporaryDir recordings;
        settings->settings().SetMusicRecordingsFolder(recordings.path());
        // Read back instead of using the path as set, since this is the value the proposal is
        // built from.
        const QString folder = settings->settings().GetMusicRecordingsFolder();
        QT_EXT::ScopedMenuPicks menus;
        QT_EXT::ScopedFileDialogAnswers files;
        QT_EXT::ScopedMessageBoxAnswers boxes;
        // The chosen name and type differ from the proposal, so the test can tell that the user's
        // choice is the one that counts.
        const QString target = recordings.filePath("chosen.png");
        files.answer(target);
        // Both answers have to be queued before the menu is shown: the menu, the file dialog and
        // the message follow one another within the next call.
        menus.pick({"Save as..."});
        panel->showCoverMenu(ui->lblCoverArt->mapToGlobal(QPoint(5, 5)));

        QCOMPARE(files.count(), 1);
        QCOMPARE(files.last().kind, QT_EXT::FileDialogRequest::Save);
        QCOMPARE(files.last().caption, QString("Save as"));
        QCOMPARE(files.last().filter, QString("Images (*.png *.gif *.jpg)"));
        // The request's dir holds the full proposed path, folder and file name together.
        const QFileInfo proposal(files.last().dir);
        QCOMPARE(proposal.fileName(), fileName);
        // Both sides are made canonical, because a temporary folder can be reached through a
        // symbolic link and the two spellings would differ.
        QCOMPARE(QFileInfo(proposal.absolutePath()).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());

        // Loading the file again shows that it holds a readable picture of the right size, not
        // merely that it exists.
        QCOMPARE(QImage(target).size(), QSize(60, 60));
        QCOMPARE(boxes.count(), 1);
        // A successful save is confirmed with a message that names the file.
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Information);
        QVERIFY(boxes.last().text.contains(target));
    }

    void coverSaveFails()
    {
        showPanel();
        FakeMainWindow window;
        FakeAppStream stream(1);
        stream.setOpen(true);
        window.current = &stream;
        ui->lblCoverArt->setPixmap(picture(20, 20));
        QTemporaryDir dir;
        QT_EXT::ScopedMenuPicks menus;
        QT_EXT::ScopedFileDialogAnswers files;
        QT_EXT::ScopedMessageBoxAnswers boxes;
        // The parent folders do not exist, so the picture cannot be written there.
        files.answer(dir.filePath("missing/folder/cover.jpg"));
        menus.pick({"Save as..."});
        panel->showCoverMenu(ui->lblCoverArt->mapToGlobal(QPoint(5, 5)));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Critical);
        QVERIFY(boxes.last().text.startsWith("Failed to save image"));
        // The failed save has created neither the file nor the folders on the way to it.
        QVERIFY(!QFileInfo::exists(dir.filePath("missing/folder/cover.jpg")));

        // Cancelling the dialog saves nothing and says nothing.
        boxes.clear();
        // No file name is queued this time, so the file dialog comes back as cancelled.
        menus.pick({"Save as..."});
        panel->showCoverMenu(ui->lblCoverArt->mapToGlobal(QPoint(5, 5)));
        // The boxes were cleared before, so this counts messages from the cancelled save alone.
        QCOMPARE(boxes.count(), 0);
    }
};

// The tests run in the order of the private slots, and init() and cleanup() are called around each
// of them by name.
QTEST_MAIN(TestMainInfoPanel)
#include "tst_maininfopanel.moc"
