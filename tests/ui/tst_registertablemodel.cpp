/*
 * Checks RegisterTableModel, which lays a register list out as two rows per register and eleven
 * columns: address, name, hexadecimal value, and one column per bit from Bit7 down to Bit0. init
 * gives each test a fresh Dmrx318Slave at 0x50 and hands its list to a new model, and rowOf and
 * bitColumn turn a register name or a bit number into table coordinates. The tests read cells
 * through the display, edit, tooltip, font, alignment and background roles, write them through
 * setData, and count the dataChanged notices that edits and value changes send. A few tests build
 * their own lists to reach the empty, narrow and duplicate-name cases.
 */
#include "device/registers/dmrx318slave.h"
#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"
#include "ui/registertablemodel.h"

#include <QColor>
#include <QFont>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// These are the expected backgrounds: White for plain cells, PaleYellow for an edited register,
// Green for field names and Orange for reserved field names.
const QColor White(255, 255, 255);
const QColor PaleYellow(255, 255, 204);
const QColor Green(0, 179, 0);
const QColor Orange(230, 115, 0);

// These are the three fixed columns ahead of the bit columns.
constexpr int AddrColumn = 0;
constexpr int NameColumn = 1;
constexpr int HexColumn = 2;

// The table column of a register bit with 8-bit registers.
int bitColumn(int bit)
{
    // Bit 7 lands in column 3 and bit 0 in column 10, the last of the 11 columns.
    return 10 - bit;
}

} // namespace

class TestRegisterTableModel : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void geometry();
    void header_data();
    void header();
    void cellText_data();
    void cellText();
    void cellRoles_data();
    void cellRoles();
    void spansAndFlags_data();
    void spansAndFlags();
    void cellsOutsideTheTable();
    void registerAt();
    void edits_data();
    void edits();
    void editKeepingTheValueLeavesTheMark_data();
    void editKeepingTheValueLeavesTheMark();
    void readOnlyRegisterRefusesHex();
    void editMarksRegisterPaleYellow_data();
    void editMarksRegisterPaleYellow();
    void editNotifiesItsRow();
    void changeNoticePerRegisterOfTheName();
    void emptyListGivesEmptyTable();

private:
    int rowOf(const QString &regName, int rowInRegister) const;
    I2CRegister *reg(const QString &name) const { return m_slave->registerByName(name); }

    std::unique_ptr<Dmrx318Slave> m_slave;
    std::unique_ptr<RegisterTableModel> m_model;
};

void TestRegisterTableModel::init()
{
    // The old model holds a pointer to the old slave's list, so it is destroyed before that slave
    // is replaced on the next line.
    m_model.reset();
    m_slave = std::make_unique<Dmrx318Slave>(0x50);
    m_model = std::make_unique<RegisterTableModel>(nullptr);
    // setRegisters takes a pointer, so the slave must outlive the model.
    m_model->setRegisters(&m_slave->m_registers);
}

int TestRegisterTableModel::rowOf(const QString &regName, int rowInRegister) const
{
    // The names row is 2 * index and the values row is 2 * index + 1. For example, TIMER2, the
    // last register at index 11, has rows 22 and 23.
    return 2 * m_slave->m_registers.indexOf(reg(regName)) + rowInRegister;
}

void TestRegisterTableModel::geometry()
{
    // 12 registers × 2 rows give 24 rows; 3 fixed columns + 8 bit columns give 11 columns.
    QCOMPARE(m_model->rowCount(), 24);
    QCOMPARE(m_model->columnCount(), 11);
}

void TestRegisterTableModel::header_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("sizeHint");

    // Only Addr and Data(Hex) give a size hint, which the widget's fixed sections depend on.
    QTest::newRow("Addr") << 0 << "Addr" << QVariant(QSize(40, 10));
    QTest::newRow("Name") << 1 << "Name" << QVariant();
    QTest::newRow("Data(Hex)") << 2 << "Data(Hex)" << QVariant(QSize(70, 10));
    for (int bit = 7; bit >= 0; --bit) {
        const QString text = QStringLiteral("Bit%1").arg(bit);
        QTest::newRow(qPrintable(text)) << bitColumn(bit) << text << QVariant();
    }
}

