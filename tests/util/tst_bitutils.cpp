/*
 * Table-driven checks of the free bit and byte helpers: testing and setting single bits,
 * extracting and inserting bit fields, splitting a value into bytes and joining bytes back into a
 * value. Each _data slot lists its rows, and the matching slot fetches one row and casts the ints
 * to the widths the helper takes. Out-of-range bits, bad positions and counts, and byte lists that
 * are too long each have rows of their own, which pin down what the helper returns in those cases.
 */
#include "device/util/bitutils.h"

#include <QtTest>

using Bytes = QVector<quint8>;

class TestBitUtils : public QObject
{
    Q_OBJECT

private slots:
    void testBit8_data();
    void testBit8();
    void testBit16_data();
    void testBit16();
    void extractBits_data();
    void extractBits();
    void setBit8_data();
    void setBit8();
    void setBit16_data();
    void setBit16();
    void insertBits_data();
    void insertBits();
    void toBytes();
    void fromBytes16_data();
    void fromBytes16();
    void fromBytes32_data();
    void fromBytes32();
};

void TestBitUtils::testBit8_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("expected");

    QTest::newRow("bit 0 set") << 0x01 << 0 << true;
    QTest::newRow("bit 0 clear") << 0xFE << 0 << false;
    QTest::newRow("bit 7 set") << 0x80 << 7 << true;
    // A bit past the type's width reads as clear, even when every bit of the value is set.
    QTest::newRow("bit 8 is out of range") << 0xFF << 8 << false;
    QTest::newRow("bit 15 is out of range") << 0xFF << 15 << false;
}

void TestBitUtils::testBit8()
{
    QFETCH(int, value);
    QFETCH(int, bit);
    QFETCH(bool, expected);
    // The quint8 cast picks the 8-bit overload; testBit16 calls the same name with quint16. The
    // leading :: names the global functions.
    QCOMPARE(::testBit(quint8(value), quint16(bit)), expected);
}

void TestBitUtils::testBit16_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("expected");

    QTest::newRow("bit 8 set") << 0x0100 << 8 << true;
    QTest::newRow("bit 15 set") << 0x8000 << 15 << true;
    QTest::newRow("bit 15 clear") << 0x7FFF << 15 << false;
    QTest::newRow("bit 16 is out of range") << 0xFFFF << 16 << false;
}

void TestBitUtils::testBit16()
{
    QFETCH(int, value);
    QFETCH(int, bit);
    QFETCH(bool, expected);
    QCOMPARE(::testBit(quint16(value), quint16(bit)), expected);
}

void TestBitUtils::extractBits_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");

    // 0xA5C3 shifted right by 4 is 0xA5C, and its low eight bits are 0x5C.
    QTest::newRow("middle field") << 0xA5C3 << 4 << 8 << 0x5C;
    QTest::newRow("low bit") << 0x0003 << 0 << 1 << 1;
    QTest::newRow("up to bit 14") << 0xFFFF << 1 << 14 << 0x3FFF;
    // A field that reaches bit 15 is refused, and a refused call returns the value unchanged.
    QTest::newRow("reaching bit 15 is refused") << 0xFFFF << 1 << 15 << 0xFFFF;
    QTest::newRow("upper byte is refused") << 0xA5C3 << 8 << 8 << 0xA5C3;
    QTest::newRow("negative position") << 0x1234 << -1 << 4 << 0x1234;
    QTest::newRow("zero count") << 0x1234 << 0 << 0 << 0x1234;
    QTest::newRow("negative count") << 0x1234 << 2 << -3 << 0x1234;
}

void TestBitUtils::extractBits()
{
    QFETCH(int, value);
    QFETCH(int, pos);
    QFETCH(int, count);
    QFETCH(int, expected);
    QCOMPARE(int(::extractBits(quint16(value), qint16(pos), qint16(count))), expected);
}

void TestBitUtils::setBit8_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("expected");

    QTest::newRow("set bit 7") << 0x00 << 7 << true << 0x80;
    QTest::newRow("clear bit 0") << 0xFF << 0 << false << 0xFE;
    QTest::newRow("set a set bit") << 0x04 << 2 << true << 0x04;
    // Setting a bit past the width leaves the value as it was.
    QTest::newRow("bit 8 leaves the value") << 0x5A << 8 << true << 0x5A;
}

void TestBitUtils::setBit8()
{
    QFETCH(int, value);
    QFETCH(int, bit);
    QFETCH(bool, on);
    QFETCH(int, expected);
    QCOMPARE(int(::setBit(quint8(value), quint16(bit), on)), expected);
}

