/*
 * Qt Test cases that hold the JSON reader, the JSON writer, the flat-object reader and the two
 * HTML entity functions to exact results, including how the reader treats malformed text. Methods
 * ending in _data fill tables, and Qt Test runs the method of the same name without that ending
 * once per row. Reader and writer are largely checked through each other: text is parsed and
 * written again, or a map is written and parsed back. The flat reader is measured against the map
 * that parseJson makes. The cases share no state, so their order does not matter.
 */
#include "jsonvariant.h"

#include <QtTest>

#include <limits>

using namespace QT_EXT;

class TestJsonVariant : public QObject
{
    Q_OBJECT

private slots:
    void readsValues()
    {
        bool ok = false;
        const QVariant v = parseJson("{\"b\":1,\"a\":[true,null,\"x\\u0041\"]}", &ok);
        QVERIFY(ok);
        const QVariantMap map = v.toMap();
        // QVariantMap sorts by key, so b before a in the text comes back as a, b.
        QCOMPARE(map.keys(), (QStringList{"a", "b"}));
        QCOMPARE(map.value("b").userType(), int(QMetaType::QString)); // numbers stay text
        QCOMPARE(map.value("b").toString(), QString("1"));
        const QVariantList a = map.value("a").toList();
        QCOMPARE(a.size(), 3);
        QCOMPARE(a.at(0), QVariant(true));
        // A JSON null becomes an invalid QVariant but still takes its place in the list, hence the
        // size of 3.
        QVERIFY(!a.at(1).isValid());
        QCOMPARE(a.at(2).toString(), QString("xA"));
    }

