/*
 * Drives the text scanner through its operations and checks both what they return and where they
 * leave the cursor. Most cases are rows of one table: cursorRules_data lists them, and cursorRules
 * builds a fresh scanner for each row, places the cursor, lets run turn the operation name into a
 * call, then compares result, cursor and text. Behaviour that needs several calls in a row, such
 * as marks, copying and a scraping loop, has its own test functions. The entity, encoding and
 * naming helpers are checked without a table cursor.
 */
#include "qtextparse.h"

#include <QtTest>

using QT_EXT::QtTextParse;

// Every scraper relies on where the cursor stands after each call, so the
// cursor rules are checked as one table: text, start position, operation with
// its arguments, the result and the cursor afterwards.
namespace {

// Turns every kind of result into a string so that one column can hold them all. Operations that
// return nothing give a null QString, which compares equal to the empty result in the table.
QString run(QtTextParse &p, const QString &op, const QStringList &a)
{
    // QStringList::value gives an empty string for an index past the end, so a row may leave out
    // trailing arguments; a flag left out reads as false.
    const auto arg = [&a](int i) { return a.value(i); };
    const auto flag = [&a](int i) { return a.value(i) == QLatin1String("1"); };
    // An empty argument becomes a null QChar, because at(0) must not be called on an empty string.
    const auto ch = [&a](int i) { return a.value(i).isEmpty() ? QChar() : a.value(i).at(0); };
    const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    if (op == "setPos") { p.setPos(arg(0).toUInt()); return {}; }
    if (op == "toEnd") { p.toEnd(); return {}; }
    if (op == "next") { p.next(); return {}; }
    if (op == "prev") { p.prev(); return {}; }
    if (op == "advance") { p.advance(arg(0).toInt()); return {}; }
    if (op == "retreat") { p.retreat(arg(0).toInt()); return {}; }
    if (op == "nextPos") return QString::number(p.nextPos());
    if (op == "posThenNext") return QString::number(p.posThenNext());
    if (op == "prevPos") return QString::number(p.prevPos());
    if (op == "posThenPrev") return QString::number(p.posThenPrev());
    if (op == "atEnd") return b(p.atEnd());
    // The null character would be invisible in a failure report, so it is spelled out as NUL.
    if (op == "currentChar") return p.currentChar().isNull() ? QStringLiteral("NUL") : QString(p.currentChar());
    if (op == "isAt") return b(p.isAt(arg(0), flag(1)));
    if (op == "isAtLink") return b(p.isAtLink());
    if (op == "isOneOf") return b(p.isOneOf(arg(0)));
    if (op == "isBlank") return b(p.isBlank());
    if (op == "startsWith") return b(p.startsWith(arg(0), flag(1)));
    if (op == "contains") return b(p.contains(arg(0), flag(1)));
    if (op == "containsAhead") return b(p.containsAhead(arg(0)));
    if (op == "containsAnyOf") return b(p.containsAnyOf(arg(0)));
    if (op == "hasLetterAhead") return b(p.hasLetterAhead());
    if (op == "hasDigitAhead") return b(p.hasDigitAhead());
    if (op == "isCharAhead") return b(p.isCharAhead(ch(0), flag(1)));
    if (op == "indexOf") return QString::number(p.indexOf(arg(0)));
    // The word back is looked for anywhere in the list, not at a fixed index, and forward is the
    // default. Index 1 stays reserved for the case flag, which is why backward rows carry a filler
    // before back.
    if (op == "find") { p.find(arg(0), !a.contains("back"), flag(1)); return {}; }
    if (op == "skipString") { p.skipString(arg(0), !a.contains("back")); return {}; }
    if (op == "skipPast") { p.skipPast(arg(0), !a.contains("back")); return {}; }
    if (op == "seekChar") { p.seekChar(ch(0), !a.contains("back")); return {}; }
    if (op == "skipChar") { p.skipChar(ch(0), !a.contains("back")); return {}; }
    if (op == "seekPastChar") { p.seekPastChar(ch(0), !a.contains("back")); return {}; }
    if (op == "seekAnyOf") { p.seekAnyOf(arg(0), !a.contains("back")); return {}; }
    if (op == "skipAnyOf") { p.skipAnyOf(arg(0), !a.contains("back")); return {}; }
    if (op == "skipBlanks") { p.skipBlanks(!a.contains("back")); return {}; }
    if (op == "seekBlank") { p.seekBlank(!a.contains("back")); return {}; }
    if (op == "skipLower") { p.skipLower(!a.contains("back")); return {}; }
    if (op == "skipUpper") { p.skipUpper(!a.contains("back")); return {}; }
    if (op == "nextTag") return b(p.nextTag());
    if (op == "skipTag") { p.skipTag(flag(0)); return {}; }
    if (op == "skipTags") { p.skipTags(flag(0)); return {}; }
    if (op == "readUpTo") return p.readUpTo(arg(0), flag(1));
    if (op == "readUntil") return p.readUntil(arg(0), flag(1));
    if (op == "readUpToChar") return p.readUpToChar(ch(0), flag(1));
    if (op == "readUntilChar") return p.readUntilChar(ch(0), flag(1));
    if (op == "readUpToAnyOf") return p.readUpToAnyOf(arg(0));
    if (op == "readUntilAnyOf") return p.readUntilAnyOf(arg(0));
    if (op == "readWhileAnyOf") return p.readWhileAnyOf(arg(0));
    if (op == "readWhileChar") return p.readWhileChar(ch(0));
    if (op == "readUpToBlank") return p.readUpToBlank();
    if (op == "readBlanks") return p.readBlanks();
    if (op == "readToEnd") return p.readToEnd();
    if (op == "getAttribute") return p.getAttribute(arg(0));
    if (op == "getTagAttribute") return p.getTagAttribute(arg(0), arg(1));
    if (op == "getElementText") return p.getElementText(arg(0), arg(1), flag(2));
    if (op == "getTitle") return p.getTitle();
    if (op == "readHref") return p.readHref();
    if (op == "toPlainText") return p.toPlainText();
    // The operation appends to the string it is given, so the first argument is the text already
    // there and the whole string is returned for comparison.
    if (op == "appendPlainText") { QString out = arg(0); p.appendPlainText(out); return out; }
    if (op == "decodedText") return p.decodedText();
    if (op == "countChar") return QString::number(p.countChar(ch(0)));
    if (op == "countString") return QString::number(p.countString(arg(0)));
    if (op == "countWords") return QString::number(p.countWords());
    // Ten significant digits keep 0.125 exact and cut endless fractions at a fixed length; an
    // expected value must be formatted the same way.
    if (op == "parseFraction") return QString::number(p.parseFraction(), 'g', 10);
    // Ends the test program, so a misspelled operation in a row cannot pass as an empty result.
    qFatal("unknown operation %s", qPrintable(op));
    return {};
}

} // namespace

