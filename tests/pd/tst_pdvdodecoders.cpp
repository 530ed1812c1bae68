/*
 * Checks the six vendor data object decoders. decoders() holds the name-to-function table that
 * both decode and ignoresSop_data read, so adding a decoder to it also adds it to the SOP check.
 * decode runs the chosen function under a stack QTreeWidgetItem and flattens the rows with
 * dumpPDRows. decodesObject compares whole row lists per revision, and cableCurrent checks only
 * the current-handling row of both cable decoders across revisions 0 to 3. ignoresSop checks that
 * sop 1 and 2 give the same rows as sop 0.
 */
#include "pd/pdvdodecoders.h"

#include "pdtreedump.h"

#include <QTreeWidgetItem>
#include <QtTest>

using ObjectDecoder = void (*)(quint32, int, int, QTreeWidgetItem *);

class TestPdVdoDecoders : public QObject
{
    Q_OBJECT

private slots:
    void decodesObject_data();
    void decodesObject();
    void cableCurrent_data();
    void cableCurrent();
    void ignoresSop_data();
    void ignoresSop();
};

namespace {

// Returns a reference to one function-local static, so the table is built once. QMap keeps its
// keys sorted, which fixes the order of the ignoresSop rows.
const QMap<QString, ObjectDecoder> &decoders()
{
    static const QMap<QString, ObjectDecoder> table = {
        {"idHeader", decodeIdHeaderVdo},
        {"product", decodeProductVdo},
        {"passiveCable", decodePassiveCableVdo},
        {"activeCable", decodeActiveCableVdo},
        {"ama", decodeAmaVdo},
        {"svid", decodeSvidVdo},
    };
    return table;
}

// An unknown decoder name gives a null function pointer from QMap::value, so every row must use a
// table key.
QStringList decode(const QString &decoder, quint32 object, int revision, int sop)
{
    QTreeWidgetItem parent;
    decoders().value(decoder)(object, revision, sop, &parent);
    return dumpPDRows(&parent);
}

} // namespace

