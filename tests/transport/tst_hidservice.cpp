#include "devicefixture.h"
#include "fasthidservice.h"
#include "signalrecorder.h"
#include "simboard.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

const QString Unresponsive = QStringLiteral("device 1 Device unresponsive. Disconnecting!!");
const QString Connected = QStringLiteral("probe 0 USB Device: VID:0x04D8 PID:0x0A1F");
// Far beyond any wait below: a wait for the lock that runs this long fails the test.
constexpr int HourMs = 60 * 60 * 1000;
constexpr int HangTimeoutMs = 30000;

// Whether another thread gets the lock while this one may hold it.
bool tryLockElsewhere(AbstractComService &service)
{
    bool locked = false;
    std::thread other([&] {
        locked = service.tryLock();
        if (locked)
            service.unlock();
    });
    other.join();
    return locked;
}

// Waits for `done` without running this thread's event loop, as an action of
// the GUI thread does; false when it has not come within `timeoutMs`.
template<typename Done>
bool waitOutsideEvents(Done done, int timeoutMs = HangTimeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The transport with a minute between its checks, far longer than any wait of
// the tests below.
class SleepyHIDService : public HIDService
{
public:
    SleepyHIDService()
        : HIDService(FastHIDService::ProductId, FastHIDService::VendorId)
    {
        setPollPeriods(60000, 60000);
    }
};

} // namespace

class TestHIDService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Exchanges, with the board opened directly and no poll loop.
    void writeReportSendsReportIdThenBuffer();
    void outBufferIsZeroedOnEveryCall();
    void readReportFillsInputBuffer();
    void failedExchanges_data();
    void failedExchanges();
    void failedExchangeStopsFurtherWrites();
    void noBoardOpen();
    void closeAndDestroyReleaseTheBoard();
    void openWhileOpenKeepsTheHandle();
    void reportSizesTakeEffectAtNextOpen_data();
    void reportSizesTakeEffectAtNextOpen();
    void waitForLockEnds_data();
    void waitForLockEnds();
    void waiterAfterAnUnlock_data();
    void waiterAfterAnUnlock();
    void waiterGoesBeforeTheNextAction();
    void noWakeIsLost();

    // The poll loop and the device lock.
    void noBoardAtStartKeepsLockAndStaysSilent();
    void boardAttachedLaterConnects();
    void openWakesTheWaiters();
    void boardPulledOutDuringExchange();
    void stopPollingFreesTheLock_data();
    void stopPollingFreesTheLock();
    void stopBeforeThePoolThreadStarts();
    void stopWakesTheSleepingLoop_data();
    void stopWakesTheSleepingLoop();

private:
    std::unique_ptr<FastHIDService> m_service;
};

void TestHIDService::init()
{
    SimBoard::instance().reset();
    SimBoard::instance().setIdentifiers(FastHIDService::VendorId, FastHIDService::ProductId);
    m_service = std::make_unique<FastHIDService>();
}

void TestHIDService::cleanup()
{
    if (!m_service)
        return;
    m_service->stopPolling();
    const bool stopped = m_service->waitForStop(10000);
    m_service.reset();
    QVERIFY(stopped);
}

void TestHIDService::writeReportSendsReportIdThenBuffer()
{
    QVERIFY(m_service->open());
    quint8 *out = m_service->outBuffer();
    QVERIFY(out);
    for (int i = 0; i < 64; ++i)
        out[i] = quint8(i + 1);

    QVERIFY(m_service->writeReport());

    const QList<QByteArray> log = SimBoard::instance().writtenReports();
    QCOMPARE(log.size(), 1);
    QByteArray expected(1, '\0');
    for (int i = 0; i < 64; ++i)
        expected.append(char(i + 1));
    QCOMPARE(log.first(), expected);
}

void TestHIDService::outBufferIsZeroedOnEveryCall()
{
    QVERIFY(m_service->open());
    std::memset(m_service->outBuffer(), 0xAB, 64);
    const quint8 *out = m_service->outBuffer();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), 64), QByteArray(64, '\0'));
}