void TestRegisterTableModel::header()
{
    QFETCH(int, section);
    QFETCH(QString, text);
    QFETCH(QVariant, sizeHint);

    QCOMPARE(m_model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(), text);
    QCOMPARE(m_model->headerData(section, Qt::Horizontal, Qt::SizeHintRole), sizeHint);
    // Every column header uses a bold (weight 75) Monospace font.
    const QFont font = m_model->headerData(section, Qt::Horizontal, Qt::FontRole).value<QFont>();
    QCOMPARE(font.family(), QStringLiteral("Monospace"));
    QCOMPARE(font.weight(), 75);
    // Column headers answer only the display, size hint and font roles.
    QVERIFY(!m_model->headerData(section, Qt::Horizontal, Qt::EditRole).isValid());
    QVERIFY(!m_model->headerData(section, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // Row headers carry nothing.
    for (int role : {Qt::DisplayRole, Qt::FontRole, Qt::SizeHintRole})
        QVERIFY(!m_model->headerData(section, Qt::Vertical, role).isValid());
}

void TestRegisterTableModel::cellText_data()
{
    QTest::addColumn<QString>("regName");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("rowInRegister");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");

    // The address is shown as a lower-case 0x followed by two upper-case hex digits, and both rows
    // of a register show it.
    QTest::newRow("address 0x0C") << "TIMER2" << 0x0A << 0 << AddrColumn << "0x0C";
    QTest::newRow("address 0x01, lower-case x") << "PRODUCT_ID" << 0x80 << 0 << AddrColumn << "0x01";
    QTest::newRow("address in the values row") << "TIMER2" << 0x0A << 1 << AddrColumn << "0x0C";
    QTest::newRow("name") << "TIMER2" << 0x0A << 0 << NameColumn << "TIMER2";
    // The hex cell shows two upper-case digits and no prefix.
    QTest::newRow("hex 0A, no prefix") << "TIMER2" << 0x0A << 0 << HexColumn << "0A";
    QTest::newRow("hex upper case AB") << "THRESHOLD1" << 0xAB << 0 << HexColumn << "AB";
    QTest::newRow("hex zero") << "CONTROL" << 0x00 << 0 << HexColumn << "00";
    // In the names row, every column of a field shows the field's name, not only its first column.
    QTest::newRow("field name at its highest bit") << "TIMER2" << 0 << 0 << bitColumn(7) << "RESERVED";
    QTest::newRow("field name at its lowest bit") << "TIMER2" << 0 << 0 << bitColumn(0) << "CC_SETTLE_TIME";
    // The values row shows a field's bits in binary, padded to the field's width. For example,
    // 0x0A is 0000 1010, so bits 3..2 give 10; 0x01 gives 01 at bits 1..0.
    QTest::newRow("2-bit field holding 1") << "TIMER2" << 0x01 << 1 << bitColumn(1) << "01";
    QTest::newRow("2-bit field holding 2") << "TIMER2" << 0x0A << 1 << bitColumn(3) << "10";
    QTest::newRow("1-bit field holding 1") << "CONTROL" << 0x01 << 1 << bitColumn(0) << "1";
    QTest::newRow("1-bit field holding 0") << "CONTROL" << 0xFE << 1 << bitColumn(0) << "0";
    QTest::newRow("3-bit field holding 5") << "TIMER" << 0x05 << 1 << bitColumn(2) << "101";
    QTest::newRow("4-bit field holding 1") << "THRESHOLD1" << 0x01 << 1 << bitColumn(0) << "0001";
    QTest::newRow("5-bit reserved field") << "TIMER" << 0x00 << 1 << bitColumn(7) << "00000";
}

void TestRegisterTableModel::cellText()
{
    QFETCH(QString, regName);
    QFETCH(int, value);
    QFETCH(int, rowInRegister);
    QFETCH(int, column);
    QFETCH(QString, text);

    // Sets the register's value before reading, so the text is derived from that value.
    reg(regName)->setValue(quint16(value));
    const QModelIndex index = m_model->index(rowOf(regName, rowInRegister), column);
    QCOMPARE(m_model->data(index, Qt::DisplayRole).toString(), text);
    // The edit role returns the shown text, so an editor opens on what the cell displays.
    QCOMPARE(m_model->data(index, Qt::EditRole).toString(), text);
}

void TestRegisterTableModel::cellRoles_data()
{
    QTest::addColumn<int>("rowInRegister");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("toolTip");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QColor>("background");

    // TIMER2: RESERVED at bits 7..4, ADC_READ_TIMES at 3..2, CC_SETTLE_TIME at 1..0.
    const QVariant noTip;
    // Name cells and field cells carry a tooltip made of the name, a line break and a description;
    // address and hex cells carry none. Field names are Green unless reserved, which makes them
    // Orange.
    QTest::newRow("address") << 0 << AddrColumn << noTip << 0x85 << White;
    QTest::newRow("name") << 0 << NameColumn << QVariant(QStringLiteral("TIMER2\nTimer2")) << 0x85 << White;
    QTest::newRow("hex") << 0 << HexColumn << noTip << 0x84 << White;
    QTest::newRow("field name") << 0 << bitColumn(0) << QVariant(QStringLiteral("CC_SETTLE_TIME\nCC settle time"))
                                << 0x84 << Green;
    QTest::newRow("reserved field name") << 0 << bitColumn(7) << QVariant(QStringLiteral("RESERVED\nReserved"))
                                         << 0x84 << Orange;
    // A values-row cell shows the same tooltip as its field, but on a White background.
    QTest::newRow("field value") << 1 << bitColumn(2)
                                 << QVariant(QStringLiteral("ADC_READ_TIMES\nADC read times")) << 0x84 << White;
}

void TestRegisterTableModel::cellRoles()
{
    QFETCH(int, rowInRegister);
    QFETCH(int, column);
    QFETCH(QVariant, toolTip);
    QFETCH(int, alignment);
    QFETCH(QColor, background);

    const QModelIndex index = m_model->index(rowOf(QStringLiteral("TIMER2"), rowInRegister), column);
    QCOMPARE(m_model->data(index, Qt::ToolTipRole), toolTip);
    QCOMPARE(m_model->data(index, Qt::TextAlignmentRole).toInt(), alignment);
    QCOMPARE(m_model->data(index, Qt::BackgroundRole).value<QColor>(), background);

    // Cells use Monospace at the default weight and size, unlike the bold header.
    const QFont font = m_model->data(index, Qt::FontRole).value<QFont>();
    QCOMPARE(font.family(), QStringLiteral("Monospace"));
    QCOMPARE(font.weight(), QFont().weight());
    QCOMPARE(font.pointSize(), QFont().pointSize());

    QVERIFY(!m_model->data(index, Qt::ForegroundRole).isValid());
    QVERIFY(!m_model->data(index, Qt::SizeHintRole).isValid());
}

void TestRegisterTableModel::spansAndFlags_data()
{
    QTest::addColumn<QString>("regName");
    QTest::addColumn<int>("rowInRegister");
    QTest::addColumn<int>("column");
    QTest::addColumn<QSize>("span");
    QTest::addColumn<bool>("editable");

    // span gives QSize(columns, rows). Address, name and hex cells are one column wide and two
    // rows high, and both rows report the same span.
    QTest::newRow("address, names row") << "CONTROL" << 0 << AddrColumn << QSize(1, 2) << false;
    QTest::newRow("address, values row") << "CONTROL" << 1 << AddrColumn << QSize(1, 2) << false;
    QTest::newRow("name") << "CONTROL" << 0 << NameColumn << QSize(1, 2) << false;
    QTest::newRow("hex of a writable register") << "CONTROL" << 0 << HexColumn << QSize(1, 2) << true;
    // The hex cell is editable even though PRODUCT_ID's fields are read-only;
    // readOnlyRegisterRefusesHex shows that m_writable governs it.
    QTest::newRow("hex of PRODUCT_ID, writable in the model") << "PRODUCT_ID" << 1 << HexColumn << QSize(1, 2)
                                                              << true;
    // A field cell is one row high and as wide as its field. Only its values-row cell can be
    // editable, and only when the field is writable.
    QTest::newRow("writable 1-bit field, values row") << "CONTROL" << 1 << bitColumn(0) << QSize(1, 1) << true;
    QTest::newRow("writable 1-bit field, names row") << "CONTROL" << 0 << bitColumn(0) << QSize(1, 1) << false;
    QTest::newRow("read-only reserved bit, values row") << "CONTROL" << 1 << bitColumn(6) << QSize(1, 1) << false;
    QTest::newRow("read-only 4-bit field") << "PRODUCT_ID" << 1 << bitColumn(7) << QSize(4, 1) << false;
    // Any column inside a field reports the whole field's span: bit 5 lies in PRODUCT_ID's field
    // at bits 7..4.
    QTest::newRow("4-bit field at a lower bit") << "PRODUCT_ID" << 0 << bitColumn(5) << QSize(4, 1) << false;
    QTest::newRow("writable 3-bit field, values row") << "TIMER" << 1 << bitColumn(2) << QSize(3, 1) << true;
    QTest::newRow("writable 4-bit field, names row") << "THRESHOLD1" << 0 << bitColumn(4) << QSize(4, 1) << false;
}

void TestRegisterTableModel::spansAndFlags()
{
    QFETCH(QString, regName);
    QFETCH(int, rowInRegister);
    QFETCH(int, column);
    QFETCH(QSize, span);
    QFETCH(bool, editable);

    const QModelIndex index = m_model->index(rowOf(regName, rowInRegister), column);
    QCOMPARE(m_model->span(index), span);
    // Selectable and enabled, and editable where the cell allows it; nothing more.
    Qt::ItemFlags expected = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable)
        expected |= Qt::ItemIsEditable;
    QCOMPARE(m_model->flags(index), expected);
}

void TestRegisterTableModel::cellsOutsideTheTable()
{
    // A register list that contradicts the widths: a 4-bit register leaves
    // the upper bit columns without a field.
    I2CRegister narrow;
    narrow.m_width = 8;
    auto *field = new I2CField;
    field->m_name = QStringLiteral("LOW");
    field->m_bits = 4;
    narrow.addField(field->updateMaskAndColor());
    QList<I2CRegister *> list{&narrow};
    RegisterTableModel model(nullptr);
    model.setRegisters(&list);

    // The values-row cell at bit 7 has no field, so every role is empty, the span is one cell, it
    // is not editable and setData refuses it.
    const QModelIndex noField = model.index(1, bitColumn(7));
    for (int role : {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::FontRole, Qt::TextAlignmentRole,
                     Qt::BackgroundRole})
        QVERIFY2(!model.data(noField, role).isValid(), qPrintable(QString::number(role)));
    QCOMPARE(model.span(noField), QSize(1, 1));
    QCOMPARE(model.flags(noField), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(!model.setData(noField, QStringLiteral("1"), Qt::EditRole));
    // The field itself still shows its four bits.
    QCOMPARE(model.data(model.index(1, bitColumn(0))).toString(), QStringLiteral("0000"));

    // A row past the table.
    const QModelIndex pastTheEnd = m_model->index(24, HexColumn);
    QVERIFY(!m_model->data(pastTheEnd, Qt::DisplayRole).isValid());
    QVERIFY(!m_model->setData(pastTheEnd, QStringLiteral("FF"), Qt::EditRole));
}

void TestRegisterTableModel::registerAt()
{
    // registerAt takes a register index, not a table row. 11 gives the last register, TIMER2; 12
    // and a negative index give null.
    QCOMPARE(m_model->registerAt(0), reg(QStringLiteral("PRODUCT_ID")));
    QCOMPARE(m_model->registerAt(11), reg(QStringLiteral("TIMER2")));
    QCOMPARE(m_model->registerAt(12), nullptr);
    QCOMPARE(m_model->registerAt(-1), nullptr);
}

void TestRegisterTableModel::edits_data()
{
    QTest::addColumn<QString>("regName");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("value");

    // Defaults: TIMER2 0x04 (ADC_READ_TIMES 1), CONTROL 0x00, THRESHOLD1 0xBB.
    const int edit = Qt::EditRole;
    const int twoBits = bitColumn(0); // TIMER2's CC_SETTLE_TIME, bits 1..0
    const int oneBit = bitColumn(0);  // CONTROL's MAN_SW
    // Binary text must fit the field: 101 needs 3 bits on a 2-bit field. 11 sets bits 1..0 of
    // 0x04, giving 0x07, and a leading zero still fits.
    QTest::newRow("binary 101 on a 2-bit field: too wide") << "TIMER2" << twoBits << edit << "101" << false << 0x04;
    QTest::newRow("binary 11 on a 2-bit field") << "TIMER2" << twoBits << edit << "11" << true << 0x07;
    QTest::newRow("binary 011, leading zero") << "TIMER2" << twoBits << edit << "011" << true << 0x07;
    QTest::newRow("binary 2: not base 2") << "TIMER2" << twoBits << edit << "2" << false << 0x04;
    QTest::newRow("binary empty") << "TIMER2" << twoBits << edit << "" << false << 0x04;
    // 17 binary digits make 0x10001, whose low 16 bits are 0x0001; the edit is accepted and the
    // field gets 1. 34 digits exceed 32 bits and are refused.
    QTest::newRow("binary 17 digits, low 16 bits 1") << "CONTROL" << oneBit << edit << "10000000000000001" << true
                                                     << 0x01;
    QTest::newRow("binary beyond 32 bits") << "CONTROL" << oneBit << edit << ("1" + QString(32, '0') + "1")
                                           << false << 0x00;
    // 0101 replaces bits 7..4 of 0xBB, giving 0x5B.
    QTest::newRow("binary on a 4-bit field") << "THRESHOLD1" << bitColumn(7) << edit << "0101" << true << 0x5B;
    // Hex text is accepted in either case and with a 0x prefix. 1FF is accepted, but the 8-bit
    // register keeps only 0xFF. Nine digits go beyond 32 bits and are refused.
    QTest::newRow("hex ff") << "CONTROL" << HexColumn << edit << "ff" << true << 0xFF;
    QTest::newRow("hex FF") << "CONTROL" << HexColumn << edit << "FF" << true << 0xFF;
    QTest::newRow("hex 0xff") << "CONTROL" << HexColumn << edit << "0xff" << true << 0xFF;
    QTest::newRow("hex 1FF loses the ninth bit") << "CONTROL" << HexColumn << edit << "1FF" << true << 0xFF;
    QTest::newRow("hex 21") << "CONTROL" << HexColumn << edit << "21" << true << 0x21;
    QTest::newRow("hex xyz") << "CONTROL" << HexColumn << edit << "xyz" << false << 0x00;
    QTest::newRow("hex empty") << "CONTROL" << HexColumn << edit << "" << false << 0x00;
    QTest::newRow("hex beyond 32 bits") << "CONTROL" << HexColumn << edit << "100000000" << false << 0x00;
    // Only the edit role writes, and only into the hex and bit columns.
    QTest::newRow("display role") << "CONTROL" << HexColumn << int(Qt::DisplayRole) << "FF" << false << 0x00;
    QTest::newRow("address column") << "CONTROL" << AddrColumn << edit << "FF" << false << 0x00;
    QTest::newRow("name column") << "CONTROL" << NameColumn << edit << "FF" << false << 0x00;
}

void TestRegisterTableModel::edits()
{
    QFETCH(QString, regName);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, value);

    I2CRegister *edited = reg(regName);
    const QString nameBefore = edited->m_name;
    // Every edit goes to the values row; for the hex cell, that is the second row of its two-row
    // span.
    const QModelIndex index = m_model->index(rowOf(regName, 1), column);
    QCOMPARE(m_model->setData(index, text, role), accepted);
    QCOMPARE(int(edited->m_value), value);
    // Each accepted edit here changes the value and so marks the register; a refused edit leaves
    // both value and mark as they were.
    QCOMPARE(edited->m_modified, accepted);
    QCOMPARE(edited->m_name, nameBefore);
    // The hexadecimal cell follows at once, also after a bit edit.
    QCOMPARE(m_model->data(m_model->index(rowOf(regName, 0), HexColumn)).toString(),
             QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper());
}

void TestRegisterTableModel::editKeepingTheValueLeavesTheMark_data()
{
    QTest::addColumn<QString>("regName");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("markedBefore");

    // Defaults: THRESHOLD1 0xBB, TIMER2 0x04 with CC_SETTLE_TIME (bits 1..0) 00.
    QTest::newRow("hex text of the value") << "THRESHOLD1" << HexColumn << "BB" << false;
    // 1bb has the low byte BB, so once cut to 8 bits the value is unchanged.
    QTest::newRow("hex with the same low byte") << "THRESHOLD1" << HexColumn << "1bb" << false;
    QTest::newRow("bit text of the field's value") << "TIMER2" << bitColumn(0) << "00" << false;
    QTest::newRow("hex keeps an earlier mark") << "THRESHOLD1" << HexColumn << "0xBB" << true;
    QTest::newRow("bit keeps an earlier mark") << "TIMER2" << bitColumn(0) << "0" << true;
}

// The view commits an open editor whenever the current cell moves, so an edit
// that leaves the value as it is must not mark the register.
void TestRegisterTableModel::editKeepingTheValueLeavesTheMark()
{
    QFETCH(QString, regName);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, markedBefore);

    I2CRegister *edited = reg(regName);
    const quint16 value = edited->m_value;
    // Starting both marked and unmarked shows that such an edit neither sets nor clears the mark.
    edited->m_modified = markedBefore;
    // setData still reports success for a value that does not change.
    QVERIFY(m_model->setData(m_model->index(rowOf(regName, 1), column), text, Qt::EditRole));
    QCOMPARE(edited->m_value, value);
    QCOMPARE(edited->m_modified, markedBefore);
}

