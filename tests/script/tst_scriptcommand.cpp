/*
 * Table-driven tests for ScriptCommand::parseScriptLine, which reads one command from a
 * ScriptLexer. A command is a lower-case r or w followed by four numbers: port, I2C address, byte
 * count and start register. A write then reads as many data values as the count gives. Blanks and
 * commas separate fields, and numbers are decimal or 0x-prefixed hex no larger than the largest
 * int. Parsing stops after the last number the command needs, so anything after it is ignored. A
 * failed parse returns Error and also sets the lexer's m_error.
 */
#include "script/scriptcommand.h"
#include "script/scriptlexer.h"

#include <QtTest>

namespace {

// Held as plain ints so they fit the table's int column and compare directly with command.kind.
constexpr int Read = ScriptCommand::Read;
constexpr int Write = ScriptCommand::Write;
constexpr int Error = ScriptCommand::Error;

} // namespace

class TestScriptCommand : public QObject
{
    Q_OBJECT

private slots:
    void parseLine_data();
    void parseLine();
    void freshLexer();
};

void TestScriptCommand::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("portId");
    QTest::addColumn<int>("i2cAddr");
    QTest::addColumn<int>("numBytes");
    QTest::addColumn<int>("startAddr");
    QTest::addColumn<QList<int>>("data");

    // The help text's comments follow the last needed number, so the parser never reaches the ';'.
    const QString readComment = QStringLiteral(" ; Reads from port id = 0, i2c addr = 0x42, 1 byte starting at 0x01");
    const QString writeComment
        = QStringLiteral(" ; Writes to port id = 0, i2c addr = 0x42, 1 byte (0xFF) starting at 0x02");

    QTest::newRow("help read example with its comment")
        << QStringLiteral("r 0, 0x42, 1, 0x01") + readComment << Read << 0 << 0x42 << 1 << 0x01 << QList<int>();
    QTest::newRow("help write example with its comment")
        << QStringLiteral("w 0, 0x42, 1, 0x02, 0xFF") + writeComment << Write << 0 << 0x42 << 1 << 0x02
        << QList<int>{0xFF};
    QTest::newRow("help read example, blanks for commas")
        << QStringLiteral("r 0  0x42  1  0x01") + readComment << Read << 0 << 0x42 << 1 << 0x01 << QList<int>();
    QTest::newRow("help write example, blanks for commas")
        << QStringLiteral("w 0  0x42  1  0x02  0xFF") + writeComment << Write << 0 << 0x42 << 1 << 0x02
        << QList<int>{0xFF};
    // The letter and the first number need nothing between them.
    QTest::newRow("no separator after the letter")
        << QStringLiteral("r0, 0x42, 1, 0x01") << Read << 0 << 0x42 << 1 << 0x01 << QList<int>();
    // Any run of blanks and commas counts as one separator, including before the letter.
    QTest::newRow("several commas in a row, leading blanks and commas")
        << QStringLiteral(" ,, w,,,0,,0x42 ,, 2,0x02,,,0x10 ,0x20") << Write << 0 << 0x42 << 2 << 0x02
        << QList<int>{0x10, 0x20};
    // Text after the last needed number is not read: a fifth number, a second instruction or junk
    // all leave the command as parsed.
    QTest::newRow("read with a fifth number")
        << QStringLiteral("r 0 0x42 1 0x01 0x77") << Read << 0 << 0x42 << 1 << 0x01 << QList<int>();
    QTest::newRow("write with an extra value and a second instruction")
        << QStringLiteral("w 0 0x42 1 0x02 0xFF 0x33 r 1 2 3 4") << Write << 0 << 0x42 << 1 << 0x02
        << QList<int>{0xFF};
    QTest::newRow("read followed by junk")
        << QStringLiteral("r 0 0x42 1 0x01 !?# R") << Read << 0 << 0x42 << 1 << 0x01 << QList<int>();
    // The count decides how many data values a write must read: 2 with one value is an error.
    QTest::newRow("write one value short") << QStringLiteral("w 0 0x42 2 0x02 0xFF") << Error << 0 << 0 << 0 << 0
                                           << QList<int>();
    QTest::newRow("read with three numbers") << QStringLiteral("r 0 0x42 1") << Error << 0 << 0 << 0 << 0
                                             << QList<int>();
    // With a count of 0 no data is read, so the values after it are ignored like any other
    // trailing text.
    QTest::newRow("write with Num_Bytes 0 ignores the values after it")
        << QStringLiteral("w 0 0x42 0 0x02 0xFF 0x10") << Write << 0 << 0x42 << 0 << 0x02 << QList<int>();
    QTest::newRow("read with Num_Bytes 0") << QStringLiteral("r 0 0x42 0 0x01") << Read << 0 << 0x42 << 0 << 0x01
                                           << QList<int>();
    // The command letter is case-sensitive.
    QTest::newRow("upper-case R") << QStringLiteral("R 0 0x42 1 0x01") << Error << 0 << 0 << 0 << 0 << QList<int>();
    QTest::newRow("upper-case W") << QStringLiteral("W 0 0x42 1 0x02 0xFF") << Error << 0 << 0 << 0 << 0
                                  << QList<int>();
    // A line with no command letter fails: empty, only separators, or a comment.
    QTest::newRow("empty line") << QString() << Error << 0 << 0 << 0 << 0 << QList<int>();
    QTest::newRow("only blanks and commas") << QStringLiteral(" ,\t, ") << Error << 0 << 0 << 0 << 0
                                            << QList<int>();
    QTest::newRow("comment line") << QStringLiteral("  ; r 0 0x42 1 0x01") << Error << 0 << 0 << 0 << 0
                                  << QList<int>();
    // A ';' where a number is still needed is an error.
    QTest::newRow("semicolon before the fourth number") << QStringLiteral("r 0 0x42 1 ; 0x01") << Error << 0 << 0
                                                        << 0 << 0 << QList<int>();
    QTest::newRow("letter where a number is expected") << QStringLiteral("r 0 w 1 0x01") << Error << 0 << 0 << 0
                                                       << 0 << QList<int>();
    // The limit is 2147483647 in either base; one more fails, and so does a far larger value in
    // the last data slot.
    QTest::newRow("2147483647 is the largest decimal")
        << QStringLiteral("r 0 2147483647 1 0x01") << Read << 0 << 2147483647 << 1 << 0x01 << QList<int>();
    QTest::newRow("0x7FFFFFFF is the largest hexadecimal")
        << QStringLiteral("r 0 0x7FFFFFFF 1 0x01") << Read << 0 << 0x7FFFFFFF << 1 << 0x01 << QList<int>();
    QTest::newRow("2147483648 is too large") << QStringLiteral("r 0 2147483648 1 0x01") << Error << 0 << 0 << 0
                                             << 0 << QList<int>();
    QTest::newRow("0x80000000 is too large") << QStringLiteral("r 0 0x80000000 1 0x01") << Error << 0 << 0 << 0
                                             << 0 << QList<int>();
    QTest::newRow("too large as the last data value")
        << QStringLiteral("w 0 0x42 1 0x02 99999999999") << Error << 0 << 0 << 0 << 0 << QList<int>();
    QTest::newRow("hex digits in either case")
        << QStringLiteral("w 0 0xaB 2 0x0c 0xfF 0xAb") << Write << 0 << 0xAB << 2 << 0x0C << QList<int>{0xFF, 0xAB};
    // "0x" needs at least one hex digit, and the prefix must have a lower-case x.
    QTest::newRow("0x with no digits") << QStringLiteral("r 0 0x 1 0x01") << Error << 0 << 0 << 0 << 0
                                       << QList<int>();
    QTest::newRow("0X is no prefix") << QStringLiteral("r 0 0X42 1 0x01") << Error << 0 << 0 << 0 << 0
                                     << QList<int>();
    // A minus sign is not accepted before a number.
    QTest::newRow("sign is no part of a number") << QStringLiteral("r 0 -1 1 0x01") << Error << 0 << 0 << 0 << 0
                                                 << QList<int>();
    // A letter ends a number. After the fourth number of a read nothing more is read, so "12g"
    // gives 12. As the first or third number, the letter sits where the next number must start,
    // and that fails.
    QTest::newRow("12 then a letter as the fourth number")
        << QStringLiteral("r 0 0x42 1 12g") << Read << 0 << 0x42 << 1 << 12 << QList<int>();
    QTest::newRow("12 then a letter as the third number")
        << QStringLiteral("r 0 0x42 12g 1") << Error << 0 << 0 << 0 << 0 << QList<int>();
    QTest::newRow("12 then a letter as the first number")
        << QStringLiteral("r 12g 0x42 1 1") << Error << 0 << 0 << 0 << 0 << QList<int>();
    // A trailing tab or carriage return is a separator, not part of the number.
    QTest::newRow("tab at the end") << QStringLiteral("r 0 0x42 1 0x01\t") << Read << 0 << 0x42 << 1 << 0x01
                                    << QList<int>();
    QTest::newRow("carriage return at the end")
        << QStringLiteral("w 0 0x42 1 0x02 0xFF\r") << Write << 0 << 0x42 << 1 << 0x02 << QList<int>{0xFF};
    // No-break and ideographic spaces separate fields like a blank.
    QTest::newRow("no-break space and ideographic space are blanks")
        << QStringLiteral("r\u00A00\u30000x42 1 0x01") << Read << 0 << 0x42 << 1 << 0x01 << QList<int>();
    // Decimal digits outside ASCII are not accepted as digits, in decimal or hex numbers.
    QTest::newRow("Arabic-Indic digit is refused")
        << QStringLiteral("r 0 0x42 \u0661 0x01") << Error << 0 << 0 << 0 << 0 << QList<int>();
    QTest::newRow("Devanagari digit in a hexadecimal number is refused")
        << QStringLiteral("w 0 0x42 1 0x02 0x\u0967F") << Error << 0 << 0 << 0 << 0 << QList<int>();
    QTest::newRow("fullwidth digit as the fourth number is refused")
        << QStringLiteral("r 0 0x42 1 \uFF11") << Error << 0 << 0 << 0 << 0 << QList<int>();
    // U+1D7CE MATHEMATICAL BOLD DIGIT ZERO, a surrogate pair in UTF-16.
    QTest::newRow("digit beyond the BMP continues the fourth number")
        << QStringLiteral("r 0, 0x42, 1, 1\U0001D7CE") << Error << 0 << 0 << 0 << 0 << QList<int>();
    // A digit outside the BMP is taken as part of the number it follows and then refused. A
    // non-digit such as an emoji ends the number like a letter.
    QTest::newRow("digit beyond the BMP continues the last data value")
        << QStringLiteral("w 0 0x42 1 0x02 0xF\U0001D7CE") << Error << 0 << 0 << 0 << 0 << QList<int>();
    QTest::newRow("other character beyond the BMP ends the number")
        << QStringLiteral("r 0 0x42 1 1\U0001F600") << Read << 0 << 0x42 << 1 << 1 << QList<int>();
    // A surrogate without its other half, as a broken paste leaves it: no
    // digit, and nothing is read beyond the line's end.
    const QChar highHalf(0xD835);
    const QChar lowHalf(0xDFCE);
    QTest::newRow("lone high surrogate at the line's end ends the number")
        << QStringLiteral("r 0 0x42 1 1") + highHalf << Read << 0 << 0x42 << 1 << 1 << QList<int>();
    QTest::newRow("lone low surrogate of a digit ends the number")
        << QStringLiteral("r 0 0x42 1 1") + lowHalf << Read << 0 << 0x42 << 1 << 1 << QList<int>();
    // A lone surrogate ends the number like a letter: 0xF is kept, and the blank after it does no
    // harm. Where a number must start, it fails.
    QTest::newRow("lone high surrogate before a blank ends the number")
        << QStringLiteral("w 0 0x42 1 0x02 0xF") + highHalf + QStringLiteral(" ") << Write << 0 << 0x42 << 1
        << 0x02 << QList<int>{0xF};
    QTest::newRow("lone high surrogate where a number belongs is refused")
        << QStringLiteral("r 0 ") + highHalf + QStringLiteral(" 1 0x01") << Error << 0 << 0 << 0 << 0
        << QList<int>();
}

