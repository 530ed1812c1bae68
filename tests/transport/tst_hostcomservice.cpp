/*
 * Checks how HostComService lays out its register, version, command-91 and table reports and reads
 * their replies, running over FastHIDService against the simulated board. Each test either builds
 * the expected 65-byte wire report with wireReport and compares it with the board's last logged
 * report, or injects a reply to see how it is checked and parsed. init gives every test a reset
 * board, an empty log and one open handle, with no poll loop. runCommand lets data rows name an
 * operation, so that report sizes too small for a command can be shown to send nothing. The last
 * tests stack decorators to show how signals, the lock and ownership pass through them.
 */
#include "device/transport/hostcomservice.h"
#include "fasthidservice.h"
#include "reportbytes.h"
#include "simboard.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <thread>

using EntryMap = QMap<int, QByteArray>;

namespace {

// The 65 bytes expected on the wire: report identifier 0, then the command
// report with `set` written at the given offsets and zeros elsewhere.
QByteArray wireReport(const EntryMap &set)
{
    // One report-identifier byte, then the 64-byte command report, all zero, so offsets not named
    // in set compare as zero.
    QByteArray report(65, '\0');
    // Keys are offsets into the command report and the +1 skips the identifier: {5, 0x50} lands at
    // wire byte 6. replace copies the whole value, so a 50-byte payload fills 50 consecutive
    // bytes.
    for (auto it = set.constBegin(); it != set.constEnd(); ++it)
        report.replace(1 + it.key(), it.value().size(), it.value());
    return report;
}

// Runs one of the commands by name; true when it succeeded.
bool runCommand(HostComService &service, const QString &command, QByteArray &data)
{
    // 60 bytes is the largest command-91 payload the report carries (see command91), and 50 is the
    // most a register write sends.
    QByteArray payload(60, char(0x3C));
    QByteArray fifty(50, char(0x21));
    // "read 0" and "read 60" are the two ends of the count range that readCountBounds accepts.
    if (command == QLatin1String("read 0"))
        return service.readRegisters(0x50, 0x01, 0, data);
    if (command == QLatin1String("read 1"))
        return service.readRegisters(0x50, 0x01, 1, data);
    if (command == QLatin1String("read 60"))
        return service.readRegisters(0x50, 0x01, 60, data);
    if (command == QLatin1String("write 1")) {
        QByteArray one = bytes({0x21});
        return service.writeRegisters(0x50, 0x02, 1, one);
    }
    if (command == QLatin1String("write 50"))
        return service.writeRegisters(0x50, 0x02, 50, fifty);
    if (command == QLatin1String("version"))
        return service.queryVersion() != nullptr;
    if (command == QLatin1String("command 91"))
        return !service.sendCommand91(1, payload, 2).isEmpty();
    if (command == QLatin1String("table write"))
        return service.writeEntries92({{0x01, bytes({0x05})}}, 1) != nullptr;
    if (command == QLatin1String("table write 50"))
        return service.writeEntries92({{0x01, fifty}}, 1) != nullptr;
    if (command == QLatin1String("table read"))
        return !service.readEntries92({0x01}, 1).isEmpty();
    // An unknown name aborts the run, so a misspelt row cannot pass as a command that merely
    // failed.
    qFatal("no such command");
    return false;
}

// Empty when nothing was written, so a comparison with wireReport fails instead of reading from an
// empty log.
QByteArray lastReport()
{
    const QList<QByteArray> log = SimBoard::instance().writtenReports();
    return log.isEmpty() ? QByteArray() : log.last();
}

} // namespace

class TestHostComService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readRegisterReport();
    void readReplyValidation_data();
    void readReplyValidation();
    void readCountBounds_data();
    void readCountBounds();
    void multiByteReadFromChip();
    void writeRegisterReport();
    void writeSendsAtMostFiftyBytes();
    void writeReplyValidation_data();
    void writeReplyValidation();
    void queryVersion();
    void command91();
    void tableWriteLayout_data();
    void tableWriteLayout();
    void tableReadParse_data();
    void tableReadParse();
    void tableRoundTripThroughBoard();
    void noBoardOpenFailsAtOnce();
    void reportsTooSmallSendNothing_data();
    void reportsTooSmallSendNothing();
    void smallReportsThatFitAreSent();
    void tableParseStaysInTheInputBuffer();
    void nestedDecorators();
    void deletingDecoratorDeletesChain();

