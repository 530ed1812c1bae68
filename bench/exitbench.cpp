// The whole teardown of the window, as main builds it, from the close until
// the device is closed. The transport keeps the real poll periods of 1 s and
// 3 s, and the simulated board takes 1 ms per report in every case, as a
// full-speed USB board does, so that whatever the close waits for costs what
// it would at the desk. The cases: no board, and the board attached, each
// closed at a different point of the first second; then the board attached
// with a looping script of 20 lines, closed at points spread over its first
// pass, whose rest runs out before the close ends, and at points spread over
// the pause after that pass, which the close cuts short.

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
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextBrowser>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr quint16 VendorId = 0x04D8;
constexpr quint16 ProductId = 0x0A1F;
constexpr int Runs = 7;
constexpr double TargetMs = 300.0;
constexpr int ScriptLines = 20;
// The latest close into the 1000 ms pause, short of the next pass.
constexpr int LatestPauseCloseMs = 850;

// The moment of the close: once the script's console shows `linesShown`
// lines, and `delayMs` after that.
struct Moment
{
    int linesShown;
    int delayMs;
};

struct Case
{
    const char *name;
    bool attached;
    bool script;
    std::vector<Moment> moments;
};

// A looping run of the script, started as the user starts it, right after a
// poll tick. A line that finds the device lock taken waits for it; by then the
// scan that follows the open and the tick have had their turn with the lock,
// and the next tick comes a second later, after the first pass.
QTextBrowser *startLoopingScript(MainWindow &window, DeviceModel &device)
{
    auto *editor = window.findChild<CodeEditor *>();
    auto *loop = window.findChild<QCheckBox *>(QStringLiteral("m_chkBoxLoop"));
    auto *execute = window.findChild<QPushButton *>(QStringLiteral("m_btnExecuteScript"));
    auto *console = window.findChild<QTextBrowser *>(QStringLiteral("m_textBrowserScriptResults"));
    if (!editor || !loop || !execute || !console)
        return nullptr;
    editor->setPlainText(scriptOfReads(ScriptLines, false));
    loop->setChecked(true);
    if (!waitForTick(device))
        return nullptr;
    execute->click();
    return console;
}

// One run: the window built, brought to the case's state, closed at the
// moment given and destroyed as main's window is. Negative on failure.
double timeTeardown(const Case &c, Moment moment)
{
    SimBoard &board = SimBoard::instance();
    board.reset();
    board.setIdentifiers(VendorId, ProductId);
    board.setLatency(std::chrono::milliseconds(1));
    if (!c.attached)
        board.detach();

    auto *window = new MainWindow(nullptr);
    auto *device = new DeviceModel(window);
    device->addSlave(new Dmrx318Slave(0x50));
    auto *service = new HostComService(new HIDService(ProductId, VendorId));
    device->setComService(service);
    window->setDevice(device);
    window->show();

    bool ready = false;
    if (!c.attached)
        ready = waitFor([&board] { return board.openCalls() >= 1; }, 5000);
    else
        ready = waitFor([service] { return boardOpen(service); }, 5000);
    if (ready && c.script) {
        const QTextBrowser *console = startLoopingScript(*window, *device);
        ready = console && waitFor([console, moment] { return shownLines(*console) >= moment.linesShown; }, 5000);
    }
    if (!ready) {
        std::fprintf(stderr, "the window did not reach the state to close from\n");
        delete window;
        return -1.0;
    }
    runEventsFor(moment.delayMs);

    QElapsedTimer timer;
    timer.start();
    window->close();
    delete window;
    const double elapsedMs = double(timer.nsecsElapsed()) / 1e6;
    if (board.openHandles() != 0) {
        std::fprintf(stderr, "the board was still open after the teardown\n");
        return -1.0;
    }
    return elapsedMs;
}

// Spread over the first second: the Auto Poll timer's period and, without a
// board, the poll loop's first.
std::vector<Moment> pollPeriodMoments()
{
    std::vector<Moment> moments;
    for (int run = 0; run < Runs; ++run)
        moments.push_back({0, (run * 170) % 1000});
    return moments;
}

// From the first line of the pass shown to the last but one.
std::vector<Moment> passMoments()
{
    std::vector<Moment> moments;
    for (int run = 0; run < Runs; ++run)
        moments.push_back({1 + run * (ScriptLines - 2) / (Runs - 1), 0});
    return moments;
}

// From the last line of the pass shown into the pause.
std::vector<Moment> pauseMoments()
{
    std::vector<Moment> moments;
    for (int run = 0; run < Runs; ++run)
        moments.push_back({ScriptLines, run * LatestPauseCloseMs / (Runs - 1)});
    return moments;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const Case cases[] = {
        {"no board", false, false, pollPeriodMoments()},
        {"board attached", true, false, pollPeriodMoments()},
        {"looping script, close in the pass", true, true, passMoments()},
        {"looping script, close in the pause", true, true, pauseMoments()},
    };

    bool met = true;
    std::printf("teardown from the close until the device is closed, board at 1 ms per report, "
                "script of %d lines, %d runs each (target < %.0f ms)\n",
                ScriptLines, Runs, TargetMs);
    for (const Case &c : cases) {
        std::vector<double> ms;
        for (const Moment &moment : c.moments) {
            const double elapsed = timeTeardown(c, moment);
            if (elapsed < 0)
                return 1;
            ms.push_back(elapsed);
        }
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        const double worst = ms.back();
        met = met && worst < TargetMs;
        std::printf("%-36s median %7.1f ms, worst %7.1f ms\n", c.name, median, worst);
    }
    std::printf("%s\n", met ? "every case within the target" : "a case exceeds the target");
    return met ? 0 : 1;
}
