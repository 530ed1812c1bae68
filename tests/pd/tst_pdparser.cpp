/*
 * Checks PDParser and PDTokenParser end to end. parse stores a captured record and its direction.
 * createItem builds a top-level item with a title, the SOP name and decoded groups, adds it to the
 * given tree or returns it without a parent, and calls the callback. Expected trees are rows of
 * "label|column 1|column 2", indented two spaces per level. Listener records each call plus a
 * snapshot of the newest top-level item at that moment, which shows that the callback runs before
 * the VDM header fills column 2 of the title.
 */
#include "pd/pdmessage.h"
#include "pd/pdparser.h"
#include "pd/pdparsercallbackinterface.h"
#include "pd/pdtokenparser.h"
#include "pdtreerows.h"

#include <QtTest>

namespace {

// A captured record: SOP code, header and data objects, little-endian.
QByteArray record(int sop, quint16 header, const QList<quint32> &objects = {})
{
    QByteArray data;
    data.append(char(sop));
    // The header goes low byte first, so 0x0283 becomes 83 02.
    data.append(char(header & 0xFF));
    data.append(char(header >> 8));
    // Each object is split into four bytes, lowest first.
    for (quint32 object : objects) {
        for (int shift = 0; shift < 32; shift += 8)
            data.append(char((object >> shift) & 0xFF));
    }
    return data;
}

// Remembers every call, and how far the message's item had grown at the time.
class Listener : public PDParserCallbackInterface
{
public:
    // With no tree, the listener still records calls but takes no snapshots.
    explicit Listener(QTreeWidget *tree = nullptr) : m_tree(tree) {}

    void messageParsed(PDMessage *message) override
    {
        messages << message;
        // Snapshots the last top-level item, the one the parser is building, so rowsAtCall shows
        // how many rows it had when messageParsed ran.
        if (m_tree && m_tree->topLevelItemCount() > 0)
            rowsAtCall << treeRows(m_tree->topLevelItem(m_tree->topLevelItemCount() - 1));
    }
    void tokenParsed(int token) override { tokens << token; }

