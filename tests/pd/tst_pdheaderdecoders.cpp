/*
 * Checks the three header decoders against expected tree rows. Each decoder call appends one group
 * item under the given parent, with child rows for the fields of a 16-bit message header, a 16-bit
 * extended header or a 32-bit VDM header. Expected rows are written as "label|column 1|column 2",
 * indented two spaces per level. Other slots check which columns get set at all, that a name
 * missing from its table is written as an empty text, and that groups append after the parent's
 * existing children.
 */
#include "pd/pdheaderdecoders.h"
#include "pdtreerows.h"

#include <QtTest>

#include <memory>

class TestPdHeaderDecoders : public QObject
{
    Q_OBJECT

private slots:
    void messageHeader_data();
    void messageHeader();
    void emptyColumnsStayUnset();
    void missingNameSetsAnEmptyColumn_data();
    void missingNameSetsAnEmptyColumn();
    void extendedHeader_data();
    void extendedHeader();
    void vdmHeader_data();
    void vdmHeader();
    void groupsAppendAfterExistingChildren();
};

void TestPdHeaderDecoders::messageHeader_data()
{
    QTest::addColumn<int>("header");
    // sop decides the role rows. With sop 0, bit 8 and bit 5 show as Power Role and Data Role;
    // with sop 1, 2 or 255, bit 8 shows as Cable Plug and no Data Role row appears.
    QTest::addColumn<int>("sop");
    QTest::addColumn<QStringList>("rows");

    // 0x1161 reads as: bit 15 clear, objects 1 from bits 14-12, ID 0, bit 8 set, revision bits
    // 0b01 and type 1. The Extended row appears only from revision field 0b10 on, as the rows for
    // 0x1161, 0x1000, 0x0E83 and 0x00CE show.
    QTest::newRow("0x1161 from SOP: port roles, no Extended before revision 3")
        << 0x1161 << 0
        << QStringList{"Header|0x1161|",   "  Objects|1|",         "  ID|0|",
                       "  Power Role|1|Source", "  Rev|0b01|Rev2", "  Data Role|1|DFP",
                       "  Type|0b1|Data Src Caps"};
    QTest::newRow("0x1161 from SOP': cable plug, no data role")
        << 0x1161 << 1
        << QStringList{"Header|0x1161|", "  Objects|1|",  "  ID|0|", "  Cable Plug|1|",
                       "  Rev|0b01|Rev2", "  Type|0b1|Data Src Caps"};
    QTest::newRow("0x1161 from SOP error code 255: cable plug")
        << 0x1161 << 255
        << QStringList{"Header|0x1161|", "  Objects|1|",  "  ID|0|", "  Cable Plug|1|",
                       "  Rev|0b01|Rev2", "  Type|0b1|Data Src Caps"};
    // 0xA1A2 sets bit 15, so type 2 is named from the extended table as Ext Status, while Objects
    // still reads bits 14-12 as 2.
    QTest::newRow("0xA1A2: extended type named although objects are counted")
        << 0xA1A2 << 0
        << QStringList{"Header|0xA1A2|",    "  Extended|0b1|Yes", "  Objects|2|",
                       "  ID|0|",           "  Power Role|1|Source", "  Rev|0b10|Rev3",
                       "  Data Role|1|DFP", "  Type|0b10|Ext Status"};
    // 0x0E83 has bits 11-9 = 0b111, so ID 7; bits 8 and 5 are clear, giving Sink and UFP.
    QTest::newRow("0x0E83: revision 3 control message, message ID 7")
        << 0x0E83 << 0
        << QStringList{"Header|0x0E83|",  "  Extended|0b0|No", "  Objects|0|",
                       "  ID|7|",         "  Power Role|0|Sink", "  Rev|0b10|Rev3",
                       "  Data Role|0|UFP", "  Type|0b11|Accept"};
    QTest::newRow("0x1000: data message type 0 has no name")
        << 0x1000 << 0
        << QStringList{"Header|0x1000|", "  Objects|1|", "  ID|0|", "  Power Role|0|Sink",
                       "  Rev|0b00|Rev1", "  Data Role|0|UFP", "  Type|0b0|"};
    // In 0x00CE, revision bits 0b11 and control type 14 both miss their tables, so column 2 is
    // empty; the Extended row still appears at this revision.
    QTest::newRow("0x00CE: revision field 3, control type 14 has no name")
        << 0x00CE << 2
        << QStringList{"Header|0x00CE|", "  Extended|0b0|No", "  Objects|0|", "  ID|0|",
                       "  Cable Plug|0|", "  Rev|0b11|", "  Type|0b1110|"};
}

