// A looping script in the whole window, as main builds it, with "Auto Poll" on
// as the window starts, over the simulated board at 1 ms per report, as a
// full-speed USB board answers, and at 20 ms, as a slow one does. The tick
// holds the device lock for its exchanges on the GUI thread, and "Read All
// Registers" is clicked every 700 ms; a script line that meets them must wait
// its turn rather than be lost, and must not cut them. Each run starts the
// script at another moment of the tick's period. Counted: the lines run,
// shown as failed and lost against the lines asked for; the GUI thread's
// lock attempts that failed; the ticks that showed "No Device" or no
// firmware version; and the clicks of "Read All Registers" that read only
// some of the twelve registers, or none.
//
// Usage: scriptpollbench [passes [latency-ms ...]]   (5 passes, 1 and 20 ms)

#include "app/mainwindow.h"
#include "device/registers/dmrx318slave.h"
#include "device/transport/hidservice.h"
#include "device/transport/hostcomservice.h"
#include "script/codeeditor.h"
#include "simboard.h"
#include "ui/devicemodel.h"
#include "ui/registerwidget.h"
#include "windowbenchsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr quint16 VendorId = 0x04D8;
constexpr quint16 ProductId = 0x0A1F;
constexpr int ScriptLines = 10;
constexpr int DefaultPasses = 5;
constexpr int Registers = 12;
constexpr int ReadAllPeriodMs = 700;
// Starts spread over the last tenth of the tick's period, where a pass meets
// the next tick; and one right after a tick.
constexpr int FirstStartMs = 900;
constexpr int StartStepMs = 10;
constexpr int Starts = 11;

// The HID transport, counting the GUI thread's attempts at the device lock
// that fail.
class CountingHIDService : public HIDService
{
public:
    CountingHIDService()
        : HIDService(ProductId, VendorId)
    {
    }

    bool tryLock() override
    {
        const bool locked = HIDService::tryLock();
        if (!locked && QThread::currentThread() == QCoreApplication::instance()->thread())
            ++failedOnGui;
        return locked;
    }

    std::atomic<int> failedOnGui{0};
};

struct Page
{
    CodeEditor *editor;
    QCheckBox *loop;
    QSpinBox *passes;
    QPushButton *execute;
    QTextBrowser *console;
    QPushButton *readAll;
};

struct Counts
{
    int asked = 0;
    int run = 0;
    int failed = 0;
    int guiLockFailures = 0;
    int ticks = 0;
    int noDevice = 0;
    int noVersion = 0;
    int clicks = 0;
    int clicksPartial = 0;
    int clicksNone = 0;

    void add(const Counts &other)
    {
        asked += other.asked;
        run += other.run;
        failed += other.failed;
        guiLockFailures += other.guiLockFailures;
        ticks += other.ticks;
        noDevice += other.noDevice;
        noVersion += other.noVersion;
        clicks += other.clicks;
        clicksPartial += other.clicksPartial;
        clicksNone += other.clicksNone;
    }
};

// Waits for the end of a tick's exchanges, then for `delayMs` more, with the
// event loop running as it does for the user; false when no tick comes.
bool waitAfterTick(DeviceModel &device, int delayMs)
{
    if (!waitForTick(device))
        return false;
    runEventsFor(delayMs);
    return true;
}

// The console's lines that show a result, and those that show a failure.
void countLines(const QTextBrowser &console, int &run, int &failed)
{
    const QStringList lines = console.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    failed = int(std::count_if(lines.begin(), lines.end(),
                               [](const QString &line) { return line.endsWith(QLatin1String("Failed")); }));
    run = lines.size() - failed;
}