    QList<PDMessage *> messages;
    QList<QStringList> rowsAtCall;
    QList<int> tokens;

private:
    QTreeWidget *m_tree;
};

// 0x0283 gives ID 1 from bits 11-9, revision 0b10 and type 3. The record is received, so the title
// starts with Receive, and SOP 0 shows as Sop.
const QStringList AcceptRows = {
    "Receive Accept|Sop|",
    "  Header|0x0283|",
    "    Extended|0b0|No",
    "    Objects|0|",
    "    ID|1|",
    "    Power Role|0|Sink",
    "    Rev|0b10|Rev3",
    "    Data Role|0|UFP",
    "    Type|0b11|Accept",
};

// 0x21A1 carries two objects; the record is sent, so the title starts with Send.
const QStringList SourceCapsHeaderRows = {
    "Send Data Src Caps|Sop|",
    "  Header|0x21A1|",
    "    Extended|0b0|No",
    "    Objects|2|",
    "    ID|0|",
    "    Power Role|1|Source",
    "    Rev|0b10|Rev3",
    "    Data Role|1|DFP",
    "    Type|0b1|Data Src Caps",
};

// In 0x0801912C, voltage bits 19-10 = 0x64 = 100 shows as 5 V (50 mV units), and current bits 9-0
// = 0x12C = 300 shows as 3 A (10 mA units). Column 1 drops the leading zero.
const QStringList FixedPdoRows = {
    "  FPDO|0x801912C|",
    "    DRP|0|",
    "    Suspend|0|No",
    "    Unlimited|1|Yes",
    "    UsbCom|0|No",
    "    DRD|0|No",
    "    Unchunked|0x0|No",
    "    PeakCurrent|0x0|",
    "    Voltage|0x64|5 V",
    "    MaxCurrent|0x12C|3 A",
};

// In 0xC1A4213C, bits 31-30 = 11 and 29-28 = 00 select a PPS APDO. Max volt 0xD2 = 210 shows 21 V
// and min volt 0x21 = 33 shows 3.3 V (100 mV units); current 0x3C = 60 shows 3 A (50 mA units).
const QStringList PpsApdoRows = {
    "  PPSPDO|0xC1A4213C|",
    "    Max Volt|0xD2|21 V",
    "    Min Volt|0x21|3.3 V",
    "    Max Current|0x3C|3 A",
};

// Rows for the first four objects: the VDM header 0xFF00A041 (ACK, command 1), the ID header, the
// cert value, and the product object split into its upper and lower 16 bits.
const QStringList DiscoverIdentityRows = {
    "  VDM Header|0xFF00A041|",
    "    VID|0xFF00|",
    "    Structured|1|Yes",
    "    Version|1|Ver2",
    "    Object Position|0b0|",
    "    CommandType|1|ACK",
    "    Command|1|Discover Identity",
    "  ID|0x20001234|",
    "    Com Host|0|No",
    "    Com Usb|0|No",
    "    Ufp|0b100|",
    "    Modal|0|No",
    "    Dfp|0b000|",
    "    Vid|1234|",
    "  Cert|0x00000042|",
    "  Product||",
    "    usbPid|0x0001|",
    "    bcdDevice|0x0100|",
};

// Decoded from the fifth object, 0x12683A5A, where HwVer is bits 31-28 = 1 and FirmVer is bits
// 27-24 = 2. The rows expect this group only for SOP' and SOP''.
const QStringList ActiveCableRows = {
    "  Active Cable||",
    "    HwVer|0x0001|",
    "    FirmVer|0x0002|",
    "    VdoVer|3|",
    "    Plug|2|",
    "    Latency|1|",
    "    Termination|3|",
    "    Vbus Voltage|1|30 V",
    "    Curent Handling|2|5A",
    "    Vbus|1|Yes",
    "    Sop'' Cont.|1|Yes",
    "    Speed|0b010|",
};

const QList<quint32> DiscoverIdentityObjects = {0xFF00A041, 0x20001234, 0x00000042, 0x00010100, 0x12683A5A};

} // namespace

class TestPdParser : public QObject
{
    Q_OBJECT

private slots:
    void message_data();
    void message();
    void receivedAcceptColoursAndListener();
    void vendorDefinedCommandColumn_data();
    void vendorDefinedCommandColumn();
    void eachCreateItemAddsAnItemAndNotifies();
    void parseReplacesTheRecord();
    void withoutListenerOrTree();
    void withoutRecordAddsNothing();
    void token_data();
    void token();
};