private:
    std::unique_ptr<HostComService> m_service;
};

// Reset clears the log and restores the chip's defaults, and the identifiers let FastHIDService
// find the board. The board is opened directly, so writeCalls starts at 0 and one handle is open;
// deletingDecoratorDeletesChain counts that handle.
void TestHostComService::init()
{
    SimBoard::instance().reset();
    SimBoard::instance().setIdentifiers(FastHIDService::VendorId, FastHIDService::ProductId);
    m_service = std::make_unique<HostComService>(new FastHIDService);
    QVERIFY(m_service->open());
}

// Destroying the decorator also destroys the wrapped FastHIDService and releases its board handle.
void TestHostComService::cleanup()
{
    m_service.reset();
}

void TestHostComService::readRegisterReport()
{
    QByteArray data;
    // No reply is injected, so the simulated chip answers with its register's value after the
    // reset.
    QVERIFY(m_service->readRegisters(0x50, 0x01, 1, data));

    QCOMPARE(SimBoard::instance().writtenReports().size(), 1);
    QCOMPARE(lastReport(), wireReport({{0, bytes({0x61})}, {5, bytes({0x50})}, {7, bytes({0x01})},
                                       {10, bytes({0x01})}}));
    QCOMPARE(data, bytes({0x80}));
}

void TestHostComService::readReplyValidation_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");

    // A reply passes only when byte 0 echoes the command and bytes 1 and 3 are zero; byte 2 may
    // hold anything, and data begins at byte 4.
    QTest::newRow("echo and zero status") << bytes({0x61, 0x00, 0x00, 0x00, 0x80}) << true;
    QTest::newRow("byte 2 is not examined") << bytes({0x61, 0x00, 0x7F, 0x00, 0x80}) << true;
    QTest::newRow("status byte 1 set") << bytes({0x61, 0x01, 0x00, 0x00, 0x80}) << false;
    QTest::newRow("byte 3 set") << bytes({0x61, 0x00, 0x00, 0x01, 0x80}) << false;
    QTest::newRow("echo of another command") << bytes({0x60, 0x00, 0x00, 0x00, 0x80}) << false;
}

void TestHostComService::readReplyValidation()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);

    SimBoard::instance().injectNextReply(reply);
    QByteArray data = QByteArrayLiteral("untouched");
    // On a rejected reply readRegisters returns false and leaves data as it was.
    QCOMPARE(m_service->readRegisters(0x50, 0x01, 1, data), valid);
    QCOMPARE(data, valid ? bytes({0x80}) : QByteArrayLiteral("untouched"));
    // The static check, given the injected bytes, gives the same verdict as readRegisters for each
    // row.
    QCOMPARE(HostComService::isValidResponse(reinterpret_cast<const quint8 *>(reply.constData()), 0x61),
             valid);
}

void TestHostComService::readCountBounds_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("result");

    // Data comes from reply bytes 4 to 63, so 4 + 60 = 64 is the longest read. A count of 61, or a
    // negative count, is refused before anything is written, so writeCalls stays 0.
    QTest::newRow("0 bytes") << 0 << true << true;
    QTest::newRow("60 bytes, a whole reply") << 60 << true << true;
    QTest::newRow("61 bytes would pass the reply") << 61 << false << false;
    QTest::newRow("negative count") << -1 << false << false;
}

