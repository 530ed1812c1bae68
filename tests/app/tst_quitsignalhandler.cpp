#include "app/quitsignalhandler.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <csignal>

// SIGTERM and SIGINT end the event loop as "Exit" does, also when they come
// before the loop runs: this binary raises SIGTERM before its application
// object exists, as a logout can while main still builds the window.
class TestQuitSignalHandler : public QObject
{
    Q_OBJECT

private slots:
    void signalBeforeTheApplicationQuitsTheLoopOnceItRuns();
    void signalWhileTheLoopRunsQuitsIt_data();
    void signalWhileTheLoopRunsQuitsIt();
};

namespace {

// The event loop's exit code; 1 when nothing quit it within the watchdog's
// time, so that a lost signal fails instead of hanging the test.
int runEventLoop()
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(60000);
    return QApplication::exec();
}

} // namespace

void TestQuitSignalHandler::signalBeforeTheApplicationQuitsTheLoopOnceItRuns()
{
    QuitSignalHandler handler;
    QCOMPARE(runEventLoop(), 0);
}

void TestQuitSignalHandler::signalWhileTheLoopRunsQuitsIt_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestQuitSignalHandler::signalWhileTheLoopRunsQuitsIt()
{
    QFETCH(int, signalNumber);
    QuitSignalHandler handler;
    QTimer::singleShot(0, this, [signalNumber] { std::raise(signalNumber); });
    QCOMPARE(runEventLoop(), 0);
}

int main(int argc, char *argv[])
{
    QuitSignalHandler::catchSignals();
    std::raise(SIGTERM);
    QApplication app(argc, argv);
    TestQuitSignalHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quitsignalhandler.moc"