void TestPdParser::message_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("received");
    QTest::addColumn<QStringList>("rows");

    // Accept has no objects, so a trailing object changes nothing.
    QTest::newRow("received Accept") << record(0, 0x0283) << true << AcceptRows;
    QTest::newRow("Accept, bytes after the header ignored")
        << record(0, 0x0283, {0x12345678}) << true << AcceptRows;

    QTest::newRow("Source_Capabilities: fixed and PPS objects")
        << record(0, 0x21A1, {0x0801912C, 0xC1A4213C}) << false
        << SourceCapsHeaderRows + FixedPdoRows + PpsApdoRows;
    // 0xD1A4213C has bits 29-28 = 01 instead of 00, so it is not decoded as PPS and adds no row.
    QTest::newRow("Source_Capabilities: augmented object 1101 gets no row")
        << record(0, 0x21A1, {0x0801912C, 0xD1A4213C}) << false << SourceCapsHeaderRows + FixedPdoRows;
    // 0x11A1 announces one object but the record has none, so the object reads as 0 and is decoded
    // as a fixed PDO with every field zero.
    QTest::newRow("Source_Capabilities: missing objects read as zero fixed supplies")
        << record(0, 0x11A1) << false
        << QStringList{"Send Data Src Caps|Sop|", "  Header|0x11A1|", "    Extended|0b0|No",
                       "    Objects|1|", "    ID|0|", "    Power Role|1|Source", "    Rev|0b10|Rev3",
                       "    Data Role|1|DFP", "    Type|0b1|Data Src Caps", "  FPDO|0x0000|",
                       "    DRP|0|", "    Suspend|0|No", "    Unlimited|0|No", "    UsbCom|0|No",
                       "    DRD|0|No", "    Unchunked|0x0|No", "    PeakCurrent|0x0|",
                       "    Voltage|0x0|0 pV", "    MaxCurrent|0x0|0 pA"};

    // The RDO 0x1382592C has object position bits 31-28 = 1, operating current bits 19-10 = 0x96 =
    // 150 (1.5 A) and max current 0x12C = 300 (3 A).
    QTest::newRow("Request always as a fixed request")
        << record(0, 0x1682, {0x1382592C}) << true
        << QStringList{"Receive Data Request|Sop|", "  Header|0x1682|", "    Extended|0b0|No",
                       "    Objects|1|", "    ID|3|", "    Power Role|0|Sink", "    Rev|0b10|Rev3",
                       "    Data Role|0|UFP", "    Type|0b10|Data Request", "  Rdo|0x1382592C|",
                       "    Object|1|", "    Give Back|0|No", "    Mismatch|0|No",
                       "    Communication|1|Yes", "    Suspend|1|Yes", "    Unchunked|1|Yes",
                       "    Op A|0x96|1.5 A", "    Max A|0x12C|3 A"};

    // Sink capabilities get only an APDO row with the raw value and no field rows.
    QTest::newRow("Sink_Capabilities: augmented object as an APDO row")
        << record(0, 0x1084, {0xC1A4213C}) << true
        << QStringList{"Receive Data Sink Caps|Sop|", "  Header|0x1084|", "    Extended|0b0|No",
                       "    Objects|1|", "    ID|0|", "    Power Role|0|Sink", "    Rev|0b10|Rev3",
                       "    Data Role|0|UFP", "    Type|0b100|Data Sink Caps", "  APDO|0xC1A4213C|"};

    // 0x2043 has revision 0b01, so there is no Extended row, and each BIST object becomes a bare
    // Word row.
    QTest::newRow("BIST: one Word row per object")
        << record(0, 0x2043, {0x50000000, 0x0000ABCD}) << false
        << QStringList{"Send Data Bist|Sop|", "  Header|0x2043|", "    Objects|2|", "    ID|0|",
                       "    Power Role|0|Sink", "    Rev|0b01|Rev2", "    Data Role|0|UFP",
                       "    Type|0b11|Data Bist", "  Word|0x50000000|", "  Word|0x0000ABCD|"};

    // SOP 3 shows as Sop'Dbg and turns bit 8 into Cable Plug. Data type 8 has no name, so the
    // title is Receive and a blank.
    QTest::newRow("data type 8: objects read, nothing added")
        << record(3, 0x1048, {0x11111111}) << true
        << QStringList{"Receive |Sop'Dbg|", "  Header|0x1048|", "    Objects|1|", "    ID|0|",
                       "    Cable Plug|0|", "    Rev|0b01|Rev2", "    Type|0b1000|"};

    // Header rows shared by the extended cases; the Objects row is inserted after Extended for
    // each case because its count differs.
    const QStringList extendedHeader = {
        "    Extended|0b1|Yes", "    ID|0|", "    Power Role|0|Sink", "    Rev|0b10|Rev3",
        "    Data Role|0|UFP",
    };
    // The bytes are SOP 00, header 0xA08C, extended header 0x0004 (unchunked, 4 bytes), then the
    // word 0x022801C2. Its voltage 0x01C2 = 450 shows 9 V (20 mV units), and its current 0x28 = 40
    // shows 2 A.
    QTest::newRow("extended PPS_Status, unchunked")
        << QByteArray::fromHex("008CA00400C2012802") << true
        << QStringList{"Receive Ext PPS Status|Sop|", "  Header|0xA08C|", extendedHeader[0],
                       "    Objects|2|"} + extendedHeader.mid(1)
               + QStringList{"    Type|0b1100|Ext PPS Status", "  Ext. Header|0x0004|",
                             "    Chunked|0|No", "    Number|0|", "    Request|0|No",
                             "    Data Size||4", "  PPS Status|0x022801C2|",
                             "    Voltage|0x01C2|9 V", "    Current|0x28|2 A", "    PTF|0b01|",
                             "    OMF|0b0|"};
    // Data size 1 lets only byte 02 into the data, so Bat Cap Ref is 2 and bytes 03 04 are
    // dropped.
    QTest::newRow("extended, unchunked data size 1: one byte of data")
        << QByteArray::fromHex("0083900100020304") << true
        << QStringList{"Receive Ext Get Battery Cap|Sop|", "  Header|0x9083|", extendedHeader[0],
                       "    Objects|1|"} + extendedHeader.mid(1)
               + QStringList{"    Type|0b11|Ext Get Battery Cap", "  Ext. Header|0x0001|",
                             "    Chunked|0|No", "    Number|0|", "    Request|0|No",
                             "    Data Size||1", "  Bat Cap Ref|2|"};
    // Chunked with header objects 0 gives no payload, so Bat Cap Ref reads 0 although byte 07
    // follows; Data Size still shows the 1 from the extended header.
    QTest::newRow("extended, chunked without objects: empty data")
        << QByteArray::fromHex("0083800180070000") << true
        << QStringList{"Receive Ext Get Battery Cap|Sop|", "  Header|0x8083|", extendedHeader[0],
                       "    Objects|0|"} + extendedHeader.mid(1)
               + QStringList{"    Type|0b11|Ext Get Battery Cap", "  Ext. Header|0x8001|",
                             "    Chunked|1|Yes", "    Number|0|", "    Request|0|No",
                             "    Data Size||1", "  Bat Cap Ref|0|"};

    // Bit 8 of 0x518F becomes Cable Plug for SOP', and column 2 of the title carries the VDM
    // command name.
    const QStringList cableHeader = {
        "Receive Data Vendor Defined|Sop'|Discover Identity",
        "  Header|0x518F|",
        "    Extended|0b0|No",
        "    Objects|5|",
        "    ID|0|",
        "    Cable Plug|1|",
        "    Rev|0b10|Rev3",
        "    Type|0b1111|Data Vendor Defined",
    };
    QTest::newRow("Discover Identity ACK from SOP': active cable")
        << record(1, 0x518F, DiscoverIdentityObjects) << true
        << cableHeader + DiscoverIdentityRows + ActiveCableRows;
    // Same record from SOP''; only the SOP name in the title changes.
    QTest::newRow("Discover Identity ACK from SOP'': active cable")
        << record(2, 0x518F, DiscoverIdentityObjects) << true
        << QStringList{cableHeader[0]}.replaceInStrings("Sop'|", "Sop''|") + cableHeader.mid(1)
               + DiscoverIdentityRows + ActiveCableRows;
    // From SOP, the fifth object gets no row and bit 8 reads as Power Role Source.
    QTest::newRow("Discover Identity ACK from SOP: no row for the cable object")
        << record(0, 0x518F, DiscoverIdentityObjects) << true
        << QStringList{"Receive Data Vendor Defined|Sop|Discover Identity", "  Header|0x518F|",
                       "    Extended|0b0|No", "    Objects|5|", "    ID|0|", "    Power Role|1|Source",
                       "    Rev|0b10|Rev3", "    Data Role|0|UFP", "    Type|0b1111|Data Vendor Defined"}
               + DiscoverIdentityRows;

    const QStringList vdmHeader = {
        "  Header|0x208F|",  "    Extended|0b0|No", "    Objects|2|",    "    ID|0|",
        "    Power Role|0|Sink", "    Rev|0b10|Rev3", "    Data Role|0|UFP",
        "    Type|0b1111|Data Vendor Defined",
    };
    // 0xFF00A050 has command 16, which has no name. Column 2 of the title stays empty, only the
    // VDM header group is added, and the second object gets no row.
    QTest::newRow("structured VDM command 16: only the VDM header")
        << record(0, 0x208F, {0xFF00A050, 0x11223344}) << false
        << QStringList{"Send Data Vendor Defined|Sop|"} + vdmHeader
               + QStringList{"  VDM Header|0xFF00A050|", "    VID|0xFF00|", "    Structured|1|Yes",
                             "    Version|1|Ver2", "    Object Position|0b0|", "    CommandType|1|ACK",
                             "    Command|16|"};
    // An unstructured VDM puts Unstructured in the title and adds a Data row for the object after
    // the VDM header.
    QTest::newRow("unstructured VDM: a Data row per object")
        << record(0, 0x208F, {0xFF002001, 0xCAFE0001}) << false
        << QStringList{"Send Data Vendor Defined|Sop|Unstructured"} + vdmHeader
               + QStringList{"  VDM Header|0xFF002001|", "    VID|0xFF00|", "    Structured|0|No",
                             "    Vendor Data||0x2001", "  Data|0xCAFE0001|"};
    // Discover SVIDs splits the later object into two 16-bit SVIDs, upper half first: 0xFF010000
    // gives 0xFF01 and 0x0000.
    QTest::newRow("Discover SVIDs ACK")
        << record(0, 0x208F, {0xFF00A042, 0xFF010000}) << false
        << QStringList{"Send Data Vendor Defined|Sop|Discover SVIDs"} + vdmHeader
               + QStringList{"  VDM Header|0xFF00A042|", "    VID|0xFF00|", "    Structured|1|Yes",
                             "    Version|1|Ver2", "    Object Position|0b0|", "    CommandType|1|ACK",
                             "    Command|2|Discover SVIDs", "  SVID||", "    SVID0|0xFF01|",
                             "    SVID1|0x0000|"};
    // Command type 2 (NAK, written 10) leaves the mode object undecoded; the ACK case below adds a
    // Mode row for it.
    QTest::newRow("Discover Modes NAK: objects not decoded")
        << record(0, 0x208F, {0xFF00A083, 0x00000405}) << false
        << QStringList{"Send Data Vendor Defined|Sop|Discover Modes"} + vdmHeader
               + QStringList{"  VDM Header|0xFF00A083|", "    VID|0xFF00|", "    Structured|1|Yes",
                             "    Version|1|Ver2", "    Object Position|0b0|", "    CommandType|10|NAK",
                             "    Command|3|Discover Modes"};
    QTest::newRow("Discover Modes ACK: a Mode row")
        << record(0, 0x208F, {0xFF00A043, 0x00000405}) << false
        << QStringList{"Send Data Vendor Defined|Sop|Discover Modes"} + vdmHeader
               + QStringList{"  VDM Header|0xFF00A043|", "    VID|0xFF00|", "    Structured|1|Yes",
                             "    Version|1|Ver2", "    Object Position|0b0|", "    CommandType|1|ACK",
                             "    Command|3|Discover Modes", "  Mode|0x00000405|"};
}

