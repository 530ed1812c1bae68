/*
 * Checks decodeExtendedPayload, which appends rows under a parent tree item for an extended
 * payload chosen by the header's type and object count. Each case builds a header with `header`,
 * turns a list of ints into payload bytes, decodes into a fresh parent and compares the dumpPDRows
 * lines, so every text, column and the row order are checked. The data rows pin down field layout,
 * radix and the zero that short data reads as. A second test shows that the extended-header
 * argument does not change the rows, and a third shows that decoding appends after rows that are
 * already there.
 */
#include "pd/pdextendeddecoders.h"

#include "pdtreedump.h"

#include <QTreeWidgetItem>
#include <QtTest>

class TestPdExtendedDecoders : public QObject
{
    Q_OBJECT

private slots:
    void decodesData_data();
    void decodesData();
    void extendedHeaderChangesNothing_data();
    void extendedHeaderChangesNothing();
    void appendsAfterExistingRows();
};

namespace {

// An extended message header of `type` counting `objects` data objects.
quint16 header(int type, int objects)
{
    // Bit 15 is set, the object count goes from bit 12 up and the type sits in the low bits. For
    // example, header(12, 1) is 0x8000 | 0x1000 | 12 = 0x900C, and header(1, 7) is 0xF001.
    return quint16(0x8000 | (objects << 12) | type);
}

// Each int becomes one byte, keeping its low eight bits, so values like 0xFF need no char casts.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int value : values)
        data.append(char(value));
    return data;
}

// A fresh parent is used on every call, so rows never carry over from one decode to the next.
QStringList decode(quint16 header, quint16 extendedHeader, const QByteArray &data)
{
    QTreeWidgetItem parent;
    decodeExtendedPayload(header, extendedHeader, data, &parent);
    return dumpPDRows(&parent);
}

const QByteArray &sourceCapabilities()
{
    // A 24-byte payload laid out as the field comments say, with a distinct value in each field so
    // that a swapped or misread field shows. Being static, it is shared by several rows and by
    // extendedHeaderChangesNothing.
    static const QByteArray data = bytes({0x34, 0x12,                       // VID
                                          0x78, 0x56,                       // PID
                                          0xF0, 0xDE, 0xBC, 0x9A,           // XID
                                          0x01, 0x02,                       // firmware, hardware
                                          0x06,                             // regulation 2, IoC
                                          0x0A, 0x07, 0x15,                 // holdup, compliance, touch
                                          0x05, 0x00, 0x02, 0x01, 0x00, 0x00, // peak currents
                                          0x02, 0x05,                       // touch temp, inputs
                                          0x21,                             // batteries
                                          0x64});                           // PDP
    return data;
}

} // namespace

