// Register reads per second through the full protocol stack against the
// simulated board, beside bare hidapi write/read pairs on the same board, so
// that the overhead of the transport shows as a ratio.

#include "device/transport/hidservice.h"
#include "device/transport/hostcomservice.h"
#include "benchsupport.h"
#include "simboard.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr quint16 VendorId = 0x04D8;
constexpr quint16 ProductId = 0x0A1F;
constexpr int Iterations = 100000;
constexpr int Rounds = 5;

double serviceReads()
{
    HostComService service(new HIDService(ProductId, VendorId));
    if (!service.open())
        return 0.0;
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Iterations; ++i)
        service.readRegisters(0x50, 0x01, 1, data);
    return perSecond(Iterations, timer.nsecsElapsed());
}

} // namespace

int main()
{
    SimBoard &board = SimBoard::instance();
    board.reset();
    board.setIdentifiers(VendorId, ProductId);

    // Alternate the two and keep each one's best round, so that warm-up and
    // the board's growing log weigh on both alike.
    double bare = 0.0;
    double service = 0.0;
    for (int round = 0; round < Rounds; ++round) {
        board.clearLog();
        bare = std::max(bare, bareExchangeRate(VendorId, ProductId, Iterations));
        board.clearLog();
        service = std::max(service, serviceReads());
    }

    std::printf("bare hid_write/hid_read_timeout pairs: %.0f per second\n", bare);
    std::printf("register reads through HostComService: %.0f per second\n", service);
    std::printf("service %.0f/s, bare %.0f/s, ratio %.3f\n", service, bare, bare > 0 ? service / bare : 0.0);
    return 0;
}
