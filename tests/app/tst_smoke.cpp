#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/types.h>

// The simulated-board application as a user starts it: it keeps running, and
// SIGTERM, like a session's logout, or SIGINT, like Ctrl+C, ends it cleanly
// once the board is closed, also while it is still starting and also when
// more signals come while it ends.
//
// The signals at those moments are raised by a small library preloaded into
// the program (raisesignal.cpp) from calls made at them, so that the rows
// hit them on any machine, however fast: at start-up from inside
// QApplication's constructor, where only main's very first call can have
// caught them, and during the teardown from the destructors of the window
// and of the application, the last things main does.
class TestSmoke : public QObject
{
    Q_OBJECT

private slots:
    void runsAndEndsOnSignal_data();
    void runsAndEndsOnSignal();
};

namespace {

// Whether the process has installed a handler for the signal, as its
// /proc status shows it.
bool catchesSignal(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // A /proc file has no size, so it is read whole rather than to its end.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

// The LD_PRELOAD list for the program under test: the AddressSanitizer or
// ThreadSanitizer runtime that this test was loaded with, as the program
// under test of the same build is, must come first (AddressSanitizer refuses
// to run otherwise), then the library that raises the signals.
QByteArray preloadList()
{
    QByteArrayList libraries;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly)) {
        const QByteArrayList lines = maps.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const int slash = line.indexOf('/');
            if (slash < 0)
                continue;
            const QByteArray path = line.mid(slash);
            const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
            const bool runtime = name.startsWith("libasan.so") || name.startsWith("libtsan.so");
            if (runtime && !libraries.contains(path))
                libraries << path;
        }
    }
    libraries << QByteArrayLiteral(DMRX318_RAISE_SIGNAL_PRELOAD);
    const QByteArray inherited = qgetenv("LD_PRELOAD");
    if (!inherited.isEmpty())
        libraries << inherited;
    return libraries.join(':');
}

} // namespace

void TestSmoke::runsAndEndsOnSignal_data()
{
    // What the preloaded library raises, as its DMRX318_RAISE list.
    QTest::addColumn<QByteArray>("raise");
    // What the lines it logs must be: every point was reached.
    QTest::addColumn<QByteArrayList>("raised");
    // The signal the test sends once the program catches it, or 0.
    QTest::addColumn<int>("signalNumber");
    // Whether the test first waits to see the program keep running.
    QTest::addColumn<bool>("onceRunning");

    // Without main's first call, QApplication's constructor would be killed.
    QTest::newRow("SIGTERM while QApplication is built")
        << QByteArray("start=15") << QByteArrayList{"15 at start"} << 0 << false;
    QTest::newRow("SIGINT while QApplication is built")
        << QByteArray("start=2") << QByteArrayList{"2 at start"} << 0 << false;
    QTest::newRow("SIGTERM once running") << QByteArray() << QByteArrayList() << SIGTERM << true;
    // The first quits the loop; the next ones come while the window, the
    // poll loop and the board go, and while the application goes.
    QTest::newRow("SIGTERM, then SIGTERM and SIGINT during the teardown")
        << QByteArray("window-teardown=15,application-teardown=2")
        << QByteArrayList{"15 at window-teardown", "2 at application-teardown"} << SIGTERM << false;
}

void TestSmoke::runsAndEndsOnSignal()
{
    QFETCH(QByteArray, raise);
    QFETCH(QByteArrayList, raised);
    QFETCH(int, signalNumber);
    QFETCH(bool, onceRunning);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("raised.log"));

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Offscreen, inherited from the test's environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!raise.isEmpty()) {
        environment.insert(QStringLiteral("LD_PRELOAD"), QString::fromLocal8Bit(preloadList()));
        environment.insert(QStringLiteral("DMRX318_RAISE"), QString::fromLatin1(raise));
        environment.insert(QStringLiteral("DMRX318_RAISE_LOG"), log);
    }
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(DMRX318_EVAL_SIM), QStringList());
    QVERIFY(app.waitForStarted());
    if (signalNumber != 0) {
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(app.processId(), signalNumber), 30000);
        if (onceRunning) {
            QVERIFY2(!app.waitForFinished(2000), "the application ended by itself");
            QCOMPARE(app.state(), QProcess::Running);
        }
        QCOMPARE(::kill(pid_t(app.processId()), signalNumber), 0);
    }

    // The stop wakes the poll loop, so this is the start-up still under way
    // and the teardown; the bound only keeps a hang from stalling the suite.
    QVERIFY2(app.waitForFinished(30000), "the application did not end after the signal");
    QVERIFY2(app.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("the application was killed by signal %1").arg(app.exitCode())));
    QCOMPARE(app.exitCode(), 0);
    // And the signals came where they should.
    QFile raisedLog(log);
    QByteArrayList lines;
    if (raisedLog.open(QIODevice::ReadOnly))
        lines = raisedLog.readAll().split('\n');
    lines.removeAll(QByteArray());
    QCOMPARE(lines, raised);
}

QTEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