void TestPdExtendedDecoders::decodesData_data()
{
    QTest::addColumn<quint16>("header");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("rows");

    // Bytes C2 01 28 02 form the little-endian word 0x022801C2. Voltage 0x01C2 = 450 shows as 9 V,
    // which is 20 mV a step, and current 0x28 = 40 shows as 2 A, which is 50 mA a step. Byte 3,
    // 0x02, gives PTF 0b01 from bits 1 and 2 and OMF 0 from bit 3.
    QTest::newRow("PPS status")
        << header(12, 1) << bytes({0xC2, 0x01, 0x28, 0x02})
        << QStringList{"PPS Status | 0x022801C2",
                       "  Voltage | 0x01C2 | 9 V",
                       "  Current | 0x28 | 2 A",
                       "  PTF | 0b01",
                       "  OMF | 0b0"};
    // 0xFF is the one current value shown as "--" instead of a number.
    QTest::newRow("PPS status, current unknown")
        << header(12, 1) << bytes({0xC2, 0x01, 0xFF, 0x02})
        << QStringList{"PPS Status | 0x02FF01C2",
                       "  Voltage | 0x01C2 | 9 V",
                       "  Current | 0xFF | -- A",
                       "  PTF | 0b01",
                       "  OMF | 0b0"};
    // The voltage has no such exception: 65535 × 20 mV = 1310.7 V, shown as 1.3107 kV. The current
    // is 0xFE × 50 mA = 12.7 A, and byte 3, 0x0E, sets both PTF bits and OMF.
    QTest::newRow("PPS status, voltage 0xFFFF is scaled like any value")
        << header(12, 1) << bytes({0xFF, 0xFF, 0xFE, 0x0E})
        << QStringList{"PPS Status | 0x0EFEFFFF",
                       "  Voltage | 0xFFFF | 1.3107 kV",
                       "  Current | 0xFE | 12.7 A",
                       "  PTF | 0b11",
                       "  OMF | 0b1"};
    // With fewer than four bytes the whole word reads as 0, not just the missing bytes, and a zero
    // value takes the smallest prefix, pico.
    QTest::newRow("PPS status, three bytes read as none")
        << header(12, 1) << bytes({0xC2, 0x01, 0x28})
        << QStringList{"PPS Status | 0x00000000",
                       "  Voltage | 0x0000 | 0 pV",
                       "  Current | 0x00 | 0 pA",
                       "  PTF | 0b00",
                       "  OMF | 0b0"};

    // Shared by the first two status rows. Byte 0 is the temperature shown in hex, byte 1 bit 1 is
    // external power, byte 3 bit 1 is OCP, and byte 4, 0x02, gives temperature status 1 from bits
    // 1 and 2. The title shows the five bytes reversed.
    const QStringList status{"SDB | 0x020200021E",
                             "  Int. Temp | 1E",
                             "  Ext. Power | 1",
                             "  AC/DC | 0",
                             "  Bat | 0",
                             "  Not Bat | 0",
                             "  Fixed Bat | 0",
                             "  HS Bat | 0",
                             "  OCP | 1",
                             "  OTP | 0",
                             "  OVP | 0",
                             "  CV/CF | 0",
                             "  Temp Status | 1"};
    QTest::newRow("status") << header(2, 2) << bytes({0x1E, 0x02, 0x00, 0x02, 0x02}) << status;
    QTest::newRow("status, bytes past the block ignored")
        << header(2, 2) << bytes({0x1E, 0x02, 0x00, 0x02, 0x02, 0xFF, 0xFF}) << status;
    // Byte 1, 0x1E, sets the four power-source flags in bits 1 to 4. Byte 2, 0xA5, gives Fixed Bat
    // 5 from its low nibble and HS Bat A from its high nibble. Byte 3, 0x1E, sets the four
    // protection flags, and byte 4, 0x06, gives temperature status 3.
    QTest::newRow("status, every flag")
        << header(2, 2) << bytes({0x00, 0x1E, 0xA5, 0x1E, 0x06})
        << QStringList{"SDB | 0x061EA51E00",
                       "  Int. Temp | 0",
                       "  Ext. Power | 1",
                       "  AC/DC | 1",
                       "  Bat | 1",
                       "  Not Bat | 1",
                       "  Fixed Bat | 5",
                       "  HS Bat | A",
                       "  OCP | 1",
                       "  OTP | 1",
                       "  OVP | 1",
                       "  CV/CF | 1",
                       "  Temp Status | 3"};
    // Unlike the PPS word, a short status block keeps the bytes that are there, and only the
    // missing byte reads as 0.
    QTest::newRow("status, missing byte 4 reads as 0")
        << header(2, 2) << bytes({0x1E, 0x02, 0x00, 0x02})
        << QStringList{"SDB | 0x000200021E",
                       "  Int. Temp | 1E",
                       "  Ext. Power | 1",
                       "  AC/DC | 0",
                       "  Bat | 0",
                       "  Not Bat | 0",
                       "  Fixed Bat | 0",
                       "  HS Bat | 0",
                       "  OCP | 1",
                       "  OTP | 0",
                       "  OVP | 0",
                       "  CV/CF | 0",
                       "  Temp Status | 0"};

    // VID and PID are little-endian 16-bit fields at bytes 0 and 2. Bytes 4–5 (0x0100) and 6–7
    // (0x00F0) show in hex as 100 and F0, and byte 8 is the type. The title shows the nine bytes
    // reversed, with no 0x.
    QTest::newRow("battery capabilities")
        << header(5, 3) << bytes({0x34, 0x12, 0x78, 0x56, 0x00, 0x01, 0xF0, 0x00, 0x01})
        << QStringList{"Bat Cap | 0100F0010056781234",
                       "  VID | 0x1234",
                       "  PID | 0x5678",
                       "  Bat Cap | 100",
                       "  Bat Last Cap | F0",
                       "  Bat Type | 1"};
    QTest::newRow("battery capabilities, empty data")
        << header(5, 3) << QByteArray()
        << QStringList{"Bat Cap | 000000000000000000",
                       "  VID | 0x0000",
                       "  PID | 0x0000",
                       "  Bat Cap | 0",
                       "  Bat Last Cap | 0",
                       "  Bat Type | 0"};

    // These are the fields up to Peak Current1, which the 20-byte row keeps. Holdup, compliance
    // and touch current show their byte in hex. Voltage regulation, 2 from byte 10's low two bits,
    // shows in binary as 10, and bit 2 of byte 10 is IoC. Peak Current1, bytes 14–15 = 0x0005,
    // also shows in binary as 101.
    const QStringList capabilitiesHead{"Ext. Capabilites",
                                       "  VID | 1234",
                                       "  PID | 5678",
                                       "  XID | 9ABCDEF0",
                                       "  FW. Ver | 1",
                                       "  HW. Ver | 2",
                                       "  Volt Regulation | 10",
                                       "  IoC | 1",
                                       "  Holdup Time | A",
                                       "  Compliance | 7",
                                       "  Touch Current | 15",
                                       "  Peak Current1 | 101"};
    // Peak Current2, 0x0102, shows as 100000010. The batteries byte 0x21 splits into Fixed Bat 1
    // from its low nibble and HS Bat 2, shown as 10. PDP 0x64 = 100 shows as 1100100.
    QTest::newRow("source capabilities extended")
        << header(1, 7) << sourceCapabilities()
        << capabilitiesHead + QStringList{"  Peak Current2 | 100000010",
                                          "  Peak Current3 | 0",
                                          "  Touch Temp | 10",
                                          "  Source Inputs | 101",
                                          "  Fixed Bat | 1",
                                          "  HS Bat | 10",
                                          "  Source PDP | 1100100"};
    // Bytes 16 to 19 are still present, yet every field from Peak Current2 on reads 0. So the
    // third word, the one those bytes fall in, reads as 0 as a whole when it is cut short.
    QTest::newRow("source capabilities extended, 20 bytes: third word reads as 0")
        << header(1, 7) << sourceCapabilities().left(20)
        << capabilitiesHead + QStringList{"  Peak Current2 | 0",
                                          "  Peak Current3 | 0",
                                          "  Touch Temp | 0",
                                          "  Source Inputs | 0",
                                          "  Fixed Bat | 0",
                                          "  HS Bat | 0",
                                          "  Source PDP | 0"};

    // Types 3 and 4 add one plain row rather than a title with children.
    QTest::newRow("get battery cap: one row, no title")
        << header(3, 1) << bytes({0x02}) << QStringList{"Bat Cap Ref | 2"};
    QTest::newRow("get battery status: the same row")
        << header(4, 1) << bytes({0x02}) << QStringList{"Bat Cap Ref | 2"};
    // 0xC8 shows in decimal as 200, and the second byte, 0x07, does not appear in the row.
    QTest::newRow("get battery status, reference in decimal")
        << header(4, 1) << bytes({0xC8, 0x07}) << QStringList{"Bat Cap Ref | 200"};
    QTest::newRow("get battery cap, empty data") << header(3, 0) << QByteArray() << QStringList{"Bat Cap Ref | 0"};

    // Two objects give two 32-bit little-endian words. Bytes 4 and 5 alone do not fill word 1, so
    // it reads as 0.
    QTest::newRow("manufacturer info: words counted from 0, the short one as 0")
        << header(6, 2) << bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66})
        << QStringList{"Word 0 | 0x44332211", "Word 1 | 0x00000000"};
    // The object count, not the data length, sets how many words appear; here there are none.
    QTest::newRow("country info without objects adds nothing")
        << header(13, 0) << bytes({0x11, 0x22, 0x33, 0x44}) << QStringList();
    QTest::newRow("type 0: words of empty data read as 0")
        << header(0, 3) << QByteArray()
        << QStringList{"Word 0 | 0x00000000", "Word 1 | 0x00000000", "Word 2 | 0x00000000"};
    // The three-bit count field holds at most 7, so 511 bytes still give only seven words.
    QTest::newRow("type 31: seven words, the rest of the data ignored")
        << header(31, 7) << QByteArray(511, char(0xA5))
        << QStringList{"Word 0 | 0xA5A5A5A5", "Word 1 | 0xA5A5A5A5", "Word 2 | 0xA5A5A5A5",
                       "Word 3 | 0xA5A5A5A5", "Word 4 | 0xA5A5A5A5", "Word 5 | 0xA5A5A5A5",
                       "Word 6 | 0xA5A5A5A5"};
}

