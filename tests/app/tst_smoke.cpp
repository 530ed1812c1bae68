#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

#include <sys/types.h>

// The simulated-board application as a user starts it: it keeps running, and
// SIGTERM, like a session's logout, or SIGINT, like Ctrl+C, ends it cleanly
// once the board is closed, also while it is still starting.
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

} // namespace

void TestSmoke::runsAndEndsOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("whileStarting");
    // As soon as the program catches the signal, while the window is built.
    QTest::newRow("SIGTERM while starting") << SIGTERM << true;
    QTest::newRow("SIGINT while starting") << SIGINT << true;
    QTest::newRow("SIGTERM once running") << SIGTERM << false;
}

void TestSmoke::runsAndEndsOnSignal()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, whileStarting);

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Offscreen, inherited from the test's environment.
    app.start(QStringLiteral(DMRX318_EVAL_SIM), QStringList());
    QVERIFY(app.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(app.processId(), signalNumber), 30000);
    if (!whileStarting) {
        QVERIFY2(!app.waitForFinished(2000), "the application ended by itself");
        QCOMPARE(app.state(), QProcess::Running);
    }

    QCOMPARE(::kill(pid_t(app.processId()), signalNumber), 0);
    // The stop wakes the poll loop, so this is the start-up still under way
    // and the teardown; the bound only keeps a hang from stalling the suite.
    QVERIFY2(app.waitForFinished(30000), "the application did not end after the signal");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
}

QTEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
