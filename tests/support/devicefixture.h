#pragma once

#include <QWidget>

class AbstractComService;
class DeviceModel;
class Dmrx318Slave;
class HostComService;

// Resets the simulated board (chip defaults, empty log) to the identifiers of
// FastHIDService, attached or detached.
void resetSimulatedBoard(bool attached);

// Waits until the transport's poll loop has opened the board and released the
// device lock.
bool waitForBoardOpen(AbstractComService *service, int timeoutMs = 5000);

// The device model as main builds it, over the simulated board: a
// Dmrx318Slave at 0x50 and a HostComService around a fast-polling HID
// transport. The board is reset first (chip defaults, empty log), with the
// transport's identifiers, and attached unless asked otherwise.
class DeviceFixture
{
public:
    enum Board { Attached, Detached };

    explicit DeviceFixture(Board board = Attached);
    ~DeviceFixture();

    // Waits until the poll loop has opened the board and released the lock.
    bool waitForOpen(int timeoutMs = 5000) const;
    // Waits until the poll loop holds the lock, as it does while no board is open.
    bool waitForPollLoopLock(int timeoutMs = 5000) const;

    QWidget window;
    DeviceModel *model = nullptr;
    Dmrx318Slave *slave = nullptr;
    HostComService *service = nullptr;
};
