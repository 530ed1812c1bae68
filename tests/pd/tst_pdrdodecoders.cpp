/*
 * Checks the request data object decoders. decode picks one of three decoder functions by name,
 * runs it under a stack QTreeWidgetItem and returns the rows flattened by dumpPDRows.
 * decodesObject_data supplies an object, revision and sop for each row, and decodesObject compares
 * the rows exactly, so row order, labels, units and hex formatting are all pinned. The cases cover
 * which rows appear at each revision, that bit 31 affects only the title, that sop is ignored, and
 * that reserved bits stay out of the PPS fields.
 */
#include "pd/pdrdodecoders.h"

#include "pdtreedump.h"

#include <QTreeWidgetItem>
#include <QtTest>

using ObjectDecoder = void (*)(quint32, int, int, QTreeWidgetItem *);

class TestPdRdoDecoders : public QObject
{
    Q_OBJECT

private slots:
    void decodesObject_data();
    void decodesObject();
};

namespace {

// decoder must be one of the three keys; QMap::value returns a null function pointer for any other
// name.
QStringList decode(const QString &decoder, quint32 object, int revision, int sop)
{
    static const QMap<QString, ObjectDecoder> decoders = {
        {"fixed", decodeFixedRdo},
        {"battery", decodeBatteryRdo},
        {"pps", decodePpsRdo},
    };
    // The rows are owned by this stack item and freed on return, so only the returned strings
    // remain.
    QTreeWidgetItem parent;
    decoders.value(decoder)(object, revision, sop, &parent);
    return dumpPDRows(&parent);
}

} // namespace

