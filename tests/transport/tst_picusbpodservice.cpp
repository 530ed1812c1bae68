/*
 * Checks how PICUSBPodService frames register reads and writes into HID output reports and judges
 * the replies, using a simulated board that logs every written report and returns injected
 * replies. init resets the board, gives it the identifiers the HID service looks for and opens a
 * fresh service, so each row starts open with an empty log. Each test injects one reply, makes one
 * call and compares the result, the logged report and the caller's buffer. The report-size rows
 * close the service, change the sizes and reopen it before sending.
 */
#include "device/transport/picusbpodservice.h"
#include "fasthidservice.h"
#include "reportbytes.h"
#include "simboard.h"

#include <QtTest>

#include <memory>

namespace {

// Report identifier 0, the frame, then zeros up to 65 bytes.
QByteArray wireFrame(const QByteArray &frame)
{
    // For a 6-byte frame this gives byte 0 = 0, bytes 1–6 = the frame and bytes 7–64 = 0. The
    // comparison therefore also checks that the service pads the rest of the report.
    return (QByteArray(1, '\0') + frame).leftJustified(65, '\0');
}

} // namespace

class TestPICUSBPodService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readFrame_data();
    void readFrame();
    void writeFrame_data();
    void writeFrame();
    void noBoardOpenSendsNothing();
    void reportSizes_data();
    void reportSizes();

private:
    // Rebuilt by init for every row, so a close or a size change in one test never reaches the
    // next.
    std::unique_ptr<PICUSBPodService> m_service;
};

void TestPICUSBPodService::init()
{
    // The reset runs first so replies and logged reports from an earlier row cannot leak in. The
    // identifiers must match the HID service's constants or open() finds no board.
    SimBoard::instance().reset();
    SimBoard::instance().setIdentifiers(FastHIDService::VendorId, FastHIDService::ProductId);
    m_service = std::make_unique<PICUSBPodService>(new FastHIDService);
    QVERIFY(m_service->open());
}

void TestPICUSBPodService::cleanup()
{
    m_service.reset();
}

void TestPICUSBPodService::readFrame_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");

    // The reply layout is the echoed command byte (0x81 for a read), a status byte that must be 0,
    // then the value.
    QTest::newRow("one byte") << 1 << bytes({0x81, 0x00, 0x3C}) << true;
    // Asking for four registers still sends one request and returns one byte.
    QTest::newRow("four asked, one read") << 4 << bytes({0x81, 0x00, 0x3C}) << true;
    // A nonzero status or a write echo (0x80) fails the read even though a value byte is present.
    QTest::newRow("status set") << 1 << bytes({0x81, 0x01, 0x3C}) << false;
    QTest::newRow("write echo") << 1 << bytes({0x80, 0x00, 0x3C}) << false;
}

void TestPICUSBPodService::readFrame()
{
    QFETCH(int, count);
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);

    SimBoard::instance().injectNextReply(reply);
    QByteArray data = QByteArrayLiteral("untouched");
    // The request frame is 0x01 0x01 0x1E, the read command 0x81, the slave 0x50 and the register
    // 0x05. It is sent whether or not the reply is later accepted.
    QCOMPARE(m_service->readRegisters(0x50, 0x05, count, data), ok);
    QCOMPARE(SimBoard::instance().writtenReports(),
             QList<QByteArray>{wireFrame(bytes({0x01, 0x01, 0x1E, 0x81, 0x50, 0x05}))});
    // A rejected reply leaves the caller's buffer exactly as it was, not cleared.
    QCOMPARE(data, ok ? bytes({0x3C}) : QByteArrayLiteral("untouched"));
}