void TestHostComService::readCountBounds()
{
    QFETCH(int, count);
    QFETCH(bool, sent);
    QFETCH(bool, result);

    // Every reply byte from 4 on holds its own index, so a read of count bytes must equal
    // reply.mid(4, count); 60 gives bytes 4 to 63.
    QByteArray reply(64, '\0');
    reply[0] = char(0x61);
    for (int i = 4; i < 64; ++i)
        reply[i] = char(i);
    SimBoard::instance().injectNextReply(reply);
    QByteArray data = QByteArrayLiteral("untouched");

    QCOMPARE(m_service->readRegisters(0x50, 0x01, count, data), result);
    QCOMPARE(SimBoard::instance().writeCalls(), sent ? 1 : 0);
    QCOMPARE(data, result ? reply.mid(4, count) : QByteArrayLiteral("untouched"));
}

void TestHostComService::multiByteReadFromChip()
{
    QByteArray data;
    QVERIFY(m_service->readRegisters(0x50, 0x08, 3, data));
    QCOMPARE(data, bytes({0xBB, 0x1D, 0x04}));

    // The board still answers but the chip does not, so only the register operation fails.
    SimBoard::instance().removeChip();
    data = QByteArrayLiteral("untouched");
    QVERIFY(!m_service->readRegisters(0x50, 0x08, 1, data));
    QCOMPARE(data, QByteArrayLiteral("untouched"));
    // A chip that does not answer is no transport failure.
    QVERIFY(m_service->isResponsive());
}

void TestHostComService::writeRegisterReport()
{
    QByteArray data = bytes({0x21});
    // The data byte goes into byte 14 of the report, and the simulated chip stores it in register
    // 0x02.
    QVERIFY(m_service->writeRegisters(0x50, 0x02, 1, data));
    QCOMPARE(lastReport(), wireReport({{0, bytes({0x60})}, {5, bytes({0x50})}, {7, bytes({0x01})},
                                       {10, bytes({0x02})}, {14, bytes({0x21})}}));
    QCOMPARE(SimBoard::instance().registerValue(0x02), 0x21);
}

void TestHostComService::writeSendsAtMostFiftyBytes()
{
    QByteArray data;
    for (int i = 0; i < 60; ++i)
        data.append(char(0xC0 + i));
    // The return value is not checked; only the bytes on the wire matter here.
    m_service->writeRegisters(0x50, 0x01, 60, data);

    QCOMPARE(lastReport(), wireReport({{0, bytes({0x60})}, {5, bytes({0x50})}, {7, bytes({60})},
                                       {10, bytes({0x01})}, {14, data.left(50)}}));

    // The count byte is the caller's, whatever the size of the data.
    QByteArray two = bytes({0x01, 0x02});
    // Two data bytes with a count of 5: only the two bytes are copied, at 14 and 15, and the rest
    // stays zero.
    m_service->writeRegisters(0x50, 0x04, 5, two);
    QCOMPARE(lastReport(), wireReport({{0, bytes({0x60})}, {5, bytes({0x50})}, {7, bytes({5})},
                                       {10, bytes({0x04})}, {14, two}}));
}

void TestHostComService::writeReplyValidation_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");

    // Same rule as for reads, with 0x60 as the echo; byte 2 set in the valid row shows it is
    // ignored here too.
    QTest::newRow("echo and zero status") << bytes({0x60, 0x00, 0x01, 0x00}) << true;
    QTest::newRow("echo of the read command") << bytes({0x61, 0x00, 0x00, 0x00}) << false;
    QTest::newRow("status byte 1 set") << bytes({0x60, 0x02, 0x00, 0x00}) << false;
    QTest::newRow("byte 3 set") << bytes({0x60, 0x00, 0x00, 0x09}) << false;
}

void TestHostComService::writeReplyValidation()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);

    SimBoard::instance().injectNextReply(reply);
    QByteArray data = bytes({0x01});
    QCOMPARE(m_service->writeRegisters(0x50, 0x02, 1, data), valid);
}

