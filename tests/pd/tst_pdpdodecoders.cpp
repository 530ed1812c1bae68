/*
 * Checks the power data object decoders by giving each one a 32-bit object, a revision and a SOP
 * value, then comparing the rows it adds under a scratch tree item with an expected list of
 * strings. decoderNamed maps a test row's decoder column to one of seven decoder functions. decode
 * runs that function on a stack QTreeWidgetItem and flattens the result with dumpPDRows.
 * decodesObject pins field values, units, hex padding and which rows each revision adds or drops.
 * ignoresSop checks that sop 1 and 255 leave each decoder's output as it is at sop 0.
 */
#include "pd/pdpdodecoders.h"

#include "pdtreedump.h"

#include <QTreeWidgetItem>
#include <QtTest>

using ObjectDecoder = void (*)(quint32, int, int, QTreeWidgetItem *);

// Data-driven QtTest case: each _data slot fills the table that its namesake slot reads with
// QFETCH.
class TestPdPdoDecoders : public QObject
{
    Q_OBJECT

private slots:
    void decodesObject_data();
    void decodesObject();
    void ignoresSop_data();
    void ignoresSop();
};

namespace {

// Names must be keys of this table, because QMap::value returns a null function pointer for any
// other name and decode calls the result directly.
ObjectDecoder decoderNamed(const QString &name)
{
    // Function-local static, built on the first call and shared by every later test row.
    static const QMap<QString, ObjectDecoder> decoders = {
        {"sourceFixed", decodeSourceFixedPdo},
        {"sourceBattery", decodeSourceBatteryPdo},
        {"sourceVariable", decodeSourceVariablePdo},
        {"pps", decodePpsApdo},
        {"sinkFixed", decodeSinkFixedPdo},
        {"sinkBattery", decodeSinkBatteryPdo},
        {"sinkVariable", decodeSinkVariablePdo},
    };
    return decoders.value(name);
}

QStringList decode(const QString &decoder, quint32 object, int revision, int sop)
{
    // The decoder's rows become children of this stack item and are deleted with it when decode
    // returns, so only the flattened strings survive.
    QTreeWidgetItem parent;
    decoderNamed(decoder)(object, revision, sop, &parent);
    // The expected lists show an unindented title row first, then each field row indented by two
    // spaces, with columns joined by " | ".
    return dumpPDRows(&parent);
}

} // namespace

