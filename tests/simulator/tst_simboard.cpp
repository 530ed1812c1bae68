/*
 * Exercises SimBoard through hidapi, as the application's transport sees it. init resets the
 * singleton board, gives it fixed identifiers and opens it with hid_open. The helpers build
 * fixed-size command reports: I2C reads and writes with command, slave, count, register and data
 * at set offsets, and table commands with direction and table number. exchange sends a report and
 * reads one whole reply. Tests seed and inspect the board directly (setRegister, registerValue,
 * table entries), then check replies: byte 0 echoes the command, byte 1 is zero on success, data
 * starts at offset 4.
 */
#include "simboard.h"

#include <QtTest>

#include <hidapi.h>

namespace {

// Given to the board in init and then passed to hid_open; the two must match for the open to find
// it.
constexpr quint16 VendorId = 0x1234;
constexpr quint16 ProductId = 0x5678;
constexpr int Chip = SimBoard::DefaultChipAddress;

// Each int is cut to a char, so 0xFF gives the byte 0xFF.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

// The count is set apart from the data, so a row can claim more bytes than it carries, as the
// 61-byte read and 51-byte write do. Empty data leaves bytes from 14 at zero.
QByteArray i2cCommand(int command, int slave, int address, int count, const QByteArray &data = {})
{
    QByteArray report(SimBoard::ReportSize, '\0');
    report[0] = char(command);
    report[5] = char(slave);
    report[7] = char(count);
    report[10] = char(address);
    report.replace(14, data.size(), data);
    return report;
}

QByteArray readCommand(int address, int count, int slave = Chip)
{
    return i2cCommand(0x61, slave, address, count);
}

QByteArray writeCommand(int address, const QByteArray &data, int slave = Chip)
{
    // The count is always the data's size.
    return i2cCommand(0x60, slave, address, data.size(), data);
}

QByteArray tableCommand(int command, int direction, int table, const QByteArray &payload)
{
    QByteArray report(SimBoard::ReportSize, '\0');
    report[0] = char(command);
    report[1] = char(direction);
    report[2] = char(table);
    report.replace(4, payload.size(), payload);
    return report;
}

} // namespace

class TestSimBoard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void accessRules_data();
    void accessRules();
    void deviceResetRestoresDefaults();
    void moistureResetClearsOnlyMoistureStatus();
    void multiByteAccess();
    void refusedCommand_data();
    void refusedCommand();
    void tableRoundTrip();
    void tablesAreSeparate();
    void interruptQueryEchoesPayload();
    void injectedReplyLeavesChipAlone();

private:
    // One command report out, its reply back; empty when no whole reply came.
    QByteArray exchange(const QByteArray &command);
    QByteArray readRegisters(int address, int count);
    void writeRegisters(int address, const QByteArray &data);

    SimBoard &m_board = SimBoard::instance();
    hid_device *m_device = nullptr;
};

void TestSimBoard::init()
{
    m_board.reset();
    m_board.setIdentifiers(VendorId, ProductId);
    m_device = hid_open(VendorId, ProductId, nullptr);
    QVERIFY(m_device);
}

void TestSimBoard::cleanup()
{
    hid_close(m_device);
    m_device = nullptr;
}

QByteArray TestSimBoard::exchange(const QByteArray &command)
{
    // The leading zero is the report number hidapi expects in front of the report bytes.
    const QByteArray report = QByteArray(1, '\0') + command;
    const auto *out = reinterpret_cast<const unsigned char *>(report.constData());
    if (hid_write(m_device, out, size_t(report.size())) != report.size())
        return {};
    QByteArray reply(SimBoard::ReportSize, '\0');
    auto *in = reinterpret_cast<unsigned char *>(reply.data());
    // Anything but exactly ReportSize bytes within 5 s counts as no reply.
    return hid_read_timeout(m_device, in, size_t(reply.size()), 5000) == reply.size() ? reply : QByteArray();
}

QByteArray TestSimBoard::readRegisters(int address, int count)
{
    const QByteArray reply = exchange(readCommand(address, count));
    // A short reply or a nonzero status in byte 1 yields empty, which cannot equal any non-empty
    // expected bytes.
    if (reply.size() != SimBoard::ReportSize || reply.at(1) != 0)
        return {};
    return reply.mid(4, count);
}

void TestSimBoard::writeRegisters(int address, const QByteArray &data)
{
    const QByteArray reply = exchange(writeCommand(address, data));
    // Byte 2 is compared with itself, so only bytes 0, 1 and 3 are really checked.
    QCOMPARE(reply.left(4), bytes({0x60, 0, reply.at(2), 0}));
}