void TestHIDService::readReportFillsInputBuffer()
{
    QVERIFY(m_service->open());
    QByteArray reply(64, '\0');
    reply[0] = char(0x61);
    reply[63] = char(0x5A);
    SimBoard::instance().injectNextReply(reply);
    QVERIFY(m_service->writeReport());
    QVERIFY(m_service->readReport());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(m_service->inBuffer()), 64), reply);
    QVERIFY(m_service->isResponsive());
}

void TestHIDService::failedExchanges_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("writeOk");

    QTest::newRow("write fails") << 0 << false;
    QTest::newRow("read fails") << 1 << true;
    QTest::newRow("read times out") << 2 << true;
    QTest::newRow("short reply of 63 bytes") << 3 << true;
}

void TestHIDService::failedExchanges()
{
    QFETCH(int, fault);
    QFETCH(bool, writeOk);

    SimBoard &board = SimBoard::instance();
    switch (fault) {
    case 0: board.failNextWrite(); break;
    case 1: board.failNextRead(); break;
    case 2: board.dropNextReply(); break;
    case 3: board.shortenNextReply(63); break;
    }
    QVERIFY(m_service->open());
    QSignalSpy deviceStatus(m_service.get(), &AbstractComService::deviceStatus);

    const bool ok = m_service->writeReport() && m_service->readReport();

    QVERIFY(!ok);
    QCOMPARE(board.writtenReports().size(), writeOk ? 1 : 0);
    QVERIFY(!m_service->isResponsive());
    QVERIFY(m_service->isOpen());
    QCOMPARE(deviceStatus.size(), 1);
    QCOMPARE(deviceStatus.first().at(0).value<AbstractComService::STATUS>(),
             AbstractComService::DISCONNECTED);
    QCOMPARE(deviceStatus.first().at(1).toString(), QStringLiteral("Device unresponsive. Disconnecting!!"));
}

void TestHIDService::failedExchangeStopsFurtherWrites()
{
    SimBoard &board = SimBoard::instance();
    QVERIFY(m_service->open());
    board.failNextRead();
    QVERIFY(m_service->writeReport());
    QVERIFY(!m_service->readReport());
    const int writes = board.writeCalls();
    const int reads = board.readCalls();
    QSignalSpy deviceStatus(m_service.get(), &AbstractComService::deviceStatus);

    // The board is still open, but every exchange now fails at once, each with its message.
    QVERIFY(!m_service->writeReport());
    QVERIFY(!m_service->readReport());
    QCOMPARE(board.writeCalls(), writes);
    QCOMPARE(board.readCalls(), reads);
    QCOMPARE(deviceStatus.size(), 2);
}

void TestHIDService::noBoardOpen()
{
    QSignalSpy deviceStatus(m_service.get(), &AbstractComService::deviceStatus);
    QVERIFY(!m_service->isOpen());
    QVERIFY(!m_service->outBuffer());
    QVERIFY(!m_service->inBuffer());
    QVERIFY(!m_service->writeReport());
    QVERIFY(!m_service->readReport());
    QCOMPARE(SimBoard::instance().writeCalls(), 0);
    QCOMPARE(deviceStatus.size(), 2);

    SimBoard::instance().detach();
    QVERIFY(!m_service->open());
    QVERIFY(!m_service->isResponsive());
}

void TestHIDService::closeAndDestroyReleaseTheBoard()
{
    SimBoard &board = SimBoard::instance();
    QVERIFY(!m_service->close());
    QVERIFY(m_service->open());
    QCOMPARE(board.openHandles(), 1);
    QVERIFY(m_service->close());
    QCOMPARE(board.openHandles(), 0);
    QVERIFY(!m_service->outBuffer());
    QVERIFY(!m_service->isResponsive());

    QVERIFY(m_service->open());
    m_service.reset();
    QCOMPARE(board.openHandles(), 0);
}

void TestHIDService::openWhileOpenKeepsTheHandle()
{
    SimBoard &board = SimBoard::instance();
    QVERIFY(m_service->open());
    const quint8 *out = m_service->outBuffer();
    const quint8 *in = m_service->inBuffer();

    QVERIFY(m_service->open());
    QCOMPARE(board.openCalls(), 1);
    QCOMPARE(board.openHandles(), 1);
    QCOMPARE(m_service->outBuffer(), out);
    QCOMPARE(m_service->inBuffer(), in);
    QVERIFY(m_service->writeReport());
    QVERIFY(m_service->isResponsive());

    QVERIFY(m_service->close());
    QCOMPARE(board.openHandles(), 0);
}

