#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

// The transport to the interface board: opens it, moves fixed-size reports to
// and from it, and guards all traffic with one device lock.
class AbstractComService : public QObject
{
    Q_OBJECT

public:
    enum STATUS {
        CONNECTED = 0,
        DISCONNECTED = 1
    };

    static constexpr int DefaultReportSize = 64;
    static constexpr int DefaultReadTimeoutMs = 5000;

    AbstractComService();
    ~AbstractComService() override;

    // Registers STATUS under "AbstractComService::STATUS" for queued connections.
    static void registerStatusMetaType();

    virtual bool open();
    virtual bool close();
    virtual bool isOpen() const;
    virtual bool writeReport();
    virtual bool readReport();
    virtual bool isResponsive() const = 0;
    virtual void startPolling();
    // Also wakes the poll loop from its sleep, so that it ends at once.
    virtual void stopPolling();
    virtual bool waitForStop(int msecs);
    // On the GUI thread, also keeps the callers waiting in waitForLock off the
    // lock until the GUI thread's action has returned to the event loop: an
    // action that takes the lock for each of several steps is not cut by them.
    // Once it has returned, a caller waiting then goes first: until it has
    // taken the lock, or given up, tryLock fails on the GUI thread.
    virtual bool tryLock();
    // Wakes the callers waiting in waitForLock, so that they take the lock now
    // free, or see that the board has closed. On the GUI thread the wake is
    // posted to the event loop, and comes once the action has returned there.
    virtual void unlock();
    virtual void lock();
    // Takes the device lock, waiting up to `msecs` while a board is open. Gives
    // up at once when no board is open, when the board closes, or when
    // `abandon` is set and wakeLockWaiters() is called. False without the lock.
    // Once `abandon` is set, a free lock is taken also during an action of the
    // GUI thread, which then waits for the caller's thread to end. With `msecs`
    // 0 it only tries the lock, as tryLock does elsewhere.
    virtual bool waitForLock(int msecs, const std::atomic<bool> &abandon);
    virtual void wakeLockWaiters();
    // How many callers wait in waitForLock now.
    virtual int lockWaiters() const;
    virtual void setProductId(quint16 productId);
    virtual void setVendorId(quint16 vendorId);
    // Sizes below 1 are refused. The sizes take effect at the next open.
    virtual void setReportSizes(int inSize, int outSize);
    virtual void setEndpoints(quint8 inEndpoint, quint8 outEndpoint);
    virtual quint8 *outBuffer();
    virtual quint8 *inBuffer();
    virtual bool readRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data);
    virtual bool writeRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data);
    // The byte sizes of the buffers that outBuffer() and inBuffer() give, 0
    // while there are none. A protocol stays within these, whatever sizes
    // were asked for since the buffers were made.
    virtual int outBufferSize() const;
    virtual int inBufferSize() const;

    quint16 productId() const { return m_productId; }
    quint16 vendorId() const { return m_vendorId; }

signals:
    void probeStatus(AbstractComService::STATUS status, QString msg);
    void deviceStatus(AbstractComService::STATUS status, QString msg);

protected:
    // The poll loop's sleep between its checks: returns after `msecs`, or as
    // soon as stopPolling() is called.
    void sleepUnlessStopped(int msecs);

    std::atomic<bool> m_running{false};
    quint16 m_productId = 0xFFFF;
    quint16 m_vendorId = 0xFFFF;
    quint8 *m_outBuffer = nullptr;
    quint8 *m_inBuffer = nullptr;
    int m_outReportSize = DefaultReportSize;
    int m_inReportSize = DefaultReportSize;
    quint8 m_outEndpoint = 1;
    quint8 m_inEndpoint = 0x81;
    // The device lock. std::mutex so that its ordering is visible to
    // ThreadSanitizer; try_lock never waits.
    std::mutex m_mutex;
    int m_readTimeout = DefaultReadTimeoutMs;

private:
    // Whether the calling thread is the GUI thread: the one this transport
    // belongs to, where the application runs its event loop.
    bool onGuiThread() const;
    // Takes the lock unless an action of the GUI thread is under way; the
    // caller holds m_lockEventMutex.
    bool takeLockBetweenActions(bool abandoned);
    // Run from the event loop after the GUI thread's unlock.
    void endGuiAction();

    std::mutex m_stopMutex;
    std::condition_variable m_stopAsked;
    // Told of every release of the device lock and every close, so that a
    // waiter that checked the lock and the board under m_lockEventMutex
    // cannot miss either.
    std::mutex m_lockEventMutex;
    std::condition_variable m_lockEvent;
    std::atomic<int> m_lockWaiters{0};
    // Set when the GUI thread takes the lock, cleared once it is back in the
    // event loop; then, while callers wait, it is their turn before the GUI
    // thread's. Both guarded by m_lockEventMutex.
    bool m_guiAction = false;
    bool m_waiterTurn = false;
    // The GUI thread's own: whether it holds the lock now, and whether an
    // endGuiAction is posted and has not run yet.
    bool m_guiHolds = false;
    bool m_actionEndPosted = false;
};

Q_DECLARE_METATYPE(AbstractComService::STATUS)
