// Preloaded (LD_PRELOAD) into the application under test by tst_smoke: raises
// a signal from inside a call that the program makes at a known point, so
// that the test needs no timing to hit that point. Each call it wraps goes on
// to the real one.
//
// DMRX318_RAISE lists "point=signal" pairs, separated by commas; each point
// raises its signal once, the first time it is reached:
// - start: setlocale(LC_ALL, ""), which QCoreApplication's constructor calls
//   on Unix, inside `QApplication app(argc, argv)` in main. Nothing in the
//   program makes that call before main.
// - window-teardown: the start of QMainWindow's destructor, before the
//   window's children, the device model with the poll loop and the board
//   among them, are deleted.
// - application-teardown: the start of QApplication's destructor, the last
//   thing main does.
// DMRX318_RAISE_LOG names a file to which each raise appends a line
// "<signal> at <point>" just before the signal is raised, so that the test
// knows the point was reached also when the signal kills the program.

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

namespace {

enum Point { Start, WindowTeardown, ApplicationTeardown, PointCount };
const char *const pointNames[PointCount] = {"start", "window-teardown", "application-teardown"};
std::atomic<bool> raised[PointCount] = {};

// The signal that DMRX318_RAISE gives for the point, or 0.
int signalFor(Point point)
{
    const char *list = std::getenv("DMRX318_RAISE");
    if (!list)
        return 0;
    const std::string name = std::string(pointNames[point]) + '=';
    for (const char *entry = list; *entry;) {
        const char *end = std::strchr(entry, ',');
        const size_t length = end ? size_t(end - entry) : std::strlen(entry);
        if (length > name.size() && std::strncmp(entry, name.c_str(), name.size()) == 0)
            return std::atoi(entry + name.size());
        if (!end)
            break;
        entry = end + 1;
    }
    return 0;
}

void raiseAt(Point point)
{
    if (raised[point].exchange(true))
        return;
    const int signalNumber = signalFor(point);
    if (signalNumber <= 0)
        return;
    if (const char *log = std::getenv("DMRX318_RAISE_LOG")) {
        const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const std::string line = std::to_string(signalNumber) + " at " + pointNames[point] + '\n';
            const ssize_t written = ::write(fd, line.data(), line.size());
            (void)written;
            ::close(fd);
        }
    }
    std::raise(signalNumber);
}

template <typename Function>
Function next(const char *symbol)
{
    void *address = ::dlsym(RTLD_NEXT, symbol);
    if (!address)
        std::abort(); // the program would silently skip the real call
    return reinterpret_cast<Function>(address);
}

} // namespace

extern "C" {

char *setlocale(int category, const char *locale) __THROW
{
    using Function = char *(*)(int, const char *);
    static const Function real = next<Function>("setlocale");
    if (category == LC_ALL && locale && !*locale)
        raiseAt(Start);
    return real(category, locale);
}

// QMainWindow::~QMainWindow(), the base-object destructor that MainWindow's
// destructor calls.
void _ZN11QMainWindowD2Ev(void *self)
{
    using Function = void (*)(void *);
    static const Function real = next<Function>("_ZN11QMainWindowD2Ev");
    raiseAt(WindowTeardown);
    real(self);
}

// QApplication::~QApplication(), the complete-object destructor that main
// calls as it returns.
void _ZN12QApplicationD1Ev(void *self)
{
    using Function = void (*)(void *);
    static const Function real = next<Function>("_ZN12QApplicationD1Ev");
    raiseAt(ApplicationTeardown);
    real(self);
}

} // extern "C"