void TestHIDService::reportSizesTakeEffectAtNextOpen_data()
{
    QTest::addColumn<int>("inSize");
    QTest::addColumn<int>("outSize");
    QTest::addColumn<int>("inBuffer");
    QTest::addColumn<int>("outBuffer");

    QTest::newRow("32 in, 8 out") << 32 << 8 << 32 << 8;
    QTest::newRow("1 in, 1 out") << 1 << 1 << 1 << 1;
    QTest::newRow("negative sizes refused") << -1 << -1 << 64 << 64;
    QTest::newRow("in size 0 refused") << 0 << 32 << 64 << 64;
    QTest::newRow("out size 0 refused") << 32 << 0 << 64 << 64;
}

void TestHIDService::reportSizesTakeEffectAtNextOpen()
{
    QFETCH(int, inSize);
    QFETCH(int, outSize);
    QFETCH(int, inBuffer);
    QFETCH(int, outBuffer);

    SimBoard &board = SimBoard::instance();
    QByteArray reply(64, '\0');
    for (int i = 0; i < 64; ++i)
        reply[i] = char(0x80 + i);

    // While open, the buffers made at open stay in use.
    QVERIFY(m_service->open());
    m_service->setReportSizes(inSize, outSize);
    QCOMPARE(m_service->outBufferSize(), 64);
    QCOMPARE(m_service->inBufferSize(), 64);
    QVERIFY(m_service->outBuffer());
    board.injectNextReply(reply);
    QVERIFY(m_service->writeReport());
    QVERIFY(m_service->readReport());
    QCOMPARE(board.writtenReports().last(), QByteArray(65, '\0'));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(m_service->inBuffer()), 64), reply);

    QVERIFY(m_service->close());
    QCOMPARE(m_service->outBufferSize(), 0);
    QCOMPARE(m_service->inBufferSize(), 0);
    QVERIFY(m_service->open());
    QCOMPARE(m_service->outBufferSize(), outBuffer);
    QCOMPARE(m_service->inBufferSize(), inBuffer);
    std::memset(m_service->outBuffer(), 0x11, size_t(outBuffer));
    board.injectNextReply(reply);
    QVERIFY(m_service->writeReport());
    QVERIFY(m_service->readReport());
    QCOMPARE(board.writtenReports().last(), QByteArray(1, '\0') + QByteArray(outBuffer, char(0x11)));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(m_service->inBuffer()), inBuffer),
             reply.left(inBuffer));
}

void TestHIDService::waitForLockEnds_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("locked");

    QTest::newRow("an unlock hands the lock over") << "unlock" << true;
    QTest::newRow("the board closing ends the wait") << "close" << false;
    QTest::newRow("abandoning ends the wait") << "abandon" << false;
    QTest::newRow("no board open: no wait at all") << "no board" << false;
}

// This thread holds the lock, as a poll tick does, while another waits for it.
void TestHIDService::waitForLockEnds()
{
    QFETCH(QString, end);
    QFETCH(bool, locked);

    const bool noBoard = end == QLatin1String("no board");
    if (!noBoard)
        QVERIFY(m_service->open());
    QVERIFY(m_service->tryLock());
    std::atomic<bool> abandon{false};
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        const bool got = m_service->waitForLock(HourMs, abandon);
        result = got ? 1 : 0;
        if (got)
            m_service->unlock();
    });

    bool waiting = noBoard;
    if (!noBoard) {
        waiting = QTest::qWaitFor([&] { return m_service->lockWaiters() == 1 || result != -1; }, HangTimeoutMs)
                  && result == -1;
        if (end == QLatin1String("unlock")) {
            m_service->unlock();
        } else if (end == QLatin1String("close")) {
            m_service->close();
        } else {
            abandon = true;
            m_service->wakeLockWaiters();
        }
    }
    const bool ended = QTest::qWaitFor([&] { return result != -1; }, HangTimeoutMs);
    if (!ended) {
        // Frees a waiter that the mechanism left behind, so that it can be joined.
        abandon = true;
        m_service->wakeLockWaiters();
    }
    waiter.join();
    if (end != QLatin1String("unlock"))
        m_service->unlock();

    QVERIFY2(waiting, "the other thread did not wait for the lock");
    QVERIFY2(ended, "the wait did not end");
    QCOMPARE(result == 1, locked);
    QCOMPARE(m_service->lockWaiters(), 0);
}