void TestPdParser::message()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, received);
    QFETCH(QStringList, rows);

    QTreeWidget tree;
    tree.setColumnCount(3);
    PDParser parser;
    parser.parse(data, received);
    // createItem adds the item as a top-level item of the given tree and returns it.
    QTreeWidgetItem *item = parser.createItem(&tree);
    QVERIFY(item);
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(tree.topLevelItem(0), item);
    QCOMPARE(treeRows(item), rows);
}

void TestPdParser::receivedAcceptColoursAndListener()
{
    QTreeWidget tree;
    tree.setColumnCount(3);
    Listener listener(&tree);
    PDParser parser;
    QCOMPARE(parser.setCallback(&listener), &parser);
    parser.parse(record(0, 0x0283), true);
    QTreeWidgetItem *item = parser.createItem(&tree);

    // Received titles are dark green and sent ones red; the SOP column is dark blue.
    QCOMPARE(item->foreground(0).color(), QColor(Qt::darkGreen));
    QCOMPARE(item->foreground(1).color(), QColor(Qt::darkBlue));
    QCOMPARE(item->foreground(0).style(), Qt::SolidPattern);
    QCOMPARE(listener.messages.size(), 1);
    QCOMPARE(listener.messages.first()->m_header, quint16(0x0283));
    QVERIFY(listener.messages.first()->received());
    // For Accept the header group is the whole item, so the snapshot already holds every row.
    QCOMPARE(listener.rowsAtCall, QList<QStringList>{AcceptRows});
    QVERIFY(listener.tokens.isEmpty());

    parser.parse(record(0, 0x0283), false);
    QCOMPARE(parser.createItem(&tree)->foreground(0).color(), QColor(Qt::red));
}

