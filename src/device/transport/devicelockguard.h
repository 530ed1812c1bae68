#pragma once

#include "device/transport/abstractcomservice.h"

// Tries the device lock once, without waiting, and releases it on every path
// out of the scope that took it. False when the lock was busy or there is no
// transport: the access is then skipped.
class DeviceLockGuard
{
public:
    explicit DeviceLockGuard(AbstractComService *service)
        : m_service(service && service->tryLock() ? service : nullptr)
    {
    }
    // Takes over the lock that the caller has taken already, when `locked`.
    DeviceLockGuard(AbstractComService *service, bool locked)
        : m_service(locked ? service : nullptr)
    {
    }
    ~DeviceLockGuard()
    {
        if (m_service)
            m_service->unlock();
    }
    DeviceLockGuard(const DeviceLockGuard &) = delete;
    DeviceLockGuard &operator=(const DeviceLockGuard &) = delete;

    bool isLocked() const { return m_service != nullptr; }
    explicit operator bool() const { return isLocked(); }

private:
    AbstractComService *const m_service;
};