void TestPdHeaderDecoders::messageHeader()
{
    QFETCH(int, header);
    QFETCH(int, sop);
    QFETCH(QStringList, rows);

    // A fresh parent per row, so only the one Header group and its children are compared.
    QTreeWidgetItem parent;
    decodeMessageHeader(quint16(header), sop, &parent);
    QCOMPARE(childRows(&parent), rows);
}

// A row never has setText called on a column it leaves empty, so columnCount stops at the last
// column written. That is 2 for Objects and Cable Plug, and 3 for Data Size, whose column 1 holds
// no data at all.
void TestPdHeaderDecoders::emptyColumnsStayUnset()
{
    QTreeWidgetItem parent;
    decodeMessageHeader(0x1161, 1, &parent);
    decodeExtendedHeader(0x801A, &parent);
    const QTreeWidgetItem *header = parent.child(0);
    QCOMPARE(header->columnCount(), 2);
    QCOMPARE(header->child(0)->text(0), QString("Objects"));
    QCOMPARE(header->child(0)->columnCount(), 2);
    QCOMPARE(header->child(2)->text(0), QString("Cable Plug"));
    QCOMPARE(header->child(2)->columnCount(), 2);
    // child(1) is the Ext. Header group appended after Header, and child(3) is its fourth row.
    const QTreeWidgetItem *dataSize = parent.child(1)->child(3);
    QCOMPARE(dataSize->text(0), QString("Data Size"));
    QCOMPARE(dataSize->columnCount(), 3);
    QVERIFY(dataSize->data(1, Qt::DisplayRole).isNull());
}

void TestPdHeaderDecoders::missingNameSetsAnEmptyColumn_data()
{
    // vdm picks decodeVdmHeader instead of decodeMessageHeader; label names the row whose column 2
    // must be set but empty.
    QTest::addColumn<bool>("vdm");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("sop");
    QTest::addColumn<QString>("label");

    QTest::newRow("Rev with field value 3") << false << quint32(0x00CE) << 2 << "Rev";
    QTest::newRow("Type: control message 14") << false << quint32(0x00CE) << 2 << "Type";
    QTest::newRow("Type: data message 0") << false << quint32(0x1000) << 0 << "Type";
    QTest::newRow("Version 2 of a VDM header") << true << quint32(0x1234C5D0) << 0 << "Version";
    QTest::newRow("Command 16 of a VDM header") << true << quint32(0x1234C5D0) << 0 << "Command";
    // 0xFF008048 has command bits 4-0 = 0b01000, so 8, one past the last key of the VDM command
    // table.
    QTest::newRow("Command 8 of a VDM header") << true << quint32(0xFF008048) << 0 << "Command";
}

// A name that its table lacks is an empty text in column 2, set like any
// other name; only the columns that a row never fills stay unset.
void TestPdHeaderDecoders::missingNameSetsAnEmptyColumn()
{
    QFETCH(bool, vdm);
    QFETCH(quint32, value);
    QFETCH(int, sop);
    QFETCH(QString, label);

    QTreeWidgetItem parent;
    if (vdm)
        decodeVdmHeader(value, 0, sop, &parent);
    else
        decodeMessageHeader(quint16(value), sop, &parent);
    const QTreeWidgetItem *title = parent.child(0);
    const QTreeWidgetItem *row = nullptr;
    // The row is found by its label rather than by position, because the Extended and role rows
    // shift positions between headers.
    for (int i = 0; i < title->childCount() && !row; ++i) {
        if (title->child(i)->text(0) == label)
            row = title->child(i);
    }
    QVERIFY(row);
    QCOMPARE(row->columnCount(), 3);
    // Set to an empty text: an unset column holds no data at all, and its
    // text() is empty too.
    QVERIFY(!row->data(2, Qt::DisplayRole).isNull());
    QVERIFY(row->text(2).isEmpty());
}

void TestPdHeaderDecoders::extendedHeader_data()
{
    QTest::addColumn<int>("extendedHeader");
    QTest::addColumn<QStringList>("rows");

    // 0x801A: bit 15 chunked, bits 14-11 chunk number 0, bit 10 request 0, and bits 8-0 data size
    // 0x1A = 26, shown in column 2 with column 1 left empty.
    QTest::newRow("0x801A: chunked, data size in column 2")
        << 0x801A
        << QStringList{"Ext. Header|0x801A|", "  Chunked|1|Yes", "  Number|0|", "  Request|0|No",
                       "  Data Size||26"};
    // 0x7DFF has bits 14-11 = 0b1111, so Number 15, and bit 10 set for Request; bits 8-0 all set
    // give 511.
    QTest::newRow("0x7DFF: unchunked request, chunk 15, bit 9 ignored")
        << 0x7DFF
        << QStringList{"Ext. Header|0x7DFF|", "  Chunked|0|No", "  Number|15|", "  Request|1|Yes",
                       "  Data Size||511"};
    // Column 1 of the group holds the raw value as four hex digits, zero-padded.
    QTest::newRow("0x0000: four digits")
        << 0x0000
        << QStringList{"Ext. Header|0x0000|", "  Chunked|0|No", "  Number|0|", "  Request|0|No",
                       "  Data Size||0"};
}

