// The whole teardown of the window, as main builds it, over the simulated
// board with the real poll periods of 1 s and 3 s: from the close until the
// device is closed. Three cases: no board, the board attached, and the board
// attached with a looping script. The close comes at a different point of the
// poll period and of the script's pause in every run.

#include "app/mainwindow.h"
#include "benchsupport.h"
#include "device/registers/dmrx318slave.h"
#include "device/transport/hidservice.h"
#include "device/transport/hostcomservice.h"
#include "script/codeeditor.h"
#include "simboard.h"
#include "ui/devicemodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextBrowser>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr quint16 VendorId = 0x04D8;
constexpr quint16 ProductId = 0x0A1F;
constexpr int Runs = 7;
constexpr double TargetMs = 300.0;

enum class Case { NoBoard, Attached, LoopingScript };

void runEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A looping run of a one-line script, started as the user starts it; true
// once its first pass has written its line.
bool startLoopingScript(MainWindow &window)
{
    auto *editor = window.findChild<CodeEditor *>();
    auto *loop = window.findChild<QCheckBox *>(QStringLiteral("m_chkBoxLoop"));
    auto *execute = window.findChild<QPushButton *>(QStringLiteral("m_btnExecuteScript"));
    auto *console = window.findChild<QTextBrowser *>(QStringLiteral("m_textBrowserScriptResults"));
    if (!editor || !loop || !execute || !console)
        return false;
    editor->setPlainText(QStringLiteral("r 0, 0x50, 1, 0x01"));
    loop->setChecked(true);
    execute->click();
    return waitFor([console] { return !console->toPlainText().isEmpty(); }, 5000);
}

// One run: the window built, brought to the case's state, left for `delayMs`,
// then closed and destroyed as main's window is. Negative on failure.
double timeTeardown(Case which, int delayMs)
{
    SimBoard &board = SimBoard::instance();
    board.reset();
    board.setIdentifiers(VendorId, ProductId);
    if (which == Case::NoBoard)
        board.detach();

    auto *window = new MainWindow(nullptr);
    auto *device = new DeviceModel(window);
    device->addSlave(new Dmrx318Slave(0x50));
    auto *service = new HostComService(new HIDService(ProductId, VendorId));
    device->setComService(service);
    window->setDevice(device);
    window->show();

    bool ready = false;
    if (which == Case::NoBoard)
        ready = waitFor([&board] { return board.openCalls() >= 1; }, 5000);
    else
        ready = waitFor([service] { return boardOpen(service); }, 5000);
    if (ready && which == Case::LoopingScript)
        ready = startLoopingScript(*window);
    if (!ready) {
        std::fprintf(stderr, "the window did not reach the state to close from\n");
        delete window;
        return -1.0;
    }
    runEventsFor(delayMs);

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

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const struct {
        Case which;
        const char *name;
    } cases[] = {
        {Case::NoBoard, "no board"},
        {Case::Attached, "board attached"},
        {Case::LoopingScript, "board attached, looping script"},
    };

    bool met = true;
    std::printf("teardown from the close until the device is closed, %d runs each (target < %.0f ms)\n",
                Runs, TargetMs);
    for (const auto &c : cases) {
        std::vector<double> ms;
        for (int run = 0; run < Runs; ++run) {
            // Spread the closes over the first poll period and the pause.
            const double elapsed = timeTeardown(c.which, (run * 170) % 1000);
            if (elapsed < 0)
                return 1;
            ms.push_back(elapsed);
        }
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        const double worst = ms.back();
        met = met && worst < TargetMs;
        std::printf("%-32s median %7.1f ms, worst %7.1f ms\n", c.name, median, worst);
    }
    std::printf("%s\n", met ? "every case within the target" : "a case exceeds the target");
    return met ? 0 : 1;
}