// Qt Test calls the private slots one by one; a slot whose name ends in _data fills the table for
// the slot of the same name without that ending.
class TestQtTextParse : public QObject
{
    Q_OBJECT

private slots:
    // Column names and types here must match the QFETCH lines in cursorRules, since the values are
    // looked up by name at run time.
    void cursorRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("cursor");

        const QStringList none;
        // Streams the values in the order in which the columns were added; changing one order
        // without the other breaks every row.
        auto row = [](const char *name, const QString &text, int start, const QString &op, const QStringList &args,
                      const QString &result, int cursor) {
            QTest::newRow(name) << text << start << op << args << result << cursor;
        };

        // Empty scanner.
        row("empty atEnd", "", 0, "atEnd", none, "true", 0);
        row("empty currentChar", "", 0, "currentChar", none, "NUL", 0);
        row("empty readToEnd", "", 0, "readToEnd", none, "", 0);
        row("empty readUpTo", "", 0, "readUpTo", {"x"}, "", 0);
        row("empty readUntilChar", "", 0, "readUntilChar", {","}, "", 0);
        row("empty readUpToAnyOf", "", 0, "readUpToAnyOf", {"<"}, "", 0);
        row("empty toEnd", "", 0, "toEnd", none, "", 0);
        row("empty countWords", "", 0, "countWords", none, "0", 0);
        row("empty next", "", 0, "next", none, "", 0);