void TestSimBoard::accessRules_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("after");

    // before is set directly, written goes over HID, after is checked both directly and by a HID
    // read. For example, INTERRUPT 0xFF written with 0x05 gives 0xFA: each written one clears its
    // bit.
    QTest::newRow("PRODUCT_ID read-only") << 0x01 << 0x80 << 0x00 << 0x80;
    QTest::newRow("CONTROL keeps reserved bit 6 clear") << 0x02 << 0x00 << 0xFF << 0xBF;
    QTest::newRow("CONTROL keeps reserved bit 6 set") << 0x02 << 0x40 << 0x00 << 0x40;
    QTest::newRow("INTERRUPT one clears") << 0x03 << 0xFF << 0x05 << 0xFA;
    QTest::newRow("INTERRUPT zero keeps") << 0x03 << 0x3F << 0x00 << 0x3F;
    QTest::newRow("INTERRUPT reserved bits stay") << 0x03 << 0xC0 << 0xFF << 0xC0;
    QTest::newRow("MASK") << 0x04 << 0x00 << 0xFF << 0x3F;
    QTest::newRow("STATUS read-only") << 0x05 << 0xE3 << 0x00 << 0xE3;
    QTest::newRow("MOSSTATUS read-only") << 0x06 << 0x00 << 0xFF << 0x00;
    QTest::newRow("SWITCHCONTROL") << 0x07 << 0x00 << 0xFF << 0x07;
    QTest::newRow("THRESHOLD1 all writable") << 0x08 << 0xBB << 0x5A << 0x5A;
    QTest::newRow("THRESHOLD2 keeps bit 7") << 0x09 << 0x1D << 0xFF << 0x7F;
    QTest::newRow("TIMER") << 0x0A << 0x04 << 0xFF << 0x07;
    QTest::newRow("RESET reads back 0") << 0x0B << 0x00 << 0xFC << 0x00;
    QTest::newRow("TIMER2") << 0x0C << 0x04 << 0xFF << 0x0F;
}

void TestSimBoard::accessRules()
{
    QFETCH(int, address);
    QFETCH(int, before);
    QFETCH(int, written);
    QFETCH(int, after);

    m_board.setRegister(quint8(address), quint8(before));
    writeRegisters(address, bytes({written}));
    QCOMPARE(m_board.registerValue(quint8(address)), after);
    QCOMPARE(readRegisters(address, 1), bytes({after}));
}

void TestSimBoard::deviceResetRestoresDefaults()
{
    const QByteArray defaults = bytes({0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xBB, 0x1D, 0x04, 0x00, 0x04});
    // Every register starts at 0x55, so each default in the read-back must come from the reset.
    for (int address = 0x01; address <= 0x0C; ++address)
        m_board.setRegister(quint8(address), 0x55);

    // Value 0x01 to RESET (0x0B) restores the defaults of all twelve registers.
    writeRegisters(0x0B, bytes({0x01}));
    QCOMPARE(readRegisters(0x01, 12), defaults);
}

void TestSimBoard::moistureResetClearsOnlyMoistureStatus()
{
    m_board.setRegister(0x06, 0xFF);
    // CONTROL is seeded so a reset with 0x02 can be seen to leave it alone.
    m_board.setRegister(0x02, 0x21);

    writeRegisters(0x0B, bytes({0x02}));
    QCOMPARE(m_board.registerValue(0x06), 0x00);
    QCOMPARE(m_board.registerValue(0x02), 0x21);
}

void TestSimBoard::multiByteAccess()
{
    writeRegisters(0x08, bytes({0x12, 0x34, 0x05}));
    // The write filled 0x08 to 0x0A; the read from 0x07 adds its reset value 0x00 in front.
    QCOMPARE(readRegisters(0x07, 4), bytes({0x00, 0x12, 0x34, 0x05}));
    QCOMPARE(readRegisters(0x0C, 1), bytes({0x04}));
    // A zero count gives an empty result.
    QCOMPARE(readRegisters(0x01, 0), QByteArray());
}

void TestSimBoard::refusedCommand_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("chipPresent");

    QTest::newRow("read, no chip") << readCommand(0x01, 1) << false;
    QTest::newRow("read, other address") << readCommand(0x01, 1, 0x51) << true;
    QTest::newRow("read register 0x00") << readCommand(0x00, 1) << true;
    QTest::newRow("read register 0x0D") << readCommand(0x0D, 1) << true;
    // Three bytes from 0x0B would reach 0x0D.
    QTest::newRow("read past 0x0C") << readCommand(0x0B, 3) << true;
    QTest::newRow("read 61 bytes") << i2cCommand(0x61, Chip, 0x01, 61) << true;
    QTest::newRow("write, no chip") << writeCommand(0x02, bytes({0x01})) << false;
    QTest::newRow("write register 0x00") << writeCommand(0x00, bytes({0x01})) << true;
    QTest::newRow("write past 0x0C") << writeCommand(0x0C, bytes({0x01, 0x02})) << true;
    QTest::newRow("write 51 bytes") << i2cCommand(0x60, Chip, 0x01, 51) << true;
    QTest::newRow("table, bad direction") << tableCommand(0x92, 2, 0, {}) << true;
    QTest::newRow("unknown command") << i2cCommand(0x42, Chip, 0x01, 1) << true;
}