void TestHostComService::queryVersion()
{
    // The version report is all zeros. The reply holds the three numbers in bytes 28, 27 and 26,
    // in that order from the first.
    SimBoard::instance().setFirmwareVersion(1, 2, 3);
    const quint8 *reply = m_service->queryVersion();
    QVERIFY(reply);
    QCOMPARE(lastReport(), QByteArray(65, '\0'));
    QCOMPARE(QStringLiteral("v%1.%2.%3").arg(reply[28]).arg(reply[27]).arg(reply[26]),
             QStringLiteral("v1.2.3"));

    // The reply is returned unchecked.
    SimBoard::instance().injectNextReply(bytes({0x55, 0x01, 0x00, 0x07}));
    reply = m_service->queryVersion();
    QVERIFY(reply);
    QCOMPARE(reply[0], quint8(0x55));
}

void TestHostComService::command91()
{
    // 70 bytes are given but only the first 60 fit, at bytes 4 to 63. The first argument goes to
    // byte 1, the third to byte 2, and byte 3 stays zero.
    QByteArray payload(70, char(0x3C));
    const QByteArray result = m_service->sendCommand91(0x12, payload, 0x34);
    QCOMPARE(lastReport(), wireReport({{0, bytes({0x91, 0x12, 0x34})}, {4, payload.left(60)}}));
    QCOMPARE(result, payload.left(60));

    // A reply with its status byte set gives an empty result, which is how this command reports
    // failure.
    SimBoard::instance().injectNextReply(bytes({0x91, 0x01}));
    QVERIFY(m_service->sendCommand91(1, payload, 2).isEmpty());
}

void TestHostComService::tableWriteLayout_data()
{
    QTest::addColumn<EntryMap>("entries");
    QTest::addColumn<QByteArray>("layout");

    // Entries come out in key order, as QMap iterates. An empty value is key then 0; a one-byte
    // value is key then the byte, with no length; longer values are key, length, bytes; a 0 ends
    // the list. Here: 01 00, 02 05, 03 02 AA BB, 00, nine bytes.
    QTest::newRow("empty, one-byte and two-byte values")
        << EntryMap{{0x03, bytes({0xAA, 0xBB})}, {0x01, QByteArray()}, {0x02, bytes({0x05})}}
        << bytes({0x01, 0x00, 0x02, 0x05, 0x03, 0x02, 0xAA, 0xBB, 0x00});

    // 50 bytes take offsets 0 to 51; 10 more would end at 63, past 60, and end
    // the list, so the one-byte entry after it is dropped too.
    QByteArray fifty(50, char(0x11));
    QTest::newRow("first entry that does not fit ends the list")
        << EntryMap{{0x01, fifty}, {0x02, QByteArray(10, char(0x22))}, {0x03, bytes({0x33})}}
        << bytes({0x01, 50}) + fifty + bytes({0x00});

    QByteArray fiftyFour(54, char(0x44));
    // 54 bytes take offsets 0 to 55 with key and length; the two-byte entry needs 4 more, 56 to
    // 59, exactly 60, so no room is left for the closing 0.
    QTest::newRow("entries filling all 60 bytes leave no 0 key")
        << EntryMap{{0x0A, fiftyFour}, {0x0B, bytes({0x55, 0x66})}}
        << bytes({0x0A, 54}) + fiftyFour + bytes({0x0B, 0x02, 0x55, 0x66});

    // A one-byte value takes two bytes but is measured as three.
    QByteArray fiftySix(56, char(0x77));
    // The 56-byte entry takes 0 to 57. The next, measured as three, would end at 61, past 60, so
    // it is dropped and the closing 0 goes at offset 58.
    QTest::newRow("one-byte value measured with its length byte")
        << EntryMap{{0x0A, fiftySix}, {0x0B, bytes({0x55})}}
        << bytes({0x0A, 56}) + fiftySix + bytes({0x00});

    // The map key is an int; only its low byte, 0xF7, reaches the report.
    QTest::newRow("keys send only their low byte")
        << EntryMap{{0x1F7, bytes({0x09})}}
        << bytes({0xF7, 0x09, 0x00});
}