        // Positions.
        row("setPos to length", "abc", 0, "setPos", {"3"}, "", 3);
        // In "abc" position 3, just behind the last character, is allowed and kept. Position 4 is
        // out of range and falls back to 2, not to 3.
        row("setPos past length goes to last", "abc", 0, "setPos", {"4"}, "", 2);
        // Stops on the last character, index 2, whereas readToEnd leaves the cursor at the length,
        // 3.
        row("toEnd is the last character", "abc", 0, "toEnd", none, "", 2);
        row("at length currentChar", "abc", 3, "currentChar", none, "NUL", 3);
        row("next stops at length", "abc", 3, "next", none, "", 3);
        row("prev stops at 0", "abc", 0, "prev", none, "", 0);
        row("advance stops at length", "abc", 1, "advance", {"10"}, "", 3);
        row("retreat stops at 0", "abc", 2, "retreat", {"10"}, "", 0);
        // nextPos moves first and returns the new position 1; posThenNext returns the old position
        // 0 and then moves. Both leave the cursor at 1, and the prev pair works the same way
        // downwards.
        row("nextPos", "abc", 0, "nextPos", none, "1", 1);
        row("posThenNext", "abc", 0, "posThenNext", none, "0", 1);
        row("prevPos", "abc", 2, "prevPos", none, "1", 1);
        row("posThenPrev", "abc", 2, "posThenPrev", none, "2", 1);

        // Tests.
        row("isAt", "xAbc", 1, "isAt", {"ab"}, "true", 1);
        // The second argument 1 asks for an exact match of case; without it ab matches Ab, as in
        // the row above.
        row("isAt case-sensitive", "xAbc", 1, "isAt", {"ab", "1"}, "false", 1);
        row("isAt empty", "abc", 0, "isAt", {""}, "false", 0);
        row("isAt later occurrence", "xab", 0, "isAt", {"ab"}, "false", 0);
        row("isAtLink", "<A HREF=\"x\">", 0, "isAtLink", none, "true", 0);
        row("isOneOf at end", "ab", 2, "isOneOf", {"ab"}, "false", 2);
        row("isBlank tab", "\tx", 0, "isBlank", none, "true", 0);
        row("startsWith any case", "Hello", 3, "startsWith", {"he"}, "true", 3);
        row("contains whole text", "abcdef", 5, "contains", {"AB"}, "true", 5);
        row("contains case-sensitive", "abcdef", 0, "contains", {"AB", "1"}, "false", 0);
        // Only the text from the cursor on counts here: ab at 0 lies behind cursor 3. The plain
        // contains looks at the whole text wherever the cursor is.
        row("containsAhead not behind", "abcdef", 3, "containsAhead", {"ab"}, "false", 3);
        row("containsAhead", "abcdef", 3, "containsAhead", {"de"}, "true", 3);
        row("containsAnyOf", "abc", 0, "containsAnyOf", {"xyc"}, "true", 0);
        row("hasDigitAhead", "1ab", 1, "hasDigitAhead", none, "false", 1);
        row("hasLetterAhead", "12a", 1, "hasLetterAhead", none, "true", 1);
        row("isCharAhead missing counts as after", "abc", 1, "isCharAhead", {"z", "1"}, "true", 1);
        // The first b of the text, at 1, decides. It lies before cursor 2, so asking for after
        // gives false although another b follows at 3.
        row("isCharAhead first occurrence", "abcb", 2, "isCharAhead", {"b", "1"}, "false", 2);
        row("isCharAhead before", "abcb", 2, "isCharAhead", {"b", "0"}, "true", 2);
        // The result counts from the start of the text, not from the cursor: the next a from 1 on
        // is at 2. The cursor does not move.
        row("indexOf from cursor", "abab", 1, "indexOf", {"a"}, "2", 1);

