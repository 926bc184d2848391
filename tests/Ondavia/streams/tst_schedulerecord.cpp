// The schedule record: its texts, its summary, its XML form read and written.
#include "environment.h"
#include "schedulefixtures.h"
#include "streams/schedule.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// Runs during static initialisation, so before main() and before QTEST_MAIN creates the
// application. initTestCase() checks the result, because the expected texts below hold English day
// names and an AM time.
const bool s_cLocale = useCLocale();

// The record inside a "schedule" element, as the list file holds it.
QByteArray scheduleXml(const Schedule &schedule)
{
    // The writer appends straight to this array, so the bytes are complete once the end element is
    // written. No document start is written, so the text begins with the element itself. The
    // wrapper element comes from here because writeXml() writes the record's content alone.
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartElement(QStringLiteral("schedule"));
    schedule.writeXml(writer);
    writer.writeEndElement();
    return bytes;
}

// Reads the first "schedule" element of the text into the record.
void readSchedule(const QByteArray &xml, Schedule &schedule)
{
    // The record gets the reader while it stands on the start element. Text without a "schedule"
    // element leaves the record as it was, and a second such element is not reached.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("schedule")) {
            schedule.readToXml(reader);
            return;
        }
    }
}

QString summaryRow(const QString &label, const QString &value)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside the label would not
    // be replaced by the value. Nothing is escaped here: the caller passes the value as it must
    // appear in the HTML.
    return QStringLiteral("<tr><td>%1</td><td><b>%2</b></td></tr>").arg(label, value);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in "_data" fills the table
// for the slot of the same name, which then runs once for each row. The tests share no record:
// each builds its own, so a row cannot see what an earlier one set.
class TestScheduleRecord : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this first and skips the test functions if it fails, so a missing locale shows
    // up here and not as many wrong texts.
    void initTestCase() { QVERIFY(s_cLocale); }
    void roundTrip_data();
    void roundTrip();
    void storedExampleReads();
    void daysAreAppended();
    void frequencyTexts_data();
    void frequencyTexts();
    void durationTexts_data();
    void durationTexts();
    void summaryRows();
    void startInFuture_data();
    void startInFuture();
    void prefixIsSafeForFileNames_data();
    void prefixIsSafeForFileNames();
};

// The rows walk through end actions 0 to 4 with the word the XML holds for each. autoStart is true
// exactly where the external name is not empty, which is the rule the reading side must reproduce.
void TestScheduleRecord::roundTrip_data()
{
    QTest::addColumn<QString>("externalName");
    QTest::addColumn<int>("endAction");
    QTest::addColumn<QString>("endWord");
    QTest::addColumn<bool>("autoStart");
    // End action 0 has no word: its element is written empty and must read back as 0.
    QTest::newRow("no task, stop playing") << "" << 0 << "" << false;
    QTest::newRow("task, shut down") << "Ondavia_Morning" << 1 << "Shutdown" << true;
    QTest::newRow("no task, sleep") << "" << 2 << "Sleep" << false;
    QTest::newRow("task, hibernate") << "task 2" << 3 << "Hibernate" << true;
    QTest::newRow("no task, exit") << "" << 4 << "Exit" << false;
}