void TestHostComService::tableWriteLayout()
{
    QFETCH(EntryMap, entries);
    QFETCH(QByteArray, layout);

    // The entry list starts at report byte 4, after the command byte and two header bytes, the
    // second of which carries the last argument, 7.
    QVERIFY(m_service->writeEntries93(entries, 7));
    QCOMPARE(lastReport(), wireReport({{0, bytes({0x93, 0x01, 0x07})}, {4, layout}}));
}

void TestHostComService::tableReadParse_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<EntryMap>("parsed");

    // A long key such as 0xA0 is followed by a length and that many bytes; a short key such as
    // 0x05 by one value byte. The 0 ends the list, so the bytes after it are not parsed.
    QTest::newRow("long key, short key, end")
        << bytes({0xA0, 0x02, 0x11, 0x22, 0x05, 0x07, 0x00, 0x09, 0x09})
        << EntryMap{{0x05, bytes({0x07})}, {0xA0, bytes({0x11, 0x22})}};
    // Both entries use key 0x05; the one read last is the one kept.
    QTest::newRow("later entry replaces an earlier one")
        << bytes({0x05, 0x01, 0x05, 0x02})
        << EntryMap{{0x05, bytes({0x02})}};

    // 0xA1 at offset 58 of the payload (reply byte 62) claims 9 bytes that the
    // reply does not hold, so it is taken like an ordinary entry.
    QByteArray tail(58, char(0x00));
    // 29 short entries, key 0x10 + i/2 with value i, fill payload offsets 0 to 57, leaving 0xA1
    // and 0x09 at 58 and 59.
    for (int i = 0; i < 58; i += 2) {
        tail[i] = char(0x10 + i / 2);
        tail[i + 1] = char(i);
    }
    EntryMap tailParsed;
    for (int i = 0; i < 58; i += 2)
        tailParsed.insert(0x10 + i / 2, bytes({i}));
    tailParsed.insert(0xA1, bytes({0x09}));
    QTest::newRow("long key past the end counts as ordinary") << tail + bytes({0xA1, 0x09}) << tailParsed;
}

void TestHostComService::tableReadParse()
{
    QFETCH(QByteArray, entries);
    QFETCH(EntryMap, parsed);

    // The echo and zero status bytes, then the entries from byte 4.
    SimBoard::instance().injectNextReply(bytes({0x94, 0x00, 0x00, 0x00}) + entries);
    // The requested keys go out as low bytes, 0x105 as 0x05, and the last argument lands in byte
    // 2. The result holds every entry in the reply, asked for or not, such as 0xA0.
    QCOMPARE(m_service->readEntries94({0x105, 0x02}, 3), parsed);
    QCOMPARE(lastReport(), wireReport({{0, bytes({0x94, 0x00, 0x03})}, {4, bytes({0x05, 0x02})}}));
}

void TestHostComService::tableRoundTripThroughBoard()
{
    const EntryMap entries{{0x05, bytes({0x07})}, {0xA0, bytes({0x11, 0x22, 0x33})}};
    // The board stores each entry under its command, table and key, so the three-byte value of
    // 0xA0 can be checked there before it is read back.
    QVERIFY(m_service->writeEntries92(entries, 1));
    QCOMPARE(SimBoard::instance().tableEntry(0x92, 1, 0xA0), bytes({0x11, 0x22, 0x33}));
    QCOMPARE(m_service->readEntries92({0x05, 0xA0}, 1), entries);
    // Table 2 was never written, so the read yields no entries.
    QVERIFY(m_service->readEntries92({0x05}, 2).isEmpty());

    // With a status byte set the whole read fails and comes back empty.
    SimBoard::instance().injectNextReply(bytes({0x92, 0x01}));
    QVERIFY(m_service->readEntries92({0x05}, 1).isEmpty());
}

