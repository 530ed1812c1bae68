#pragma once

#include "device/transport/hidservice.h"

// The HID transport with poll periods short enough for tests.
class FastHIDService : public HIDService
{
public:
    static constexpr quint16 VendorId = 0x04D8;
    static constexpr quint16 ProductId = 0x0A1F;

    FastHIDService()
        : HIDService(ProductId, VendorId)
    {
        setPollPeriods(5, 20);
    }
};