void TestPdVdoDecoders::decodesObject_data()
{
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<quint32>("object");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QStringList>("rows");

    // USB host and device, hub upstream, modal, hub downstream, vendor 0x1234;
    // bits 22-16 are reserved and set to show they stay out of the rows.
    const quint32 idHeader = (1u << 31) | (1u << 30) | (2u << 27) | (1u << 26) | (2u << 23) | (0x7Fu << 16) | 0x1234u;
    // The title includes the reserved bits, but the rows do not. Ufp (2 << 27) and Dfp (2 << 23)
    // print as three binary digits, 0b010, and Vid prints as bare hex.
    QTest::newRow("ID header, revision 3.0")
        << "idHeader" << idHeader << 2
        << QStringList{"ID | 0xD57F1234",
                       "  Com Host | 1 | Yes",
                       "  Com Usb | 1 | Yes",
                       "  Ufp | 0b010",
                       "  Modal | 1 | Yes",
                       "  Dfp | 0b010",
                       "  Vid | 1234"};
    // Revision 2.0 drops only the Dfp row.
    QTest::newRow("ID header, revision 2.0, no Dfp")
        << "idHeader" << idHeader << 1
        << QStringList{"ID | 0xD57F1234",
                       "  Com Host | 1 | Yes",
                       "  Com Usb | 1 | Yes",
                       "  Ufp | 0b010",
                       "  Modal | 1 | Yes",
                       "  Vid | 1234"};
    // The title is padded to eight hex digits, while Vid stays unpadded as ABC.
    QTest::newRow("ID header, zero, title padded")
        << "idHeader" << 0x00000ABCu << 2
        << QStringList{"ID | 0x00000ABC",
                       "  Com Host | 0 | No",
                       "  Com Usb | 0 | No",
                       "  Ufp | 0b000",
                       "  Modal | 0 | No",
                       "  Dfp | 0b000",
                       "  Vid | ABC"};

    // The upper 16 bits give usbPid 0x0001 and the lower 16 give bcdDevice 0x0100, each padded to
    // four hex digits.
    QTest::newRow("product, title without value")
        << "product" << 0x00010100u << 2
        << QStringList{"Product",
                       "  usbPid | 0x0001",
                       "  bcdDevice | 0x0100"};

    // The upper half is SVID0 and the lower half is SVID1; a zero half is still printed.
    QTest::newRow("SVID, lower half empty")
        << "svid" << 0xFF010000u << 0
        << QStringList{"SVID",
                       "  SVID0 | 0xFF01",
                       "  SVID1 | 0x0000"};

    // At revision 2.0, bits 10 down to 7 show as SSTX1, SSTX2, SSRX1 and SSRX2, so (1 << 10) | (1
    // << 8) sets SSTX1 and SSRX1. Zero current bits read Reserved.
    QTest::newRow("passive cable, revision 2.0, lane flags")
        << "passiveCable" << ((1u << 10) | (1u << 8)) << 1
        << QStringList{"Passive Cable",
                       "  HwVer | 0x0000",
                       "  FirmVer | 0x0000",
                       "  Plug | 0",
                       "  Latency | 0",
                       "  Termination | 0",
                       "  SSTX1 | 1",
                       "  SSTX2 | 0",
                       "  SSRX1 | 1",
                       "  SSRX2 | 0",
                       "  Curent Handling | 0 | Reserved",
                       "  Vbus | 0 | No",
                       "  Speed | 0b000"};
    // At revision 3.0 the lane rows are gone and VdoVer appears. Bit 9 now shows in Vbus Voltage,
    // where 1 reads 30 V.
    QTest::newRow("passive cable, revision 3.0, 30 V")
        << "passiveCable" << (1u << 9) << 2
        << QStringList{"Passive Cable",
                       "  HwVer | 0x0000",
                       "  FirmVer | 0x0000",
                       "  VdoVer | 0",
                       "  Plug | 0",
                       "  Latency | 0",
                       "  Termination | 0",
                       "  Vbus Voltage | 1 | 30 V",
                       "  Curent Handling | 0 | Reserved",
                       "  Vbus | 0 | No",
                       "  Speed | 0b000"};
    // Every field set to a value of its own; bit 3 has no row on a passive cable.
    const quint32 cable = (3u << 28) | (5u << 24) | (4u << 21) | (2u << 18) | (0xAu << 13) | (1u << 11)
                          | (3u << 9) | (2u << 5) | (1u << 4) | (1u << 3) | 3u;
    // HwVer 3 comes from 3 << 28, FirmVer 5 from 5 << 24, VdoVer 4 from 4 << 21, Plug 2 from 2 <<
    // 18 and Latency from 0xA << 13 (printed as A). Termination 1 comes from 1 << 11, Vbus Voltage
    // 11 (50 V) from 3 << 9, current 2 (5A) from 2 << 5, Vbus from bit 4 and Speed 0b011 from the
    // low bits.
    QTest::newRow("passive cable, revision 3.0, every field")
        << "passiveCable" << cable << 2
        << QStringList{"Passive Cable",
                       "  HwVer | 0x0003",
                       "  FirmVer | 0x0005",
                       "  VdoVer | 4",
                       "  Plug | 2",
                       "  Latency | A",
                       "  Termination | 1",
                       "  Vbus Voltage | 11 | 50 V",
                       "  Curent Handling | 2 | 5A",
                       "  Vbus | 1 | Yes",
                       "  Speed | 0b011"};
    // Revision 0 shows none of VdoVer, Vbus Voltage or the lane rows.
    QTest::newRow("passive cable, revision 1.0, unconditional rows only")
        << "passiveCable" << cable << 0
        << QStringList{"Passive Cable",
                       "  HwVer | 0x0003",
                       "  FirmVer | 0x0005",
                       "  Plug | 2",
                       "  Latency | A",
                       "  Termination | 1",
                       "  Curent Handling | 2 | 5A",
                       "  Vbus | 1 | Yes",
                       "  Speed | 0b011"};
    // A revision value of 3 produces the same rows as revision 0.
    QTest::newRow("passive cable, revision field 3, unconditional rows only")
        << "passiveCable" << cable << 3
        << QStringList{"Passive Cable",
                       "  HwVer | 0x0003",
                       "  FirmVer | 0x0005",
                       "  Plug | 2",
                       "  Latency | A",
                       "  Termination | 1",
                       "  Curent Handling | 2 | 5A",
                       "  Vbus | 1 | Yes",
                       "  Speed | 0b011"};
    // The active decoder adds Sop'' Cont. from bit 3, just before Speed; its other rows match the
    // passive decoder.
    QTest::newRow("active cable, revision 3.0, SOP'' row before Speed")
        << "activeCable" << cable << 2
        << QStringList{"Active Cable",
                       "  HwVer | 0x0003",
                       "  FirmVer | 0x0005",
                       "  VdoVer | 4",
                       "  Plug | 2",
                       "  Latency | A",
                       "  Termination | 1",
                       "  Vbus Voltage | 11 | 50 V",
                       "  Curent Handling | 2 | 5A",
                       "  Vbus | 1 | Yes",
                       "  Sop'' Cont. | 1 | Yes",
                       "  Speed | 0b011"};
    // At revision 2.0 the bits from 3 << 9 read as SSTX1 = 1 and SSTX2 = 1, while SSRX1 and SSRX2
    // stay 0.
    QTest::newRow("active cable, revision 2.0")
        << "activeCable" << cable << 1
        << QStringList{"Active Cable",
                       "  HwVer | 0x0003",
                       "  FirmVer | 0x0005",
                       "  Plug | 2",
                       "  Latency | A",
                       "  Termination | 1",
                       "  SSTX1 | 1",
                       "  SSTX2 | 1",
                       "  SSRX1 | 0",
                       "  SSRX2 | 0",
                       "  Curent Handling | 2 | 5A",
                       "  Vbus | 1 | Yes",
                       "  Sop'' Cont. | 1 | Yes",
                       "  Speed | 0b011"};

    // In 0x12345678 the top two nibbles give HW Ver 1 and FW Ver 2, padded to four hex digits. The
    // low byte 0x78 gives Vconn Power 11 (binary, no leading zero), Vconn 1, Vbus 1 and Speed 0.
    const quint32 ama = 0x12345678;
    QTest::newRow("AMA, revision 1.0")
        << "ama" << ama << 0
        << QStringList{"AMA",
                       "  HW Ver | 0x0001",
                       "  FW Ver | 0x0002",
                       "  Vconn Power | 11",
                       "  Vconn | 1",
                       "  Vbus | 1",
                       "  Speed | 0"};
    // At revision 2.0 the nibble 0x6 in bits 11 to 8 (0110) gives the lane rows 0, 1, 1, 0.
    QTest::newRow("AMA, revision 2.0, lane flags")
        << "ama" << ama << 1
        << QStringList{"AMA",
                       "  HW Ver | 0x0001",
                       "  FW Ver | 0x0002",
                       "  SSTX1 | 0",
                       "  SSTX2 | 1",
                       "  SSRX1 | 1",
                       "  SSRX2 | 0",
                       "  Vconn Power | 11",
                       "  Vconn | 1",
                       "  Vbus | 1",
                       "  Speed | 0"};
    // Revision 3.0 shows VDO Ver instead of the lane rows; 0x34 in bits 23 to 16 gives 1.
    QTest::newRow("AMA, revision 3.0, VDO version")
        << "ama" << ama << 2
        << QStringList{"AMA",
                       "  HW Ver | 0x0001",
                       "  FW Ver | 0x0002",
                       "  VDO Ver | 0x0001",
                       "  Vconn Power | 11",
                       "  Vconn | 1",
                       "  Vbus | 1",
                       "  Speed | 0"};
    // Speed 7 prints as 111: binary with no prefix or padding.
    QTest::newRow("AMA, speed without prefix or padding")
        << "ama" << 0x00000007u << 0
        << QStringList{"AMA",
                       "  HW Ver | 0x0000",
                       "  FW Ver | 0x0000",
                       "  Vconn Power | 0",
                       "  Vconn | 0",
                       "  Vbus | 0",
                       "  Speed | 111"};
}

