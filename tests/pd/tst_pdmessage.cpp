/*
 * Checks how PDMessage splits a captured record. Byte 0 is the SOP code and bytes 1-2 are the
 * little-endian header; for extended messages, bytes 3-4 are the extended header. Kind is 0, 1 or
 * 2 for control, data and extended messages. The payload length comes from the header rather than
 * the record, and bytes the record lacks read as zero. It also checks the direction flag, the
 * default message, and that each extended-message block reads and writes its fields through a
 * little-endian QDataStream.
 */
#include "pd/pdmessage.h"

#include <QtTest>

namespace {

// Copies the payload so it can be compared; a null payload becomes an empty array.
QByteArray payloadOf(const PDMessage &message)
{
    return message.payload() ? QByteArray(message.payload(), message.payloadSize()) : QByteArray();
}

} // namespace

class TestPdMessage : public QObject
{
    Q_OBJECT

private slots:
    void record_data();
    void record();
    void direction();
    void emptyRecord();
    void shortRecordReadsNothingPastItsEnd();
    void blocksRead_data();
    void blocksRead();
    void blocksWriteWhatTheyRead();
};

void TestPdMessage::record_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("sop");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("extendedHeader");
    QTest::addColumn<QByteArray>("payload");

    // In short records, a missing SOP byte or a header with only one of its two bytes reads as 0.
    // Header 0 is a control message with no payload.
    QTest::newRow("empty record: control type 0")
        << QByteArray() << 0 << 0 << 0 << 0 << QByteArray();
    QTest::newRow("sop only") << QByteArray::fromHex("02") << 2 << 0 << 0 << 0 << QByteArray();
    QTest::newRow("half a header reads 0")
        << QByteArray::fromHex("0141") << 1 << 0 << 0 << 0 << QByteArray();
    // The SOP byte is read unsigned, so 0xFF stays 255.
    QTest::newRow("sop 0xFF is 255, not -1")
        << QByteArray::fromHex("FF6300") << 255 << 0 << 0x0063 << 0 << QByteArray();
    // Header 0x0063 has objects 0 and bit 15 clear, so no payload is taken however many bytes
    // follow.
    QTest::newRow("control message ignores bytes after the header")
        << QByteArray::fromHex("00630011223344") << 0 << 0 << 0x0063 << 0 << QByteArray();
    // 0x1041 has objects 1, so the payload is the four bytes from offset 3.
    QTest::newRow("data message, one object")
        << QByteArray::fromHex("00411011223344") << 0 << 1 << 0x1041 << 0 << QByteArray::fromHex("11223344");
    QTest::newRow("data message, bytes after the objects ignored")
        << QByteArray::fromHex("004110112233445566") << 0 << 1 << 0x1041 << 0
        << QByteArray::fromHex("11223344");
    QTest::newRow("data message without its object: four zeros")
        << QByteArray::fromHex("004110") << 0 << 1 << 0x1041 << 0 << QByteArray::fromHex("00000000");
    // 0x7041 asks for 7 objects, which is 28 bytes: the two bytes present, followed by 26 zeros.
    QTest::newRow("seven objects, two bytes present")
        << QByteArray::fromHex("01417011AA") << 1 << 1 << 0x7041 << 0
        << (QByteArray::fromHex("11AA") + QByteArray(26, '\0'));
    // An unchunked extended payload starts at the extended header itself and is 2 + data size
    // long. So 0x0005 gives 7 bytes, and the last byte 06 is dropped.
    QTest::newRow("unchunked data size 5: seven bytes")
        << QByteArray::fromHex("008C800500010203040506") << 0 << 2 << 0x808C << 0x0005
        << QByteArray::fromHex("05000102030405");
    // A chunked extended message sizes its payload at 4 bytes per header object; 0x808C has
    // objects 0, so there is no payload.
    QTest::newRow("chunked without objects: no payload")
        << QByteArray::fromHex("008C800080AABB") << 0 << 2 << 0x808C << 0x8000 << QByteArray();
    // 0xA08C has objects 2, so the payload is 8 bytes from offset 3, extended header included.
    QTest::newRow("chunked takes four bytes per object")
        << QByteArray::fromHex("008CA01A80010203040506") << 0 << 2 << 0xA08C << 0x801A
        << QByteArray::fromHex("1A80010203040506");
    // An absent extended header reads as 0, which means unchunked with data size 0. The payload is
    // then just its 2 header bytes, both zero.
    QTest::newRow("extended header missing reads 0: unchunked, two zero bytes")
        << QByteArray::fromHex("008C80") << 0 << 2 << 0x808C << 0 << QByteArray(2, '\0');
    // A single extended-header byte still reads as 0, yet the byte that is present is copied into
    // the payload.
    QTest::newRow("extended header half present reads 0")
        << QByteArray::fromHex("008C8005") << 0 << 2 << 0x808C << 0 << QByteArray::fromHex("0500");
}

