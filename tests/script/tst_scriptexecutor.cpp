#include "script/scriptexecutor.h"

#include "device/transport/hostcomservice.h"
#include "devicefixture.h"
#include "reportbytes.h"
#include "simboard.h"

#include <QtTest>

#include <memory>

using ReportList = QList<QByteArray>;

namespace {

constexpr int RunTimeoutMs = 10000;
// Far beyond any wait below: a run that sits out this pause fails the test.
constexpr int HourMs = 60 * 60 * 1000;
constexpr int CancelTimeoutMs = 30000;
const QString ReadLine = QStringLiteral("R 0x50 (0x01) 0x80");

// The 65 bytes of an I2C command on the wire: report identifier 0, the
// command, the slave, the count and the register, then the data of a write.
QByteArray i2cReport(int command, int slave, int reg, int count, const QByteArray &data = QByteArray())
{
    QByteArray report(65, '\0');
    report[1] = char(command);
    report[6] = char(slave);
    report[8] = char(count);
    report[11] = char(reg);
    report.replace(15, data.size(), data);
    return report;
}

QByteArray readReport(int slave, int reg, int count)
{
    return i2cReport(0x61, slave, reg, count);
}

QByteArray writeReport(int slave, int reg, int count, const QByteArray &data)
{
    return i2cReport(0x60, slave, reg, count, data);
}

QByteArray counting(int first, int count)
{
    QByteArray result;
    for (int i = 0; i < count; ++i)
        result.append(char(first + i));
    return result;
}

QString numbers(int first, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QStringLiteral("0x") + QStringLiteral("%1").arg(first + i, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

QStringList values(int first, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::number(first + i);
    return parts;
}

// The executor's output as the page gets it: queued onto the test thread, in
// the order emitted, with "completed" recorded as an entry of its own.
class OutputRecorder : public QObject
{
public:
    explicit OutputRecorder(ScriptExecutor *executor)
    {
        connect(executor, &ScriptExecutor::outputMessage, this, [this](const QString &text) { events << text; },
                Qt::QueuedConnection);
        connect(executor, &ScriptExecutor::completed, this, [this] { events << QStringLiteral("completed"); },
                Qt::QueuedConnection);
    }

    int completions() const { return events.count(QStringLiteral("completed")); }

    QStringList events;
};

} // namespace

class TestScriptExecutor : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void singlePass_data();
    void singlePass();
    void noBoardGivesOnlyErrorLines();
    void lineWhoseWaitRunsOutFails();
    void lockHeldWhenThePassStarts_data();
    void lockHeldWhenThePassStarts();
    void loopCountThree();
    void negativeLoopCountRunsUntilCleared();
    void cancelCutsThePauseShort();
    void errorLineRepeatsEveryPass();

private:
    // Runs the script once on its thread and returns its output with the
    // completion last; a line waits `lockWaitMs` for a busy lock.
    QStringList runOnce(const QString &script, int lockWaitMs = 1000);
    // A looping run of `count` passes (0 runs once), until it completes.
    QStringList runLoop(const QString &script, int count, int lockWaitMs = 1000);

    std::unique_ptr<DeviceFixture> m_fixture;
};

void TestScriptExecutor::cleanup()
{
    m_fixture.reset();
}

QStringList TestScriptExecutor::runOnce(const QString &script, int lockWaitMs)
{
    return runLoop(script, 0, lockWaitMs);
}

QStringList TestScriptExecutor::runLoop(const QString &script, int count, int lockWaitMs)
{
    ScriptExecutor executor(script, count);
    executor.setLoop(count != 0);
    executor.setLockWait(lockWaitMs);
    OutputRecorder recorder(&executor);
    executor.start();
    if (!QTest::qWaitFor([&] { return recorder.completions() > 0; }, RunTimeoutMs))
        return {QStringLiteral("no completion")};
    executor.wait();
    QCoreApplication::processEvents();
    return recorder.events;
}

void TestScriptExecutor::singlePass_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("chipAddress");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<ReportList>("wire");

    const QString helpRead = QStringLiteral("r 0, 0x42, 1, 0x01 ; Reads from port id = 0, i2c addr = 0x42, 1 byte starting at 0x01");
    const QString helpWrite = QStringLiteral("w 0, 0x42, 1, 0x02, 0xFF ; Writes to port id = 0, i2c addr = 0x42, 1 byte (0xFF) starting at 0x02");