// One looping run of `passes` passes, started as the user starts it, with
// "Read All Registers" clicked meanwhile; false when it did not end.
bool measureRun(const Page &page, CountingHIDService &transport, int passes, int latencyMs, Counts &counts)
{
    QTimer clicker;
    clicker.setInterval(ReadAllPeriodMs);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        const int failedBefore = transport.failedOnGui;
        page.readAll->click();
        const int failed = transport.failedOnGui - failedBefore;
        ++counts.clicks;
        counts.clicksNone += failed >= Registers ? 1 : 0;
        counts.clicksPartial += failed > 0 && failed < Registers ? 1 : 0;
    });
    const int failedBefore = transport.failedOnGui;
    page.execute->click();
    clicker.start();
    // A line waits up to a second for the lock.
    const int passMs = 1000 + ScriptLines * (1000 + 2 * latencyMs);
    const bool ended = waitFor([&page] { return page.execute->text() == QStringLiteral("Execute"); },
                               passes * passMs + 5000);
    clicker.stop();
    QCoreApplication::processEvents();
    int run = 0;
    int failed = 0;
    countLines(*page.console, run, failed);
    counts.asked += passes * ScriptLines;
    counts.run += run;
    counts.failed += failed;
    counts.guiLockFailures += transport.failedOnGui - failedBefore;
    return ended;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultPasses;
    std::vector<int> latencies;
    for (int i = 2; i < argc; ++i)
        latencies.push_back(std::max(0, std::atoi(argv[i])));
    if (latencies.empty())
        latencies = {1, 20};

    SimBoard &board = SimBoard::instance();
    board.reset();
    board.setIdentifiers(VendorId, ProductId);
    board.setLatency(std::chrono::milliseconds(latencies.front()));

    MainWindow window(nullptr);
    auto *device = new DeviceModel(&window);
    device->addSlave(new Dmrx318Slave(0x50));
    auto *transport = new CountingHIDService;
    auto *service = new HostComService(transport);
    device->setComService(service);
    window.setDevice(device);
    window.show();

    const Page page{window.findChild<CodeEditor *>(),
                    window.findChild<QCheckBox *>(QStringLiteral("m_chkBoxLoop")),
                    window.findChild<QSpinBox *>(QStringLiteral("m_spinBoxLoopCounter")),
                    window.findChild<QPushButton *>(QStringLiteral("m_btnExecuteScript")),
                    window.findChild<QTextBrowser *>(QStringLiteral("m_textBrowserScriptResults")),
                    window.findChild<QPushButton *>(QStringLiteral("btnReadAllRegisters"))};
    auto *registerPage = window.findChild<RegisterWidget *>();
    if (!page.editor || !page.loop || !page.passes || !page.execute || !page.console || !page.readAll
        || !registerPage) {
        std::fprintf(stderr, "the Script or Register Map page is not in the window\n");
        return 1;
    }
    if (!waitFor([service] { return boardOpen(service); }, 10000)) {
        std::fprintf(stderr, "the simulated board did not open\n");
        return 1;
    }
    page.editor->setPlainText(scriptOfReads(ScriptLines, true));
    page.loop->setChecked(true);
    page.passes->setValue(passes);

    Counts *current = nullptr;
    QObject::connect(device->pollTimer(), &QTimer::timeout, [&current] {
        if (current)
            ++current->ticks;
    });
    QObject::connect(registerPage, &RegisterWidget::deviceStatus,
                     [&current](AbstractComService::STATUS, const QString &text) {
                         if (!current)
                             return;
                         current->noDevice += text == QLatin1String("No Device") ? 1 : 0;
                         current->noVersion += text == QLatin1String("Device Connected ") ? 1 : 0;
                     });

    int lost = 0;
    for (const int latencyMs : latencies) {
        board.setLatency(std::chrono::milliseconds(latencyMs));
        std::printf("looping script of %d reads, %d passes, Auto Poll on, Read All every %d ms, "
                    "board at %d ms per report\n",
                    ScriptLines, passes, ReadAllPeriodMs, latencyMs);
        Counts all;
        for (int start = 0; start < Starts; ++start) {
            const int delayMs = FirstStartMs + start * StartStepMs;
            if (!waitAfterTick(*device, delayMs)) {
                std::fprintf(stderr, "no poll tick came\n");
                return 1;
            }
            Counts counts;
            current = &counts;
            const bool ended = measureRun(page, *transport, passes, latencyMs, counts);
            current = nullptr;
            if (!ended) {
                std::fprintf(stderr, "the run did not end\n");
                return 1;
            }
            std::printf("start %4d ms after a tick: %3d of %3d lines run, %2d failed; GUI lock attempts failed "
                        "%3d; ticks %2d, \"No Device\" %2d, no version %2d; Read All %2d, partial %2d, none %2d\n",
                        delayMs, counts.run, counts.asked, counts.failed, counts.guiLockFailures, counts.ticks,
                        counts.noDevice, counts.noVersion, counts.clicks, counts.clicksPartial, counts.clicksNone);
            all.add(counts);
        }
        const int lostHere = all.asked - all.run - all.failed;
        lost += lostHere;
        std::printf("in all at %d ms: %d of %d lines run, %d shown as failed, %d lost; GUI lock attempts failed "
                    "%d; ticks %d, \"No Device\" %d, no version %d; Read All %d, partial %d, none %d\n\n",
                    latencyMs, all.run, all.asked, all.failed, lostHere, all.guiLockFailures, all.ticks,
                    all.noDevice, all.noVersion, all.clicks, all.clicksPartial, all.clicksNone);
    }
    return lost == 0 ? 0 : 1;
}