// For Error rows only the kind and the lexer's error flag are checked; the other columns are not
// fetched.
void TestScriptCommand::parseLine()
{
    QFETCH(QString, line);
    QFETCH(int, kind);

    ScriptLexer lexer(line);
    const ScriptCommand command = ScriptCommand::parseScriptLine(lexer);
    QCOMPARE(command.kind, kind);
    if (kind == Error) {
        QVERIFY(lexer.m_error);
        return;
    }
    QFETCH(int, portId);
    QFETCH(int, i2cAddr);
    QFETCH(int, numBytes);
    QFETCH(int, startAddr);
    QFETCH(QList<int>, data);
    // A successful parse must leave the lexer's error flag clear.
    QVERIFY(!lexer.m_error);
    QCOMPARE(command.portId, portId);
    QCOMPARE(command.i2cAddr, i2cAddr);
    QCOMPARE(command.numBytes, numBytes);
    QCOMPARE(command.startAddr, startAddr);
    // Compares the data list in full; every read gives an empty list.
    QCOMPARE(command.data, data);
}

// The parser reads only as far as the command needs; the lexer then stands
// right after the command's last number.
void TestScriptCommand::freshLexer()
{
    // Before any token is scanned, the lexer already holds the first character, and its token is
    // End with value 0.
    ScriptLexer lexer(QStringLiteral("r 0 0x42 1 0x01 rest"));
    QCOMPARE(lexer.m_current, QLatin1Char('r'));
    QCOMPARE(lexer.m_token.kind, int(ScriptToken::End));
    QCOMPARE(lexer.m_token.value, QVariant(0));
    ScriptCommand::parseScriptLine(lexer);
    // 15 is the length of "r 0 0x42 1 0x01", the point just after its last digit; "rest" is never
    // scanned, and the last token is the Number 1 read from 0x01.
    QCOMPARE(lexer.m_position, 15);
    QCOMPARE(lexer.m_token.kind, int(ScriptToken::Number));
    QCOMPARE(lexer.m_token.value, QVariant(1));

    // Braces avoid the most vexing parse, which would declare a function. An empty line leaves the
    // current character null.
    ScriptLexer empty{QString()};
    QVERIFY(empty.m_current.isNull());
}

// QTEST_APPLESS_MAIN, because parsing needs no application object.
QTEST_APPLESS_MAIN(TestScriptCommand)
#include "tst_scriptcommand.moc"