    QTest::newRow("help read example") << helpRead << 0x42 << QByteArray()
                                       << QStringList{"R 0x42 (0x01) 0x80"} << ReportList{readReport(0x42, 0x01, 1)};
    QTest::newRow("help read example, transfer fails")
        << helpRead << 0x50 << QByteArray() << QStringList{"R 0x42 (0x01) Failed"}
        << ReportList{readReport(0x42, 0x01, 1)};
    QTest::newRow("help write example") << helpWrite << 0x42 << QByteArray() << QStringList{"W 0x42 (0x02) 0xFF"}
                                        << ReportList{writeReport(0x42, 0x02, 1, bytes({0xFF}))};
    QTest::newRow("help write example, transfer fails")
        << helpWrite << 0x50 << QByteArray() << QStringList{"W 0x42 (0x02) 0xFF Write Failed"}
        << ReportList{writeReport(0x42, 0x02, 1, bytes({0xFF}))};
    QTest::newRow("0x1FF is written as 0xFF") << QStringLiteral("w 0 0x50 1 0x07 0x1FF") << 0x50 << QByteArray()
                                              << QStringList{"W 0x50 (0x07) 0xFF"}
                                              << ReportList{writeReport(0x50, 0x07, 1, bytes({0xFF}))};
    QTest::newRow("several bytes read")
        << QStringLiteral("r 0 0x50 3 0x08") << 0x50 << QByteArray() << QStringList{"R 0x50 (0x08) 0xBB 0x1D 0x04"}
        << ReportList{readReport(0x50, 0x08, 3)};
    QTest::newRow("read of 60 bytes shows 50")
        << QStringLiteral("r 0 0x50 60 0x01") << 0x50 << bytes({0x61, 0, 0, 0}) + counting(1, 60)
        << QStringList{"R 0x50 (0x01) " + numbers(1, 50)} << ReportList{readReport(0x50, 0x01, 50)};
    QTest::newRow("write of 60 values shows 60, sends 50")
        << "w 0 0x50 60 0x01 " + values(0x10, 60).join(' ') << 0x50 << bytes({0x60})
        << QStringList{"W 0x50 (0x01) " + numbers(0x10, 60)} << ReportList{writeReport(0x50, 0x01, 50, counting(0x10, 50))};
    QTest::newRow("read of 0 bytes") << QStringLiteral("r 0 0x50 0 0x01") << 0x50 << QByteArray()
                                     << QStringList{"R 0x50 (0x01)"} << ReportList{readReport(0x50, 0x01, 0)};
    QTest::newRow("write of 0 bytes") << QStringLiteral("w 0 0x50 0 0x01 0x55") << 0x50 << QByteArray()
                                      << QStringList{"W 0x50 (0x01)"}
                                      << ReportList{writeReport(0x50, 0x01, 0, QByteArray())};
    QTest::newRow("addresses shown whole, sent as bytes")
        << QStringLiteral("r 0 0x1ABC 1 0x101") << 0x50 << QByteArray() << QStringList{"R 0x1ABC (0x101) Failed"}
        << ReportList{readReport(0xBC, 0x01, 1)};
    QTest::newRow("line break at the end reports the empty last line")
        << QStringLiteral("r 0 0x50 1 0x01\n") << 0x50 << QByteArray() << QStringList{ReadLine, "Error Line 2"}
        << ReportList{readReport(0x50, 0x01, 1)};
    QTest::newRow("error line ends the pass")
        << QStringLiteral("r 0 0x50 1 0x01\nr 0 0x50\nw 0 0x50 1 0x02 0x01") << 0x50 << QByteArray()
        << QStringList{ReadLine, "Error Line 2"} << ReportList{readReport(0x50, 0x01, 1)};
    QTest::newRow("lines in order, failure does not stop the run")
        << QStringLiteral("r 0 0x51 1 0x01\nw 0 0x50 1 0x04 0x3F\nr 0 0x50 1 0x04") << 0x50 << QByteArray()
        << QStringList{"R 0x51 (0x01) Failed", "W 0x50 (0x04) 0x3F", "R 0x50 (0x04) 0x3F"}
        << ReportList{readReport(0x51, 0x01, 1), writeReport(0x50, 0x04, 1, bytes({0x3F})), readReport(0x50, 0x04, 1)};
}