void TestPdParser::vendorDefinedCommandColumn_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("rowsAtCall");

    QTest::newRow("structured Discover Identity")
        << record(1, 0x518F, DiscoverIdentityObjects) << "Discover Identity" << 8;
    // With SOP 0, 0x108F adds Power Role and Data Role rows, so the title and header come to 9
    // rows, against 8 with Cable Plug from SOP'.
    QTest::newRow("structured command 16") << record(0, 0x108F, {0xFF00A050}) << "" << 9;
    QTest::newRow("unstructured") << record(0, 0x108F, {0xFF002001}) << "Unstructured" << 9;
}

// The command column is set with the VDM header, after the listener has seen
// the title and the header rows.
void TestPdParser::vendorDefinedCommandColumn()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, command);
    QFETCH(int, rowsAtCall);

    QTreeWidget tree;
    tree.setColumnCount(3);
    Listener listener(&tree);
    PDParser parser;
    parser.setCallback(&listener);
    parser.parse(data, true);
    QTreeWidgetItem *item = parser.createItem(&tree);

    QCOMPARE(item->text(2), command);
    QCOMPARE(item->foreground(2).color(), QColor(Qt::darkBlue));
    QCOMPARE(listener.rowsAtCall.size(), 1);
    // The snapshot holds the title and the header group only, so its size depends on the SOP.
    QCOMPARE(listener.rowsAtCall.first().size(), rowsAtCall);
    QVERIFY(listener.rowsAtCall.first().first().endsWith(QLatin1Char('|')));
    QVERIFY(treeRows(item).size() > rowsAtCall);
}