void TestRegisterTableModel::readOnlyRegisterRefusesHex()
{
    I2CRegister *control = reg(QStringLiteral("CONTROL"));
    // Making the register read-only must take the edit flag away from its hex cell.
    control->m_writable = false;
    const QModelIndex hex = m_model->index(rowOf(QStringLiteral("CONTROL"), 0), HexColumn);
    QVERIFY(!m_model->flags(hex).testFlag(Qt::ItemIsEditable));
    QVERIFY(!m_model->setData(hex, QStringLiteral("FF"), Qt::EditRole));
    // CONTROL's default of 0x00 must survive the refused edit.
    QCOMPARE(int(control->m_value), 0x00);
    QVERIFY(!control->m_modified);
}

void TestRegisterTableModel::editMarksRegisterPaleYellow_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");

    QTest::newRow("hex edit") << HexColumn << "21";
    QTest::newRow("bit edit") << bitColumn(0) << "1";
}

void TestRegisterTableModel::editMarksRegisterPaleYellow()
{
    QFETCH(int, column);
    QFETCH(QString, text);

    const int namesRow = rowOf(QStringLiteral("CONTROL"), 0);
    auto background = [this](int row, int col) {
        return m_model->data(m_model->index(row, col), Qt::BackgroundRole).value<QColor>();
    };
    // One accepted edit, whether hex or bit, marks the whole register.
    QVERIFY(m_model->setData(m_model->index(namesRow + 1, column), text, Qt::EditRole));

    for (int c : {AddrColumn, NameColumn, HexColumn})
        QCOMPARE(background(namesRow, c), PaleYellow);
    for (int bit = 7; bit >= 0; --bit) {
        QCOMPARE(background(namesRow + 1, bitColumn(bit)), PaleYellow);
        // The field names keep their own colour.
        QCOMPARE(background(namesRow, bitColumn(bit)), bit == 6 ? Orange : Green);
    }
    // The other registers stay white.
    QCOMPARE(background(rowOf(QStringLiteral("MASK"), 0), HexColumn), White);
}

