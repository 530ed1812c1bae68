#include "app/quitsignalhandler.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

// A signal handler may only write to a descriptor; the event loop reads the
// other end and quits from there.
int signalSockets[2] = {-1, -1};
struct sigaction previousTerm;
struct sigaction previousInt;

void writeSignalByte(int)
{
    const char byte = 1;
    const ssize_t written = ::write(signalSockets[0], &byte, sizeof byte);
    (void)written; // a full socket already holds a pending quit
}

} // namespace
#endif

void QuitSignalHandler::catchSignals()
{
#ifdef Q_OS_UNIX
    if (signalSockets[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0) {
        signalSockets[0] = signalSockets[1] = -1;
        return;
    }
    // Non-blocking, so that a burst of signals filling the socket cannot stall
    // the handler on the thread that would drain it.
    ::fcntl(signalSockets[0], F_SETFL, ::fcntl(signalSockets[0], F_GETFL) | O_NONBLOCK);

    struct sigaction action = {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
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

QuitSignalHandler::~QuitSignalHandler()
{
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    delete m_notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
#endif
}

void QuitSignalHandler::handleSignalByte()
{
#ifdef Q_OS_UNIX
    char byte = 0;
    const ssize_t received = ::read(signalSockets[1], &byte, sizeof byte);
    (void)received;
#endif
    QCoreApplication::quit();
}
