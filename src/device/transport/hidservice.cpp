#include "hidservice.h"

#include <QVarLengthArray>

#include <hidapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr int SerialNumberLength = 50;

QString usbIdText(quint16 id)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

quint8 *allocateReport(int size)
{
    // calloc's alignment covers the 4 bytes the report buffers need.
    return static_cast<quint8 *>(std::calloc(size_t(qMax(size, 1)), 1));
}

} // namespace

HIDService::HIDService(quint16 productId, quint16 vendorId)
{
    setProductId(productId);
    setVendorId(vendorId);
}

HIDService::~HIDService()
{
    // The owner has stopped the loop; the lock orders this close after its last use.
    std::lock_guard<std::mutex> guard(m_mutex);
    close();
}

bool HIDService::open()
{
    // A second handle would leave the board opened twice and lose the buffers.
    if (isOpen())
        return true;
    hid_device *device = hid_open(m_vendorId, m_productId, nullptr);
    if (!device) {
        m_responsive = false;
        return false;
    }
    m_device = device;
    m_outBuffer = allocateReport(m_outReportSize);
    m_inBuffer = allocateReport(m_inReportSize);
    m_outBufferSize = m_outReportSize;
    m_inBufferSize = m_inReportSize;
    if (!m_outBuffer || !m_inBuffer) {
        close();
        return false;
    }
    hid_set_nonblocking(m_device, 1);
    wchar_t serial[SerialNumberLength];
    std::wmemset(serial, 0, SerialNumberLength);
    hid_get_serial_number_string(m_device, serial, SerialNumberLength);
    m_responsive = true;
    return true;
}

bool HIDService::close()
{
    if (!isOpen())
        return false;
    hid_close(m_device);
    m_device = nullptr;
    std::free(m_outBuffer);
    std::free(m_inBuffer);
    m_outBuffer = nullptr;
    m_inBuffer = nullptr;
    m_outBufferSize = 0;
    m_inBufferSize = 0;
    m_responsive = false;
    // A caller waiting for the lock gives up: there is no board to wait for.
    wakeLockWaiters();
    return true;
}

bool HIDService::isOpen() const
{
    return m_device != nullptr;
}

bool HIDService::writeReport()
{
    if (!m_responsive || !isOpen())
        return failExchange();
    // Report identifier 0, then the output report; the length is sent modulo 65536.
    QVarLengthArray<unsigned char, DefaultReportSize + 1> report(m_outBufferSize + 1);
    report[0] = 0;
    std::memcpy(report.data() + 1, m_outBuffer, size_t(m_outBufferSize));
    const quint16 length = quint16(report.size());
    m_responsive = hid_write(m_device, report.constData(), length) == int(length);
    return m_responsive || failExchange();
}

bool HIDService::readReport()
{
    if (!m_responsive || !isOpen())
        return failExchange();
    std::memset(m_inBuffer, 0, size_t(m_inBufferSize));
    m_responsive = hid_read_timeout(m_device, m_inBuffer, size_t(m_inBufferSize), m_readTimeout)
                   == m_inBufferSize;
    return m_responsive || failExchange();
}

bool HIDService::isResponsive() const
{
    return m_responsive;
}

quint8 *HIDService::outBuffer()
{
    if (m_outBuffer)
        std::memset(m_outBuffer, 0, size_t(m_outBufferSize));
    return m_outBuffer;
}

int HIDService::outBufferSize() const
{
    return m_outBufferSize;
}

int HIDService::inBufferSize() const
{
    return m_inBufferSize;
}

void HIDService::run()
{
    // The poll thread holds the device lock whenever no board is open.
    std::unique_lock<std::mutex> deviceLock(m_mutex);
    int period = m_firstPollPeriodMs;
    while (m_running) {
        if (isOpen()) {
            if (!isResponsive()) {
                deviceLock.lock(); // waits for an exchange still in progress
                close();
                emit probeStatus(DISCONNECTED, QStringLiteral("Disconnected"));
                emit deviceStatus(DISCONNECTED, QString());
                period = m_pollPeriodMs;
            }
        } else if (open()) {
            emit probeStatus(CONNECTED, connectedText());
            deviceLock.unlock();
            wakeLockWaiters();
            period = m_pollPeriodMs;
        }
        sleepUnlessStopped(period);
    }
}

void HIDService::setPollPeriods(int firstMs, int laterMs)
{
    m_firstPollPeriodMs = firstMs;
    m_pollPeriodMs = laterMs;
}

bool HIDService::failExchange()
{
    m_responsive = false;
    emit deviceStatus(DISCONNECTED, QStringLiteral("Device unresponsive. Disconnecting!!"));
    return false;
}

QString HIDService::connectedText() const
{
    return QStringLiteral("USB Device: VID:%1 PID:%2").arg(usbIdText(m_vendorId), usbIdText(m_productId));
}
