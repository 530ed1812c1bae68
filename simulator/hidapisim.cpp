// The hidapi functions, answered by the simulated board instead of a USB device.

#include "simboard.h"

#include <hidapi.h>

#include <cwchar>

struct hid_device_
{
    quint64 generation;   // of the board this handle was opened on
};

struct SimBoardAccess
{
    static std::optional<quint64> open(unsigned short vendorId, unsigned short productId)
    {
        return SimBoard::instance().open(vendorId, productId);
    }
    static void close() { SimBoard::instance().close(); }
    static bool isAlive(const hid_device *dev) { return dev && SimBoard::instance().isAlive(dev->generation); }
    static int write(hid_device *dev, const unsigned char *data, size_t length)
    {
        return dev ? SimBoard::instance().write(dev->generation, data, length) : -1;
    }
    static int read(hid_device *dev, unsigned char *data, size_t length)
    {
        return dev ? SimBoard::instance().read(dev->generation, data, length) : -1;
    }
};

namespace {

const wchar_t SerialNumber[] = L"SIM0001";
const wchar_t ErrorText[] = L"Simulated board: no device or no answer";

} // namespace

int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    return 0;
}

// Nothing here looks for devices; callers open the board by its identifiers.
struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(unsigned short, unsigned short)
{
    return nullptr;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *)
{
}

// There is one board, so the serial number selects nothing.
HID_API_EXPORT hid_device *HID_API_CALL hid_open(unsigned short vendor_id, unsigned short product_id,
                                                 const wchar_t *)
{
    const std::optional<quint64> generation = SimBoardAccess::open(vendor_id, product_id);
    return generation ? new hid_device{*generation} : nullptr;
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device *dev)
{
    if (!dev)
        return;
    SimBoardAccess::close();
    delete dev;
}

// Reads never wait for a reply, so blocking and non-blocking mode behave alike.
int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device *dev, int)
{
    return SimBoardAccess::isAlive(dev) ? 0 : -1;
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    if (!SimBoardAccess::isAlive(dev) || !string || maxlen == 0)
        return -1;
    std::wcsncpy(string, SerialNumber, maxlen - 1);
    string[maxlen - 1] = L'\0';
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    return SimBoardAccess::write(dev, data, length);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int)
{
    return SimBoardAccess::read(dev, data, length);
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device *dev, unsigned char *data, size_t length)
{
    return SimBoardAccess::read(dev, data, length);
}

HID_API_EXPORT const wchar_t *HID_API_CALL hid_error(hid_device *)
{
    return ErrorText;
}