        // find / skipString / skipPast.
        row("find forward", "xxabc", 0, "find", {"ab"}, "", 2);
        // A failed find leaves the cursor alone, so a caller has to test for a match separately;
        // seekChar differs and runs to the end.
        row("find missing stays", "xxabc", 1, "find", {"zz"}, "", 1);
        // b stands at 1 and 3. Searching back from 3 lands on 1 and does not stay on the b under
        // the cursor.
        row("find back to first occurrence", "abab", 3, "find", {"b", "0", "back"}, "", 1);
        row("find back not ahead", "abab", 0, "find", {"b", "0", "back"}, "", 0);
        row("skipString over copies", "ababx", 0, "skipString", {"ab"}, "", 4);
        row("skipString not at cursor", "xab", 0, "skipString", {"ab"}, "", 0);
        // Each step back is one marker length while the marker stands at the cursor: 5 to 3 to 1,
        // where xx no longer matches. The cursor thus ends two characters before the first copy at
        // 3.
        row("skipString back", "xxxabab", 5, "skipString", {"ab", "0", "back"}, "", 1);
        // The steps are 3 to 1 and then below zero, which is held at 0.
        row("skipString back stops at start", "xabab", 3, "skipString", {"ab", "0", "back"}, "", 0);
        // Adjacent copies are passed as one, so the cursor stands on b at 3 and not at 1 behind
        // the first a.
        row("skipPast runs of the marker", "aaab", 0, "skipPast", {"a"}, "", 3);
        row("skipPast missing stays", "abcdef", 2, "skipPast", {"zz"}, "", 2);
        row("skipPast any case", "x<B>y", 0, "skipPast", {"<b>"}, "", 4);

        // Character and set moves.
        row("seekChar", "ab,c", 0, "seekChar", {","}, "", 2);
        // Without a match the cursor goes to the length, 3; backwards it goes to 0. Reading
        // functions for characters rely on the same rule to return the rest.
        row("seekChar missing to end", "abc", 0, "seekChar", {","}, "", 3);
        row("seekChar back", "a,bc", 3, "seekChar", {",", "0", "back"}, "", 1);
        row("seekChar back stops at start", "abc", 2, "seekChar", {",", "0", "back"}, "", 0);
        row("skipChar run", ",,,a", 0, "skipChar", {","}, "", 3);
        // Moves to the first semicolon at 1 and then over the whole run, ending on b at 3.
        row("seekPastChar", "a;;b", 0, "seekPastChar", {";"}, "", 3);
        row("seekAnyOf", "abc;d", 0, "seekAnyOf", {";d"}, "", 3);
        row("skipAnyOf", "  \tx", 0, "skipAnyOf", {" \t"}, "", 3);
        // The two empty strings only fill the places before back.
        row("skipBlanks back at 0", "  x", 0, "skipBlanks", {"", "", "back"}, "", 0);
        // Passes the blanks at 2 and 1 and stops on the x at 0, the first character that is not
        // blank.
        row("skipBlanks back", "x  y", 2, "skipBlanks", {"", "", "back"}, "", 0);
        row("seekBlank", "ab c", 0, "seekBlank", none, "", 2);
        row("skipLower", "abC", 0, "skipLower", none, "", 2);
        row("skipUpper", "ABc", 0, "skipUpper", none, "", 2);
        // The tag under the cursor is not counted as the next one, so the search passes <a> and
        // stops on <b> at 4.
        row("nextTag", "<a>x<b>", 0, "nextTag", none, "true", 4);
        // A false result still moves the cursor, here to the end of the text at 4.
        row("nextTag none", "<a>x", 0, "nextTag", none, "false", 4);
        // With the flag set, white space behind the tag goes too, line breaks included: the tag
        // ends at 3, then blank, carriage return and line feed lead to 6.
        row("skipTag", "<a> \r\nx", 0, "skipTag", {"1"}, "", 6);
        row("skipTag keeps white", "<a> x", 0, "skipTag", {"0"}, "", 3);
        // An entity is skipped as a unit just like a tag, here the five characters of &amp;.
        row("skipTag entity", "&amp;x", 0, "skipTag", {"0"}, "", 5);
        // Tags and the white space between them are passed until real text begins, at x on 8; the
        // later <c> is not touched.
        row("skipTags", "<a> <b>\nx<c>", 0, "skipTags", {"1"}, "", 8);