    void leniencyAndFailures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rewritten"); // toJson of what was read
        QTest::addColumn<bool>("ok");
        QTest::newRow("stray commas in object") << "{,\"a\":1,,}" << "{\"a\":\"1\"}" << true;
        QTest::newRow("stray commas in array") << "[1,,2,]" << "[\"1\",\"2\"]" << true;
        QTest::newRow("repeated key keeps last") << "{\"a\":1,\"a\":2}" << "{\"a\":\"2\"}" << true;
        QTest::newRow("white space") << " \r\n\t[ true ,\tfalse ]" << "[true,false]" << true;
        // A failed object yields an empty map instead of the members read so far, so a caller who
        // ignores the flag gets no half-read data.
        QTest::newRow("object without close") << "{\"a\":1" << "{}" << false;
        QTest::newRow("array with broken string") << "[1,\"x" << "[]" << false;
        // The broken word tru sits two containers deep. The failure travels outward and empties
        // the outer map too, so the result is {} and not {"a":[]}.
        QTest::newRow("failure empties every container") << "{\"a\":[1,{\"b\":tru}]}" << "{}" << false;
        QTest::newRow("missing colon") << "{\"a\" 1}" << "{}" << false;
        QTest::newRow("empty text") << "" << "null" << false;
        QTest::newRow("trailing text ignored") << "\"s\" and more" << "\"s\"" << true;
        QTest::newRow("word without check") << "trueX" << "true" << true;
        QTest::newRow("upper-case word") << "True" << "null" << false;
        QTest::newRow("plus is no number") << "+1" << "null" << false;
        QTest::newRow("number text unchecked") << "[-12.5e3,1-2]" << "[\"-12.5e3\",\"1-2\"]" << true;
        QTest::newRow("unknown escape dropped") << "\"a\\qb\"" << "\"ab\"" << true;
        QTest::newRow("escapes") << "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"" << "\"\\u0022\\u005C/\\u0008\\u000C\\u000A\\u000D\\u0009\"" << true;
        QTest::newRow("unicode escape") << "\"\\u00e9\"" << QString::fromUtf8("\"é\"") << true;
        // Text that ends before four digits is a failure, whereas four characters that are not hex
        // count as code 0 and the read succeeds, as the next row shows.
        QTest::newRow("short unicode escape") << "\"\\u12" << "null" << false;
        QTest::newRow("non-hex unicode escape") << "[\"\\uzzzz\"]" << "[\"\\u0000\"]" << true;
        QTest::newRow("surrogate pair") << "\"\\ud83c\\udfb5\"" << QString::fromUtf8("\"🎵\"") << true;
        QTest::newRow("backslash at end") << "\"a\\" << "null" << false;
        // The 1 opens the key in place of a quote and is dropped, so the key is a.
        QTest::newRow("key opened by any token") << "{1a\":2}" << "{\"a\":\"2\"}" << true;
        QTest::newRow("key opened by no token") << "{'a\":1}" << "{}" << false;
        // Without a depth limit, a reader that recurses per bracket could exhaust the stack on
        // 100000 of them.
        QTest::newRow("deep nesting refused") << QString(100000, '[') << "[]" << false;
    }
    void leniencyAndFailures()
    {
        QFETCH(QString, text);
        QFETCH(QString, rewritten);
        QFETCH(bool, ok);
        // Starts as the opposite of the expected flag, so a parseJson that never wrote to it would
        // fail the last comparison.
        bool read = !ok;
        QCOMPARE(toJson(parseJson(text, &read)), rewritten);
        QCOMPARE(read, ok);
    }

    void nullTextIsInvalid()
    {
        QVERIFY(!parseJson(QString()).isValid());
        // A failed container is empty but keeps its type, unlike null text, which gives an invalid
        // value.
        QCOMPARE(parseJson("{\"a\":1").userType(), int(QMetaType::QVariantMap));
        QCOMPARE(parseJson("[1,\"x").userType(), int(QMetaType::QVariantList));
    }

    // Where the flat reader answers, its members give what parseJson's map
    // gives; where it declines, the text needs parseJson.
    void flatObjectReadsAsParseJsonDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("flat");
        QTest::newRow("members of every kind") << " {\"a\":\"b\\\"c\",, \"n\" : -1.5e3,\"t\":true,\"f\":false,\"z\":null} tail" << true;
        // The member list may hold k twice. Inserting in order into a QMap lets the last value
        // win, as parseJson does.
        QTest::newRow("a key twice") << "{\"k\":\"1\",\"k\":\"2\"}" << true;
        QTest::newRow("empty object") << "{}" << true;
        QTest::newRow("no object") << "[1]" << false;
        QTest::newRow("plain text") << "words" << false;
        QTest::newRow("array value") << "{\"a\":[1]}" << false;
        QTest::newRow("object value") << "{\"a\":{}}" << false;
        // Keys are handed out as references into a string, and the decoded key ab does not stand
        // in this text as such.
        QTest::newRow("escaped key") << "{\"a\\u0062\":1}" << false;
        QTest::newRow("unterminated") << "{\"a\":\"x" << false;
        QTest::newRow("no colon") << "{\"a\" 1}" << false;
    }

    void flatObjectReadsAsParseJsonDoes()
    {
        QFETCH(QString, text);
        QFETCH(bool, flat);
        // The QStringRef keys do not own their characters, so the string they refer to has to
        // outlive this list.
        QVector<QPair<QStringRef, QString>> members;
        QCOMPARE(readFlatJsonObject(text, &members), flat);
        if (!flat)
            return;
        QMap<QString, QString> read;
        for (const auto &member : qAsConst(members))
            read.insert(member.first.toString(), member.second);
        const QVariantMap parsed = parseJson(text).toMap();
        QCOMPARE(read.keys(), parsed.keys());
        for (auto it = parsed.constBegin(); it != parsed.constEnd(); ++it) {
            QCOMPARE(read.value(it.key()), it.value().toString());
            // QString treats null and empty as equal, so the previous check cannot tell a JSON
            // null from "". This one can.
            QCOMPARE(read.value(it.key()).isNull(), it.value().toString().isNull());
        }
    }

    void writes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("json");
        QVariantMap map;
        map["b"] = 2;
        map["a"] = "x\"y";
        QTest::newRow("map in key order") << QVariant(map) << "{\"a\":\"x\\u0022y\",\"b\":2}";
        QTest::newRow("empty list") << QVariant(QVariantList()) << "[]";
        QTest::newRow("empty map") << QVariant(QVariantMap()) << "{}";
        QTest::newRow("null string") << QVariant(QString()) << "null";
        QTest::newRow("empty string") << QVariant(QString("")) << "\"\"";
        QTest::newRow("invalid") << QVariant() << "null";
        QTest::newRow("bools") << QVariant(QVariantList{true, false}) << "[true,false]";
        QTest::newRow("double 0.1") << QVariant(0.1) << "0.1";
        QTest::newRow("double 5") << QVariant(5.0) << "5";
        QTest::newRow("not finite") << QVariant(std::numeric_limits<double>::infinity()) << "null";
        QTest::newRow("int") << QVariant(-42) << "-42";
        // One past 2^53 in size: a detour through double would end in 992 instead of 993.
        QTest::newRow("64-bit") << QVariant(qint64(-9007199254740993LL)) << "-9007199254740993";
        QTest::newRow("unsigned 64-bit") << QVariant(quint64(18446744073709551615ULL)) << "18446744073709551615";
        QTest::newRow("unsigned") << QVariant(4000000000u) << "4000000000";
        QTest::newRow("string list") << QVariant(QStringList{"a\"b", "c"}) << "[\"a\\u0022b\",\"c\"]";
        QTest::newRow("keys escaped") << QVariant(QVariantMap{{"k\"\n", 1}}) << "{\"k\\u0022\\u000A\":1}";
        QTest::newRow("control characters") << QVariant(QString("\x01\x1f'\\/")) << "\"\\u0001\\u001F\\u0027\\u005C/\"";
        QTest::newRow("non-ASCII unchanged") << QVariant(QString::fromUtf8("é")) << QString::fromUtf8("\"é\"");
        // A value with no JSON form is written as null, not skipped, so later elements keep their
        // index.
        QTest::newRow("no JSON form") << QVariant(QVariantList{QByteArray("x"), 1}) << "[null,1]";
        // One entry is enough, and needed: QHash has no fixed order, so two keys would make the
        // expected text uncertain.
        QVariantHash hash;
        hash["only"] = QVariantList{1, "two"};
        QTest::newRow("hash") << QVariant(hash) << "{\"only\":[1,\"two\"]}";
    }
    void writes()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, json);
        QCOMPARE(toJson(value), json);
    }

    void roundTrip()
    {
        // What the writer puts out, the reader gets back: numbers as their text.
        const double values[] = {0.1, 1.0 / 3, 3.14159265358979, 1e300, -2.5e-7, 123456789.123456789};
        for (double d : values) {
            const QString text = toJson(d);
            // QCOMPARE compares doubles with a relative tolerance of about 1e-12, so this demands
            // close agreement, not identical bits.
            QCOMPARE(parseJson(text).toString().toDouble(), d);
        }
        QVariantMap map;
        map["name"] = QString::fromUtf8("Radio \"Ünö\"\n\t\\ / 'x'");
        map["big"] = qint64(1) << 62;
        map["list"] = QVariantList{QString("a,b"), true, QVariant()};
        map["key \"quoted\""] = 1;
        const QVariantMap back = parseJson(toJson(map)).toMap();
        QCOMPARE(back.keys(), map.keys());
        QCOMPARE(back.value("name").toString(), map.value("name").toString());
        QCOMPARE(back.value("big").toString().toLongLong(), qint64(1) << 62);
        QCOMPARE(back.value("list").toList().size(), 3);
        QVERIFY(!back.value("list").toList().at(2).isValid());
    }

    void htmlEntities()
    {
        QString s = "it's <a & \"b\">";
        htmlEscape(s);
        QCOMPARE(s, QString("it&#39;s &lt;a &amp; &quot;b&quot;&gt;"));
        htmlUnescape(s);
        QCOMPARE(s, QString("it's <a & \"b\">"));
        // Ampersands are resolved before the other entities: &amp;lt; turns into &lt; and then
        // into <. &apos; is understood as well, though the writer puts out &#39;.
        s = "&amp;lt;&apos;";
        htmlUnescape(s);
        QCOMPARE(s, QString("<'"));
    }
};

QTEST_GUILESS_MAIN(TestJsonVariant)
#include "tst_jsonvariant.moc"
