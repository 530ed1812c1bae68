#include "appfixture.h"
#include "device/transport/hostcomservice.h"
#include "fasthidservice.h"
#include "signalrecorder.h"
#include "simboard.h"
#include "ui/devicemodel.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

const QString Green = QStringLiteral("background: #e6ffcc");
const QString Red = QStringLiteral("background: #ffb3b3");

} // namespace

// The whole application, built as main builds it, over the simulated board.
class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void attachedBoardTurnsTheStatusBarGreen();
    void boardPulledOutMidExchangeTurnsItRed();
    void closingTheWindowClosesTheBoard();
};

// Only the poll loop's open reaches the status bar here: with "Auto Poll" off
// before the event loop first runs, no poll tick reads the chip.
void TestApplication::attachedBoardTurnsTheStatusBarGreen()
{
    AppFixture app;
    app.model->autoPollAction()->setChecked(false);
    auto *probe = app.child<QLabel>("labelProbeConnectionStatus");
    QTRY_COMPARE(probe->text(), QStringLiteral("USB Device: VID:0x04D8 PID:0x0A1F"));
    QCOMPARE(probe->styleSheet(), Green);
    QCOMPARE(app.child<QLabel>("labelDeviceConnectionStatus")->styleSheet(), QString());
}

// The failing read is the only exchange after the open's scan: "Auto Poll"
// is off before the event loop first runs.
void TestApplication::boardPulledOutMidExchangeTurnsItRed()
{
    AppFixture app;
    app.model->autoPollAction()->setChecked(false);
    SignalRecorder recorder(app.service);
    QVERIFY(app.waitForOpen());
    auto *probe = app.child<QLabel>("labelProbeConnectionStatus");
    auto *device = app.child<QLabel>("labelDeviceConnectionStatus");
    QTRY_COMPARE(probe->styleSheet(), Green);

    // A register read, as a page makes it, during which the board goes away.
    SimBoard::instance().detachAfterNextWrite();
    QVERIFY(app.service->tryLock());
    QByteArray data;
    QVERIFY(!app.service->readRegisters(0x50, 0x01, 1, data));
    app.service->unlock();

    QTRY_COMPARE(probe->text(), QStringLiteral("Disconnected"));
    QCOMPARE(probe->styleSheet(), Red);
    QTRY_COMPARE(recorder.events.size(), 4);
    QCOMPARE(recorder.events.mid(1), (QStringList{"device 1 Device unresponsive. Disconnecting!!",
                                                  "probe 1 Disconnected", "device 1 "}));
    QTRY_COMPARE(device->styleSheet(), Red);
    QCOMPARE(device->text(), QString());
    QVERIFY(!app.service->isOpen());
}

// Destroying the window, as main's return does, stops the poll loop and
// closes the board.
void TestApplication::closingTheWindowClosesTheBoard()
{
    auto app = std::make_unique<AppFixture>();
    QVERIFY(app->waitForOpen());
    QCOMPARE(SimBoard::instance().openHandles(), 1);
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 1);

    app->window.close();
    app.reset();
    QCOMPARE(SimBoard::instance().openHandles(), 0);
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