// Writes a record with its values set, reads the XML into a new record and compares field by
// field. A field that is left out on either side falls back to its default and fails.
void TestScheduleRecord::roundTrip()
{
    QFETCH(QString, externalName);
    QFETCH(int, endAction);
    // The days are given as 3, 1 on purpose: if writing or reading sorted them, the comparison
    // with {3, 1} below would fail.
    Schedule written = makeSchedule(Schedule::Weekly, QDate(2026, 12, 24), QTime(7, 30),
                                    scheduledStation(QStringLiteral("ST1"), QStringLiteral("Morning FM")),
                                    {3, 1});
    // Larger than 2147483647, the highest signed 32-bit value, so the id has to stay unsigned
    // through text and back.
    written.setId(4000000001u);
    written.setExternalName(externalName);
    written.setAutoStart(!externalName.isEmpty());
    written.setEndAction(endAction);
    written.setDuration(5400);
    written.setRecordType(Schedule::NoSplitting);
    written.setSplitMinutes(15);
    written.setStartRecording(false);
    written.setMute(true);
    // The ampersand and the angle brackets must be escaped in the XML and come back unchanged.
    written.setFilePrefix(QStringLiteral("Morning & <Co>"));
    // Set so that the last check means something: a flag that was never true would read as not
    // fired in any case.
    written.setFired(true);

    const QByteArray xml = scheduleXml(written);
    QFETCH(QString, endWord);
    // An empty element has two equal spellings, a start and end tag or one self-closing tag, and
    // either is accepted for end action 0. For the other rows the word must stand between the
    // tags.
    QVERIFY2(xml.contains(QStringLiteral("<endaction>%1</endaction>").arg(endWord).toUtf8())
                 || (endWord.isEmpty() && xml.contains("<endaction/>")),
             xml.constData());

    Schedule read;
    readSchedule(xml, read);
    QCOMPARE(read.id(), 4000000001u);
    QCOMPARE(read.externalName(), externalName);
    // QTEST compares with the current row's column of that name, so the flag is checked against
    // the table and not against the written record.
    QTEST(read.autoStart(), "autoStart");
    QCOMPARE(read.endAction(), endAction);
    QCOMPARE(read.startDate(), QDate(2026, 12, 24));
    QCOMPARE(read.startTime(), QTime(7, 30));
    QCOMPARE(read.duration(), 5400);
    QCOMPARE(read.frequency(), int(Schedule::Weekly));
    QCOMPARE(read.days(), (QList<int>{3, 1}));
    QCOMPARE(read.recordType(), int(Schedule::NoSplitting));
    QCOMPARE(read.splitMinutes(), 15);
    QCOMPARE(read.startRecording(), false);
    QCOMPARE(read.mute(), true);
    QCOMPARE(read.filePrefix(), QStringLiteral("Morning & <Co>"));
    QCOMPARE(read.station().stationId(), QStringLiteral("ST1"));
    QCOMPARE(read.station().stationName(), QStringLiteral("Morning FM"));
    QVERIFY(!read.station().isEmpty(true));
    // The station is nested inside the schedule, so this shows that its stream was read too and
    // not just its id and name.
    QCOMPARE(read.station().currentStream()->url(), QStringLiteral("http://127.0.0.1:1/ST1"));
    // The fired flag lives in memory only.
    QVERIFY(!read.isFired());
}

// The stored weekly schedule: its elements in their order, then the station.
void TestScheduleRecord::storedExampleReads()
{
    // This text is fixed and does not come from writeXml(). If an element were renamed in both the
    // writer and the reader, roundTrip() would still pass, but stored files would no longer read,
    // and this test would fail.
    const QByteArray xml =
        "<schedule><id>17</id><externalname></externalname><startDate>24-12-2026</startDate>"
        "<startTime>07:30</startTime><duration>3600</duration><frequency>3</frequency>"
        "<startRecording>true</startRecording><muteVolume>false</muteVolume><rectype>1</rectype>"
        "<splitmins>0</splitmins><fileprefix>Morning</fileprefix><endaction></endaction>"
        "<days><day>1</day><day>3</day></days>"
        "<Preset station_id=\"ST9\" station_name=\"Example FM\"><Stream stream_id=\"x1\" "
        "url=\"http://127.0.0.1:1/x\"/></Preset></schedule>";
    Schedule schedule;
    readSchedule(xml, schedule);
    QCOMPARE(schedule.id(), 17u);
    // The stored form has no element for auto start. The flag follows from externalname, which is
    // empty here.
    QVERIFY(!schedule.autoStart());
    QCOMPARE(schedule.startDate(), QDate(2026, 12, 24));
    QCOMPARE(schedule.startTime(), QTime(7, 30));
    QCOMPARE(schedule.duration(), 3600);
    QCOMPARE(schedule.frequency(), 3);
    QVERIFY(schedule.startRecording());
    QVERIFY(!schedule.mute());
    QCOMPARE(schedule.recordType(), 1);
    QCOMPARE(schedule.filePrefix(), QStringLiteral("Morning"));
    // The empty endaction element reads as 0, the value without a word.
    QCOMPARE(schedule.endAction(), 0);
    QCOMPARE(schedule.days(), (QList<int>{1, 3}));
    QCOMPARE(schedule.station().stationName(), QStringLiteral("Example FM"));
    // Days count from 1 for Monday, so 1 and 3 give "Mon,Wed"; frequency 3 gives "Weekly".
    QCOMPARE(schedule.frequencyText(), QStringLiteral("Weekly Mon,Wed"));

    // Written again: the same elements in the same order.
    QStringList names;
    QXmlStreamReader reader(scheduleXml(schedule));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            names << reader.name().toString();
    }
    // The first 16 start elements are the schedule, its 12 plain values, the days list and its two
    // entries. Comparing the list in order also catches an element that moved, which a check by
    // name would miss.
    QCOMPARE(names.mid(0, 16),
             (QStringList{"schedule", "id", "externalname", "startDate", "startTime", "duration", "frequency",
                          "startRecording", "muteVolume", "rectype", "splitmins", "fileprefix", "endaction",
                          "days", "day", "day"}));
    // Index 16 follows directly after the second day, so the station comes after all the
    // schedule's own values. What the station writes inside itself is not checked here.
    QCOMPARE(names.at(16), QStringLiteral("Preset"));
}

