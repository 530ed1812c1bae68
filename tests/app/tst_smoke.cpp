#include <QProcess>
#include <QTest>

// The simulated-board application as a user starts it: it keeps running, and
// SIGTERM, like a session's logout, ends it cleanly once the board is closed.
class TestSmoke : public QObject
{
    Q_OBJECT

private slots:
    void runsAndEndsOnTerminate();
};

void TestSmoke::runsAndEndsOnTerminate()
{
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Offscreen, inherited from the test's environment.
    app.start(QStringLiteral(DMRX318_EVAL_SIM), QStringList());
    QVERIFY(app.waitForStarted());
    QVERIFY2(!app.waitForFinished(2000), "the application ended by itself");
    QCOMPARE(app.state(), QProcess::Running);

    app.terminate();
    // One poll period of 3 s at most for the poll loop to see the stop, and
    // the teardown after it.
    QVERIFY2(app.waitForFinished(4000), "the application did not end after SIGTERM");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
}

QTEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
