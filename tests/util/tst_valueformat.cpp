/*
 * Data-driven Qt Test cases pin down the text produced by the free functions formatSI, toHex and
 * toBin. Each *_data slot declares columns and adds named rows, and its partner slot reads the
 * current row with QFETCH and compares one call against the expected string. The formatSI rows
 * cover the prefix range from p to G, the switch between prefixes at 10 and 1000, and exponents
 * off that range, which are clamped to it. A final test switches the default locale and checks
 * that none of the texts change.
 */
#include "device/util/valueformat.h"

#include <QLocale>
#include <QtTest>

#include <limits>

// Qt runs each private slot as a test function, calling it once per row of the *_data slot with
// the same name plus the suffix.
class TestValueFormat : public QObject
{
    Q_OBJECT

private slots:
    void formatSI_data();
    void formatSI();
    void zeroGoesToPico_data();
    void zeroGoesToPico();
    void toHex_data();
    void toHex();
    void toBin32_data();
    void toBin32();
    void toBin16_data();
    void toBin16();
    void germanLocaleKeepsTexts();
};

void TestValueFormat::formatSI_data()
{
    // Values added with << in each row must follow this column order and type, or QFETCH fails at
    // run time.
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("100 x 50 mV is 5 V") << 100 << 50.0 << -3 << "V" << "5 V";
    QTest::newRow("1 x 50 mV stays in mV") << 1 << 50.0 << -3 << "V" << "50 mV";
    QTest::newRow("123 x 10 mA is 1.23 A") << 123 << 10.0 << -3 << "A" << "1.23 A";
    // 1023 × 250 = 255750 mW, which is at least 1000, so it moves up one prefix to 255.75 W.
    QTest::newRow("1023 x 250 mW is 255.75 W") << 1023 << 250.0 << -3 << "W" << "255.75 W";
    QTest::newRow("7 mV steps down to uV") << 7 << 1.0 << -3 << "V" << "7000 uV";
    QTest::newRow("0 goes down to p") << 0 << 50.0 << -3 << "V" << "0 pV";
    // -5 mV is below 10, so it keeps stepping down to p: -5 mV × 10^9 = -5e+09 pV.
    QTest::newRow("negative count is below 10 and goes down to p") << -5 << 1.0 << -3 << "V" << "-5e+09 pV";
    // 2000000 × 1000 MW = 2e9 MW; one step up gives 2e+06 GW, and G is the top prefix, so it stops
    // there.
    QTest::newRow("stepping up stops at G") << 2000000 << 1000.0 << 6 << "W" << "2e+06 GW";
    QTest::newRow("999 mV stays") << 999 << 1.0 << -3 << "V" << "999 mV";
    QTest::newRow("1000 mV is 1 V") << 1000 << 1.0 << -3 << "V" << "1 V";
    QTest::newRow("10 mV stays") << 10 << 1.0 << -3 << "V" << "10 mV";
    QTest::newRow("9 mV is 9000 uV") << 9 << 1.0 << -3 << "V" << "9000 uV";
    QTest::newRow("below 10 at p stays") << 5 << 1.0 << -12 << "F" << "5 pF";
    QTest::newRow("1000 at G stays in G") << 2000 << 1.0 << 9 << "W" << "2000 GW";
    QTest::newRow("six significant digits") << 1234567 << 1.0 << 0 << "V" << "1.23457 MV";
    QTest::newRow("two steps up") << 3300000 << 1.0 << -3 << "V" << "3.3 kV";
    // The separating space is kept even when the unit is empty.
    QTest::newRow("empty unit") << 20 << 1.0 << 0 << "" << "20 ";
    // Exponent 12 is clamped to G, so the value is scaled by 1000: 5 × 1000 = 5000 GW.
    QTest::newRow("exponent above the table") << 5 << 1.0 << 12 << "W" << "5000 GW";
    QTest::newRow("exponent far above the table") << 2 << 1.0 << 30 << "W" << "2e+21 GW";
    // 5 × 10^-15 F is 0.005 pF once clamped to the lowest prefix.
    QTest::newRow("exponent below the table") << 5 << 1.0 << -15 << "F" << "0.005 pF";
    QTest::newRow("exponent far below the table") << 7 << 1.0 << -40 << "F" << "7e-28 pF";
    // The ends of int: clamped to the table like any other exponent off it.
    QTest::newRow("exponent INT_MAX") << 1 << 1.0 << std::numeric_limits<int>::max() << "V" << "inf GV";
    // At INT_MIN the scale underflows to zero, so the row expects 0 pV.
    QTest::newRow("exponent INT_MIN") << 1 << 1.0 << std::numeric_limits<int>::min() << "V" << "0 pV";
}

void TestValueFormat::formatSI()
{
    QFETCH(int, count);
    QFETCH(double, step);
    QFETCH(int, exponent);
    QFETCH(QString, unit);
    QFETCH(QString, expected);

    QCOMPARE(::formatSI(count, step, exponent, unit), expected);
}

void TestValueFormat::zeroGoesToPico_data()
{
    QTest::addColumn<int>("exponent");
    // Zero is never 10 or more, so for every starting exponent the result should fall to the
    // lowest prefix.
    for (int exponent : {-12, -9, -6, -3, 0, 3, 6, 9})
        QTest::newRow(qPrintable(QStringLiteral("exponent %1").arg(exponent))) << exponent;
}

