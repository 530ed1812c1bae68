// Answers every command of both board protocols with arbitrary reply bytes,
// through the simulated board's injected reply, and checks what each command
// makes of them. The first input byte picks the commands' parameters and, now
// and then, report sizes other than 64; the rest is the reply.

#include "device/transport/hidservice.h"
#include "device/transport/hostcomservice.h"
#include "device/transport/picusbpodservice.h"
#include "simboard.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMap>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr quint16 VendorId = 0x1209;
constexpr quint16 ProductId = 0x0001;
constexpr int ReportSize = 64;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Harness
{
    Harness()
    {
        static int argc = 1;
        static char name[] = "boardprotocol_fuzz";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        SimBoard::instance().reset();
        SimBoard::instance().setIdentifiers(VendorId, ProductId);
        host = std::make_unique<HostComService>(new HIDService(ProductId, VendorId));
        pod = std::make_unique<PICUSBPodService>(new HIDService(ProductId, VendorId));
        check(host->open() && pod->open());
    }

    // Reopens both services with new report sizes, or with the default again.
    void useReportSizes(int inSize, int outSize)
    {
        if (inSize == inReportSize && outSize == outReportSize)
            return;
        for (AbstractComService *service : {static_cast<AbstractComService *>(host.get()),
                                            static_cast<AbstractComService *>(pod.get())}) {
            service->close();
            service->setReportSizes(inSize, outSize);
            check(service->open());
        }
        inReportSize = inSize;
        outReportSize = outSize;
    }

    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<HostComService> host;
    std::unique_ptr<PICUSBPodService> pod;
    int inReportSize = ReportSize;
    int outReportSize = ReportSize;
};

Harness &harness()
{
    static Harness instance;
    return instance;
}

void inject(const QByteArray &reply)
{
    SimBoard::instance().injectNextReply(reply);
}

// Keys are reply bytes other than 0; only 0xA0 and 0xA1 carry other than one
// value byte, at most the 60 that follow the reply's header.
void checkParsed(const QMap<int, QByteArray> &parsed)
{
    for (auto it = parsed.constBegin(); it != parsed.constEnd(); ++it) {
        check(it.key() > 0 && it.key() < 256);
        check(it.value().size() == 1 || it.key() == 0xA0 || it.key() == 0xA1);
        check(it.value().size() <= 60);
    }
}

void runHostCommands(HostComService &host, const QByteArray &reply, quint8 selector)
{
    const int count = selector % (HostComService::MaxReadCount + 1);
    QByteArray data = QByteArrayLiteral("untouched");
    inject(reply);
    if (host.readRegisters(0x50, selector, count, data))
        check(data.size() == count && data == reply.mid(4, count).leftJustified(count, '\0'));
    else
        check(data == QByteArrayLiteral("untouched"));

    QByteArray written(selector % 64, char(selector));
    inject(reply);
    host.writeRegisters(0x50, selector, written.size(), written);

    inject(reply);
    if (const quint8 *version = host.queryVersion())
        check(version == host.inBuffer());

    QByteArray payload(selector % 70, char(0x5A));
    inject(reply);
    const QByteArray result = host.sendCommand91(selector, payload, ~selector);
    check(result.isEmpty() || result.size() == 60);

    const QMap<int, QByteArray> entries{{selector, QByteArray(selector % 60, char(0x11))},
                                        {0xA0, QByteArray(3, char(0x22))}};
    const QList<int> keys{selector, 0xA0, 0xA1};
    inject(reply);
    host.writeEntries92(entries, selector);
    inject(reply);
    checkParsed(host.readEntries92(keys, selector));
    inject(reply);
    host.writeEntries93(entries, selector);
    inject(reply);
    checkParsed(host.readEntries93(keys, selector));
    inject(reply);
    host.writeEntries94(entries, selector);
    inject(reply);
    checkParsed(host.readEntries94(keys, selector));
}

void runPodCommands(PICUSBPodService &pod, const QByteArray &reply, quint8 selector)
{
    QByteArray data = QByteArrayLiteral("untouched");
    inject(reply);
    if (pod.readRegisters(0x50, selector, selector, data))
        check(data.size() == 1 && data.at(0) == (reply.size() > 2 ? reply.at(2) : '\0'));
    else
        check(data == QByteArrayLiteral("untouched"));

    QByteArray value(1, char(selector));
    inject(reply);
    pod.writeRegisters(0x50, selector, 1, value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    Harness &h = harness();
    const quint8 selector = data[0];
    const QByteArray reply = QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1))
                                     .left(ReportSize);

    // One input in eight runs with report sizes of its own: the size byte is
    // the last of the reply, so the reply keeps its first bytes.
    if ((selector & 0x07) == 0x07 && reply.size() >= 2) {
        h.useReportSizes(1 + quint8(reply.at(reply.size() - 2)) % 80,
                         1 + quint8(reply.at(reply.size() - 1)) % 80);
    } else {
        h.useReportSizes(ReportSize, ReportSize);
    }

    // A failed exchange leaves a service unresponsive until it is reopened, as
    // the poll loop would.
    for (AbstractComService *service : {static_cast<AbstractComService *>(h.host.get()),
                                        static_cast<AbstractComService *>(h.pod.get())}) {
        if (!service->isResponsive()) {
            service->close();
            check(service->open());
        }
    }
    runHostCommands(*h.host, reply, selector);
    runPodCommands(*h.pod, reply, selector);
    SimBoard::instance().clearLog();
    QCoreApplication::processEvents();
    return 0;
}
