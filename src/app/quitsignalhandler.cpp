#include "app/quitsignalhandler.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

// A signal handler may only write to a descriptor; the event loop reads the
// other end and quits from there. Both stay open until the process ends, as
// the handler does: a descriptor closed under it could be reused by anything.
int signalSockets[2] = {-1, -1};

void writeSignalByte(int)
{
    // The write fails with EAGAIN once the socket is full; the code that the
    // signal interrupted must not see that in its errno.
    const int savedErrno = errno;
    const char byte = 1;
    const ssize_t written = ::write(signalSockets[0], &byte, sizeof byte);
    (void)written; // a full socket already holds a pending quit
    errno = savedErrno;
}

bool makeSignalSockets()
{
#if defined(SOCK_CLOEXEC) && defined(SOCK_NONBLOCK)
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) == 0;
#else
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0)
        return false;
    for (int fd : signalSockets) {
        ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
#endif
}

} // namespace
#endif

void QuitSignalHandler::catchSignals()
{
#ifdef Q_OS_UNIX
    if (signalSockets[0] >= 0)
        return;
    // Close-on-exec, so that a program started from here does not inherit
    // them. Non-blocking, so that a burst of signals filling the socket cannot
    // stall the handler on the thread that would drain it.
    if (!makeSignalSockets()) {
        signalSockets[0] = signalSockets[1] = -1;
        return;
    }

    struct sigaction action = {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
#endif
}

QuitSignalHandler::QuitSignalHandler(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    catchSignals();
    if (signalSockets[1] < 0)
        return;
    // A byte written before now is already waiting: the notifier reports it
    // as soon as the event loop runs.
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalHandler::handleSignalByte);
#endif
}

// The handlers and the sockets stay: a signal from now on, during the
// teardown for one, leaves a byte that nothing reads, and does no harm.
QuitSignalHandler::~QuitSignalHandler() = default;

void QuitSignalHandler::handleSignalByte()
{
#ifdef Q_OS_UNIX
    char byte = 0;
    const ssize_t received = ::read(signalSockets[1], &byte, sizeof byte);
    (void)received;
#endif
    QCoreApplication::quit();
}