void TestPdParser::eachCreateItemAddsAnItemAndNotifies()
{
    QTreeWidget tree;
    tree.setColumnCount(3);
    Listener listener;
    // The parser takes the message through its constructor. Each createItem builds a new item from
    // that message and reports the same pointer again.
    PDParser parser(new PDMessage(record(0, 0x21A1, {0x0801912C, 0xC1A4213C}), false));
    parser.setCallback(&listener);
    QTreeWidgetItem *first = parser.createItem(&tree);
    QTreeWidgetItem *second = parser.createItem(&tree);

    QCOMPARE(tree.topLevelItemCount(), 2);
    QCOMPARE(tree.topLevelItem(1), second);
    QCOMPARE(treeRows(second), treeRows(first));
    QCOMPARE(listener.messages.size(), 2);
    QCOMPARE(listener.messages.at(0), listener.messages.at(1));
}

void TestPdParser::parseReplacesTheRecord()
{
    Listener listener;
    PDParser parser(new PDMessage(record(0, 0x0283), true));
    parser.setCallback(&listener);
    // parse replaces the constructor's message, so the title shows the second record's sent PS Rdy
    // (type 6) from Sop', and only one callback is made.
    parser.parse(record(1, 0x0046), false);
    QTreeWidget tree;
    QTreeWidgetItem *item = parser.createItem(&tree);

    QCOMPARE(item->text(0), QString("Send PS Rdy"));
    QCOMPARE(item->text(1), QString("Sop'"));
    QCOMPARE(listener.messages.size(), 1);
    QCOMPARE(listener.messages.first()->m_sop, 1);
}