void TestHIDService::waiterAfterAnUnlock_data()
{
    QTest::addColumn<bool>("guiThread");
    QTest::addColumn<bool>("backInEventLoop");
    QTest::addColumn<bool>("abandoned");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<bool>("locked");

    QTest::newRow("the GUI thread's action under way: the wait runs out")
        << true << false << false << 1 << false;
    QTest::newRow("the GUI thread back in its event loop: the waiter takes the lock")
        << true << true << false << HourMs << true;
    QTest::newRow("another thread's unlock: the waiter takes the lock at once")
        << false << false << false << HourMs << true;
    QTest::newRow("abandoned: a free lock is taken during the action")
        << true << false << true << HourMs << true;
}

// One step of an action has taken the lock and released it; another thread
// then waits for the lock. An action of the GUI thread may take the lock for
// each of several steps, so the waiter gets it only once the action has
// returned to the event loop. Another thread's unlock lets it in at once.
void TestHIDService::waiterAfterAnUnlock()
{
    QFETCH(bool, guiThread);
    QFETCH(bool, backInEventLoop);
    QFETCH(bool, abandoned);
    QFETCH(int, waitMs);
    QFETCH(bool, locked);

    QVERIFY(m_service->open());
    if (guiThread) {
        QVERIFY(m_service->tryLock());
        m_service->unlock();
    } else {
        QVERIFY(tryLockElsewhere(*m_service));
    }
    std::atomic<bool> abandon{abandoned};
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        const bool got = m_service->waitForLock(waitMs, abandon);
        result = got ? 1 : 0;
        if (got)
            m_service->unlock();
    });
    const auto ended = [&] { return result != -1; };
    const bool waitEnded
        = backInEventLoop ? QTest::qWaitFor(ended, HangTimeoutMs) : waitOutsideEvents(ended);
    if (!waitEnded) {
        abandon = true;
        m_service->wakeLockWaiters();
    }
    waiter.join();

    QVERIFY2(waitEnded, "the wait did not end");
    QCOMPARE(result == 1, locked);
    // The action's next step.
    QVERIFY(m_service->tryLock());
    m_service->unlock();
}

// A window that is busy with one action after another must not keep a script
// from the board: once an action has returned to the event loop, the waiter
// has the lock before the GUI thread's next action can take it.
void TestHIDService::waiterGoesBeforeTheNextAction()
{
    QVERIFY(m_service->open());
    QVERIFY(m_service->tryLock());
    m_service->unlock();
    std::atomic<bool> abandon{false};
    std::atomic<bool> release{false};
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        const bool got = m_service->waitForLock(HourMs, abandon);
        result = got ? 1 : 0;
        if (!got)
            return;
        while (!release)
            std::this_thread::yield();
        m_service->unlock();
    });
    const bool waiting = waitOutsideEvents([&] { return m_service->lockWaiters() == 1 || result != -1; })
                         && result == -1;

    QCoreApplication::processEvents();
    // Right away, whether or not the waiter has woken yet.
    const bool nextActionLocked = m_service->tryLock();
    if (nextActionLocked)
        m_service->unlock();
    // An action that came first has closed the lock to the waiter until the
    // event loop runs again.
    const bool taken = !nextActionLocked && waitOutsideEvents([&] { return result != -1; });
    const bool lockedWhileHeld = m_service->tryLock();
    if (lockedWhileHeld)
        m_service->unlock();
    release = true;
    abandon = true;
    m_service->wakeLockWaiters();
    waiter.join();

    QVERIFY2(waiting, "the other thread did not wait for the lock");
    QVERIFY2(!nextActionLocked, "the next action came before the waiter");
    QVERIFY2(taken, "the waiter did not get the lock");
    QCOMPARE(result.load(), 1);
    QVERIFY(!lockedWhileHeld);
    // The waiter done, the GUI thread's actions take the lock again.
    QVERIFY(m_service->tryLock());
    m_service->unlock();
}

