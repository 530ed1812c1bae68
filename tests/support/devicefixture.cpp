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
    if (!QTest::qWaitFor([service] { return service->isOpen(); }, timeoutMs))
        return false;
    // Open is published just before the poll thread unlocks: wait for that.
    return QTest::qWaitFor([service] {
        if (!service->tryLock())
            return false;
        service->unlock();
        return true;
    }, timeoutMs);
}