void TestValueFormat::zeroGoesToPico()
{
    QFETCH(int, exponent);
    QCOMPARE(::formatSI(0, 20.0, exponent, QStringLiteral("A")), QStringLiteral("0 pA"));
}

void TestValueFormat::toHex_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("withPrefix");
    QTest::addColumn<QString>("expected");

    // Width counts hex digits only; the 0x prefix is added on top, as the eight-digit row shows.
    QTest::newRow("byte with prefix") << quint32(255) << 2 << true << "0xFF";
    QTest::newRow("padded to four digits") << quint32(26) << 4 << false << "001A";
    QTest::newRow("more digits than the width") << quint32(0x12345) << 2 << false << "12345";
    QTest::newRow("zero without padding") << quint32(0) << 0 << true << "0x0";
    // The value is unsigned, so an all-ones word prints as FFFFFFFF and not with a minus sign.
    QTest::newRow("top bit set, no sign") << quint32(0xFFFFFFFFu) << 8 << false << "FFFFFFFF";
    QTest::newRow("top bit set, no width") << quint32(0x80000000u) << 0 << true << "0x80000000";
    QTest::newRow("eight digits with prefix") << quint32(0x1C) << 8 << true << "0x0000001C";
    QTest::newRow("lower-case letters raised") << quint32(0xabcdef) << 0 << false << "ABCDEF";
    // A negative width pads with zeros after the digits: 1A becomes 1A00.
    QTest::newRow("negative width pads on the right") << quint32(0x1A) << -4 << true << "0x1A00";
}

void TestValueFormat::toHex()
{
    QFETCH(quint32, value);
    QFETCH(int, width);
    QFETCH(bool, withPrefix);
    QFETCH(QString, expected);

    // The width column is an int but is narrowed to qint16 for the call.
    QCOMPARE(::toHex(value, qint16(width), withPrefix), expected);
}

void TestValueFormat::toBin32_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("withPrefix");
    QTest::addColumn<QString>("expected");

    QTest::newRow("padded with prefix") << quint32(5) << 8 << true << "0b00000101";
    QTest::newRow("no padding") << quint32(5) << 0 << false << "101";
    // 300 needs nine binary digits; a smaller width never truncates them.
    QTest::newRow("nine digits of 300 through width 4") << quint32(300) << 4 << false << "100101100";
    QTest::newRow("zero with prefix") << quint32(0) << 0 << true << "0b0";
    QTest::newRow("top bit set") << quint32(0x80000001u) << 0 << false
                                 << "10000000000000000000000000000001";
    QTest::newRow("width counts digits only") << quint32(3) << 2 << true << "0b11";
    QTest::newRow("negative width pads on the right") << quint32(5) << -8 << true << "0b10100000";
}

void TestValueFormat::toBin32()
{
    QFETCH(quint32, value);
    QFETCH(int, width);
    QFETCH(bool, withPrefix);
    QFETCH(QString, expected);

    QCOMPARE(::toBin(value, width, withPrefix), expected);
}

void TestValueFormat::toBin16_data()
{
    QTest::addColumn<quint16>("value");
    QTest::addColumn<quint16>("width");
    QTest::addColumn<bool>("withPrefix");
    QTest::addColumn<QString>("expected");

    QTest::newRow("status byte") << quint16(0x81) << quint16(8) << false << "10000001";
    QTest::newRow("padded with prefix") << quint16(5) << quint16(8) << true << "0b00000101";
    QTest::newRow("nine digits of 300") << quint16(300) << quint16(4) << false << "100101100";
    QTest::newRow("all sixteen bits") << quint16(0xFFFF) << quint16(0) << false << "1111111111111111";
}

void TestValueFormat::toBin16()
{
    QFETCH(quint16, value);
    QFETCH(quint16, width);
    QFETCH(bool, withPrefix);
    QFETCH(QString, expected);

    // Both value and width are quint16 here, covering the 16-bit argument types of toBin.
    QCOMPARE(::toBin(value, width, withPrefix), expected);
}

void TestValueFormat::germanLocaleKeepsTexts()
{
    // The locale in use before the test is saved, so it can be restored before any check runs; a
    // failing QCOMPARE returns early and would otherwise leave German as the default for later
    // tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The German locale itself would write these with a comma.
    const bool commaLocale = QLocale().toString(1.23, 'g', 6) == QStringLiteral("1,23");
    const QString si1 = ::formatSI(123, 10.0, -3, QStringLiteral("A"));
    const QString si2 = ::formatSI(1023, 250.0, -3, QStringLiteral("W"));
    const QString si3 = ::formatSI(2000000, 1000.0, 6, QStringLiteral("W"));
    const QString si4 = ::formatSI(1234567, 1.0, 0, QStringLiteral("V"));
    const QString hex = ::toHex(0x12345, 8, true);
    const QString bin = ::toBin(quint32(300), 12, true);
    QLocale::setDefault(saved);

    QVERIFY(commaLocale);
    QCOMPARE(si1, QStringLiteral("1.23 A"));
    QCOMPARE(si2, QStringLiteral("255.75 W"));
    QCOMPARE(si3, QStringLiteral("2e+06 GW"));
    QCOMPARE(si4, QStringLiteral("1.23457 MV"));
    QCOMPARE(hex, QStringLiteral("0x00012345"));
    QCOMPARE(bin, QStringLiteral("0b000100101100"));
}

// Provides a main that creates a non-GUI application object and runs every test slot of the class.
QTEST_GUILESS_MAIN(TestValueFormat)
#include "tst_valueformat.moc"