void TestScriptExecutor::singlePass()
{
    QFETCH(QString, script);
    QFETCH(int, chipAddress);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, output);
    QFETCH(ReportList, wire);

    m_fixture = std::make_unique<DeviceFixture>();
    QVERIFY(m_fixture->waitForOpen());
    SimBoard &board = SimBoard::instance();
    board.setChipAddress(chipAddress);
    if (!reply.isEmpty())
        board.injectNextReply(reply);
    board.clearLog();

    QCOMPARE(runOnce(script), output + QStringList{"completed"});
    QCOMPARE(board.writtenReports(), wire);
}

void TestScriptExecutor::noBoardGivesOnlyErrorLines()
{
    m_fixture = std::make_unique<DeviceFixture>(DeviceFixture::Detached);
    const QString script = QStringLiteral("r 0 0x50 1 0x01\nw 0 0x50 1 0x02 0x01\nr 0 0x50 1 0x02\nbad");
    QCOMPARE(runOnce(script), (QStringList{"Error Line 4", "completed"}));
    QVERIFY(SimBoard::instance().writtenReports().isEmpty());
}

// With the board open, a line that never got the lock shows the text of a
// failed exchange: the user sees which reads and writes were not made.
void TestScriptExecutor::lineWhoseWaitRunsOutFails()
{
    m_fixture = std::make_unique<DeviceFixture>();
    QVERIFY(m_fixture->waitForOpen());
    SimBoard::instance().clearLog();
    // Held for the whole run: each line's wait runs out, however short.
    QVERIFY(m_fixture->service->tryLock());
    const QStringList output = runOnce(QStringLiteral("r 0 0x50 2 0x01\nw 0 0x50 2 0x02 0x01 0x1FF"), 1);
    m_fixture->service->unlock();
    QCOMPARE(output, (QStringList{"R 0x50 (0x01) Failed", "W 0x50 (0x02) 0x01 0xFF Write Failed", "completed"}));
    QVERIFY(SimBoard::instance().writtenReports().isEmpty());

    // Free again, the same script runs.
    QCOMPARE(runOnce(QStringLiteral("r 0 0x50 1 0x01")), (QStringList{ReadLine, "completed"}));
}

void TestScriptExecutor::lockHeldWhenThePassStarts_data()
{
    QTest::addColumn<bool>("attached");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<ReportList>("wire");

    QTest::newRow("board attached: every line runs, in order")
        << true << false
        << QStringList{ReadLine, "W 0x50 (0x02) 0x01", "R 0x50 (0x02) 0x01", "completed"}
        << ReportList{readReport(0x50, 0x01, 1), writeReport(0x50, 0x02, 1, bytes({0x01})),
                      readReport(0x50, 0x02, 1)};
    QTest::newRow("no board: the lines are skipped at once")
        << false << false << QStringList{"completed"} << ReportList{};
    QTest::newRow("cancelled while waiting: the run completes at once")
        << true << true
        << QStringList{"R 0x50 (0x01) Failed", "W 0x50 (0x02) 0x01 Write Failed", "R 0x50 (0x02) Failed", "completed"}
        << ReportList{};
}

// Another thread holds the device lock when the pass starts: this one while
// the board is open, as the poll tick does, or the poll thread without a
// board. The lines wait for as long as it takes, so only what the test does
// ends the wait.
void TestScriptExecutor::lockHeldWhenThePassStarts()
{
    QFETCH(bool, attached);
    QFETCH(bool, cancel);
    QFETCH(QStringList, output);
    QFETCH(ReportList, wire);

    m_fixture = std::make_unique<DeviceFixture>(attached ? DeviceFixture::Attached : DeviceFixture::Detached);
    AbstractComService *service = m_fixture->service;
    if (attached) {
        QVERIFY(m_fixture->waitForOpen());
        QVERIFY(service->tryLock());
    }
    SimBoard::instance().clearLog();

    auto executor = std::make_unique<ScriptExecutor>(
        QStringLiteral("r 0 0x50 1 0x01\nw 0 0x50 1 0x02 0x01\nr 0 0x50 1 0x02"), 0);
    executor->setLockWait(HourMs);
    OutputRecorder recorder(executor.get());
    executor->start();

    bool waited = !attached;
    bool endedWhileHeld = true;
    if (attached) {
        waited = QTest::qWaitFor([&] { return service->lockWaiters() == 1 || executor->isFinished(); },
                                 CancelTimeoutMs)
                 && service->lockWaiters() == 1;
        if (cancel) {
            // Cancelled, the run must end while the lock is still held.
            executor->cancel();
            endedWhileHeld = QTest::qWaitFor([&] { return executor->isFinished(); }, CancelTimeoutMs);
        }
        service->unlock();
    }
    const bool completed = QTest::qWaitFor([&] { return recorder.completions() > 0; }, CancelTimeoutMs);
    if (completed)
        executor->wait();
    else
        executor.release(); // still waiting; destroying it would abort the remaining tests
    QVERIFY2(waited, "the first line did not wait for the lock");
    QVERIFY2(completed, "the run did not complete");
    QVERIFY2(endedWhileHeld, "the cancel did not end the wait");
    QCoreApplication::processEvents();

    QCOMPARE(recorder.events, output);
    QCOMPARE(SimBoard::instance().writtenReports(), wire);
}