void TestScheduleRecord::daysAreAppended()
{
    // Reading adds to the days already in the record and does not replace them: 5 is kept, then 1,
    // 0 and 3 follow. The entry "x" is not a number and becomes 0 instead of being dropped. To get
    // just the stored days, read into a new record.
    Schedule schedule;
    schedule.setDays({5});
    readSchedule("<schedule><days><day>1</day><day>x</day><day>3</day></days></schedule>", schedule);
    QCOMPARE(schedule.days(), (QList<int>{5, 1, 0, 3}));
}

void TestScheduleRecord::frequencyTexts_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("weekly with days") << 3 << QList<int>{1, 3} << "Weekly Mon,Wed";
    // 7 is Sunday and 2 is Tuesday. The text keeps the order of the list, so it does not start
    // with the earlier weekday.
    QTest::newRow("weekly in the order added") << 3 << QList<int>{7, 2} << "Weekly Sun,Tue";
    // Without days the text ends after the word, with no trailing blank.
    QTest::newRow("weekly without days") << 3 << QList<int>{} << "Weekly";
    // Days left over in the record must not show when the frequency is not weekly.
    QTest::newRow("daily with days") << 2 << QList<int>{1} << "Daily";
    QTest::newRow("one time") << 1 << QList<int>{} << "One time";
    QTest::newRow("unset") << 0 << QList<int>{} << "";
}

void TestScheduleRecord::frequencyTexts()
{
    QFETCH(int, frequency);
    QFETCH(QList<int>, days);
    Schedule schedule;
    schedule.setFrequency(frequency);
    schedule.setDays(days);
    QTEST(schedule.frequencyText(), "text");
}

void TestScheduleRecord::durationTexts_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    // Each part with its unit: two minutes never read as two hours.
    QTest::newRow("no limit") << 0 << "until stopped";
    // 120 seconds are 2 minutes and 0 seconds: a part that is zero is left out together with its
    // unit.
    QTest::newRow("two minutes") << 120 << "2 min";
    // 3599 is 59 * 60 + 59, the last value before an hours part appears.
    QTest::newRow("59:59") << 3599 << "59 min 59 s";
    QTest::newRow("one hour") << 3600 << "1 h";
    QTest::newRow("an hour and a half") << 5400 << "1 h 30 min";
    // 3605 is one hour, no minutes and 5 seconds. The empty middle part is dropped, and the unit
    // on the 5 keeps it from reading as minutes.
    QTest::newRow("a few seconds past") << 3605 << "1 h 5 s";
}

void TestScheduleRecord::durationTexts()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    Schedule schedule;
    schedule.setDuration(seconds);
    // The duration text is checked through the summary. The row is compared up to its closing
    // tags, so "1 h" would not match a row that goes on with "5 s".
    QVERIFY2(schedule.toHtml().contains(summaryRow(QStringLiteral("Duration"), text)),
             qPrintable(schedule.toHtml()));
}

