// Script lines per second through ScriptExecutor against the simulated board
// with no latency, beside bare hidapi write/read pairs on the same board, so
// that the executor's own cost per line shows: the time per line less the
// time per bare exchange. Before the board is attached, the time of a pass of
// 20 lines without a board, which skips every line at once.

#include "device/transport/abstractcomservice.h"
#include "device/transport/hidservice.h"
#include "device/transport/hostcomservice.h"
#include "script/scriptexecutor.h"
#include "benchsupport.h"
#include "simboard.h"
#include "ui/devicemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr quint16 VendorId = 0x04D8;
constexpr quint16 ProductId = 0x0A1F;
constexpr int Lines = 20000;
constexpr int Exchanges = 100000;
constexpr int Rounds = 5;
constexpr int NoBoardLines = 20;
constexpr int NoBoardPasses = 2000;

// Counts the executor's output lines on the GUI thread, as the page receives them.
class OutputCounter : public QObject
{
public:
    void count(const QString &text)
    {
        if (text == QLatin1String("R 0x50 (0x01) 0x80"))
            ++lines;
    }

    int lines = 0;
};

// One pass of the script, from the start of the thread to its end. The
// output crosses to the GUI thread queued, as on the Script page; it is
// delivered after the clock has stopped. Zero when a line was skipped or failed.
double scriptLines(const QString &script)
{
    ScriptExecutor executor(script, 0);
    OutputCounter counter;
    QObject::connect(&executor, &ScriptExecutor::outputMessage, &counter, &OutputCounter::count,
                     Qt::QueuedConnection);
    // This thread waits for the pass below outside the event loop: the check
    // of the board before it, an action of this thread, ends here first, so
    // that the lines need not wait for it.
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    executor.start();
    executor.wait();
    const qint64 elapsed = timer.nsecsElapsed();
    QCoreApplication::processEvents();
    return counter.lines == Lines ? perSecond(Lines, elapsed) : 0.0;
}

// The median time of a pass of 20 lines while the poll loop holds the lock
// for want of a board, thread start and end included.
double noBoardPassUs()
{
    QStringList lines;
    for (int i = 0; i < NoBoardLines; ++i)
        lines << QStringLiteral("r 0, 0x50, 1, 0x01");
    const QString script = lines.join(QLatin1Char('\n'));
    std::vector<double> us;
    for (int pass = 0; pass < NoBoardPasses; ++pass) {
        ScriptExecutor executor(script, 0);
        QElapsedTimer timer;
        timer.start();
        executor.start();
        executor.wait();
        us.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    SimBoard &board = SimBoard::instance();
    board.reset();
    board.setIdentifiers(VendorId, ProductId);
    board.detach();

    QWidget window;
    auto *model = new DeviceModel(&window);
    model->setComService(new HostComService(new HIDService(ProductId, VendorId)));
    AbstractComService *service = model->comService();
    // The poll loop holds the lock once it runs without a board.
    if (!waitFor([&board] { return board.openCalls() >= 1; }, 5000)) {
        std::printf("the poll loop did not start\n");
        return 1;
    }
    const double noBoardUs = noBoardPassUs();
    board.attach();
    if (!waitFor([service] { return boardOpen(service); }, 5000)) {
        std::printf("the simulated board did not open\n");
        return 1;
    }

    QStringList lines;
    for (int i = 0; i < Lines; ++i)
        lines << QStringLiteral("r 0, 0x50, 1, 0x01");
    const QString script = lines.join(QLatin1Char('\n'));

    // Alternate the two and keep each one's best round, so that warm-up and
    // the board's growing log weigh on both alike.
    double bare = 0.0;
    double executor = 0.0;
    for (int round = 0; round < Rounds; ++round) {
        board.clearLog();
        bare = std::max(bare, bareExchangeRate(VendorId, ProductId, Exchanges));
        board.clearLog();
        executor = std::max(executor, scriptLines(script));
    }
    if (executor <= 0.0 || bare <= 0.0) {
        std::printf("a script line was skipped or failed\n");
        return 1;
    }

    const double ownCostUs = (1.0 / executor - 1.0 / bare) * 1e6;
    std::printf("no board: a pass of %d lines takes %.1f us in the median\n", NoBoardLines, noBoardUs);
    std::printf("bare hid_write/hid_read_timeout pairs: %.0f per second\n", bare);
    std::printf("script lines through ScriptExecutor: %.0f per second\n", executor);
    std::printf("lines %.0f/s, bare %.0f/s, ratio %.3f, executor's own cost %.2f us per line\n", executor, bare,
                executor / bare, ownCostUs);
    return 0;
}
