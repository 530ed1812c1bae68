#include "devicefixture.h"

#include "device/registers/dmrx318slave.h"
#include "device/transport/hostcomservice.h"
#include "fasthidservice.h"
#include "simboard.h"
#include "ui/devicemodel.h"

#include <QTest>

DeviceFixture::DeviceFixture(Board board)
{
    SimBoard &sim = SimBoard::instance();
    sim.reset();
    sim.setIdentifiers(FastHIDService::VendorId, FastHIDService::ProductId);
    if (board == Detached)
        sim.detach();

    model = new DeviceModel(&window);
    slave = new Dmrx318Slave(0x50);
    model->addSlave(slave);
    service = new HostComService(new FastHIDService);
    model->setComService(service);
}

DeviceFixture::~DeviceFixture()
{
    // The window deletes the model, which stops the poll loop and deletes the
    // transport and the slave.
}

bool DeviceFixture::waitForOpen(int timeoutMs) const
{
    return waitForBoardOpen(service, timeoutMs);
}

bool waitForBoardOpen(AbstractComService *service, int timeoutMs)
{
    // The poll thread holds the device lock from its start until it has opened
    // the board, so a handle on the simulated board followed by a free lock
    // means the transport is open. Both are read race-free: the board's
    // counters under its own mutex, the transport's state through the lock.
    if (!QTest::qWaitFor([] { return SimBoard::instance().openHandles() > 0; }, timeoutMs))
        return false;
    return QTest::qWaitFor([service] {
        if (!service->tryLock())
            return false;
        service->unlock();
        return true;
    }, timeoutMs);
}
