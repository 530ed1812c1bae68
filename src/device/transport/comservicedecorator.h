/*
 * Declares the forwarding decorator, whose every override passes straight to the owned service.
 * Protocol subclasses add commands on top of it, while the transport state stays in the wrapped
 * object.
 */
#pragma once

#include "device/transport/abstractcomservice.h"

// Wraps and owns another transport: forwards every operation to it and
// re-emits its two status signals on this object's thread.
class ComServiceDecorator : public AbstractComService
{
    Q_OBJECT

public:
    // Takes ownership of `service`, which must not be null, because the methods call through it
    // without a check.
    explicit ComServiceDecorator(AbstractComService *service);
    ~ComServiceDecorator() override;

    bool open() override;
    bool close() override;
    bool isOpen() const override;
    bool writeReport() override;
    bool readReport() override;
    bool isResponsive() const override;
    void startPolling() override;
    void stopPolling() override;
    bool waitForStop(int msecs) override;
    bool tryLock() override;
    void unlock() override;
    void lock() override;
    bool waitForLock(int msecs, const std::atomic<bool> &abandon) override;
    void wakeLockWaiters() override;
    int lockWaiters() const override;
    void setProductId(quint16 productId) override;
    void setVendorId(quint16 vendorId) override;
    void setReportSizes(int inSize, int outSize) override;
    void setEndpoints(quint8 inEndpoint, quint8 outEndpoint) override;
    quint8 *outBuffer() override;
    quint8 *inBuffer() override;
    bool readRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data) override;
    bool writeRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data) override;
    int outBufferSize() const override;
    int inBufferSize() const override;

    // Public so that the constructor's connections can name them; each only re-emits the matching
    // signal.
    void forwardProbeStatus(AbstractComService::STATUS status, QString msg);
    void forwardDeviceStatus(AbstractComService::STATUS status, QString msg);

protected:
    // Protected so that subclasses can reach the wrapped service; this object's destructor deletes
    // it.
    AbstractComService *m_service = nullptr;
};
