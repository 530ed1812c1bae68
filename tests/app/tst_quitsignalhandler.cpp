#include "app/quitsignalhandler.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

// SIGTERM and SIGINT end the event loop as "Exit" does, also when they come
// before the loop runs, and never kill the process, also when they come
// after the loop, while main tears the window down.
//
// The handlers, their socket and a signal already kept in it belong to the
// whole process, so each row runs its case in a child process of its own,
// this binary started again with the case's name, which sets up all that the
// case needs itself. The case prints why it failed and exits 1; a signal
// that is not caught kills it.
class TestQuitSignalHandler : public QObject
{
    Q_OBJECT

private slots:
    void caseInItsOwnProcess_data();
    void caseInItsOwnProcess();
};

namespace {

const char caseOption[] = "--case";

// The event loop's exit code; 1 when nothing quit it within the watchdog's
// time, so that a lost signal fails instead of hanging the test.
int runEventLoop()
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(30000);
    return QApplication::exec();
}

int fail(const char *why)
{
    std::fprintf(stderr, "%s\n", why);
    return 1;
}

// The process's open descriptors.
std::set<int> openDescriptors()
{
    std::set<int> descriptors;
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own)
                descriptors.insert(std::atoi(entry->d_name));
        }
        ::closedir(dir);
    }
    return descriptors;
}

// The descriptors that catchSignals() opens.
std::set<int> catchSignalsAndGetItsSockets()
{
    const std::set<int> before = openDescriptors();
    QuitSignalHandler::catchSignals();
    std::set<int> added;
    for (int fd : openDescriptors()) {
        if (!before.count(fd))
            added.insert(fd);
    }
    return added;
}

// A signal raised before the application object exists, as a logout can
// come while main still builds the window, quits the loop once it runs.
int signalBeforeTheApplication(int argc, char *argv[])
{
    QuitSignalHandler::catchSignals();
    std::raise(SIGTERM);
    QApplication app(argc, argv);
    QuitSignalHandler handler;
    return runEventLoop() == 0 ? 0 : fail("the loop did not quit on the signal kept before it ran");
}

int signalWhileTheLoopRuns(int argc, char *argv[], int signalNumber)
{
    QApplication app(argc, argv);
    QuitSignalHandler handler;
    QTimer::singleShot(0, &handler, [signalNumber] { std::raise(signalNumber); });
    return runEventLoop() == 0 ? 0 : fail("the loop did not quit on the signal");
}

// Two signals in quick succession: the first quits the loop, the next ones
// come during the teardown, once the handler object is gone and while the
// application goes, as in main.
int moreSignalsDuringTheTeardown(int argc, char *argv[])
{
    QuitSignalHandler::catchSignals();
    {
        QApplication app(argc, argv);
        {
            QuitSignalHandler handler;
            QTimer::singleShot(0, &handler, [] { std::raise(SIGTERM); });
            if (runEventLoop() != 0)
                return fail("the loop did not quit on the signal");
        }
        std::raise(SIGTERM);
        std::raise(SIGINT);
    }
    std::raise(SIGTERM);
    return 0;
}

// Once the socket is full, the handler's write fails with EAGAIN; the code
// that each signal interrupts keeps its errno all the same. (ThreadSanitizer
// puts errno back around every handler itself, so only the other builds can
// see a handler that does not.)
int errnoKeptWhenTheSocketIsFull()
{
    const std::set<int> sockets = catchSignalsAndGetItsSockets();
    if (sockets.size() != 2)
        return fail("catchSignals() did not open a socket pair");
    // Far more than a socket's buffer holds in one-byte writes.
    for (int i = 0; i < 100000; ++i) {
        errno = EDOM;
        std::raise(SIGTERM);
        if (errno != EDOM) {
            std::fprintf(stderr, "after signal %d, errno is \"%s\"\n", i + 1, std::strerror(errno));
            return 1;
        }
    }
    // One end can take no more: the handler's direction is full.
    const char byte = 0;
    bool full = false;
    for (int fd : sockets)
        full = full || (::send(fd, &byte, 1, MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    return full ? 0 : fail("the signals did not fill the socket");
}

// A program started from here does not inherit the socket pair.
int socketsCloseOnExec()
{
    const std::set<int> sockets = catchSignalsAndGetItsSockets();
    if (sockets.size() != 2)
        return fail("catchSignals() did not open a socket pair");
    for (int fd : sockets) {
        if (!(::fcntl(fd, F_GETFD) & FD_CLOEXEC)) {
            std::fprintf(stderr, "descriptor %d is not close-on-exec\n", fd);
            return 1;
        }
    }
    return 0;
}

// Runs the case named, or returns -1 for an unknown name.
int runCase(const QByteArray &name, int argc, char *argv[])
{
    if (name == "signal before the application")
        return signalBeforeTheApplication(argc, argv);
    if (name == "SIGTERM while the loop runs")
        return signalWhileTheLoopRuns(argc, argv, SIGTERM);
    if (name == "SIGINT while the loop runs")
        return signalWhileTheLoopRuns(argc, argv, SIGINT);
    if (name == "more signals during the teardown")
        return moreSignalsDuringTheTeardown(argc, argv);
    if (name == "errno kept when the socket is full")
        return errnoKeptWhenTheSocketIsFull();
    if (name == "sockets close-on-exec")
        return socketsCloseOnExec();
    return -1;
}

} // namespace

void TestQuitSignalHandler::caseInItsOwnProcess_data()
{
    QTest::addColumn<QByteArray>("name");
    for (const char *name : {"signal before the application", "SIGTERM while the loop runs",
                             "SIGINT while the loop runs", "more signals during the teardown",
                             "errno kept when the socket is full", "sockets close-on-exec"})
        QTest::newRow(name) << QByteArray(name);
}

void TestQuitSignalHandler::caseInItsOwnProcess()
{
    QFETCH(QByteArray, name);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(caseOption), QString::fromLatin1(name)});
    QVERIFY(child.waitForStarted());
    // Only a bound on a hang: the case's own watchdog ends a lost quit.
    QVERIFY2(child.waitForFinished(60000), "the case did not end");
    QVERIFY2(child.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("the case was killed by signal %1").arg(child.exitCode())));
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], caseOption) == 0) {
        int caseArgc = 1;
        const int result = runCase(argv[2], caseArgc, argv);
        return result < 0 ? fail("no such case") : result;
    }
    QApplication app(argc, argv);
    TestQuitSignalHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quitsignalhandler.moc"
