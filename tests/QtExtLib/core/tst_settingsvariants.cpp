// A settings file is looked at before the settings reader opens it: a
// "@Variant(" value whose type's reader would make room for a count it reads
// from the file (lists, vectors, polygons, the program's own types) is taken
// out, the other values stay, and the file as it was is kept beside it.
#include "settingsvariants.h"

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text the settings reader itself writes for a value.
QByteArray writtenAs(const QVariant &value)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("value.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("key"), value);
    }
    for (const QByteArray &line : readFile(path).split('\n')) {
        if (line.startsWith("key="))
            return line.mid(4);
    }
    return QByteArray();
}

} // namespace

class TestSettingsVariants : public QObject
{
    Q_OBJECT

private slots:
    void unboundedValuesAreTakenOut_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("kept");
        // A list whose count says four billion entries.
        const QByteArray hugeList = "\\0\\0\\0\\t\\xff\\xff\\xff\\xff)";
        QTest::newRow("plain text") << QByteArray("Radio Paradise") << true;
        QTest::newRow("a colour as written") << writtenAs(QColor(10, 20, 30)) << true;
        QTest::newRow("a time as written") << writtenAs(QDateTime(QDate(2020, 5, 6), QTime(7, 8))) << true;
        QTest::newRow("a byte array as written") << writtenAs(QByteArray("\x01\x02\xff", 3)) << true;
        // A list of plain values and colours is written item by item.
        QTest::newRow("a list as written") << writtenAs(QVariantList{1, QColor(Qt::red)}) << true;
        // A map's values are variants of any type.
        QTest::newRow("a map as written") << writtenAs(QVariantMap{{QStringLiteral("a"), 1}}) << false;
        QTest::newRow("a list of four billion") << "@Variant(" + hugeList << false;
        QTest::newRow("a polygon") << QByteArray("@Variant(\\0\\0\\0G\\0\\xff\\xff\\xff\\xff)") << false;
        QTest::newRow("a type of the program's own")
            << QByteArray("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x6Thing\\0\\0\\0\\0\\x1)") << false;
        QTest::newRow("quoted") << "\"@Variant(" + hugeList + "\"" << false;
        QTest::newRow("second item of a list") << "one, @Variant(" + hugeList << false;
        QTest::newRow("the marker spelt with an escape") << "@Vari\\x61nt(" + hugeList << false;
        QTest::newRow("cut before its type") << QByteArray("@Variant(\\0\\0)") << false;
        QTest::newRow("an escaped at sign is plain text") << "@@Variant(" + hugeList << true;
        QTest::newRow("the marker inside a text") << "text @Variant(" + hugeList << true;
        QTest::newRow("no closing bracket") << QByteArray("@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff") << true;
    }

    void unboundedValuesAreTakenOut()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Ondavia.ini"));
        const QByteArray original = "[General]\nbefore=1\nkey=" + value + "\nafter=2\n\n[Other]\nlast=3\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(original);
        }
        QVERIFY(QT_EXT::removeUnboundedVariants(path));
        QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("before")).toInt(), 1);
        QCOMPARE(settings.value(QStringLiteral("after")).toInt(), 2);
        QCOMPARE(settings.value(QStringLiteral("Other/last")).toInt(), 3);
        QCOMPARE(settings.contains(QStringLiteral("key")), kept);
        if (kept) {
            QCOMPARE(readFile(path), original);
            QVERIFY(!QFile::exists(path + QStringLiteral(".damaged")));
        } else {
            QCOMPARE(readFile(path + QStringLiteral(".damaged")), original);
        }
    }

    // Every value the reader refuses goes, whatever its section; a file of
    // lines that continue or hold a comment is read as the settings reader
    // reads it.
    void linesAsTheReaderReadsThem()
    {
        const QByteArray hugeList = "@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)";
        const QByteArray text = "; " + hugeList + " in a comment\n[General]\nkept=\"a\nb\"\n" + "gone=" + hugeList
            + "\r\n[Other]\nalso=x, " + hugeList + "\nlast=1";
        const auto refused = QT_EXT::refusedVariantLines(text, [](const QT_EXT::SettingsVariantHead &) { return false; });
        QStringList lines;
        for (const auto &range : refused)
            lines << QString::fromLatin1(text.mid(range.first, range.second - range.first));
        QCOMPARE(lines, (QStringList{QString::fromLatin1("gone=" + hugeList + "\r\n"),
                                     QString::fromLatin1("also=x, " + hugeList + "\n")}));
    }

    // The head as the filter sees it: the type, and the name of a type of
    // the program's own.
    void headNamesTheType()
    {
        QList<QT_EXT::SettingsVariantHead> heads;
        const auto record = [&heads](const QT_EXT::SettingsVariantHead &head) {
            heads << head;
            return true;
        };
        QT_EXT::refusedVariantLines("[General]\na=" + writtenAs(QColor(Qt::blue))
                                        + "\nb=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16QList<QNetworkCookie>\\0\\0\\0\\0\\0)\n",
                                    record);
        QCOMPARE(heads.size(), 2);
        QCOMPARE(heads.at(0).type, int(QMetaType::QColor));
        QCOMPARE(heads.at(1).type, int(QMetaType::User));
        QCOMPARE(heads.at(1).typeName, QByteArray("QList<QNetworkCookie>"));
    }

    void unreadableOrCleanFileIsLeftAlone()
    {
        QTemporaryDir dir;
        QVERIFY(QT_EXT::removeUnboundedVariants(dir.filePath(QStringLiteral("missing.ini"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.ini"))));
    }
};

QTEST_MAIN(TestSettingsVariants)
#include "tst_settingsvariants.moc"