        // Reads.
        row("readUpTo", "x</b>y", 0, "readUpTo", {"</b>"}, "x", 1);
        // A marker right at the cursor gives an empty result and no movement, so a loop built on
        // readUpTo must step past the marker itself.
        row("readUpTo at marker", "</b>y", 0, "readUpTo", {"</b>"}, "", 0);
        // A missing marker means the rest of the text is returned, which a caller cannot tell from
        // a marker at the very end except by the cursor.
        row("readUpTo missing", "abc", 0, "readUpTo", {"zz"}, "abc", 3);
        // An empty marker is treated like a missing one and does not match at the cursor.
        row("readUpTo empty marker", "abc", 1, "readUpTo", {""}, "bc", 3);
        // Unlike readUpTo, the marker is consumed together with copies directly behind it: </b>
        // fills 1 to 4, </B> fills 5 to 8, so the cursor is at 9.
        row("readUntil with repeats", "x</b></B>y", 0, "readUntil", {"</b>"}, "x", 9);
        // The case flag governs the search for the first marker only; the copies behind it are
        // passed in any case, so the cursor is still at 9.
        row("readUntil repeats any case even cs", "x</b></B>y", 0, "readUntil", {"</b>", "1"}, "x", 9);
        row("readUntil missing", "abc", 0, "readUntil", {"zz"}, "abc", 3);
        row("readUpToChar", "a,b", 0, "readUpToChar", {","}, "a", 1);
        row("readUpToChar include", "a,b", 0, "readUpToChar", {",", "1"}, "a,", 2);
        row("readUpToChar missing", "ab", 0, "readUpToChar", {","}, "ab", 2);
        row("readUntilChar", "a,,,b", 0, "readUntilChar", {","}, "a", 4);
        // Including the character adds one comma to the result, yet all three are passed.
        row("readUntilChar include", "a,,,b", 0, "readUntilChar", {",", "1"}, "a,", 4);
        row("readUpToAnyOf", "ab;c", 0, "readUpToAnyOf", {";,"}, "ab", 2);
        // The separators passed need not be alike: the semicolon and the comma both belong to the
        // set.
        row("readUntilAnyOf", "ab;,c", 0, "readUntilAnyOf", {";,"}, "ab", 4);
        row("readWhileAnyOf", "1234x", 0, "readWhileAnyOf", {"0123456789"}, "1234", 4);
        row("readWhileChar", "--x", 0, "readWhileChar", {"-"}, "--", 2);
        row("readUpToBlank", "ab\tc", 0, "readUpToBlank", none, "ab", 2);
        row("readBlanks", " \tc", 0, "readBlanks", none, " \t", 2);
        row("readToEnd", "abc", 1, "readToEnd", none, "bc", 3);