void TestRegisterTableModel::editNotifiesItsRow()
{
    QSignalSpy spy(m_model.get(), &QAbstractItemModel::dataChanged);
    // TIMER's 3-bit field at bits 2..0 starts at bit column 8.
    const int valuesRow = rowOf(QStringLiteral("TIMER"), 1);
    QVERIFY(m_model->setData(m_model->index(valuesRow, bitColumn(2)), QStringLiteral("1"), Qt::EditRole));

    // The edited cell to the row's end, then both rows of the register, so
    // that its hexadecimal cell shows the new value even after an edit of bit 0.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toModelIndex(), m_model->index(valuesRow, bitColumn(2)));
    QCOMPARE(spy.at(0).at(1).toModelIndex(), m_model->index(valuesRow, 10));
    // The first notice lists no roles, which means all roles.
    QVERIFY(spy.at(0).at(2).value<QVector<int>>().isEmpty());
    QCOMPARE(spy.at(1).at(0).toModelIndex(), m_model->index(valuesRow - 1, 0));
    QCOMPARE(spy.at(1).at(1).toModelIndex(), m_model->index(valuesRow, 10));
}

void TestRegisterTableModel::changeNoticePerRegisterOfTheName()
{
    // Two registers share a name; a third has its own.
    Dmrx318Slave other(0x50);
    I2CRegister *first = other.m_registers.at(0);
    I2CRegister *second = other.m_registers.at(1);
    I2CRegister *third = other.m_registers.at(2);
    second->m_name = first->m_name;
    // The list order puts first at rows 0-1, third at rows 2-3 and second at rows 4-5.
    QList<I2CRegister *> list{first, third, second};
    RegisterTableModel model(nullptr);
    model.setRegisters(&list);
    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);

    // A value change is matched by name, so first's change refreshes every register with that
    // name: rows 0-1 and rows 4-5 each get a notice.
    first->setValue(0x12);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toModelIndex(), model.index(0, 0));
    QCOMPARE(spy.at(0).at(1).toModelIndex(), model.index(1, 10));
    QCOMPARE(spy.at(1).at(0).toModelIndex(), model.index(4, 0));
    QCOMPARE(spy.at(1).at(1).toModelIndex(), model.index(5, 10));

    spy.clear();
    third->setValue(0x01);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toModelIndex(), model.index(2, 0));
    QCOMPARE(spy.at(0).at(1).toModelIndex(), model.index(3, 10));

    spy.clear();
    // A name that no register in the list has sends no notice.
    emit third->regValueChanged(QStringLiteral("NO_SUCH_REGISTER"));
    QCOMPARE(spy.size(), 0);
}

void TestRegisterTableModel::emptyListGivesEmptyTable()
{
    QList<I2CRegister *> empty;
    RegisterTableModel model(nullptr);
    model.setRegisters(&empty);

    // With no registers even the columns drop to zero, and every index is invalid.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QCOMPARE(model.registerAt(0), nullptr);
    QVERIFY(!model.data(model.index(0, 0)).isValid());
    QVERIFY(!model.setData(model.index(0, HexColumn), QStringLiteral("FF"), Qt::EditRole));
}

QTEST_MAIN(TestRegisterTableModel)
#include "tst_registertablemodel.moc"