void TestScriptExecutor::loopCountThree()
{
    m_fixture = std::make_unique<DeviceFixture>();
    QVERIFY(m_fixture->waitForOpen());
    SimBoard::instance().clearLog();

    QCOMPARE(runLoop(QStringLiteral("r 0 0x50 1 0x01"), 3),
             (QStringList{ReadLine, ReadLine, ReadLine, "completed"}));
    QCOMPARE(SimBoard::instance().writtenReports(),
             (ReportList{readReport(0x50, 0x01, 1), readReport(0x50, 0x01, 1), readReport(0x50, 0x01, 1)}));
}

void TestScriptExecutor::negativeLoopCountRunsUntilCleared()
{
    m_fixture = std::make_unique<DeviceFixture>();
    QVERIFY(m_fixture->waitForOpen());

    ScriptExecutor executor(QStringLiteral("r 0 0x50 1 0x01"), -1);
    executor.setLoop(true);
    OutputRecorder recorder(&executor);
    executor.start();
    // A count of -1 taken as a limit would end after the first pass.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.size() >= 2, RunTimeoutMs);
    QCOMPARE(recorder.completions(), 0);

    executor.setLoop(false);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.completions() > 0, RunTimeoutMs);
    executor.wait();
    QCoreApplication::processEvents();

    QCOMPARE(recorder.events.last(), QStringLiteral("completed"));
    QCOMPARE(recorder.completions(), 1);
    QCOMPARE(recorder.events.count(ReadLine), recorder.events.size() - 1);
}

// The window's close cancels a looping run and waits for it; the cancel ends
// the pause at once, so that the wait never lasts out a pause.
void TestScriptExecutor::cancelCutsThePauseShort()
{
    m_fixture = std::make_unique<DeviceFixture>();
    QVERIFY(m_fixture->waitForOpen());
    SimBoard::instance().clearLog();

    auto executor = std::make_unique<ScriptExecutor>(QStringLiteral("r 0 0x50 1 0x01"), 0);
    executor->setLoop(true);
    executor->setPassPause(HourMs);
    OutputRecorder recorder(executor.get());
    executor->start();
    // By the time its line arrives here the executor is, as a rule, in the
    // pause; a cancel that comes before the pause ends the run too.
    const bool firstPass = QTest::qWaitFor([&] { return !recorder.events.isEmpty(); }, RunTimeoutMs);
    executor->cancel();
    const bool completed = QTest::qWaitFor([&] { return recorder.completions() > 0; }, CancelTimeoutMs);
    if (completed)
        executor->wait();
    else
        executor.release(); // still in the pause; destroying it would abort the remaining tests
    QVERIFY2(firstPass, "the first pass gave no output");
    QVERIFY2(completed, "the run sat out the pause after the cancel");
    QCoreApplication::processEvents();

    QCOMPARE(recorder.events, (QStringList{ReadLine, "completed"}));
    QCOMPARE(SimBoard::instance().writtenReports(), ReportList{readReport(0x50, 0x01, 1)});
}

void TestScriptExecutor::errorLineRepeatsEveryPass()
{
    m_fixture = std::make_unique<DeviceFixture>();
    QVERIFY(m_fixture->waitForOpen());
    SimBoard::instance().clearLog();

    // The second pass starts again at the error line.
    QCOMPARE(runLoop(QStringLiteral("r 0 0x50 1 0x01\nbad\nr 0 0x50 1 0x02"), 2),
             (QStringList{ReadLine, "Error Line 2", "Error Line 2", "completed"}));
    QCOMPARE(SimBoard::instance().writtenReports(), ReportList{readReport(0x50, 0x01, 1)});
}

QTEST_MAIN(TestScriptExecutor)
#include "tst_scriptexecutor.moc"
