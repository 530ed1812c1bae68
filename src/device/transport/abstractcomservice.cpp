#include "abstractcomservice.h"

#include <QMetaType>
#include <QRunnable>
#include <QThreadPool>

#include <chrono>

AbstractComService::AbstractComService()
{
    registerStatusMetaType();
}

AbstractComService::~AbstractComService() = default;

void AbstractComService::registerStatusMetaType()
{
    qRegisterMetaType<AbstractComService::STATUS>("AbstractComService::STATUS");
}

bool AbstractComService::open()
{
    return false;
}

bool AbstractComService::close()
{
    return false;
}

bool AbstractComService::isOpen() const
{
    return false;
}

bool AbstractComService::writeReport()
{
    return false;
}

bool AbstractComService::readReport()
{
    return false;
}

void AbstractComService::startPolling()
{
    auto *runnable = dynamic_cast<QRunnable *>(this);
    if (!runnable)
        return;
    runnable->setAutoDelete(false);
    // Set here rather than by the loop: a stopPolling that comes before the
    // pool thread has started must still end the loop.
    m_running = true;
    QThreadPool::globalInstance()->start(runnable);
}

void AbstractComService::stopPolling()
{
    {
        // Cleared under the mutex, so that a loop about to sleep cannot miss it.
        std::lock_guard<std::mutex> guard(m_stopMutex);
        m_running = false;
    }
    m_stopAsked.notify_all();
}

void AbstractComService::sleepUnlessStopped(int msecs)
{
    std::unique_lock<std::mutex> guard(m_stopMutex);
    m_stopAsked.wait_for(guard, std::chrono::milliseconds(msecs), [this] { return !m_running; });
}

bool AbstractComService::waitForStop(int msecs)
{
    return QThreadPool::globalInstance()->waitForDone(msecs);
}

bool AbstractComService::tryLock()
{
    return m_mutex.try_lock();
}

void AbstractComService::unlock()
{
    m_mutex.unlock();
    wakeLockWaiters();
}

void AbstractComService::lock()
{
    m_mutex.lock();
}

bool AbstractComService::waitForLock(int msecs, const std::atomic<bool> &abandon)
{
    if (m_mutex.try_lock())
        return true;
    // No board: the poll thread holds the lock until one opens, so give up
    // without touching the waiters' mutex.
    if (msecs <= 0 || !isOpen())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
    std::unique_lock<std::mutex> events(m_lockEventMutex);
    ++m_lockWaiters;
    bool locked = false;
    for (;;) {
        if (m_mutex.try_lock()) {
            locked = true;
            break;
        }
        if (!isOpen() || abandon || std::chrono::steady_clock::now() >= deadline)
            break;
        m_lockEvent.wait_until(events, deadline);
    }
    --m_lockWaiters;
    return locked;
}

void AbstractComService::wakeLockWaiters()
{
    {
        std::lock_guard<std::mutex> guard(m_lockEventMutex);
    }
    m_lockEvent.notify_all();
}

int AbstractComService::lockWaiters() const
{
    return m_lockWaiters;
}

void AbstractComService::setProductId(quint16 productId)
{
    m_productId = productId;
}

void AbstractComService::setVendorId(quint16 vendorId)
{
    m_vendorId = vendorId;
}

void AbstractComService::setReportSizes(int inSize, int outSize)
{
    if (inSize < 1 || outSize < 1)
        return;
    m_inReportSize = inSize;
    m_outReportSize = outSize;
}

void AbstractComService::setEndpoints(quint8 inEndpoint, quint8 outEndpoint)
{
    m_inEndpoint = inEndpoint;
    m_outEndpoint = outEndpoint;
}

quint8 *AbstractComService::outBuffer()
{
    return m_outBuffer;
}

quint8 *AbstractComService::inBuffer()
{
    return m_inBuffer;
}

bool AbstractComService::readRegisters(int, int, int, QByteArray &)
{
    return false;
}

bool AbstractComService::writeRegisters(int, int, int, QByteArray &)
{
    return false;
}

int AbstractComService::outBufferSize() const
{
    return m_outBuffer ? m_outReportSize : 0;
}

int AbstractComService::inBufferSize() const
{
    return m_inBuffer ? m_inReportSize : 0;
}
