/*
 * Compares the results of the text, menu, image and colour helpers with literal expected values.
 * The size, duration, wording and age checks are table-driven: a slot whose name ends in _data
 * fills the rows, and Qt Test then runs the slot of the same name once per row, which fetches its
 * columns by name. The remaining slots keep their inputs inline and build their own actions,
 * buttons and images, so no slot depends on what another left behind. Widgets, menus and pixmaps
 * need an application object, which the generated main creates before the first slot runs.
 */
#include "formatting.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QtTest>

using namespace QT_EXT;

class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("size");
        QTest::newRow("0") << quint64(0) << "0";
        QTest::newRow("1023") << quint64(1023) << "1023";
        QTest::newRow("1024") << quint64(1024) << "1 kb";
        // Kilobytes are cut, not rounded: 1048575 / 1024 is 1023.999, shown as 1023.
        QTest::newRow("1048575") << quint64(1048575) << "1023 kb";
        QTest::newRow("1048576") << quint64(1048576) << "1.0 mb";
        // Megabytes are rounded to one decimal, so a value one byte short of a gigabyte reads
        // 1024.0 mb: the unit is chosen before the rounding.
        QTest::newRow("1073741823") << quint64(1073741823) << "1024.0 mb";
        QTest::newRow("1 gb") << (quint64(1) << 30) << "1.00 gb";
        QTest::newRow("1 tb") << (quint64(1) << 40) << "1.000 tb";
        // The largest value is 2^64 - 1; divided by 2^40 it rounds to 2^24 = 16777216. Terabytes
        // are the last unit, so the number just grows.
        QTest::newRow("max") << ~quint64(0) << "16777216.000 tb";
    }
    void sizes()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, size);
        QString out;
        formatSize(bytes, out);
        // Both forms, the one that fills an output string and the one that returns it, must agree.
        QCOMPARE(out, size);
        QCOMPARE(formatSize(bytes), size);
    }

    void shortSizes()
    {
        // Zero gives an empty text here, unlike formatSize, which gives "0".
        QCOMPARE(formatSizeShort(0), QString());
        QCOMPARE(formatSizeShort(1023), QString("1023"));
        QCOMPARE(formatSizeShort(1536), QString("1 Kb"));
        QCOMPARE(formatSizeShort(1572864), QString("1.5 Mb"));
        // The short form cuts its decimal: 2096128 / 1048576 is 1.999, shown as 1.9 and not 2.0.
        QCOMPARE(formatSizeShort((1u << 20) + 1023 * 1024), QString("1.9 Mb"));
    }

    void times_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("hms");
        QTest::newRow("0") << 0 << "00:00" << "00:00" << "00:00:00";
        QTest::newRow("65") << 65 << "01:05" << "01:05" << "00:01:05";
        QTest::newRow("90") << 90 << "01:30" << "01:30" << "00:01:30";
        QTest::newRow("3599") << 3599 << "59:59" << "59:59" << "00:59:59";
        QTest::newRow("3600") << 3600 << "01:00:00" << "01:00:00" << "01:00:00";
        QTest::newRow("3725") << 3725 << "01:02:05" << "01:02:05" << "01:02:05";
        // Hours do not wrap at a day: 144000 / 3600 = 40.
        QTest::newRow("40 hours") << 144000 << "40:00:00" << "40:00:00" << "40:00:00";
        // The first two forms treat a negative duration as zero, while formatHms carries the sign
        // into the seconds field.
        QTest::newRow("negative") << -5 << "00:00" << "00:00" << "00:00:-5";
    }
    void times()
    {
        QFETCH(int, seconds);
        QFETCH(QString, timeText);
        QFETCH(QString, clock);
        QFETCH(QString, hms);
        QCOMPARE(secondsToTimeText(seconds), timeText);
        QCOMPARE(secondsToClock(seconds), clock);
        QString out;
        QCOMPARE(formatHms(seconds, out), hms);
        QCOMPARE(out, hms);
    }

    void words_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("words");
        QTest::newRow("30") << 30 << "less than a minute";
        // The two trailing blanks belong to the result, so code that shows or joins this text has
        // to expect them.
        QTest::newRow("60") << 60 << "1 minute  ";
        QTest::newRow("90") << 90 << "1 minute   30 seconds";
        // Exactly one hour is still counted in minutes; the hour wording starts above 3600.
        QTest::newRow("3600 counts in minutes") << 3600 << "60 minutes  ";
        // 3661 is 1 hour, 1 minute and 1 second. Once hours appear, the seconds are left out.
        QTest::newRow("3661 drops seconds") << 3661 << "1 hour  1 minute  ";
        QTest::newRow("7200") << 7200 << "2 hours  ";
        QTest::newRow("7500") << 7500 << "2 hours  5 minutes  ";
    }
    void words()
    {
        QFETCH(int, seconds);
        QFETCH(QString, words);
        QCOMPARE(durationToWords(seconds), words);
    }

    void timeAgo_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        // A fixed reference time is passed in, so the rows do not depend on the day or hour of the
        // run.
        const QDateTime now(QDate(2024, 6, 15), QTime(12, 0));
        const QDateTime earlyMorning(QDate(2024, 6, 15), QTime(2, 0));
        QTest::newRow("90 s") << now.addSecs(-90) << now << "just now";
        QTest::newRow("150 s") << now.addSecs(-150) << now << "2 minutes ago";
        QTest::newRow("future") << now.addSecs(600) << now << "just now";
        QTest::newRow("1 hour") << now.addSecs(-3700) << now << "1 hour ago";
        // Three hours before 02:00 is 23:00 on the previous date. Elapsed time decides, not the
        // change of date, so this is hours and not "1 day ago".
        QTest::newRow("previous day, 3 hours") << earlyMorning.addSecs(-3 * 3600) << earlyMorning << "3 hours ago";
        QTest::newRow("previous day, 25 hours") << now.addSecs(-25 * 3600) << now << "1 day ago";
        QTest::newRow("3 days") << now.addDays(-3) << now << "3 days ago";
        // Whole weeks are counted: 15 / 7 gives 2.
        QTest::newRow("2 weeks") << now.addDays(-15) << now << "2 weeks ago";
        QTest::newRow("40 days") << now.addDays(-40) << now << "1 month ago";
        QTest::newRow("400 days") << now.addDays(-400) << now << "1 year ago";
        // Unix time 0 counts as no date and gives an empty text instead of decades.
        QTest::newRow("Unix time 0") << QDateTime::fromSecsSinceEpoch(0) << now << "";
    }
    void timeAgo()
    {
        QFETCH(QDateTime, when);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(timeAgoText(when, true, now), text);
        // The flag only adds the suffix, so without it the text is four characters shorter. "just
        // now" and the empty text have no suffix and skip this check.
        if (text.endsWith(" ago"))
            QCOMPARE(timeAgoText(when, false, now), text.chopped(4));
        // Without a third argument the current time is used. 150 seconds lies midway between two
        // and three minutes, so a slow run still reads 2 minutes.
        QCOMPARE(timeAgoText(QDateTime::currentDateTime().addSecs(-150), false), QString("2 minutes"));
    }

    void mimeTypes()
    {
        QCOMPARE(audioMimeType("mp3"), QString("audio/mpeg"));
        QCOMPARE(audioMimeType("oga"), QString("application/ogg"));
        QCOMPARE(audioMimeType("m4a"), QString("audio/mp4"));
        // The look-up is case-sensitive, so callers must pass the extension in lower case.
        QCOMPARE(audioMimeType("MP3"), QString("unknown"));
        QCOMPARE(audioMimeType(""), QString("unknown"));
    }

    void imageHtml()
    {
        // A null pixmap still gives a complete tag, with no image data in it.
        QCOMPARE(imageToHtml(QPixmap()), QString("<img src=\"data:image/png;base64,\"/>"));
        QPixmap pixmap(4, 3);
        pixmap.fill(Qt::red);
        const QString html = imageToHtml(pixmap);
        QVERIFY(html.startsWith("<img src=\"data:image/png;base64,"));
        QVERIFY(html.endsWith("\"/>"));
        // The fixed text before the data is 32 characters long and the closing part 3, hence 35
        // less than the whole.
        const QByteArray base64 = html.mid(32, html.size() - 35).toLatin1();
        QImage back;
        QVERIFY(back.loadFromData(QByteArray::fromBase64(base64), "PNG"));
        QCOMPARE(back.size(), QSize(4, 3));
    }

    void menuAccelerators()
    {
        QAction open("&Open"), options("&Options"), exit("Exit"), escaped("Fish && Chips");
        // Actions are served in list order. "Open" takes O, so "Options" loses its own mark and
        // moves on to P. The "&&" stands for a literal ampersand and is kept.
        setMenuAccelerators({&open, &options, &exit, &escaped}, true);
        QCOMPARE(open.text(), QString("&Open"));
        QCOMPARE(options.text(), QString("O&ptions"));
        QCOMPARE(exit.text(), QString("&Exit"));
        QCOMPARE(escaped.text(), QString("&Fish && Chips"));

        QAction about("&About"), saveAs("Save &As");
        // A is already taken by "About", so the mark in "Save As" moves to the first free letter,
        // S.
        setMenuAccelerators({&about, &saveAs}, true);
        QCOMPARE(saveAs.text(), QString("&Save As"));

        // Without the last character, "ab" after "a" gets nothing.
        QAction a("a"), ab("ab"), abLast("ab");
        // With false, a text's last character is no candidate. "a" therefore stays unmarked and
        // leaves its letter free for "ab".
        setMenuAccelerators({&a, &ab}, false);
        QCOMPARE(a.text(), QString("a")); // its only character is its last
        QCOMPARE(ab.text(), QString("&ab"));
        QAction x("x"), y("xy");
        // With true the last character may serve: x is taken, so "xy" falls back to y.
        setMenuAccelerators({&x, &y}, true);
        QCOMPARE(y.text(), QString("x&y"));

        // Sub-menus have their own set.
        QMenu sub;
        sub.addAction("Open recent");
        QAction parent("Open");
        parent.setMenu(&sub);
        setMenuAccelerators({&parent}, true);
        QCOMPARE(parent.text(), QString("&Open"));
        QCOMPARE(sub.actions().first()->text(), QString("&Open recent"));

        removeMenuAccelerators({&parent, &escaped}, true);
        QCOMPARE(parent.text(), QString("Open"));
        QCOMPARE(sub.actions().first()->text(), QString("Open recent"));
        QCOMPARE(escaped.text(), QString("Fish  Chips")); // every "&" goes
    }

    void buttonsAndTexts()
    {
        QString text = "Play";
        insertMnemonic(text, 1);
        QCOMPARE(text, QString("P&lay"));
        // A position past the end leaves the text as it was.
        insertMnemonic(text, 99);
        QCOMPARE(text, QString("P&lay"));
        QPushButton button("Save");
        setButtonMnemonic(&button, 0);
        QCOMPARE(button.text(), QString("&Save"));
        addEllipsis(&button);
        // The second call must not add another ellipsis.
        addEllipsis(&button);
        QCOMPARE(button.text(), QString("&Save..."));
        QCOMPARE(appendPeriod("Done"), QString("Done."));
        QCOMPARE(appendEllipsisText("Wait"), QString("Wait..."));
        // Inner quotes are doubled, but no enclosing quotes are added; the caller supplies those.
        QCOMPARE(sqlQuote("it's 'x'"), QString("it''s ''x''"));
    }

    void colours()
    {
        QCOMPARE(blendColors(QColor(200, 100, 0), QColor(0, 100, 200), 0.5f), QColor(100, 100, 100));
        // The weight of the first colour is raised to 0.3, so 100 * 0.3 = 30 although 0.0 was
        // passed.
        QCOMPARE(blendColors(QColor(100, 0, 0), QColor(0, 0, 0), 0.0f), QColor(30, 0, 0)); // at least 0.3
        // The result is opaque even when an input, here with alpha 7, is not.
        QCOMPARE(blendColors(QColor(10, 20, 30, 7), QColor(10, 20, 30), 1.0f).alpha(), 255);
    }

    void roundedLabel()
    {
        QImage image(100, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 40);
        // The badge is the text width plus 10 pixels. It is measured with the painter's own font
        // because the width differs between systems.
        const int width = painter.fontMetrics().horizontalAdvance("NEW") + 10;
        drawRoundedLabel({option, &painter, "NEW", Qt::AlignCenter, Qt::blue, Qt::white});
        painter.end();
        // The badge sits in the middle of the cell, not in its corners.
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
        // The badge's left edge is at (100 - width) / 2. Two pixels inside it must be blue and two
        // pixels outside still white, at half height, away from the rounded corners.
        QCOMPARE(image.pixelColor((100 - width) / 2 + 2, 20), QColor(Qt::blue));
        QCOMPARE(image.pixelColor((100 - width) / 2 - 2, 20), QColor(Qt::white));
    }
};

QTEST_MAIN(TestFormatting)
#include "tst_formatting.moc"
