#include "devicefixture.h"

#include "device/registers/dmrx318slave.h"
#include "device/transport/hostcomservice.h"
#include "fasthidservice.h"
#include "simboard.h"
#include "ui/devicemodel.h"

#include <QTest>

void resetSimulatedBoard(bool attached)
{
    SimBoard &sim = SimBoard::instance();
    sim.reset();
    sim.setIdentifiers(FastHIDService::VendorId, FastHIDService::ProductId);
    if (!attached)
        sim.detach();
}

DeviceFixture::DeviceFixture(Board board)
{
    resetSimulatedBoard(board == Attached);

    model = new DeviceModel(&window);
    slave = new Dmrx318Slave(0x50);
    model->addSlave(slave);
    service = new HostComService(new FastHIDService);
    model->setComService(service);
    if (board == Detached)
        waitForPollLoopLock();
}

DeviceFixture::~DeviceFixture()
{
    // The window deletes the model, which stops the poll loop and deletes the
    // transport and the slave.
}

// Until the pool thread runs the poll loop the lock is free although no board
// is open; a test without a board starts once the loop holds it.
bool DeviceFixture::waitForPollLoopLock(int timeoutMs) const
{
    return QTest::qWaitFor([this] {
        if (!service->tryLock())
            return true;
        service->unlock();
        return false;
    }, timeoutMs);
}

bool DeviceFixture::waitForOpen(int timeoutMs) const
{
    return waitForBoardOpen(service, timeoutMs);
}

bool waitForBoardOpen(AbstractComService *service, int timeoutMs)
{
    // The poll thread opens the board under the device lock and releases the
    // lock only once it is open, so the open state is read under the lock too.
    return QTest::qWaitFor([service] {
        if (!service->tryLock())
            return false;
        const bool open = service->isOpen();
        service->unlock();
        return open;
    }, timeoutMs);
}