// A waiter checks the lock, then sleeps; an unlock that comes between the two
// must still wake it. Unlocks on another thread made just as the waiter
// starts to wait come at that moment again and again; a lost wake leaves the
// waiter asleep for an hour.
void TestHIDService::noWakeIsLost()
{
    constexpr int Rounds = 20000;
    QVERIFY(m_service->open());
    std::atomic<bool> abandon{false};
    std::atomic<int> held{0};
    std::atomic<int> taken{0};
    std::atomic<bool> failed{false};
    std::thread waiter([&] {
        for (int round = 1; round <= Rounds && !abandon; ++round) {
            while (held < round && !abandon)
                std::this_thread::yield();
            if (abandon || !m_service->waitForLock(HourMs, abandon))
                break;
            m_service->unlock();
            taken = round;
        }
    });
    std::thread holder([&] {
        for (int round = 1; round <= Rounds && !abandon; ++round) {
            if (!m_service->tryLock()) {
                failed = true;
                break;
            }
            held = round;
            while (m_service->lockWaiters() == 0 && !abandon)
                std::this_thread::yield();
            m_service->unlock();
            while (taken < round && !abandon)
                std::this_thread::yield();
        }
    });
    const bool allTaken = waitOutsideEvents([&] { return taken == Rounds || failed; });
    const int lostIn = taken + 1;
    abandon = true;
    m_service->wakeLockWaiters();
    holder.join();
    waiter.join();

    QVERIFY2(allTaken, qPrintable(QStringLiteral("the wake of round %1 was lost").arg(lostIn)));
    QVERIFY(!failed);
}

void TestHIDService::noBoardAtStartKeepsLockAndStaysSilent()
{
    SimBoard &board = SimBoard::instance();
    board.detach();
    SignalRecorder recorder(m_service.get());
    m_service->startPolling();

    // Several open attempts show the loop is running and holding the lock.
    QTRY_VERIFY(board.openCalls() >= 3);
    QVERIFY(!m_service->tryLock());
    QCoreApplication::processEvents();
    QVERIFY(recorder.events.isEmpty());
}

void TestHIDService::boardAttachedLaterConnects()
{
    SimBoard &board = SimBoard::instance();
    board.detach();
    SignalRecorder recorder(m_service.get());
    m_service->startPolling();
    QTRY_VERIFY(board.openCalls() >= 1);

    board.attach();

    QTRY_COMPARE(recorder.events, QStringList{Connected});
    // The loop reports the open just before it releases the lock, and the
    // open state is read under the lock.
    QVERIFY(waitForBoardOpen(m_service.get()));
    QVERIFY(m_service->tryLock());
    QVERIFY(!tryLockElsewhere(*m_service));
    m_service->unlock();
    QVERIFY(tryLockElsewhere(*m_service));
}

// The poll loop reports the open while it still holds the lock; a wait that
// begins then is woken when the loop releases the lock.
void TestHIDService::openWakesTheWaiters()
{
    std::atomic<bool> abandon{false};
    std::atomic<bool> start{false};
    std::atomic<bool> waiting{false};
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        while (!start && !abandon)
            std::this_thread::yield();
        const bool got = !abandon && m_service->waitForLock(HourMs, abandon);
        result = got ? 1 : 0;
        if (got)
            m_service->unlock();
    });
    // Connected directly: runs on the poll thread, before it releases the lock.
    connect(m_service.get(), &AbstractComService::probeStatus, [&](AbstractComService::STATUS status) {
        if (status != AbstractComService::CONNECTED || start)
            return;
        start = true;
        waiting = waitOutsideEvents([&] { return m_service->lockWaiters() == 1 || result != -1; })
                  && result == -1;
    });
    m_service->startPolling();

    const bool ended = QTest::qWaitFor([&] { return result != -1; }, HangTimeoutMs);
    abandon = true;
    m_service->wakeLockWaiters();
    waiter.join();
    QVERIFY2(waiting, "the wait did not begin while the poll loop held the lock");
    QVERIFY2(ended, "the release after the open did not wake the waiter");
    QCOMPARE(result.load(), 1);
}

