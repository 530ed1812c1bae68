#include "abstractcomservice.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMetaType>
#include <QRunnable>
#include <QThread>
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
    if (!onGuiThread())
        return m_mutex.try_lock();
    // Taken and marked under the waiters' mutex, so that no waiter can come
    // between the two and take the lock at the action's first release.
    std::lock_guard<std::mutex> events(m_lockEventMutex);
    // A waiter goes before the next action, so that a busy window does not
    // keep a script from the board.
    if (m_waiterTurn || !m_mutex.try_lock())
        return false;
    m_guiAction = true;
    m_guiHolds = true;
    return true;
}

void AbstractComService::unlock()
{
    m_mutex.unlock();
    if (!onGuiThread()) {
        wakeLockWaiters();
        return;
    }
    m_guiHolds = false;
    // The action may take the lock again for its next step; the waiters
    // get their turn once it has returned to the event loop. The call is
    // dropped with the transport.
    if (m_actionEndPosted)
        return;
    m_actionEndPosted = true;
    QMetaObject::invokeMethod(this, [this] { endGuiAction(); }, Qt::QueuedConnection);
}

void AbstractComService::lock()
{
    m_mutex.lock();
}

bool AbstractComService::waitForLock(int msecs, const std::atomic<bool> &abandon)
{
    if (msecs <= 0)
        return m_mutex.try_lock();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
    std::unique_lock<std::mutex> events(m_lockEventMutex);
    if (takeLockBetweenActions(abandon))
        return true;
    // No board: the poll thread holds the lock until one opens.
    if (!isOpen())
        return false;
    ++m_lockWaiters;
    bool locked = false;
    while (!abandon && isOpen() && std::chrono::steady_clock::now() < deadline) {
        m_lockEvent.wait_until(events, deadline);
        if (takeLockBetweenActions(abandon)) {
            locked = true;
            break;
        }
    }
    // The last waiter to give up leaves the lock to the GUI thread again.
    if (--m_lockWaiters == 0)
        m_waiterTurn = false;
    return locked;
}

void AbstractComService::wakeLockWaiters()
{
    {
        // A waiter checks the lock and waits under this mutex; taking it here
        // puts the wake after its check, where it cannot be missed.
        std::lock_guard<std::mutex> guard(m_lockEventMutex);
    }
    m_lockEvent.notify_all();
}

bool AbstractComService::onGuiThread() const
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == thread() && thread() == application->thread();
}

bool AbstractComService::takeLockBetweenActions(bool abandoned)
{
    if ((m_guiAction && !abandoned) || !m_mutex.try_lock())
        return false;
    m_waiterTurn = false;
    return true;
}

void AbstractComService::endGuiAction()
{
    m_actionEndPosted = false;
    // Run by an event loop that the action itself runs while it holds the
    // lock: the action is not over, and its unlock posts the end anew.
    if (m_guiHolds)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lockEventMutex);
        m_guiAction = false;
        m_waiterTurn = m_lockWaiters > 0;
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