void TestHostComService::noBoardOpenFailsAtOnce()
{
    // With the board closed every operation fails without writing a report or changing data.
    QVERIFY(m_service->close());
    QByteArray data = QByteArrayLiteral("untouched");
    QByteArray payload;
    QVERIFY(!m_service->readRegisters(0x50, 0x01, 1, data));
    QVERIFY(!m_service->writeRegisters(0x50, 0x01, 1, data));
    QVERIFY(!m_service->queryVersion());
    QVERIFY(m_service->sendCommand91(1, payload, 2).isEmpty());
    QVERIFY(!m_service->writeEntries92({{1, bytes({1})}}, 1));
    QVERIFY(m_service->readEntries92({1}, 1).isEmpty());
    QCOMPARE(data, QByteArrayLiteral("untouched"));
    QCOMPARE(SimBoard::instance().writeCalls(), 0);
}

void TestHostComService::reportsTooSmallSendNothing_data()
{
    QTest::addColumn<int>("inSize");
    QTest::addColumn<int>("outSize");
    QTest::addColumn<QString>("command");

    // Each row gives a command one size too small. A 60-byte read needs reply bytes up to 63; the
    // version, bytes up to 28; any reply, status bytes 0 to 3. A read or write header needs byte
    // 10 on the way out, and 50 or 60 bytes of data need report bytes well past 32.
    QTest::newRow("in 32: read of 60 bytes") << 32 << 64 << "read 60";
    QTest::newRow("in 32: command 91 reply") << 32 << 64 << "command 91";
    QTest::newRow("in 28: version bytes") << 28 << 64 << "version";
    QTest::newRow("in 1: read of 0 bytes") << 1 << 64 << "read 0";
    QTest::newRow("in 1: write reply") << 1 << 64 << "write 1";
    QTest::newRow("in 1: table write reply") << 1 << 64 << "table write";
    QTest::newRow("in 1: table read reply") << 1 << 64 << "table read";
    QTest::newRow("out 8: read header") << 64 << 8 << "read 1";
    QTest::newRow("out 8: write header") << 64 << 8 << "write 1";
    QTest::newRow("out 32: 50 bytes to write") << 64 << 32 << "write 50";
    QTest::newRow("out 32: 60-byte command 91 payload") << 64 << 32 << "command 91";
    QTest::newRow("out 32: 50-byte table entry") << 64 << 32 << "table write 50";
}

void TestHostComService::reportsTooSmallSendNothing()
{
    QFETCH(int, inSize);
    QFETCH(int, outSize);
    QFETCH(QString, command);

    // Set through the decorator, which passes the sizes on to the transport.
    QVERIFY(m_service->close());
    // Sizes take effect at the next open, so the board is closed first.
    m_service->setReportSizes(inSize, outSize);
    QVERIFY(m_service->open());
    QCOMPARE(m_service->inBufferSize(), inSize);
    QCOMPARE(m_service->outBufferSize(), outSize);

    QByteArray data = QByteArrayLiteral("untouched");
    // The command is refused before any write, so nothing on the wire has failed and the transport
    // stays responsive.
    QVERIFY(!runCommand(*m_service, command, data));
    QCOMPARE(SimBoard::instance().writeCalls(), 0);
    QCOMPARE(data, QByteArrayLiteral("untouched"));
    QVERIFY(m_service->isResponsive());
}

void TestHostComService::smallReportsThatFitAreSent()
{
    QVERIFY(m_service->close());
    // A 16-byte output still holds the header up to byte 10, and 32 input bytes hold 28 data
    // bytes, at 4 to 31.
    m_service->setReportSizes(32, 16);
    QVERIFY(m_service->open());

    QByteArray reply(64, '\0');
    reply[0] = char(0x61);
    for (int i = 4; i < 64; ++i)
        reply[i] = char(i);
    SimBoard::instance().injectNextReply(reply);
    QByteArray data;
    QVERIFY(m_service->readRegisters(0x50, 0x03, 28, data));
    QCOMPARE(data, reply.mid(4, 28));
    // The board logged the identifier and 16 bytes, so the expected report is cut to 17.
    QCOMPARE(lastReport(), wireReport({{0, bytes({0x61})}, {5, bytes({0x50})}, {7, bytes({28})},
                                       {10, bytes({0x03})}}).left(17));

    // One byte more than the 32-byte reply holds.
    QVERIFY(!m_service->readRegisters(0x50, 0x03, 29, data));
    // The read of 29 bytes was refused before sending, so the count is still that of the first
    // read.
    QCOMPARE(SimBoard::instance().writeCalls(), 1);
}