void TestPdParser::withoutListenerOrTree()
{
    Listener listener;
    PDParser parser;
    parser.setCallback(&listener);
    // setCallback returns the parser, so calls can chain; passing nullptr removes the listener set
    // earlier.
    QCOMPARE(parser.setCallback(nullptr), &parser);
    parser.parse(record(0xFF, 0x0283), true);

    // With no tree, the item has no parent and the caller deletes it, hence the scoped pointer.
    // Accept yields only the Header group, so there is one child.
    QScopedPointer<QTreeWidgetItem> item(parser.createItem(nullptr));
    QVERIFY(item);
    QVERIFY(!item->parent());
    QVERIFY(!item->treeWidget());
    QCOMPARE(item->text(1), QString("SopError"));
    QCOMPARE(item->childCount(), 1);
    QVERIFY(listener.messages.isEmpty());

    PDTokenParser tokens;
    // The token parser's setCallback also returns the parser, so the listener is set and removed
    // in one chain.
    tokens.setCallback(&listener)->setCallback(nullptr);
    tokens.parse(QByteArray::fromHex("01"), true);
    QScopedPointer<QTreeWidgetItem> token(tokens.createItem(nullptr));
    QCOMPARE(token->text(0), QString("Attach"));
    QVERIFY(listener.tokens.isEmpty());
}

void TestPdParser::withoutRecordAddsNothing()
{
    QTreeWidget tree;
    Listener listener;
    // A parser built with a null message has nothing to show: createItem returns null, adds
    // nothing and makes no callback.
    PDParser parser(nullptr);
    parser.setCallback(&listener);
    QVERIFY(!parser.createItem(&tree));
    QCOMPARE(tree.topLevelItemCount(), 0);
    QVERIFY(listener.messages.isEmpty());
}

void TestPdParser::token_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("received");
    QTest::addColumn<int>("token");
    QTest::addColumn<QString>("name");

    // The token is the first byte read as signed, so 0xFF is -1 and 0x80 is -128. Later bytes are
    // ignored and an empty record gives 0. Only 0 to 4 have names.
    QTest::newRow("0x03 received: HardReset") << QByteArray::fromHex("03") << true << 3 << "HardReset";
    QTest::newRow("0xFF sent: token -1, no name") << QByteArray::fromHex("FF") << false << -1 << "";
    QTest::newRow("0x80: token -128") << QByteArray::fromHex("80AA") << true << -128 << "";
    QTest::newRow("0x04 with trailing bytes") << QByteArray::fromHex("0402") << false << 4 << "BadMessageId";
    QTest::newRow("0x05: past the table") << QByteArray::fromHex("05") << true << 5 << "";
    QTest::newRow("empty record: token 0") << QByteArray() << true << 0 << "None";
}

void TestPdParser::token()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, received);
    QFETCH(int, token);
    QFETCH(QString, name);

    QTreeWidget tree;
    tree.setColumnCount(3);
    // The earlier item checks that the token item is appended after it rather than replacing it.
    new QTreeWidgetItem(&tree, QStringList{"earlier"});
    Listener listener;
    PDTokenParser parser;
    parser.setCallback(&listener);
    parser.parse(data, received);
    QTreeWidgetItem *item = parser.createItem(&tree);

    QCOMPARE(tree.topLevelItemCount(), 2);
    QCOMPARE(tree.topLevelItem(1), item);
    // A token item carries only its name, with no children; the listener gets the token value and
    // never a message.
    QCOMPARE(item->text(0), name);
    QCOMPARE(item->childCount(), 0);
    QCOMPARE(item->foreground(0).color(), received ? QColor(Qt::darkGreen) : QColor(Qt::red));
    QCOMPARE(listener.tokens, QList<int>{token});
    QVERIFY(listener.messages.isEmpty());
}

QTEST_MAIN(TestPdParser)
#include "tst_pdparser.moc"
