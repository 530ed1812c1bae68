#pragma once

#include "device/transport/abstractcomservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtGlobal>

#include <hidapi.h>

#include <functional>

// What several benchmarks share: the rate of a timed loop, the bare exchange
// over the board's hidapi calls that the transport's costs are measured
// against, and the waits for the state a measurement starts from.

// Runs the event loop until `condition` holds; false after `timeoutMs`.
inline bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for `ms`, as it runs while the user waits.
inline void runEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Whether the poll thread has opened the board: it holds the device lock
// while no board is open and releases it right after the open.
inline bool boardOpen(AbstractComService *service)
{
    if (!service->tryLock())
        return false;
    const bool open = service->isOpen();
    service->unlock();
    return open;
}

inline double perSecond(int count, qint64 nanoseconds)
{
    return nanoseconds > 0 ? count * 1e9 / double(nanoseconds) : 0.0;
}

// Exchanges per second of a one-register read (command 0x61 for register
// 0x01 of slave 0x50) written and answered straight through hidapi.
inline double bareExchangeRate(quint16 vendorId, quint16 productId, int exchanges)
{
    hid_device *device = hid_open(vendorId, productId, nullptr);
    if (!device)
        return 0.0;
    unsigned char report[65] = {0, 0x61, 0, 0, 0, 0, 0x50, 0, 0x01, 0, 0, 0x01};
    unsigned char reply[64];
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < exchanges; ++i) {
        hid_write(device, report, sizeof report);
        hid_read_timeout(device, reply, sizeof reply, 5000);
    }
    const double rate = perSecond(exchanges, timer.nsecsElapsed());
    hid_close(device);
    return rate;
}