void TestScheduleRecord::summaryRows()
{
    // 21 December 2026 is a Monday, which the summary's date text must show.
    Schedule schedule = makeSchedule(Schedule::OneTime, QDate(2026, 12, 21), QTime(8, 0),
                                     scheduledStation(QStringLiteral("S"), QStringLiteral("S")));
    schedule.setFilePrefix(QStringLiteral("<b>Morning</b>"));
    schedule.setEndAction(Schedule::Sleep);
    schedule.setRecordType(Schedule::NoSplitting);
    const QString html = schedule.toHtml();
    QVERIFY(html.startsWith(QStringLiteral("<table class=\"clsTableTT\">")));
    QVERIFY(html.endsWith(QStringLiteral("</table>")));
    // In this row the label is the frequency text and the value is the start date and time.
    QVERIFY2(html.contains(summaryRow(QStringLiteral("One time"), QStringLiteral("Mon Dec 21 2026 @ 8:00 AM"))),
             qPrintable(html));
    QVERIFY(html.contains(summaryRow(QStringLiteral("Recording"), QStringLiteral("On"))));
    QVERIFY(html.contains(summaryRow(QStringLiteral("Recording Mode"), QStringLiteral("No splitting"))));
    QVERIFY(html.contains(summaryRow(QStringLiteral("Auto Start"), QStringLiteral("No"))));
    // The summary has its own wording for an end action: the same value is stored as plain "Sleep"
    // in the XML.
    QVERIFY(html.contains(summaryRow(QStringLiteral("End Action"), QStringLiteral("Sleep Computer"))));
    // The user's prefix is text, not markup.
    QVERIFY(html.contains(summaryRow(QStringLiteral("File Prefix"),
                                     QStringLiteral("&lt;b&gt;Morning&lt;/b&gt;"))));
}

void TestScheduleRecord::startInFuture_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("future");
    QTest::newRow("today a minute ago") << QDate(2026, 12, 21) << QTime(7, 59) << false;
    QTest::newRow("today in a minute") << QDate(2026, 12, 21) << QTime(8, 1) << true;
    // 7:59 is earlier in the day than the clock's 8:00, so a comparison of times alone would say
    // false. The next row is the reverse: 9:00 is later in the day, but the date has passed.
    QTest::newRow("tomorrow, same time") << QDate(2026, 12, 22) << QTime(7, 59) << true;
    QTest::newRow("yesterday") << QDate(2026, 12, 20) << QTime(9, 0) << false;
}

void TestScheduleRecord::startInFuture()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    // Fixes the present moment at 8:00 on 21 December 2026 while the object lives, so the rows
    // give the same result on whatever day the test runs. It has to exist before isStartInFuture()
    // is called.
    QT_EXT::ScopedClock clock(QDateTime(QDate(2026, 12, 21), QTime(8, 0)));
    Schedule schedule;
    schedule.setStartDate(date);
    schedule.setStartTime(time);
    QTEST(schedule.isStartInFuture(), "future");
}

void TestScheduleRecord::prefixIsSafeForFileNames_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("fileNamePrefix");
    QTest::newRow("plain") << "Morning" << "Morning_";
    // The underscore that sets the prefix off from the rest of the name is added when there is a
    // prefix; an empty one stays empty.
    QTest::newRow("none") << "" << "";
    // Each slash becomes a dash while the dots stay, so the result is one name and no longer a
    // path.
    QTest::newRow("a path") << "../../etc/x" << "..-..-etc-x_";
    // Characters are replaced one for one: the question mark and the quote side by side give two
    // dashes, not one.
    QTest::newRow("reserved characters") << "a:b*c?\"d|" << "a-b-c--d-_";
}

void TestScheduleRecord::prefixIsSafeForFileNames()
{
    QFETCH(QString, prefix);
    Schedule schedule;
    schedule.setFilePrefix(prefix);
    QTEST(schedule.fileNamePrefix(), "fileNamePrefix");
    // What the user typed is kept as typed.
    QCOMPARE(schedule.filePrefix(), prefix);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestScheduleRecord)
#include "tst_schedulerecord.moc"