void TestPdVdoDecoders::decodesObject()
{
    QFETCH(QString, decoder);
    QFETCH(quint32, object);
    QFETCH(int, revision);
    QFETCH(QStringList, rows);

    // Rows are decoded with sop 0 and compared exactly.
    QCOMPARE(decode(decoder, object, revision, 0), rows);
}

// Four current codes for each cable decoder: 0 and 3 read Reserved, 1 reads 3A and 2 reads 5A.
void TestPdVdoDecoders::cableCurrent_data()
{
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<QString>("row");

    for (const char *decoder : {"passiveCable", "activeCable"}) {
        const QString name = QString::fromLatin1(decoder);
        QTest::newRow(qPrintable(name + " 0")) << name << 0u << "Curent Handling | 0 | Reserved";
        QTest::newRow(qPrintable(name + " 1")) << name << 1u << "Curent Handling | 1 | 3A";
        QTest::newRow(qPrintable(name + " 2")) << name << 2u << "Curent Handling | 2 | 5A";
        QTest::newRow(qPrintable(name + " 3")) << name << 3u << "Curent Handling | 3 | Reserved";
    }
}

void TestPdVdoDecoders::cableCurrent()
{
    QFETCH(QString, decoder);
    QFETCH(quint32, bits);
    QFETCH(QString, row);

    // bits << 5 places the code in the current field and leaves every other bit zero. The row must
    // appear at each revision from 0 to 3, and a failure prints all decoded rows.
    for (int revision = 0; revision < 4; ++revision) {
        const QStringList rows = decode(decoder, bits << 5, revision, 0);
        QVERIFY2(rows.contains(QStringLiteral("  ") + row), qPrintable(rows.join('\n')));
    }
}

void TestPdVdoDecoders::ignoresSop_data()
{
    QTest::addColumn<QString>("decoder");
    // Row tags come from the shared table, so every registered decoder is checked.
    for (const QString &name : decoders().keys())
        QTest::newRow(qPrintable(name)) << name;
}

void TestPdVdoDecoders::ignoresSop()
{
    QFETCH(QString, decoder);

    // Each revision from 0 to 3 is checked, with sop 1 and 2 compared against sop 0.
    for (int revision = 0; revision < 4; ++revision) {
        const QStringList onSop = decode(decoder, 0xDEADBEEF, revision, 0);
        QCOMPARE(decode(decoder, 0xDEADBEEF, revision, 1), onSop);
        QCOMPARE(decode(decoder, 0xDEADBEEF, revision, 2), onSop);
    }
}

// QTEST_MAIN generates main(). The moc include builds the Q_OBJECT class declared in this file.
QTEST_MAIN(TestPdVdoDecoders)
#include "tst_pdvdodecoders.moc"