void TestBitUtils::setBit16_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("expected");

    QTest::newRow("set bit 15") << 0x0000 << 15 << true << 0x8000;
    QTest::newRow("clear bit 9") << 0xFFFF << 9 << false << 0xFDFF;
    QTest::newRow("bit 16 leaves the value") << 0x1234 << 16 << false << 0x1234;
}

void TestBitUtils::setBit16()
{
    QFETCH(int, value);
    QFETCH(int, bit);
    QFETCH(bool, on);
    QFETCH(int, expected);
    QCOMPARE(int(::setBit(quint16(value), quint16(bit), on)), expected);
}

void TestBitUtils::insertBits_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");

    // Bits 4 to 7 of 0xFFFF become 0x5 and the rest stays set: 0xFF5F.
    QTest::newRow("replaces the field only") << 0xFFFF << 0x0005 << 4 << 4 << 0xFF5F;
    QTest::newRow("ignores bits above count") << 0x0000 << 0xFFFF << 0 << 3 << 0x0007;
    // Bits 12 to 19 are asked for, but only 12 to 15 exist, so the low four bits of 0xFF are
    // written there.
    QTest::newRow("bits above 15 are skipped") << 0x0000 << 0x00FF << 12 << 8 << 0xF000;
    // A field with pos plus count of 31 is accepted; only bit 15 lies inside the value, so the
    // result is 0x8000.
    QTest::newRow("pos plus count 31 is taken") << 0x0000 << 0xFFFF << 15 << 16 << 0x8000;
    // At 32 the call is refused and the value comes back as it was.
    QTest::newRow("pos plus count 32 is refused") << 0x0000 << 0xFFFF << 16 << 16 << 0x0000;
    QTest::newRow("negative position") << 0x1234 << 0xF << -1 << 4 << 0x1234;
    QTest::newRow("zero count") << 0x1234 << 0xF << 0 << 0 << 0x1234;
}

void TestBitUtils::insertBits()
{
    QFETCH(int, value);
    QFETCH(int, bits);
    QFETCH(int, pos);
    QFETCH(int, count);
    QFETCH(int, expected);
    QCOMPARE(int(::insertBits(quint16(value), quint16(bits), qint16(pos), qint16(count))), expected);
}

void TestBitUtils::toBytes()
{
    // Always four bytes, lowest first; a 16-bit value fills the upper two bytes with zeros.
    QCOMPARE(::toBytes(quint16(0xABCD)), Bytes({0xCD, 0xAB, 0x00, 0x00}));
    QCOMPARE(::toBytes(quint32(0x12345678u)), Bytes({0x78, 0x56, 0x34, 0x12}));
}

void TestBitUtils::fromBytes16_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("expected");

    // Lists of up to two bytes are read with the first byte high; three or four bytes use only the
    // last two, and five or more give 0.
    QTest::newRow("empty") << Bytes() << 0;
    QTest::newRow("one byte") << Bytes({0x7F}) << 0x7F;
    QTest::newRow("two bytes, first high") << Bytes({0x12, 0x34}) << 0x1234;
    QTest::newRow("three bytes, last two") << Bytes({0x12, 0x34, 0x56}) << 0x3456;
    QTest::newRow("four bytes, last two") << Bytes({0x12, 0x34, 0x56, 0x78}) << 0x5678;
    QTest::newRow("five bytes") << Bytes({1, 2, 3, 4, 5}) << 0;
}

void TestBitUtils::fromBytes16()
{
    QFETCH(Bytes, bytes);
    QFETCH(int, expected);
    QCOMPARE(int(::fromBytes16(bytes)), expected);
}

void TestBitUtils::fromBytes32_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<quint32>("expected");

    // Up to four bytes are joined with the first byte high; five or more give 0.
    QTest::newRow("empty") << Bytes() << quint32(0);
    QTest::newRow("one byte") << Bytes({0xAB}) << quint32(0xAB);
    QTest::newRow("three bytes, first high") << Bytes({0x12, 0x34, 0x56}) << quint32(0x123456);
    QTest::newRow("four bytes, first high") << Bytes({0xFE, 0x34, 0x56, 0x78}) << quint32(0xFE345678u);
    QTest::newRow("five bytes") << Bytes({1, 2, 3, 4, 5}) << quint32(0);
}

void TestBitUtils::fromBytes32()
{
    QFETCH(Bytes, bytes);
    QFETCH(quint32, expected);
    QCOMPARE(::fromBytes32(bytes), expected);
}

// The helpers need no widgets, so this runs without a GUI application.
QTEST_GUILESS_MAIN(TestBitUtils)
#include "tst_bitutils.moc"
