/*
 * Passes each transport call straight to the wrapped service, so the device lock, report buffers,
 * poll loop and board state all live in the innermost service, however many decorators are
 * stacked. The two status signals reach this object's receivers through the forward methods, by
 * queued connections made at construction.
 */
#include "comservicedecorator.h"

ComServiceDecorator::ComServiceDecorator(AbstractComService *service)
    : m_service(service)
{
    // The queued connections below copy the STATUS argument across threads, which needs the type
    // registered first.
    registerStatusMetaType();
    // Queued, so that receivers of this decorator always run on its thread,
    // whichever thread the wrapped service emitted on.
    connect(m_service, &AbstractComService::deviceStatus,
            this, &ComServiceDecorator::forwardDeviceStatus, Qt::QueuedConnection);
    connect(m_service, &AbstractComService::probeStatus,
            this, &ComServiceDecorator::forwardProbeStatus, Qt::QueuedConnection);
}

ComServiceDecorator::~ComServiceDecorator()
{
    // The decorator owns the wrapped service, so that service must be heap-allocated and deleted
    // nowhere else. Deleting it also drops the two connections made above.
    delete m_service;
}

bool ComServiceDecorator::open()
{
    return m_service->open();
}

bool ComServiceDecorator::close()
{
    return m_service->close();
}

bool ComServiceDecorator::isOpen() const
{
    return m_service->isOpen();
}

bool ComServiceDecorator::writeReport()
{
    return m_service->writeReport();
}

bool ComServiceDecorator::readReport()
{
    return m_service->readReport();
}

bool ComServiceDecorator::isResponsive() const
{
    return m_service->isResponsive();
}

void ComServiceDecorator::startPolling()
{
    // Forwarded rather than left to the base version, which polls only when this object itself is
    // a QRunnable; the wrapped service may be one.
    m_service->startPolling();
}

void ComServiceDecorator::stopPolling()
{
    m_service->stopPolling();
}

bool ComServiceDecorator::waitForStop(int msecs)
{
    return m_service->waitForStop(msecs);
}

bool ComServiceDecorator::tryLock()
{
    // The lock calls reach the wrapped service, so every layer shares its one device lock; these
    // methods leave this object's own lock state unused.
    return m_service->tryLock();
}

void ComServiceDecorator::unlock()
{
    m_service->unlock();
}

void ComServiceDecorator::lock()
{
    m_service->lock();
}

bool ComServiceDecorator::waitForLock(int msecs, const std::atomic<bool> &abandon)
{
    return m_service->waitForLock(msecs, abandon);
}

void ComServiceDecorator::wakeLockWaiters()
{
    m_service->wakeLockWaiters();
}

int ComServiceDecorator::lockWaiters() const
{
    return m_service->lockWaiters();
}

void ComServiceDecorator::setProductId(quint16 productId)
{
    m_service->setProductId(productId);
}

void ComServiceDecorator::setVendorId(quint16 vendorId)
{
    m_service->setVendorId(vendorId);
}

void ComServiceDecorator::setReportSizes(int inSize, int outSize)
{
    m_service->setReportSizes(inSize, outSize);
}

void ComServiceDecorator::setEndpoints(quint8 inEndpoint, quint8 outEndpoint)
{
    m_service->setEndpoints(inEndpoint, outEndpoint);
}

quint8 *ComServiceDecorator::outBuffer()
{
    // These are the wrapped service's buffer and sizes, so a protocol on top checks its layout
    // against the buffers actually allocated.
    return m_service->outBuffer();
}

quint8 *ComServiceDecorator::inBuffer()
{
    return m_service->inBuffer();
}

bool ComServiceDecorator::readRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data)
{
    return m_service->readRegisters(slaveAddress, registerAddress, count, data);
}

bool ComServiceDecorator::writeRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data)
{
    return m_service->writeRegisters(slaveAddress, registerAddress, count, data);
}

int ComServiceDecorator::outBufferSize() const
{
    return m_service->outBufferSize();
}

int ComServiceDecorator::inBufferSize() const
{
    return m_service->inBufferSize();
}

void ComServiceDecorator::forwardProbeStatus(AbstractComService::STATUS status, QString msg)
{
    // A direct call emits at once on the caller's thread; only the connection from the wrapped
    // service is queued.
    emit probeStatus(status, msg);
}

void ComServiceDecorator::forwardDeviceStatus(AbstractComService::STATUS status, QString msg)
{
    emit deviceStatus(status, msg);
}