void TestSimBoard::refusedCommand()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, chipPresent);

    if (!chipPresent)
        m_board.removeChip();
    // Seeded so a refused write landing on 0x0C would show as a change.
    m_board.setRegister(0x0C, 0x09);
    const QByteArray reply = exchange(command);
    QCOMPARE(reply.size(), SimBoard::ReportSize);
    QCOMPARE(reply.at(0), command.at(0));
    QVERIFY(reply.at(1) != 0);
    // A refused reply still has full size, the echoed command, a nonzero status and a zero byte 3.
    QCOMPARE(reply.at(3), '\0');
    QCOMPARE(m_board.registerValue(0x0C), 0x09);   // a refused write changes nothing
}

void TestSimBoard::tableRoundTrip()
{
    const QByteArray entries = bytes({0x01, 0x05, 0xA0, 0x03, 0x11, 0x22, 0x33, 0x02, 0x07, 0x00});
    // Direction 1 stores the payload's entries into table 2 of command 0x93; the two tableEntry
    // checks read them back.
    QCOMPARE(exchange(tableCommand(0x93, 1, 2, entries)).left(4), bytes({0x93, 0, 0, 0}));
    QCOMPARE(m_board.tableEntry(0x93, 2, 0xA0), bytes({0x11, 0x22, 0x33}));
    QCOMPARE(m_board.tableEntry(0x93, 2, 0x02), bytes({0x07}));

    // An empty entry that is set explicitly; the read below asks for it among the keys.
    m_board.setTableEntry(0x93, 2, 0xA1, QByteArray());
    const QByteArray reply = exchange(tableCommand(0x93, 0, 2, bytes({0xA0, 0x09, 0x02, 0xA1, 0x01})));
    QCOMPARE(reply.left(4), bytes({0x93, 0, 0, 0}));
    QCOMPARE(reply.mid(4, 12), bytes({0xA0, 0x03, 0x11, 0x22, 0x33, 0x02, 0x07, 0xA1, 0x00, 0x01, 0x05, 0x00}));
}

void TestSimBoard::tablesAreSeparate()
{
    m_board.setTableEntry(0x92, 1, 0x10, bytes({0x42}));
    // An entry lives only under its own command and table number; isNull marks an entry never set.
    QVERIFY(m_board.tableEntry(0x92, 2, 0x10).isNull());
    QVERIFY(m_board.tableEntry(0x94, 1, 0x10).isNull());

    const QByteArray reply = exchange(tableCommand(0x94, 0, 1, bytes({0x10})));
    // Read through command 0x94, the key stored under 0x92 finds nothing, so the reply carries a
    // zero byte after the header.
    QCOMPARE(reply.left(5), bytes({0x94, 0, 0, 0, 0}));
}

void TestSimBoard::interruptQueryEchoesPayload()
{
    QByteArray command = tableCommand(0x91, 0x03, 0x04, {});
    // Each byte holds its own index, so the echo is checked byte for byte.
    for (int i = 4; i < SimBoard::ReportSize; ++i)
        command[i] = char(i);
    const QByteArray reply = exchange(command);
    QCOMPARE(reply.left(2), bytes({0x91, 0}));
    QCOMPARE(reply.at(3), '\0');
    QCOMPARE(reply.mid(4), command.mid(4));
}

void TestSimBoard::injectedReplyLeavesChipAlone()
{
    m_board.injectNextReply(bytes({0x60, 0x00, 0x00, 0x00, 0xAB}));
    const QByteArray reply = exchange(writeCommand(0x02, bytes({0x01})));
    QCOMPARE(reply, bytes({0x60, 0x00, 0x00, 0x00, 0xAB}).leftJustified(SimBoard::ReportSize, '\0'));
    // The injected bytes come back padded to ReportSize, and the write never reached the chip, so
    // 0x02 keeps its value.
    QCOMPARE(m_board.registerValue(0x02), 0x00);
}

QTEST_GUILESS_MAIN(TestSimBoard)
#include "tst_simboard.moc"