void TestHIDService::boardPulledOutDuringExchange()
{
    SimBoard &board = SimBoard::instance();
    SignalRecorder recorder(m_service.get());
    m_service->startPolling();
    QTRY_COMPARE(recorder.events, QStringList{Connected});
    QVERIFY(waitForBoardOpen(m_service.get()));

    QVERIFY(m_service->tryLock());
    board.detachAfterNextWrite();
    QVERIFY(m_service->writeReport());
    QVERIFY(!m_service->readReport());
    m_service->unlock();

    const QStringList expected{Connected, Unresponsive, QStringLiteral("probe 1 Disconnected"),
                               QStringLiteral("device 1 ")};
    QTRY_COMPARE(recorder.events, expected);
    QVERIFY(!m_service->isOpen());
    QCOMPARE(board.openHandles(), 0);
    // The poll thread keeps the lock while no board is open.
    QVERIFY(!m_service->tryLock());

    board.attach();
    QTRY_COMPARE(recorder.events.size(), expected.size() + 1);
    QCOMPARE(recorder.events.last(), Connected);
    QVERIFY(m_service->isResponsive());
}

void TestHIDService::stopPollingFreesTheLock_data()
{
    QTest::addColumn<bool>("attached");
    QTest::newRow("searching for the board") << false;
    QTest::newRow("board connected") << true;
}

void TestHIDService::stopPollingFreesTheLock()
{
    QFETCH(bool, attached);
    SimBoard &board = SimBoard::instance();
    if (!attached)
        board.detach();
    SignalRecorder recorder(m_service.get());
    m_service->startPolling();
    if (attached)
        QTRY_COMPARE(recorder.events, QStringList{Connected});
    else
        QTRY_VERIFY(board.openCalls() >= 1);

    m_service->stopPolling();
    QVERIFY(m_service->waitForStop(-1));

    QVERIFY(tryLockElsewhere(*m_service));
    QCOMPARE(m_service->isOpen(), attached);
    const int opens = board.openCalls();
    m_service.reset();
    QCOMPARE(board.openHandles(), 0);
    QCOMPARE(board.openCalls(), opens);
}

void TestHIDService::stopBeforeThePoolThreadStarts()
{
    // Keep the pool's only thread busy so that the poll loop is still queued
    // when it is told to stop.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int maxThreads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore started;
    QSemaphore release;
    pool->start([&] {
        started.release();
        release.acquire();
    });
    started.acquire();

    m_service->startPolling();
    m_service->stopPolling();
    release.release();

    QVERIFY(m_service->waitForStop(10000));
    pool->setMaxThreadCount(maxThreads);
    QCOMPARE(SimBoard::instance().openCalls(), 0);
    QVERIFY(tryLockElsewhere(*m_service));
}

void TestHIDService::stopWakesTheSleepingLoop_data()
{
    stopPollingFreesTheLock_data();
}

// The owner waits for the loop at exit and when it replaces the transport; a
// stop wakes the loop, so that wait never lasts out a period.
void TestHIDService::stopWakesTheSleepingLoop()
{
    QFETCH(bool, attached);
    SimBoard &board = SimBoard::instance();
    if (!attached)
        board.detach();
    SleepyHIDService service;
    SignalRecorder recorder(&service);
    service.startPolling();
    if (attached)
        QTRY_COMPARE(recorder.events, QStringList{Connected});
    else
        QTRY_VERIFY(board.openCalls() >= 1);

    service.stopPolling();
    const bool woken = service.waitForStop(10000);
    if (!woken)
        service.waitForStop(-1); // rather than destroy a running loop
    QVERIFY(woken);
    QVERIFY(tryLockElsewhere(service));
}

QTEST_GUILESS_MAIN(TestHIDService)
#include "tst_hidservice.moc"