void TestPdRdoDecoders::decodesObject_data()
{
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<quint32>("object");
    QTest::addColumn<int>("revision");
    QTest::addColumn<int>("sop");
    QTest::addColumn<QStringList>("rows");

    // Position 1, communication, suspend and unchunked set, 1.5 A of 3 A.
    const quint32 fixed = (1u << 28) | (1u << 25) | (1u << 24) | (1u << 23) | (150u << 10) | 300u;
    // Object 1 comes from 1 << 28, the flag rows from bits 27 down to 23, Op A from 150 << 10 (1.5
    // A) and Max A from 300 (3 A), both in 10 mA steps.
    const QStringList fixedRows{"  Object | 1",
                                "  Give Back | 0 | No",
                                "  Mismatch | 0 | No",
                                "  Communication | 1 | Yes",
                                "  Suspend | 1 | Yes",
                                "  Unchunked | 1 | Yes",
                                "  Op A | 0x96 | 1.5 A",
                                "  Max A | 0x12C | 3 A"};
    // Index 5 is the Unchunked row, the only row that revision 2.0 drops.
    QStringList fixedRevision2Rows = fixedRows;
    fixedRevision2Rows.removeAt(5);

    // The title 0x1382592C is 0x13800000 (position and three flags), plus 150 << 10 = 0x25800,
    // plus 0x12C.
    QTest::newRow("fixed, revision 3.0") << "fixed" << fixed << 2 << 0
                                         << QStringList{"Rdo | 0x1382592C"} + fixedRows;
    QTest::newRow("fixed, revision 2.0, no Unchunked") << "fixed" << fixed << 1 << 0
                                                       << QStringList{"Rdo | 0x1382592C"} + fixedRevision2Rows;
    // Object still reads 1 with bit 31 set, so the position field ends below bit 31.
    QTest::newRow("fixed, bit 31 only changes the title") << "fixed" << (fixed | 0x80000000u) << 2 << 0
                                                          << QStringList{"Rdo | 0x9382592C"} + fixedRows;
    // sop 2 produces exactly the rows that sop 0 does.
    QTest::newRow("fixed, sop is not consulted") << "fixed" << fixed << 2 << 2
                                                 << QStringList{"Rdo | 0x1382592C"} + fixedRows;
    // The title is zero-padded to eight hex digits. A zero Op A is shown as 0 pA, and Max A 1 is
    // shown as 10 mA.
    QTest::newRow("fixed, give back and mismatch, title padded")
        << "fixed" << ((1u << 27) | (1u << 26) | 1u) << 2 << 0
        << QStringList{"Rdo | 0x0C000001",
                       "  Object | 0",
                       "  Give Back | 1 | Yes",
                       "  Mismatch | 1 | Yes",
                       "  Communication | 0 | No",
                       "  Suspend | 0 | No",
                       "  Unchunked | 0 | No",
                       "  Op A | 0x0 | 0 pA",
                       "  Max A | 0x1 | 10 mA"};

    // 30 W operating, 60 W maximum.
    const quint32 battery = (2u << 28) | (120u << 10) | 240u;
    // Battery requests use 250 mW steps: 120 (0x78) is 30 W and 240 (0xF0) is 60 W. 2 << 28 gives
    // Object 2.
    QTest::newRow("battery, revision 3.0")
        << "battery" << battery << 2 << 0
        << QStringList{"Rdo | 0x2001E0F0",
                       "  Object | 2",
                       "  Give Back | 0 | No",
                       "  Mismatch | 0 | No",
                       "  Communication | 0 | No",
                       "  Suspend | 0 | No",
                       "  Unchunked | 0 | No",
                       "  Op Power | 0x78 | 30 W",
                       "  Min/Max Power | 0xF0 | 60 W"};
    QTest::newRow("battery, revision 2.0, no Unchunked")
        << "battery" << battery << 1 << 0
        << QStringList{"Rdo | 0x2001E0F0",
                       "  Object | 2",
                       "  Give Back | 0 | No",
                       "  Mismatch | 0 | No",
                       "  Communication | 0 | No",
                       "  Suspend | 0 | No",
                       "  Op Power | 0x78 | 30 W",
                       "  Min/Max Power | 0xF0 | 60 W"};

    // Position 4, 9 V, 2 A; bit 27 is no give-back flag here, and the
    // reserved bits 8 and 7 must not leak into the fields.
    const QStringList ppsRows{"PPS Rdo | 0x48038428",
                              "  Object | 4",
                              "  Mismatch | 0 | No",
                              "  Communication | 0 | No",
                              "  Suspend | 0 | No",
                              "  Unchunked | 0 | No",
                              "  Output V | 0x1C2 | 9 V",
                              "  Op A | 0x28 | 2 A"};
    // 450 << 9 is Output V in 20 mV steps (9 V), and 40 in the low bits is Op A in 50 mA steps (2
    // A). Bit 27 produces no Give Back row.
    const quint32 pps = (4u << 28) | (1u << 27) | (450u << 9) | 40u;
    QTest::newRow("programmable, revision 3.0") << "pps" << pps << 2 << 0 << ppsRows;
    // Revision 0 still shows Unchunked, unlike the fixed and battery decoders.
    QTest::newRow("programmable, Unchunked whatever the revision") << "pps" << pps << 0 << 0 << ppsRows;
    // With bits 0 to 30 set, Output V takes 11 bits (0x7FF x 20 mV = 40.94 V) and Op A takes 7
    // bits (0x7F x 50 mA = 6.35 A). Bits 7 and 8 lie between the two fields and appear in neither.
    QTest::newRow("programmable, all bits but 31: reserved bits ignored")
        << "pps" << 0x7FFFFFFFu << 1 << 1
        << QStringList{"PPS Rdo | 0x7FFFFFFF",
                       "  Object | 7",
                       "  Mismatch | 1 | Yes",
                       "  Communication | 1 | Yes",
                       "  Suspend | 1 | Yes",
                       "  Unchunked | 1 | Yes",
                       "  Output V | 0x7FF | 40.94 V",
                       "  Op A | 0x7F | 6.35 A"};
}

void TestPdRdoDecoders::decodesObject()
{
    QFETCH(QString, decoder);
    QFETCH(quint32, object);
    QFETCH(int, revision);
    QFETCH(int, sop);
    QFETCH(QStringList, rows);

    // The comparison is exact, so an extra, missing or reordered row fails the case.
    QCOMPARE(decode(decoder, object, revision, sop), rows);
}

QTEST_MAIN(TestPdRdoDecoders)
#include "tst_pdrdodecoders.moc"