        // Markup.
        row("getAttribute decodes", "a class=\"x\" href=\"p?a=1&amp;b=2\"", 0, "getAttribute", {"href"}, "p?a=1&b=2", 32);
        row("getAttribute any case", "a HREF=\"u\">", 0, "getAttribute", {"href"}, "u", 10);
        // The value ends at the next double quote, not at a blank. Without an opening quote it
        // therefore takes in everything from u at 7 up to the quote at 15, and the cursor stands
        // behind that at 16.
        row("getAttribute unquoted runs to quote", "a href=u class=\"c\"", 0, "getAttribute", {"href"}, "u class=", 16);
        row("getAttribute missing", "a class=\"x\"", 2, "getAttribute", {"href"}, "", 2);
        // The name occurs only before cursor 11, so the value is read from the cursor itself: x=
        // up to the quote at 13, cursor at 14. Only a name absent from the text gives an empty
        // result and no movement.
        row("getAttribute only behind", "a href=\"u\" x=\"v\"", 11, "getAttribute", {"href"}, "x=", 14);
        // A single quote is an ordinary character here; only the double quote at 12 ends the
        // value.
        row("getAttribute single quotes belong", "a alt='x' b=\"c\"", 0, "getAttribute", {"alt"}, "'x' b=", 13);
        row("getTagAttribute", "<p x=\"1\"><img src=\"a.png\">", 0, "getTagAttribute", {"img", "src"}, "a.png", 25);
        // The paragraph tag does have an x, but the attribute counts only within the tag asked
        // for.
        row("getTagAttribute missing tag", "<p x=\"1\">", 0, "getTagAttribute", {"img", "x"}, "", 0);
        // Blanks after the opening tag are dropped, those before the closing tag stay, and
        // entities are decoded. An empty second argument means that the closing tag has the same
        // name as the opening one.
        row("getElementText", "<TITLE>  A &amp; B </title>", 0, "getElementText", {"title", "", "0"}, "A & B ", 27);
        row("getElementText outer", "<TITLE>  A &amp; B </title>", 0, "getElementText", {"title", "", "1"},
            "<TITLE>  A & B </title>", 27);
        row("getElementText own close", "<b>x</i>y", 0, "getElementText", {"b", "i", "0"}, "x", 8);
        // Without a closing tag nothing is returned and the cursor stays, so unfinished markup
        // does not use up the text.
        row("getElementText missing close", "<b>x", 0, "getElementText", {"b", "", "0"}, "", 0);
        // With the opening tag only behind the cursor, reading starts at the cursor: the blank at
        // 8 is dropped, y is returned and the closing tag at 10 to 13 is passed.
        row("getElementText opening behind", "<b>x</b> y</b>", 8, "getElementText", {"b", "", "0"}, "y", 14);
        // The skipping of blanks stops at a line break, so the blank behind that break survives as
        // well.
        row("getElementText keeps line breaks", "<b>\n x</b>", 0, "getElementText", {"b", "", "0"}, "\n x", 10);
        // Differs from getElementText twice: the entity stays encoded, and the cursor stops on the
        // closing tag at 25 instead of behind it.
        row("getTitle", "<head><Title>Hi &amp; you</title>", 0, "getTitle", none, "Hi &amp; you", 25);
        // After the value the quote and > are passed, then everything through the next >, which
        // here ends </a> at 16. A caller that also wants the link text must mark the position
        // first.
        row("readHref", "href=\"u\">text</a>z", 0, "readHref", none, "u", 17);
        // The quote and > at 7 and 8 go together; no further > follows, so the cursor runs to the
        // length, 13.
        row("readHref quote and > skipped together", "href='u'>text", 0, "readHref", none, "u", 13);
        // Without quotes the > at 7 ends the value, so the blank before it belongs to the result.
        // The next > at 9 is passed too, giving 10.
        row("readHref unquoted", "href=u >x>y", 0, "readHref", none, "u ", 10);
        row("readHref not at cursor", " href=\"u\">", 0, "readHref", none, "", 0);
        row("toPlainText", "<b>Hi</b>&amp;<BR>x&nbsp;y", 0, "toPlainText", none, "Hi&\nx y", 26);
        row("toPlainText other entities stay", "a&#39;b&copy;", 0, "toPlainText", none, "a&#39;b&copy;", 13);
        // Here entity names match in any case, while decodedXmlEntities leaves &AMP; as it is.
        row("toPlainText entity any case", "&AMP;", 0, "toPlainText", none, "&", 5);
        row("appendPlainText", "a<b> \n<i>b&amp;c</i>", 0, "appendPlainText", {"pre "}, "pre ab&c", 20);
        // The <br> leaves no line break in the output, unlike in toPlainText, and the decoded &lt;
        // is not decoded a second time.
        row("appendPlainText decodes once", "&amp;lt;<br>x", 0, "appendPlainText", none, "&lt;x", 13);
        row("appendPlainText leaves earlier text", "<b>x", 0, "appendPlainText", {"&amp;"}, "&amp;x", 4);
        row("decodedText", "&amp;lt;", 0, "decodedText", none, "&lt;", 0);