void TestPICUSBPodService::writeFrame_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");

    // The write frame ends with the data byte after slave 0x50 and register 0x02.
    const QByteArray a5Frame = bytes({0x01, 0x01, 0x1E, 0x80, 0x50, 0x02, 0xA5});
    QTest::newRow("confirmed") << bytes({0xA5}) << a5Frame << bytes({0x80, 0x00}) << true;
    QTest::newRow("status set") << bytes({0xA5}) << a5Frame << bytes({0x80, 0x01}) << false;
    QTest::newRow("read echo") << bytes({0xA5}) << a5Frame << bytes({0x81, 0x00}) << false;
    // Only data[0] is framed; the remaining bytes and the count of 3 do not change the report.
    QTest::newRow("only the first byte goes out") << bytes({0xA5, 0x5A, 0x11}) << a5Frame
                                                  << bytes({0x80, 0x00}) << true;
    // With no data the value byte is sent as 0.
    QTest::newRow("empty data writes 0") << QByteArray()
                                         << bytes({0x01, 0x01, 0x1E, 0x80, 0x50, 0x02, 0x00})
                                         << bytes({0x80, 0x00}) << true;
}

void TestPICUSBPodService::writeFrame()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);

    SimBoard::instance().injectNextReply(reply);
    QCOMPARE(m_service->writeRegisters(0x50, 0x02, 3, data), ok);
    QCOMPARE(SimBoard::instance().writtenReports(), QList<QByteArray>{wireFrame(frame)});
}

void TestPICUSBPodService::noBoardOpenSendsNothing()
{
    // Once closed, both calls fail before any report goes out and the buffer keeps its contents.
    QVERIFY(m_service->close());
    QByteArray data = bytes({0x01});
    QVERIFY(!m_service->readRegisters(0x50, 0x05, 1, data));
    QVERIFY(!m_service->writeRegisters(0x50, 0x05, 1, data));
    QCOMPARE(data, bytes({0x01}));
    QCOMPARE(SimBoard::instance().writeCalls(), 0);
}

void TestPICUSBPodService::reportSizes_data()
{
    QTest::addColumn<int>("inSize");
    QTest::addColumn<int>("outSize");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("sent");

    // Both frames need seven bytes after the report ID, so a 6-byte output report is refused for
    // reads and writes alike.
    QTest::newRow("out 6: read frame") << 64 << 6 << true << false;
    QTest::newRow("out 6: write frame") << 64 << 6 << false << false;
    // A read reply needs three input bytes (echo, status, value); a write reply needs only two.
    QTest::newRow("in 2: read reply lacks the value") << 2 << 64 << true << false;
    QTest::newRow("in 2: write reply fits") << 2 << 64 << false << true;
    QTest::newRow("out 7, in 3: read fits") << 3 << 7 << true << true;
}

void TestPICUSBPodService::reportSizes()
{
    QFETCH(int, inSize);
    QFETCH(int, outSize);
    QFETCH(bool, read);
    QFETCH(bool, sent);

    QVERIFY(m_service->close());
    // The sizes are changed only while the service is closed and take effect on the following
    // open().
    m_service->setReportSizes(inSize, outSize);
    QVERIFY(m_service->open());

    SimBoard::instance().injectNextReply(read ? bytes({0x81, 0x00, 0x3C}) : bytes({0x80, 0x00}));
    QByteArray data = bytes({0xA5});
    const bool ok = read ? m_service->readRegisters(0x50, 0x05, 1, data)
                         : m_service->writeRegisters(0x50, 0x05, 1, data);
    QCOMPARE(ok, sent);
    // When a frame or reply would not fit, the call fails before writing, so the board sees no
    // write at all.
    QCOMPARE(SimBoard::instance().writeCalls(), sent ? 1 : 0);
    QCOMPARE(data, read && sent ? bytes({0x3C}) : bytes({0xA5}));
    if (sent) {
        const QByteArray frame = read ? bytes({0x01, 0x01, 0x1E, 0x81, 0x50, 0x05, 0x00})
                                      : bytes({0x01, 0x01, 0x1E, 0x80, 0x50, 0x05, 0xA5});
        // The report is cut to the report ID plus outSize bytes: out 7 gives 8 bytes, the read
        // frame ending in its 0x00 pad.
        QCOMPARE(SimBoard::instance().writtenReports().last(), wireFrame(frame).left(1 + outSize));
    }
}

QTEST_GUILESS_MAIN(TestPICUSBPodService)
#include "tst_picusbpodservice.moc"
