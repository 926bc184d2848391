/*
 * Keeps one planned recording, describes it as text or an HTML table, and stores it as XML.
 * writeXml writes the fields as sibling elements without an enclosing one, while readToXml reads
 * the same names until the end tag of "schedule", so the caller has to supply that element.
 * Elements that are absent leave their fields alone and days are appended, so reading needs a new
 * or cleared object. The day list is shared by frequencyText, writeXml and readDays.
 */
#include "schedule.h"
#include "logcategories.h"

#include "environment.h"
#include "settings/appsettings.h"
#include "stringhash.h"
#include "services/systemshutdown.h"

#include <QDebug>
#include <QLocale>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Surrounding blanks are allowed, but anything else that is not a number, or does not fit an int,
// gives 0: " 15 " is 15 and "15 min" is 0.
int decimal(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// readToXml compares with exactly "true", so these words must not be translated.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void textElement(QXmlStreamWriter &writer, const char *name, const QString &text)
{
    writer.writeTextElement(QLatin1String(name), text);
}

} // namespace

Schedule::Schedule() = default;

void Schedule::clear()
{
    m_startDate = QDate();
    m_startTime = QTime();
    m_endAction = 0;
    m_duration = 0;
    m_recordType = 0;
    m_splitMinutes = 0;
    m_frequency = 0;
    m_days.clear();
    m_station.clear();
    m_id = 0;
    // Unlike the other flags this one resets to true, so a stored schedule without a
    // startRecording element still records.
    m_startRecording = true;
    m_autoStart = false;
    m_mute = false;
    m_externalName.clear();
    m_filePrefix.clear();
    // Neither of these two is stored by writeXml.
    m_fired = false;
    m_firedDate = QDate();
}

void Schedule::makeId()
{
    // "Mon Dec 14 16:12:16 2026", always in English.
    const QLocale c = QLocale::c();
    // The text is exact to the second, so two ids made within the same second are equal.
    const QDateTime now = QT_EXT::clock();
    const QString text = c.toString(now, QStringLiteral("ddd MMM d hh:mm:ss yyyy"));
    m_id = hashString(text);
}

bool Schedule::isStartInFuture() const
{
    // The clock is read once, so that date and time belong to the same moment even around
    // midnight.
    const QDateTime now = QT_EXT::clock();
    const QDate today = now.date();
    // A null date, as left by clear(), sorts before any real date and so gives false. The
    // frequency is not considered, just the stored start.
    if (m_startDate < today)
        return false;
    // A start at 14:00 today still counts as future at exactly 14:00:00 and no longer at 14:00:01.
    if (m_startDate == today && m_startTime < now.time())
        return false;
    return true;
}

QString Schedule::fileNamePrefix() const
{
    QString prefix = m_filePrefix.trimmed();
    // A blank prefix gives no underscore either. " news " becomes "news_", provided validFileName
    // has nothing to change in it.
    if (prefix.isEmpty())
        return QString();
    validFileName(prefix);
    return prefix + QLatin1Char('_');
}

QString Schedule::frequencyText() const
{
    switch (m_frequency) {
    case OneTime:
        return tr("One time");
    case Daily:
        return tr("Daily");
    case Weekly: {
        QString text = tr("Weekly");
        if (!m_days.isEmpty()) {
            const QLocale locale = QLocale::system();
            QStringList names;
            // Days are numbered as in QLocale, 1 for Monday to 7 for Sunday. Days 1 and 3 give
            // "Weekly Mon,Wed" on an English system.
            for (const int day : m_days)
                names << locale.dayName(day, QLocale::ShortFormat);
            text += QLatin1Char(' ') + names.join(QLatin1Char(','));
        }
        return text;
    }
    // readToXml accepts any number as frequency, so an unknown one can arrive here.
    default:
        return QString();
    }
}

QString Schedule::yesNoText(bool yes)
{
    return yes ? tr("Yes") : tr("No");
}

QString Schedule::recordingText() const
{
    return m_startRecording ? tr("On") : tr("Off");
}

QString Schedule::durationText(int seconds)
{
    // Each part with its unit: "02:00" would read as two hours as well as
    // two minutes.
    if (seconds <= 0)
        return tr("until stopped");
    // Parts that are zero are left out: 3725 seconds give "1 h 2 min 5 s" and 7200 give "2 h".
    // Hours are not carried into days, so 90000 gives "25 h".
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int secs = seconds % 60;
    QStringList parts;
    if (hours > 0)
        parts << tr("%1 h").arg(hours);
    if (minutes > 0)
        parts << tr("%1 min").arg(minutes);
    if (secs > 0)
        parts << tr("%1 s").arg(secs);
    return parts.join(QLatin1Char(' '));
}