void TestPdPdoDecoders::decodesObject_data()
{
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<quint32>("object");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QStringList>("rows");

    // Unlimited set, 100 x 50 mV, 300 x 10 mA.
    const quint32 sourceFixed = (1u << 27) | (100u << 10) | 300u;
    // The title 0x801912C is bit 27 (Unlimited) plus 100 << 10 plus 300. Voltage is 100 x 50 mV =
    // 5 V and MaxCurrent is 300 x 10 mA = 3 A. Revision 2 is labelled 3.0 and adds an Unchunked
    // row.
    QTest::newRow("source fixed, revision 3.0, four-digit minimum title")
        << "sourceFixed" << sourceFixed << 2
        << QStringList{"FPDO | 0x801912C",
                       "  DRP | 0",
                       "  Suspend | 0 | No",
                       "  Unlimited | 1 | Yes",
                       "  UsbCom | 0 | No",
                       "  DRD | 0 | No",
                       "  Unchunked | 0x0 | No",
                       "  PeakCurrent | 0x0",
                       "  Voltage | 0x64 | 5 V",
                       "  MaxCurrent | 0x12C | 3 A"};
    // The same object at revision 1 loses only the Unchunked row; the title and every other row
    // stay the same.
    QTest::newRow("source fixed, revision 2.0, no Unchunked")
        << "sourceFixed" << sourceFixed << 1
        << QStringList{"FPDO | 0x801912C",
                       "  DRP | 0",
                       "  Suspend | 0 | No",
                       "  Unlimited | 1 | Yes",
                       "  UsbCom | 0 | No",
                       "  DRD | 0 | No",
                       "  PeakCurrent | 0x0",
                       "  Voltage | 0x64 | 5 V",
                       "  MaxCurrent | 0x12C | 3 A"};
    // 0x3F << 24 sets bits 24 to 29, one for each flag row from Unchunked up to DRP, and 3 << 20
    // fills PeakCurrent. An eight-digit title gets no extra padding, and a zero voltage is shown
    // as 0 pV.
    QTest::newRow("source fixed, all flags, title padded to four digits only")
        << "sourceFixed" << ((0x3Fu << 24) | (3u << 20) | 0x12Cu) << 2
        << QStringList{"FPDO | 0x3F30012C",
                       "  DRP | 1",
                       "  Suspend | 1 | Yes",
                       "  Unlimited | 1 | Yes",
                       "  UsbCom | 1 | Yes",
                       "  DRD | 1 | Yes",
                       "  Unchunked | 0x1 | Yes",
                       "  PeakCurrent | 0x3",
                       "  Voltage | 0x0 | 0 pV",
                       "  MaxCurrent | 0x12C | 3 A"};
    // 0x12C needs only three hex digits, but the source fixed title pads it to four (0x012C).
    // Revision 0 also leaves out Unchunked.
    QTest::newRow("source fixed, small object keeps four digits")
        << "sourceFixed" << 0x12Cu << 0
        << QStringList{"FPDO | 0x012C",
                       "  DRP | 0",
                       "  Suspend | 0 | No",
                       "  Unlimited | 0 | No",
                       "  UsbCom | 0 | No",
                       "  DRD | 0 | No",
                       "  PeakCurrent | 0x0",
                       "  Voltage | 0x0 | 0 pV",
                       "  MaxCurrent | 0x12C | 3 A"};

    // DRP and USB communication, FRS 1.5 A, 100 x 50 mV, 150 x 10 mA.
    const quint32 sinkFixed = (1u << 29) | (1u << 26) | (2u << 23) | (100u << 10) | 150u;
    // Sink fixed prints Voltage as bare hex (64), where source fixed writes 0x64, and prints FRS
    // as two binary digits: 2 becomes 10, read as 1.5A@5V. The title is bits 29 and 26 plus 2 <<
    // 23 (0x25000000), plus 0x19000, plus 0x96.
    QTest::newRow("sink fixed, revision 3.0")
        << "sinkFixed" << sinkFixed << 2
        << QStringList{"FPDO | 0x25019096",
                       "  DRP | 1 | Yes",
                       "  Higher Cap | 0 | No",
                       "  Unlimited | 0 | No",
                       "  UsbCom | 1 | Yes",
                       "  DRD | 0 | No",
                       "  FRS | 10 | 1.5A@5V",
                       "  Voltage | 64 | 5 V",
                       "  OpCurrent | 0x96 | 1.5 A"};
    // Shared expectation for revisions below 3.0, which drop only the FRS row.
    const QStringList sinkFixedWithoutFrs{"FPDO | 0x25019096",
                                          "  DRP | 1 | Yes",
                                          "  Higher Cap | 0 | No",
                                          "  Unlimited | 0 | No",
                                          "  UsbCom | 1 | Yes",
                                          "  DRD | 0 | No",
                                          "  Voltage | 64 | 5 V",
                                          "  OpCurrent | 0x96 | 1.5 A"};
    QTest::newRow("sink fixed, revision 2.0, no FRS") << "sinkFixed" << sinkFixed << 1 << sinkFixedWithoutFrs;
    QTest::newRow("sink fixed, revision 1.0, no FRS") << "sinkFixed" << sinkFixed << 0 << sinkFixedWithoutFrs;
    // Higher Cap, Unlimited and DRD come from bits 28, 27 and 25. FRS 0 reads N/A.
    QTest::newRow("sink fixed, FRS not required, title padded to eight digits")
        << "sinkFixed" << ((1u << 28) | (1u << 27) | (1u << 25) | 150u) << 2
        << QStringList{"FPDO | 0x1A000096",
                       "  DRP | 0 | No",
                       "  Higher Cap | 1 | Yes",
                       "  Unlimited | 1 | Yes",
                       "  UsbCom | 0 | No",
                       "  DRD | 1 | Yes",
                       "  FRS | 0 | N/A",
                       "  Voltage | 0 | 0 pV",
                       "  OpCurrent | 0x96 | 1.5 A"};
    // FRS 3 is shown as 11 with the text 3.0@5V. The sink title is zero-padded to eight hex
    // digits, giving 0x01800096.
    QTest::newRow("sink fixed, FRS 3 A has no A after 3.0")
        << "sinkFixed" << ((3u << 23) | 150u) << 2
        << QStringList{"FPDO | 0x01800096",
                       "  DRP | 0 | No",
                       "  Higher Cap | 0 | No",
                       "  Unlimited | 0 | No",
                       "  UsbCom | 0 | No",
                       "  DRD | 0 | No",
                       "  FRS | 11 | 3.0@5V",
                       "  Voltage | 0 | 0 pV",
                       "  OpCurrent | 0x96 | 1.5 A"};
    // FRS 1 reads Default. A zero OpCurrent is shown as 0 pA, just as a zero voltage is shown as 0
    // pV.
    QTest::newRow("sink fixed, FRS default")
        << "sinkFixed" << (1u << 23) << 2
        << QStringList{"FPDO | 0x00800000",
                       "  DRP | 0 | No",
                       "  Higher Cap | 0 | No",
                       "  Unlimited | 0 | No",
                       "  UsbCom | 0 | No",
                       "  DRD | 0 | No",
                       "  FRS | 1 | Default",
                       "  Voltage | 0 | 0 pV",
                       "  OpCurrent | 0x0 | 0 pA"};

    // 21 V maximum, 5 V minimum, 3 A.
    const quint32 variable = (2u << 30) | (420u << 20) | (100u << 10) | 300u;
    // Voltages use 50 mV steps: 420 (1A4) is 21 V and 100 (64) is 5 V. 300 (12C) x 10 mA is 3 A.
    // The title row carries no object value, and the value 2 in the top two bits prints as binary
    // 10.
    QTest::newRow("source variable, title without value")
        << "sourceVariable" << variable << 2
        << QStringList{"Variable Supply",
                       "  Variable | 10",
                       "  Max Volt | 1A4 | 21 V",
                       "  Min Volt | 64 | 5 V",
                       "  Max Current | 12C | 3 A"};
    // The sink decoder reads the same bits and differs only in naming the last row Op Current;
    // revision 0 changes nothing here.
    QTest::newRow("sink variable, Op Current last")
        << "sinkVariable" << variable << 0
        << QStringList{"Variable Supply",
                       "  Variable | 10",
                       "  Max Volt | 1A4 | 21 V",
                       "  Min Volt | 64 | 5 V",
                       "  Op Current | 12C | 3 A"};

    // 21 V maximum, 5 V minimum, 60 W.
    const quint32 battery = (1u << 30) | (420u << 20) | (100u << 10) | 240u;
    // Power is in 250 mW steps, so 240 (F0) gives 60 W. Unlike the variable decoder, the title
    // shows the whole object: 0x40000000 + (420 << 20) + (100 << 10) + 0xF0 = 0x5A4190F0.
    QTest::newRow("source battery")
        << "sourceBattery" << battery << 2
        << QStringList{"Battery | 0x5A4190F0",
                       "  Bat. Supply | 1",
                       "  Max Volt | 1A4 | 21 V",
                       "  Min Volt | 64 | 5 V",
                       "  Max Power | F0 | 60 W"};
    // The sink battery decoder names the last row Op Power; revision 1 shows the same rows.
    QTest::newRow("sink battery, Op Power last")
        << "sinkBattery" << battery << 1
        << QStringList{"Battery | 0x5A4190F0",
                       "  Bat. Supply | 1",
                       "  Max Volt | 1A4 | 21 V",
                       "  Min Volt | 64 | 5 V",
                       "  Op Power | F0 | 60 W"};

    // 21 V maximum, 3.3 V minimum, 3 A; the reserved bits 16 and 7 are set
    // and must not leak into the fields.
    QTest::newRow("programmable supply")
        << "pps" << ((3u << 30) | (210u << 17) | (1u << 16) | (33u << 8) | (1u << 7) | 60u) << 2
        << QStringList{"PPSPDO | 0xC1A521BC",
                       "  Max Volt | 0xD2 | 21 V",
                       "  Min Volt | 0x21 | 3.3 V",
                       "  Max Current | 0x3C | 3 A"};
    // PPS volts use 100 mV steps and current uses 50 mA steps: 5, 3 and 1 give 500 mV, 300 mV and
    // 50 mA. Each field is padded to two hex digits, as 0xD2 (210, 21 V) and 0x21 (33, 3.3 V) are
    // in the row above.
    QTest::newRow("programmable supply, small fields padded to two digits")
        << "pps" << ((3u << 30) | (5u << 17) | (3u << 8) | 1u) << 0
        << QStringList{"PPSPDO | 0xC00A0301",
                       "  Max Volt | 0x05 | 500 mV",
                       "  Min Volt | 0x03 | 300 mV",
                       "  Max Current | 0x01 | 50 mA"};
}

