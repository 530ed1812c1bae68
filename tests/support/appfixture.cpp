/*
 * Builds the application over the simulated board the way main does, and waits for the board
 * through the shared waitForBoardOpen helper.
 */
#include "appfixture.h"

#include "device/registers/dmrx318slave.h"
#include "device/transport/hostcomservice.h"
#include "devicefixture.h"
#include "fasthidservice.h"
#include "ui/controller/appinfo.h"
#include "ui/devicemodel.h"

AppFixture::AppFixture(Board board)
{
    // Reset before any object exists; attached only for Attached.
    resetSimulatedBoard(board == Attached);

    // main's order.
    model = new DeviceModel(&window);
    slave = new Dmrx318Slave(0x50);
    model->addSlave(slave);
    // The service receives the transport it is built around.
    service = new HostComService(new FastHIDService);
    model->setComService(service);
    window.setDevice(model);
    window.setWindowTitle(APP_TITLE);
    window.show();
}

bool AppFixture::waitForOpen(int timeoutMs) const
{
    return waitForBoardOpen(service, timeoutMs);
}