void TestPdHeaderDecoders::extendedHeader()
{
    QFETCH(int, extendedHeader);
    QFETCH(QStringList, rows);

    QTreeWidgetItem parent;
    decodeExtendedHeader(quint16(extendedHeader), &parent);
    QCOMPARE(childRows(&parent), rows);
}

void TestPdHeaderDecoders::vdmHeader_data()
{
    QTest::addColumn<quint32>("object");
    QTest::addColumn<QStringList>("rows");

    // 0xFF008043: VID is the upper 16 bits. Bit 15 is structured, version bits 14-13 = 0, object
    // position bits 10-8 = 0, command type bits 7-6 = 1 (ACK) and command bits 4-0 = 3.
    QTest::newRow("structured ACK Discover Modes, version 0")
        << quint32(0xFF008043)
        << QStringList{"VDM Header|0xFF008043|", "  VID|0xFF00|",        "  Structured|1|Yes",
                       "  Version|0|Ver1",       "  Object Position|0b0|", "  CommandType|1|ACK",
                       "  Command|3|Discover Modes"};
    // With bit 15 clear, only one Vendor Data row follows, holding the lower 15 bits in column 2.
    QTest::newRow("unstructured: vendor data in column 2 and nothing more")
        << quint32(0xFF002001)
        << QStringList{"VDM Header|0xFF002001|", "  VID|0xFF00|", "  Structured|0|No",
                       "  Vendor Data||0x2001"};
    QTest::newRow("unstructured, vendor bits fill 15 bits")
        << quint32(0x00007FFF)
        << QStringList{"VDM Header|0x00007FFF|", "  VID|0x0000|", "  Structured|0|No",
                       "  Vendor Data||0x7FFF"};
    // 0x1234C5D0 has version bits 0b10 = 2 and command 0b10000 = 16, both without names. Command
    // type 3 is written as 11, its binary digits without a prefix.
    QTest::newRow("version 2 has no name, command 16 none either")
        << quint32(0x1234C5D0)
        << QStringList{"VDM Header|0x1234C5D0|", "  VID|0x1234|",          "  Structured|1|Yes",
                       "  Version|2|",           "  Object Position|0b101|", "  CommandType|11|BUSY",
                       "  Command|16|"};
    // 0xFF01F821 sets bits 12-11 and bit 5, yet they produce no row; version bits 0b11 give
    // Reserved1.
    QTest::newRow("version 3 is Reserved1, bits 12-11 and 5 ignored")
        << quint32(0xFF01F821)
        << QStringList{"VDM Header|0xFF01F821|", "  VID|0xFF01|",          "  Structured|1|Yes",
                       "  Version|3|Reserved1",  "  Object Position|0b0|", "  CommandType|0|REQ",
                       "  Command|1|Discover Identity"};
}

void TestPdHeaderDecoders::vdmHeader()
{
    QFETCH(quint32, object);
    QFETCH(QStringList, rows);

    // Neither revision nor sop changes the rows.
    for (int revision : {0, 1, 2, 3}) {
        for (int sop : {0, 1, 2, 255}) {
            QTreeWidgetItem parent;
            decodeVdmHeader(object, revision, sop, &parent);
            QCOMPARE(childRows(&parent), rows);
        }
    }
}

void TestPdHeaderDecoders::groupsAppendAfterExistingChildren()
{
    QTreeWidget tree;
    tree.setColumnCount(3);
    auto *message = new QTreeWidgetItem(&tree);
    message->setText(0, "message");
    new QTreeWidgetItem(message, QStringList{"first"});
    // A real tree is used so the appended groups can be checked to join the parent's QTreeWidget.
    // The existing child stays first and the groups follow in call order.
    decodeExtendedHeader(0x801A, message);
    decodeMessageHeader(0x0E83, 0, message);

    QCOMPARE(message->childCount(), 3);
    QCOMPARE(message->child(0)->text(0), QString("first"));
    QCOMPARE(message->child(1)->text(0), QString("Ext. Header"));
    QCOMPARE(message->child(2)->text(0), QString("Header"));
    QCOMPARE(message->child(2)->treeWidget(), &tree);
}

QTEST_MAIN(TestPdHeaderDecoders)
#include "tst_pdheaderdecoders.moc"
