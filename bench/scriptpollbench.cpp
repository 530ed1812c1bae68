// A looping script in the whole window, as main builds it, with "Auto Poll" on
// as the window starts, over the simulated board at 1 ms per report, as a
// full-speed USB board answers. The tick holds the device lock for its
// exchanges on the GUI thread; a script line that meets it must wait its turn
// rather than be lost. Each run starts the script at another moment of the
// tick's period, and the lines run are set against the lines asked for.

#include "app/mainwindow.h"
#include "device/registers/dmrx318slave.h"
#include "device/transport/hidservice.h"
#include "device/transport/hostcomservice.h"
#include "script/codeeditor.h"
#include "simboard.h"
#include "ui/devicemodel.h"
#include "windowbenchsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr quint16 VendorId = 0x04D8;
constexpr quint16 ProductId = 0x0A1F;
constexpr int ScriptLines = 10;
constexpr int DefaultPasses = 5;
// Starts spread over the last tenth of the tick's period, where a pass meets
// the next tick; and one right after a tick.
constexpr int FirstStartMs = 900;
constexpr int StartStepMs = 10;
constexpr int Starts = 11;

struct Page
{
    CodeEditor *editor;
    QCheckBox *loop;
    QSpinBox *passes;
    QPushButton *execute;
    QTextBrowser *console;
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

// One looping run of `passes` passes, started as the user starts it;
// the lines it showed, or -1 when it did not end.
int linesRun(const Page &page, int passes)
{
    page.execute->click();
    const int passMs = 1000 + 100 * ScriptLines;
    if (!waitFor([&page] { return page.execute->text() == QStringLiteral("Execute"); }, passes * passMs + 5000))
        return -1;
    QCoreApplication::processEvents();
    return shownLines(*page.console);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultPasses;

    SimBoard &board = SimBoard::instance();
    board.reset();
    board.setIdentifiers(VendorId, ProductId);
    board.setLatency(std::chrono::milliseconds(1));

    MainWindow window(nullptr);
    auto *device = new DeviceModel(&window);
    device->addSlave(new Dmrx318Slave(0x50));
    auto *service = new HostComService(new HIDService(ProductId, VendorId));
    device->setComService(service);
    window.setDevice(device);
    window.show();

    const Page page{window.findChild<CodeEditor *>(),
                    window.findChild<QCheckBox *>(QStringLiteral("m_chkBoxLoop")),
                    window.findChild<QSpinBox *>(QStringLiteral("m_spinBoxLoopCounter")),
                    window.findChild<QPushButton *>(QStringLiteral("m_btnExecuteScript")),
                    window.findChild<QTextBrowser *>(QStringLiteral("m_textBrowserScriptResults"))};
    if (!page.editor || !page.loop || !page.passes || !page.execute || !page.console) {
        std::fprintf(stderr, "the Script page is not in the window\n");
        return 1;
    }
    if (!waitFor([service] { return boardOpen(service); }, 10000)) {
        std::fprintf(stderr, "the simulated board did not open\n");
        return 1;
    }
    page.editor->setPlainText(scriptOfReads(ScriptLines, true));
    page.loop->setChecked(true);
    page.passes->setValue(passes);

    const int asked = passes * ScriptLines;
    int totalRun = 0;
    std::printf("looping script of %d reads, %d passes, Auto Poll on, board at 1 ms per report\n",
                ScriptLines, passes);
    for (int start = 0; start < Starts; ++start) {
        const int delayMs = FirstStartMs + start * StartStepMs;
        if (!waitAfterTick(*device, delayMs)) {
            std::fprintf(stderr, "no poll tick came\n");
            return 1;
        }
        const int run = linesRun(page, passes);
        if (run < 0) {
            std::fprintf(stderr, "the run did not end\n");
            return 1;
        }
        totalRun += run;
        std::printf("start %4d ms after a tick: %3d of %3d lines run\n", delayMs, run, asked);
    }
    const int totalAsked = Starts * asked;
    std::printf("in all: %d of %d lines run, %d lost\n", totalRun, totalAsked, totalAsked - totalRun);
    return totalRun == totalAsked ? 0 : 1;
}