// Every row here decodes with sop 0; ignoresSop covers other SOP values separately.
void TestPdPdoDecoders::decodesObject()
{
    QFETCH(QString, decoder);
    QFETCH(quint32, object);
    QFETCH(int, revision);
    QFETCH(QStringList, rows);

    QCOMPARE(decode(decoder, object, revision, 0), rows);
}

// One row for each of the seven names that decoderNamed knows.
void TestPdPdoDecoders::ignoresSop_data()
{
    QTest::addColumn<QString>("decoder");
    for (const char *name : {"sourceFixed", "sourceBattery", "sourceVariable", "pps",
                             "sinkFixed", "sinkBattery", "sinkVariable"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Decodes at revision 2 and uses the sop 0 output as the reference.
void TestPdPdoDecoders::ignoresSop()
{
    QFETCH(QString, decoder);

    // A constant with bits set across every field, so any SOP-dependent row would show up.
    const quint32 object = 0xDEADBEEF;
    const QStringList onSop = decode(decoder, object, 2, 0);
    QCOMPARE(decode(decoder, object, 2, 1), onSop);
    QCOMPARE(decode(decoder, object, 2, 255), onSop);
}

// QTEST_MAIN generates main(). The moc include is needed because this .cpp declares a Q_OBJECT
// class.
QTEST_MAIN(TestPdPdoDecoders)
#include "tst_pdpdodecoders.moc"
