#pragma once

#include "app/mainwindow.h"

class DeviceModel;
class Dmrx318Slave;
class HostComService;

// The application as main builds it, over the simulated board: the window,
// the device model with a Dmrx318Slave at 0x50, a HostComService around a
// fast-polling HID transport, the window filled from the device, titled and
// shown. The board is reset first, with the transport's identifiers, and
// attached unless asked otherwise.
class AppFixture
{
public:
    enum Board { Attached, Detached };

    explicit AppFixture(Board board = Attached);

    // Waits until the poll loop has opened the board and released the lock.
    bool waitForOpen(int timeoutMs = 5000) const;

    // The window's child objects, found by their object names.
    template<typename T>
    T *child(const char *name) const { return window.findChild<T *>(QString::fromLatin1(name)); }

    // Destroyed as main's local window is, and with it the device model.
    MainWindow window{nullptr};
    DeviceModel *model = nullptr;
    Dmrx318Slave *slave = nullptr;
    HostComService *service = nullptr;
};