void TestPdMessage::record()
{
    QFETCH(QByteArray, data);
    QFETCH(int, sop);
    QFETCH(int, kind);
    QFETCH(int, header);
    QFETCH(int, extendedHeader);
    QFETCH(QByteArray, payload);

    const PDMessage message(data, true);
    QCOMPARE(message.m_sop, sop);
    QCOMPARE(message.m_kind, kind);
    QCOMPARE(int(message.m_header), header);
    QCOMPARE(int(message.m_extendedHeader), extendedHeader);
    QCOMPARE(message.payloadSize(), payload.size());
    // Size and pointer are checked separately: an empty payload must have a null pointer, not just
    // size 0.
    QCOMPARE(message.payload() == nullptr, payload.isEmpty());
    QCOMPARE(payloadOf(message), payload);
}

void TestPdMessage::direction()
{
    const QByteArray accept = QByteArray::fromHex("006300");
    QVERIFY(PDMessage(accept, true).received());
    QVERIFY(!PDMessage(accept, false).received());
}

void TestPdMessage::emptyRecord()
{
    // A default message is sent, not received, with every field 0 and no payload.
    const PDMessage message;
    QVERIFY(!message.received());
    QCOMPARE(message.m_sop, 0);
    QCOMPARE(message.m_kind, 0);
    QCOMPARE(int(message.m_header), 0);
    QCOMPARE(int(message.m_extendedHeader), 0);
    QCOMPARE(message.payloadSize(), 0);
    QVERIFY(!message.payload());
}

// The largest payload there is, from a record that holds almost none of it,
// taken from the middle of a larger buffer so a read past the record's end
// would pick up the marker bytes that follow.
void TestPdMessage::shortRecordReadsNothingPastItsEnd()
{
    // Header 0xF0FF sets bit 15 with 7 objects. Extended header bytes FF 01 give 0x01FF, unchunked
    // with data size 511. The payload is 511 + 2 = 513 bytes: FF 01 AB from the record and 510
    // zeros, never the 0x5A bytes.
    const QByteArray buffer = QByteArray::fromHex("00FFF0FF01AB") + QByteArray(600, '\x5A');
    // fromRawData shares the buffer without copying, so the 0x5A bytes sit right after the
    // record's six bytes in memory.
    const QByteArray record = QByteArray::fromRawData(buffer.constData(), 6);

    const PDMessage message(record, false);
    QCOMPARE(message.m_kind, 2);
    QCOMPARE(int(message.m_extendedHeader), 0x01FF);
    QCOMPARE(message.payloadSize(), 513);
    QCOMPARE(payloadOf(message), QByteArray::fromHex("FF01AB") + QByteArray(510, '\0'));
}