void TestPdExtendedDecoders::decodesData()
{
    QFETCH(quint16, header);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, rows);

    // The extended header is 0 here; extendedHeaderChangesNothing checks other values.
    QCOMPARE(decode(header, 0, data), rows);
}

void TestPdExtendedDecoders::extendedHeaderChangesNothing_data()
{
    QTest::addColumn<quint16>("header");
    // Each listed type is decoded with three objects over the same source-capabilities bytes.
    for (int type : {1, 2, 3, 4, 5, 6, 12, 13})
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << header(type, 3);
}

void TestPdExtendedDecoders::extendedHeaderChangesNothing()
{
    QFETCH(quint16, header);

    const QByteArray data = sourceCapabilities();
    const QStringList rows = decode(header, 0x0000, data);
    // A decode that added no rows would let the comparisons below pass without checking anything.
    QVERIFY(!rows.isEmpty());
    // 0x8018 and 0xFFFF set bits that 0 leaves clear, and the rows must still match the ones from
    // the zero header.
    QCOMPARE(decode(header, 0x8018, data), rows);
    QCOMPARE(decode(header, 0xFFFF, data), rows);
}

void TestPdExtendedDecoders::appendsAfterExistingRows()
{
    QTreeWidgetItem parent;
    // The parent owns this item and deletes it with its other children. It stands for a row that
    // was there before the payload is decoded.
    new QTreeWidgetItem(&parent, QStringList{"Ext. Header"});
    decodeExtendedPayload(header(3, 1), 0x0001, bytes({0x05}), &parent);
    decodeExtendedPayload(header(6, 1), 0x0004, bytes({0x01, 0x00, 0x00, 0x00}), &parent);

    // Both decodes append at the same depth, in call order, after the existing row.
    QCOMPARE(dumpPDRows(&parent), (QStringList{"Ext. Header", "Bat Cap Ref | 5", "Word 0 | 0x00000001"}));
}

QTEST_MAIN(TestPdExtendedDecoders)
#include "tst_pdextendeddecoders.moc"
