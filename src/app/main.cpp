#include "app/mainwindow.h"
#include "app/quitsignalhandler.h"
#include "device/registers/dmrx318slave.h"
#include "device/transport/hidservice.h"
#include "device/transport/hostcomservice.h"
#include "ui/controller/appinfo.h"
#include "ui/devicemodel.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // First of all: a SIGTERM or Ctrl+C while the window is built then ends
    // the program as a close does, once the event loop runs. The signals stay
    // caught until the process ends, so that one more during the teardown
    // below, when the handler object is gone first, does not kill it.
    QuitSignalHandler::catchSignals();
    QApplication app(argc, argv);

    MainWindow window(nullptr);
    // A child of the window: it goes with the window, after the pages.
    auto *device = new DeviceModel(&window);
    device->addSlave(new Dmrx318Slave(0x50));
    auto *service = new HostComService(new HIDService(DMRX318_BOARD_PID, DMRX318_BOARD_VID));
    // Starts the poll loop now; its signals arrive queued once the event loop runs.
    device->setComService(service);
    window.setDevice(device);
    window.setWindowTitle(APP_TITLE);

    QuitSignalHandler quitOnSignal;
    window.show();
    return app.exec();
}
