// One tick of the 1000 ms poll timer over the whole window, as main builds it,
// against the simulated board with 1 ms per report, as a full-speed USB board
// takes. Every exchange is a write and a read, so 2 ms per exchange is the
// floor; the ratio to it shows what the tick adds on the GUI thread.

#include "app/mainwindow.h"
#include "benchsupport.h"
#include "device/registers/dmrx318slave.h"
#include "device/transport/hidservice.h"
#include "device/transport/hostcomservice.h"
#include "simboard.h"
#include "ui/devicemodel.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr quint16 VendorId = 0x04D8;
constexpr quint16 ProductId = 0x0A1F;
constexpr int Ticks = 25;
constexpr double FloorMsPerExchange = 2.0;
constexpr double TargetRatio = 1.2;

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    SimBoard &board = SimBoard::instance();
    board.reset();
    board.setIdentifiers(VendorId, ProductId);

    MainWindow window(nullptr);
    auto *device = new DeviceModel(&window);
    device->addSlave(new Dmrx318Slave(0x50));
    auto *service = new HostComService(new HIDService(ProductId, VendorId));
    device->setComService(service);
    window.setDevice(device);
    window.show();

    // The ticks are driven here, one at a time, not by the timer.
    device->autoPollAction()->setChecked(false);
    // The poll thread opens the board under the device lock and releases it
    // only once the board is open.
    const bool opened = waitFor([service] { return boardOpen(service); }, 10000);
    if (!opened) {
        std::fprintf(stderr, "the simulated board did not open\n");
        return 1;
    }
    // Let the scan that follows the open run before the latency is set.
    QCoreApplication::processEvents();
    board.setLatency(std::chrono::milliseconds(1));

    QTimer *pollTimer = device->pollTimer();
    const auto tick = [pollTimer] { QMetaObject::invokeMethod(pollTimer, "timeout", Qt::DirectConnection); };
    // The first tick finds the chip; from then on every tick is alike.
    tick();

    std::vector<double> blockedMs;
    std::vector<int> exchanges;
    for (int i = 0; i < Ticks; ++i) {
        const int writesBefore = board.writeCalls();
        QElapsedTimer timer;
        timer.start();
        tick();
        blockedMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        exchanges.push_back(board.writeCalls() - writesBefore);
        QCoreApplication::processEvents();
    }

    // The same number of exchanges alone, so that what the board's latency
    // itself overshoots shows apart from what the tick adds.
    std::vector<double> bareMs;
    const int bareExchanges = exchanges.back();
    for (int i = 0; i < Ticks; ++i) {
        if (!service->tryLock())
            continue;
        QByteArray data;
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < bareExchanges; ++n)
            service->readRegisters(0x50, 0x01, 1, data);
        bareMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        service->unlock();
    }
    std::sort(bareMs.begin(), bareMs.end());

    std::vector<double> sorted = blockedMs;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const int perTick = exchanges.back();
    const bool steady = std::all_of(exchanges.begin(), exchanges.end(), [perTick](int n) { return n == perTick; });
    const double ratio = perTick > 0 ? median / (FloorMsPerExchange * perTick) : 0.0;

    std::printf("exchanges per tick: %d%s\n", perTick, steady ? "" : " (varied between ticks)");
    std::printf("GUI thread blocked per tick: %.2f ms (median of %d ticks, best %.2f, worst %.2f)\n",
                median, Ticks, sorted.front(), sorted.back());
    if (!bareMs.empty())
        std::printf("the same exchanges alone: %.2f ms (median)\n", bareMs[bareMs.size() / 2]);
    std::printf("ratio to %.0f ms per exchange: %.3f (target <= %.1f)\n", FloorMsPerExchange, ratio, TargetRatio);
    return 0;
}