        // Counting and numbers.
        row("countString overlapping", "aaaa", 0, "countString", {"aa"}, "3", 0);
        // Zero by definition, since an empty string would match at every position.
        row("countString empty", "aaaa", 0, "countString", {""}, "0", 0);
        row("countChar from cursor", "aaaa", 2, "countChar", {"a"}, "2", 2);
        // Counts over the whole text although the cursor starts at 2, and puts the cursor at 0.
        // The double blank separates only once.
        row("countWords", "a  b\tc", 2, "countWords", none, "3", 0);
        // The count is the number of blank runs plus one, so a leading blank adds a word; only
        // empty text gives 0.
        row("countWords leading blank", " a", 0, "countWords", none, "2", 0);
        row("parseFraction mixed", "1 1/2", 0, "parseFraction", none, "1.5", 5);
        row("parseFraction", "3/4", 0, "parseFraction", none, "0.75", 3);
        row("parseFraction third", "1/3", 0, "parseFraction", none, QString::number(1.0 / 3, 'g', 10), 3);
        row("parseFraction eighth", "1/8", 0, "parseFraction", none, "0.125", 3);
        // Without a slash nothing is consumed, so a cursor that has not moved tells this 0 from
        // the 0 of 1/0, which is read to its end at 3.
        row("parseFraction no slash", "12", 0, "parseFraction", none, "0", 0);
        row("parseFraction zero denominator", "1/0", 0, "parseFraction", none, "0", 3);
        row("parseFraction zero numerator", "2 0/4", 0, "parseFraction", none, "2", 5);
    }

    void cursorRules()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(QString, op);
        QFETCH(QStringList, args);
        QFETCH(QString, result);
        QFETCH(int, cursor);
        QtTextParse p(text);
        p.setPos(uint(start));
        // Guards the row itself: a start beyond the text would be moved by setPos and the row
        // would test something else.
        QCOMPARE(int(p.pos()), start);
        QCOMPARE(run(p, op, args), result);
        QCOMPARE(int(p.pos()), cursor);
        QCOMPARE(p.text(), text); // never changed
    }

    // Covers what one table row cannot show: the mark lasting over several calls, the reset by
    // setText, and the constructors.
    void stateAndMark()
    {
        QtTextParse p(QStringLiteral("hello world"));
        p.setPos(6);
        QCOMPARE(p.setMark(), 6u);
        p.readToEnd();
        p.gotoMark();
        QCOMPARE(p.pos(), 6u);
        // From 6 on only "world" is left, with one o; the o at 4 lies behind the cursor.
        QCOMPARE(p.countChar('o'), 1);
        QCOMPARE(p.pos(), 6u);

        p.setText(QStringLiteral("ab"));
        QCOMPARE(p.pos(), 0u);
        p.gotoMark();
        QCOMPARE(p.pos(), 0u); // the mark was reset too

        const char16_t wide[] = u"wide";
        QtTextParse w(wide);
        QCOMPARE(w.text(), QString("wide"));
        // The cast gives the null pointer the character type whose constructor is under test; the
        // result must be an empty scanner.
        QtTextParse none(static_cast<const char16_t *>(nullptr));
        QVERIFY(none.isEmpty());
        QVERIFY(none.atEnd());

        QtTextParse copy;
        p.setPos(1);
        copy = p;
        QCOMPARE(copy.text(), QString("ab"));
        QCOMPARE(copy.pos(), 1u);
    }

    // The loop ends because each round moves past one </a>; containsAhead then sees only the links
    // still to come.
    void scraping()
    {
        // A typical scraper: every row of a table, link and text.
        QtTextParse p(QStringLiteral("<table><tr><td><a href=\"/s/1\">One &amp; Two</a></td></tr>"
                                     "<tr><td><a href='/s/2'>Three</a></td></tr></table>"));
        QStringList found;
        while (p.containsAhead("<a href")) {
            p.find("<a href");
            QVERIFY(p.isAtLink());
            // Steps over "<a " because readHref returns nothing unless href stands right at the
            // cursor.
            p.advance(3);
            // readHref runs on past the link text, so the position is kept to come back for that
            // text.
            p.setMark();
            const QString href = p.readHref();
            p.gotoMark();
            p.skipPast(">");
            // readUntil returns the raw text, so the entities are decoded afterwards: One &amp;
            // Two becomes One & Two.
            found << href + "|" + QT_EXT::decodedXmlEntities(p.readUntil("</a>"));
        }
        QCOMPARE(found, (QStringList{"/s/1|One & Two", "/s/2|Three"}));
    }

    void entities_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("double escaped decodes once") << "&amp;lt;" << "&lt;";
        QTest::newRow("all six") << "&amp;&quot;&lt;&gt;&nbsp;&apos;" << "&\"<> '";
        QTest::newRow("case-sensitive") << "&AMP;&Lt;" << "&AMP;&Lt;";
        // An & without a known name and a closing semicolon is kept as text, and nothing around it
        // is lost.
        QTest::newRow("unknown and broken") << "&copy; & &amp &;" << "&copy; & &amp &;";
        // A lone & directly before an entity must not hide that entity from the decoder.
        QTest::newRow("adjacent") << "&&amp;&" << "&&&";
    }
    void entities()
    {
        QFETCH(QString, in);
        QFETCH(QString, decoded);
        QCOMPARE(QT_EXT::decodedXmlEntities(in), decoded);
    }

    void encoding()
    {
        // Holds all five characters that get encoded; the & of an entity just written must not be
        // encoded again.
        QString s = QStringLiteral("a<b>&\"'");
        QT_EXT::encodeXmlEntities(s);
        QCOMPARE(s, QString("a&lt;b&gt;&amp;&quot;&apos;"));
        QCOMPARE(QT_EXT::decodedXmlEntities(s), QString("a<b>&\"'"));
        QCOMPARE(QT_EXT::encodedHtmlEntities("a<b\r\nc\nd"), QString("a&lt;b<br>c<br>d"));
        // A carriage return becomes <br> only as part of a pair with a line feed; alone it stays.
        QCOMPARE(QT_EXT::encodedHtmlEntities("a\rb"), QString("a\rb"));
    }

    void staticHelpers()
    {
        // Encoding works on UTF-8 bytes, so é gives the two groups %C3%A9. The slash is encoded as
        // well, which makes this fit for one part of a path and not for a whole address.
        QCOMPARE(QtTextParse::urlEncode(QString::fromUtf8("a b/é~")), QString("a%20b%2F%C3%A9~"));
        QCOMPARE(QtTextParse::urlDecode("a%20b%2F%C3%A9"), QString::fromUtf8("a b/é"));
        QString path = "x";
        QtTextParse::addTrailingSlash(path);
        // The second call must change nothing, because a slash is already there.
        QtTextParse::addTrailingSlash(path);
        QCOMPARE(path, QString("x/"));
        QVERIFY(QtTextParse::compareNoCase("abc", "ABC") == 0);
        QVERIFY(QtTextParse::compareNoCase("abc", "ABD") < 0);
        QString name = "A/B: C?\n";
        QtTextParse::makeSafeName(name);
        QCOMPARE(name, QString("A-B- C-"));
        name = "me@home, now";
        QtTextParse::makeSafeName(name);
        QCOMPARE(name, QString("me@home, now"));
        // Two dots mean the parent directory, so they cannot stand as a file name.
        name = "..";
        QtTextParse::makeSafeName(name);
        QCOMPARE(name, QString("_"));
    }
};

QTEST_GUILESS_MAIN(TestQtTextParse)
#include "tst_qtextparse.moc"