void TestHostComService::tableParseStaysInTheInputBuffer()
{
    QVERIFY(m_service->close());
    m_service->setReportSizes(32, 64);
    QVERIFY(m_service->open());

    // Entries from byte 4 to byte 31, the last of the 32-byte reply: 0xA0 at
    // byte 28 claims 3 bytes that end past it, so it counts as ordinary. The
    // board's bytes from 32 on never reach the buffer and must not be parsed.
    QByteArray reply = bytes({0x93, 0x00, 0x00, 0x00});
    EntryMap parsed;
    // Twelve short entries, keys 0x10 to 0x1B with value key + 1, fill bytes 4 to 27, so 0xA0 sits
    // at byte 28.
    for (int key = 0x10; reply.size() < 28; ++key) {
        reply += bytes({key, key + 1});
        parsed.insert(key, bytes({key + 1}));
    }
    reply += bytes({0xA0, 0x03, 0x06, 0x66, 0x07, 0x77, 0x08, 0x88});
    parsed.insert(0xA0, bytes({0x03}));
    parsed.insert(0x06, bytes({0x66}));
    SimBoard::instance().injectNextReply(reply);

    // readEntries93 parses the same layout, and entries 0x07 and 0x08 beyond byte 31 must be
    // absent.
    QCOMPARE(m_service->readEntries93({0x10}, 1), parsed);
}

void TestHostComService::nestedDecorators()
{
    auto *inner = new FastHIDService;
    // Two levels: a plain decorator around inner, and HostComService around that.
    HostComService outer(new ComServiceDecorator(inner));
    QSignalSpy probe(&outer, &AbstractComService::probeStatus);

    // Emitted on inner, the signal needs one event-loop pass for each decorator level before it
    // reaches outer.
    emit inner->probeStatus(AbstractComService::CONNECTED, QStringLiteral("hop"));
    QCoreApplication::processEvents();
    QCOMPARE(probe.size(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(probe.size(), 1);
    QCOMPARE(probe.first().at(0).value<AbstractComService::STATUS>(), AbstractComService::CONNECTED);
    QCOMPARE(probe.first().at(1).toString(), QStringLiteral("hop"));

    // The lock in use is the innermost one.
    QVERIFY(outer.tryLock());
    // While outer holds the lock another thread cannot take inner's, so both share the same lock.
    bool lockedElsewhere = true;
    std::thread([&] {
        lockedElsewhere = inner->tryLock();
        if (lockedElsewhere)
            inner->unlock();
    }).join();
    QVERIFY(!lockedElsewhere);
    outer.unlock();
    QVERIFY(inner->tryLock());
    inner->unlock();

    // Register operations reach the board through both levels.
    QVERIFY(outer.open());
    QByteArray data;
    QVERIFY(outer.readRegisters(0x50, 0x0A, 1, data));
    // Register 0x0A holds 0x04 after the reset; the read reached the simulated chip through both
    // levels.
    QCOMPARE(data, bytes({0x04}));
}

void TestHostComService::deletingDecoratorDeletesChain()
{
    auto *inner = new FastHIDService;
    // QPointer turns null when the decorator is deleted, which shows its deletion.
    QPointer<ComServiceDecorator> middle = new ComServiceDecorator(inner);
    auto *outer = new HostComService(middle);
    QVERIFY(outer->open());
    QCOMPARE(SimBoard::instance().openHandles(), 2); // the fixture's own board handle too

    // Deleting outer deletes middle and inner, which releases inner's handle; the one left is
    // init's.
    delete outer;
    QVERIFY(middle.isNull());
    QCOMPARE(SimBoard::instance().openHandles(), 1);
}

QTEST_GUILESS_MAIN(TestHostComService)
#include "tst_hostcomservice.moc"