QString Schedule::toHtml() const
{
    const QLocale locale = QLocale::system();
    // Label and value are both escaped, as the file prefix is free text. Passing them to one arg()
    // call keeps a "%1" inside a value from being replaced.
    const auto row = [](const QString &label, const QString &value) {
        return QStringLiteral("<tr><td>%1</td><td><b>%2</b></td></tr>")
                .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    };
    const QString when = locale.toString(m_startDate, QStringLiteral("ddd MMM d yyyy"))
            + QStringLiteral(" @ ") + locale.toString(m_startTime, QStringLiteral("h:mm AP"));
    QString html = QStringLiteral("<table class=\"clsTableTT\">");
    html += row(frequencyText(), when);
    html += row(tr("Duration"), durationText(m_duration));
    html += row(tr("Recording"), recordingText());
    // Any record type other than SplitSongs is shown as not splitting.
    html += row(tr("Recording Mode"), m_recordType == SplitSongs ? tr("Split songs") : tr("No splitting"));
    html += row(tr("Auto Start"), yesNoText(m_autoStart));
    html += row(tr("Mute volume"), yesNoText(m_mute));
    html += row(tr("File Prefix"), m_filePrefix);
    html += row(tr("End Action"), SystemShutdown::actionMenuText(m_endAction));
    html += QStringLiteral("</table>");
    return html;
}

void Schedule::writeXml(QXmlStreamWriter &writer) const
{
    textElement(writer, "id", QString::number(m_id));
    textElement(writer, "externalname", m_externalName);
    textElement(writer, "startDate", m_startDate.toString(QStringLiteral("dd-MM-yyyy")));
    // Seconds are not stored: 14:30:45 is read back as 14:30:00.
    textElement(writer, "startTime", m_startTime.toString(QStringLiteral("hh:mm")));
    textElement(writer, "duration", QString::number(m_duration));
    textElement(writer, "frequency", QString::number(m_frequency));
    textElement(writer, "startRecording", boolText(m_startRecording));
    textElement(writer, "muteVolume", boolText(m_mute));
    textElement(writer, "rectype", QString::number(m_recordType));
    textElement(writer, "splitmins", QString::number(m_splitMinutes));
    textElement(writer, "fileprefix", m_filePrefix);
    // The end action is stored by name, while frequency and record type are stored as numbers;
    // readToXml must follow the same choice.
    textElement(writer, "endaction", SystemShutdown::actionName(m_endAction));
    writer.writeStartElement(QStringLiteral("days"));
    for (const int day : m_days)
        textElement(writer, "day", QString::number(day));
    writer.writeEndElement();
    // The station is written from a copy, so nothing done while writing can reach m_station, which
    // this const method must leave as it is.
    Preset station = m_station;
    station.writeXml(writer);
}

void Schedule::readToXml(QXmlStreamReader &reader)
{
    // The loop also ends on malformed XML or a missing end tag. The fields read until then keep
    // their new values and no error is returned.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("schedule"))
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString();
        qCDebug(lcSchedules) << "Schedule::readToXml elem_name " << name;
        if (name == QLatin1String("id")) {
            bool ok = false;
            // Ids use the full unsigned 32 bits, so decimal() would not do: 3000000000 is a valid
            // id but does not fit an int.
            const quint32 id = reader.readElementText().trimmed().toUInt(&ok);
            m_id = ok ? id : 0;
        } else if (name == QLatin1String("startDate")) {
            m_startDate = QDate::fromString(reader.readElementText().trimmed(), QStringLiteral("dd-MM-yyyy"));
        } else if (name == QLatin1String("startTime")) {
            m_startTime = QTime::fromString(reader.readElementText().trimmed(), QStringLiteral("hh:mm"));
        } else if (name == QLatin1String("duration")) {
            m_duration = decimal(reader.readElementText());
        } else if (name == QLatin1String("frequency")) {
            m_frequency = decimal(reader.readElementText());
        } else if (name == QLatin1String("rectype")) {
            m_recordType = decimal(reader.readElementText());
        } else if (name == QLatin1String("splitmins")) {
            m_splitMinutes = decimal(reader.readElementText());
        } else if (name == QLatin1String("endaction")) {
            m_endAction = SystemShutdown::actionFromName(reader.readElementText());
        } else if (name == QLatin1String("externalname")) {
            m_externalName = reader.readElementText();
            // Auto start has no element of its own in the XML; it follows from a name being
            // present. An empty name leaves the flag as it was.
            if (!m_externalName.isEmpty())
                m_autoStart = true;
        } else if (name == QLatin1String("fileprefix")) {
            m_filePrefix = reader.readElementText();
        } else if (name == QLatin1String("startRecording")) {
            // Compared without trimming or ignoring case, so "True" counts as false.
            m_startRecording = reader.readElementText() == QLatin1String("true");
        } else if (name == QLatin1String("muteVolume")) {
            m_mute = reader.readElementText() == QLatin1String("true");
        } else if (name == QLatin1String("days")) {
            readDays(reader);
        } else if (name == QLatin1String("Preset") || name == QLatin1String("Stream")) {
            // The station's reader takes the start tag; its children and the
            // end tags pass through this loop.
            m_station.readXml(reader);
        } else {
            // Skips the unknown element together with its children, so that a nested name is not
            // taken for a field of the schedule.
            reader.skipCurrentElement();
        }
    }
}

// Called with the start tag of "days" already read, and returns once its end tag is consumed, so
// the caller's loop goes on behind it. Days are added in file order, duplicates included, and text
// that is not a number adds 0.
void Schedule::readDays(QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("days"))
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString();
        qCDebug(lcSchedules) << "Schedule::readDays elem_name " << name;
        if (name == QLatin1String("day"))
            m_days.append(decimal(reader.readElementText()));
        else
            reader.skipCurrentElement();
    }
}