void TestPdMessage::blocksRead_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QList<quint64>>("values");

    QTest::newRow("pps status") << QByteArray::fromHex("C2012802") << "pps" << QList<quint64>{0x022801C2};
    // Three bytes cannot fill the 32-bit word, and the row expects it to read 0.
    QTest::newRow("pps status, three bytes: the word is 0")
        << QByteArray::fromHex("C20128") << "pps" << QList<quint64>{0};
    QTest::newRow("status") << QByteArray::fromHex("1E02000202") << "status"
                            << QList<quint64>{0x0200021E, 0x02};
    QTest::newRow("status, four bytes: the byte is 0")
        << QByteArray::fromHex("1E020002") << "status" << QList<quint64>{0x0200021E, 0};
    QTest::newRow("battery capabilities") << QByteArray::fromHex("34127856000100F001") << "battery"
                                          << QList<quint64>{0xF000010056781234ULL, 0x01};
    // Six bytes cannot fill the 64-bit word, so the word reads 0, and the row expects the byte
    // after it to read 0 as well.
    QTest::newRow("battery capabilities, short word makes the byte 0 too")
        << QByteArray::fromHex("341278560001") << "battery" << QList<quint64>{0, 0};
    QTest::newRow("get battery cap") << QByteArray::fromHex("02") << "getcap" << QList<quint64>{2};
    QTest::newRow("get battery status, empty") << QByteArray() << "getstatus" << QList<quint64>{0};
    QTest::newRow("source capabilities, 20 bytes: third word 0")
        << QByteArray::fromHex("0102030405060708111213141516171821222324") << "srccaps"
        << QList<quint64>{0x0807060504030201ULL, 0x1817161514131211ULL, 0};
    QTest::newRow("source capabilities, 24 bytes")
        << QByteArray::fromHex("010203040506070811121314151617182122232425262728") << "srccaps"
        << QList<quint64>{0x0807060504030201ULL, 0x1817161514131211ULL, 0x2827262524232221ULL};
}

void TestPdMessage::blocksRead()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, block);
    QFETCH(QList<quint64>, values);

    // Little-endian order has to be set, since QDataStream defaults to big-endian.
    QDataStream stream(data);
    stream.setByteOrder(QDataStream::LittleEndian);
    QList<quint64> read;
    // pps reads one 32-bit word. status reads a word then a byte, and battery a 64-bit word then a
    // byte. getcap and getstatus read one byte, and the final branch reads three 64-bit words.
    if (block == "pps") {
        PpsStatusBlock b;
        stream >> b;
        read << b.word;
    } else if (block == "status") {
        StatusBlock b;
        stream >> b;
        read << b.word << b.byte;
    } else if (block == "battery") {
        BatteryCapabilitiesBlock b;
        stream >> b;
        read << b.word << b.byte;
    } else if (block == "getcap") {
        GetBatteryCapBlock b;
        stream >> b;
        read << b.byte;
    } else if (block == "getstatus") {
        GetBatteryStatusBlock b;
        stream >> b;
        read << b.byte;
    } else {
        SourceCapabilitiesExtendedBlock b;
        stream >> b;
        read << b.words[0] << b.words[1] << b.words[2];
    }
    QCOMPARE(read, values);
}

void TestPdMessage::blocksWriteWhatTheyRead()
{
    const QByteArray battery = QByteArray::fromHex("34127856000100F001");
    const QByteArray caps = QByteArray::fromHex("010203040506070811121314151617182122232425262728");
    const QByteArray status = QByteArray::fromHex("1E02000202");

    BatteryCapabilitiesBlock batteryBlock;
    SourceCapabilitiesExtendedBlock capsBlock;
    StatusBlock statusBlock;
    PpsStatusBlock ppsBlock;
    GetBatteryCapBlock capBlock;
    GetBatteryStatusBlock statusRefBlock;
    QByteArray input = battery + caps + status + QByteArray::fromHex("C2012802") + QByteArray::fromHex("0304");
    QDataStream in(input);
    in.setByteOrder(QDataStream::LittleEndian);
    in >> batteryBlock >> capsBlock >> statusBlock >> ppsBlock >> capBlock >> statusRefBlock;
    QCOMPARE(in.status(), QDataStream::Ok);

    QByteArray output;
    QDataStream out(&output, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << batteryBlock << capsBlock << statusBlock << ppsBlock << capBlock << statusRefBlock;
    // Writing the blocks in the same order must reproduce the input byte for byte.
    QCOMPARE(output, input);
}

QTEST_APPLESS_MAIN(TestPdMessage)
#include "tst_pdmessage.moc"
