/*
 * Drives the register page of the device model against the simulated board and checks the exact
 * reports written to it, the device lock, the table's cells and the status bar. PageFixture builds
 * the model the way main does and finds the "Register Map" page, its child widgets and the
 * register table. The tests call updateWidget by hand as the timer tick, or click the page's
 * buttons, and then compare the simulator's written-report log with reports built by readReport
 * and writeReport. LockHolder and ScriptExecutor put the device lock on other threads to show that
 * the page backs off while the lock is held. Each action is then expected to leave the lock free.
 */
#include "device/registers/dmrx318slave.h"
#include "device/registers/i2cregister.h"
#include "device/transport/hostcomservice.h"
#include "devicefixture.h"
#include "reportbytes.h"
#include "script/scriptexecutor.h"
#include "simboard.h"
#include "ui/devicemodel.h"
#include "ui/registerwidget.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <future>
#include <memory>
#include <thread>

namespace {

// Hex-cell backgrounds: White for a value that matches the device, PaleYellow for one edited in
// the table but not yet written or read back.
const QColor White(255, 255, 255);
const QColor PaleYellow(255, 255, 204);
// Status-bar label styles: red for "No Device" or a disconnected probe, green for a connected
// device.
const QString RedStyle = QStringLiteral("background: #ffb3b3");
const QString GreenStyle = QStringLiteral("background: #e6ffcc");
// Column of the hex value in the first of a register's two table rows.
constexpr int HexColumn = 2;

// The 65 bytes of a one-register read or write as the board receives them:
// report identifier 0, then the command report.
QByteArray readReport(int slave, int reg)
{
    // Byte 1 carries the command (0x61 here, 0x60 in writeReport), byte 6 the slave, byte 8 a
    // count of 1 and byte 11 the register; every other byte stays zero.
    QByteArray report(65, '\0');
    report[1] = char(0x61);
    report[6] = char(slave);
    report[8] = 1;
    report[11] = char(reg);
    return report;
}

QByteArray writeReport(int slave, int reg, int value)
{
    // Laid out like readReport, plus the value in byte 15; only the low eight bits of value are
    // kept by the char cast.
    QByteArray report(65, '\0');
    report[1] = char(0x60);
    report[6] = char(slave);
    report[8] = 1;
    report[11] = char(reg);
    report[15] = char(value);
    return report;
}

// Each device check sends this after its read of register 0x01, as the expected logs below show;
// it is compared byte for byte.
QByteArray versionReport()
{
    return QByteArray(65, '\0');
}

// Reports the simulator has received since its log was last cleared, in the order they were sent.
QList<QByteArray> wire()
{
    return SimBoard::instance().writtenReports();
}

// Far beyond any wait below: a line that waits this long fails the test.
constexpr int HourMs = 60 * 60 * 1000;
// Bound on each qWaitFor poll below; when it runs out, the QVERIFY2 checks after cleanup fail the
// test instead of it hanging.
constexpr int RunTimeoutMs = 30000;

// Holds the device lock on a thread of its own, as a script line does, until
// released. Handed over through the standard library, whose ordering the
// thread sanitizer sees.
class LockHolder
{
public:
    // Blocks until the thread has tried the lock, so isLocked() is settled when the constructor
    // returns. tryLock and unlock both run on the held thread.
    explicit LockHolder(AbstractComService *service)
    {
        std::promise<bool> taken;
        std::future<bool> locked = taken.get_future();
        std::future<void> released = m_release.get_future();
        // The promise and the future move into the thread; if tryLock fails the thread ends at
        // once and never waits.
        m_thread = std::thread([service, taken = std::move(taken), released = std::move(released)]() mutable {
            const bool got = service->tryLock();
            taken.set_value(got);
            if (!got)
                return;
            released.wait();
            service->unlock();
        });
        // Waits for the thread's set_value, which comes right after its tryLock.
        m_locked = locked.get();
    }
    ~LockHolder() { release(); }

    bool isLocked() const { return m_locked; }
    // Safe to call twice: after the first join the thread is no longer joinable, so the
    // destructor's call returns before set_value, which would fail on a second call.
    void release()
    {
        if (!m_thread.joinable())
            return;
        m_release.set_value();
        m_thread.join();
    }

private:
    // Its future waits in the thread; release() joins before the members are destroyed, so the
    // promise outlives the wait.
    std::promise<void> m_release;
    bool m_locked = false;
    std::thread m_thread;
};

// The device model as main builds it, with its status bar and its pages; the
// register page is the one named "Register Map".
struct PageFixture
{
    // Sets the slave address before looking up the page, so the page is read while the slave
    // already has that address.
    explicit PageFixture(DeviceFixture::Board board, quint16 slaveAddress = 0x50)
        : device(board)
    {
        device.slave->m_address = slaveAddress;
        statusBar = device.model->statusBarWidget();
        for (QWidget *tab : device.model->tabs()) {
            if (tab->objectName() == QLatin1String("Register Map"))
                page = qobject_cast<RegisterWidget *>(tab);
        }
        // qFatal ends the whole test run, not just this test.
        if (!page)
            qFatal("no Register Map page");
        tableModel = page->findChild<QTableView *>(QStringLiteral("tblRegisterMap"))->model();
    }

    // Looks a child of the page up by object name; like the page lookup, a missing widget ends the
    // run.
    template <typename T>
    T *child(const char *name) const
    {
        T *widget = page->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    QLabel *deviceLabel() const
    {
        return statusBar->findChild<QLabel *>(QStringLiteral("labelDeviceConnectionStatus"));
    }
    QLabel *probeLabel() const
    {
        return statusBar->findChild<QLabel *>(QStringLiteral("labelProbeConnectionStatus"));
    }
    I2CRegister *reg(const QString &name) const { return device.slave->registerByName(name); }
    // Each register takes two table rows, in m_registers order: the register at index 3 fills rows
    // 6 and 7, with the hex cell in row 6 and row 7 selected for single-register actions.
    int rowOf(const QString &name, int rowInRegister) const
    {
        return 2 * device.slave->m_registers.indexOf(reg(name)) + rowInRegister;
    }
    // Checked against White and PaleYellow to tell whether the model still marks the register as
    // edited.
    QColor hexBackground(const QString &name) const
    {
        return tableModel->data(tableModel->index(rowOf(name, 0), HexColumn), Qt::BackgroundRole).value<QColor>();
    }
    // Edits the hex cell as a user would; the result is the model's setData result, and the tests
    // assert it is true.
    bool editHex(const QString &name, const QString &text) const
    {
        return tableModel->setData(tableModel->index(rowOf(name, 0), HexColumn), text, Qt::EditRole);
    }
    // Selects the register's second row, which the single read and write buttons act on.
    void selectRegister(const QString &name) const
    {
        child<QTableView>("tblRegisterMap")->selectRow(rowOf(name, 1));
    }
    // Succeeds only when no other holder has the lock; it unlocks at once, so the probe leaves the
    // lock as it found it.
    bool lockIsFree() const
    {
        if (!device.service->tryLock())
            return false;
        device.service->unlock();
        return true;
    }

    DeviceFixture device;
    QWidget *statusBar = nullptr;
    RegisterWidget *page = nullptr;
    QAbstractItemModel *tableModel = nullptr;
};

} // namespace

// Each slot builds its own PageFixture or DeviceFixture, so no test depends on another's page.
class TestRegisterWidget : public QObject
{
    Q_OBJECT

private slots:
    void newPage();
    void deviceCheckConnected_data();
    void deviceCheckConnected();
    void noBoardSendsNothing();
    void deviceCheckSilentWhileTheLockIsBusy();
    void waitingLineTakesNoPartOfAnAction_data();
    void waitingLineTakesNoPartOfAnAction();
    void registerPollReadsAllAndClearsMarks();
    void writeAllWritesEachThenReadsIt();
    void writeRegisterReadsBack_data();
    void writeRegisterReadsBack();
    void readRegister();
    void unknownRegisterNameTouchesNothing();
    void addressBoxRedirectsAccesses_data();
    void addressBoxRedirectsAccesses();
    void uncheckingDevicePollStopsTheCheck();
    void boardPulledDuringWriteAll();
    void emptyRegisterList();
    void noSlaveNoPage();
};

// The fixture's slave is at 0x52 while the box starts with only 0x50.
void TestRegisterWidget::newPage()
{
    // The box shows 0x50 whatever the slave's address; the slave keeps its own.
    PageFixture f(DeviceFixture::Attached, 0x52);
    QVERIFY(f.device.waitForOpen());

    auto *box = f.child<QComboBox>("cboI2CAddresses");
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->currentText(), QStringLiteral("0x50"));
    QVERIFY(f.child<QCheckBox>("cbPollDevice")->isChecked());
    QVERIFY(!f.child<QCheckBox>("cbPollReg")->isChecked());
    QCOMPARE(int(f.device.slave->m_address), 0x52);
    QCOMPARE(f.page->parentWidget(), f.device.model);
    QVERIFY(wire().isEmpty());

    // The first tick shows the slave's address as a new item.
    SimBoard::instance().setChipAddress(0x52);
    // With the chip answering at 0x52, one tick adds "0x52" as a second item and selects it, and
    // the slave keeps 0x52.
    f.page->updateWidget();
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(1), QStringLiteral("0x52"));
    QCOMPARE(box->currentText(), QStringLiteral("0x52"));
    QCOMPARE(int(f.device.slave->m_address), 0x52);
    // One tick is a read of register 0x01 at the slave's address, then the version report.
    QCOMPARE(wire(), QList<QByteArray>({readReport(0x52, 0x01), versionReport()}));
}

void TestRegisterWidget::deviceCheckConnected_data()
{
    QTest::addColumn<int>("productId");

    // Any PRODUCT_ID value gives CONNECTED: the tick reads register 0x01 and stores it but does
    // not compare it.
    QTest::newRow("PRODUCT_ID 0x80") << 0x80;
    QTest::newRow("PRODUCT_ID not compared") << 0x42;
}

void TestRegisterWidget::deviceCheckConnected()
{
    QFETCH(int, productId);

    PageFixture f(DeviceFixture::Attached);
    QVERIFY(f.device.waitForOpen());
    SimBoard &sim = SimBoard::instance();
    sim.setFirmwareVersion(1, 2, 3);
    sim.setRegister(0x01, quint8(productId));
    QSignalSpy spy(f.page, &RegisterWidget::deviceStatus);

    // One tick emits deviceStatus once, with the firmware version from the simulator in its text.
    f.page->updateWidget();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<AbstractComService::STATUS>(), AbstractComService::CONNECTED);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Device Connected v1.2.3"));
    QCOMPARE(wire(), QList<QByteArray>({readReport(0x50, 0x01), versionReport()}));
    QCOMPARE(int(f.reg(QStringLiteral("PRODUCT_ID"))->m_value), productId);
    QVERIFY(f.lockIsFree());

    // Queued to the status bar's right-hand label.
    QTRY_COMPARE(f.deviceLabel()->text(), QStringLiteral("Device Connected v1.2.3"));
    QCOMPARE(f.deviceLabel()->styleSheet(), GreenStyle);
}

void TestRegisterWidget::noBoardSendsNothing()
{
    PageFixture f(DeviceFixture::Detached);
    QSignalSpy spy(f.page, &RegisterWidget::deviceStatus);
    const quint16 controlBefore = f.reg(QStringLiteral("CONTROL"))->m_value;
    QVERIFY(f.editHex(QStringLiteral("CONTROL"), QStringLiteral("21")));

    // None of the four buttons sends anything without a board, yet the table edit stays in the
    // model and stays marked.
    f.selectRegister(QStringLiteral("CONTROL"));
    for (const char *button : {"btnReadRegister", "btnWriteRegister", "btnReadAllRegisters", "btnWriteAllRegisters"})
        f.child<QPushButton>(button)->click();
    QVERIFY(wire().isEmpty());
    QCOMPARE(int(f.reg(QStringLiteral("CONTROL"))->m_value), 0x21);
    QVERIFY(f.reg(QStringLiteral("CONTROL"))->m_modified);
    QVERIFY(controlBefore != 0x21);

    // Turns register polling on, so the two ticks would read registers if the board were there.
    f.child<QCheckBox>("cbPollReg")->click();
    f.page->updateWidget();
    f.page->updateWidget();
    QVERIFY(wire().isEmpty());
    // Each tick emits DISCONNECTED once, polling or not.
    QCOMPARE(spy.size(), 2);
    for (const QList<QVariant> &emission : qAsConst(spy)) {
        QCOMPARE(emission.at(0).value<AbstractComService::STATUS>(), AbstractComService::DISCONNECTED);
        QCOMPARE(emission.at(1).toString(), QStringLiteral("No Device"));
    }
    QTRY_COMPARE(f.deviceLabel()->text(), QStringLiteral("No Device"));
    QCOMPARE(f.deviceLabel()->styleSheet(), RedStyle);
}

// With the board open, a busy lock means a script line or the poll thread is
// at work, not that the device is gone: the tick says nothing.
void TestRegisterWidget::deviceCheckSilentWhileTheLockIsBusy()
{
    PageFixture f(DeviceFixture::Attached);
    QVERIFY(f.device.waitForOpen());
    SimBoard::instance().clearLog();
    QSignalSpy spy(f.page, &RegisterWidget::deviceStatus);

    // The lock is held on another thread for the tick; without that, tryLock on the GUI thread
    // would not be refused.
    LockHolder holder(f.device.service);
    QVERIFY(holder.isLocked());
    f.page->updateWidget();
    QCOMPARE(spy.size(), 0);
    QVERIFY(wire().isEmpty());

    holder.release();
    // No firmware version was set here, so the text reports v1.0.0.
    f.page->updateWidget();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Device Connected v1.0.0"));
    QCOMPARE(wire(), QList<QByteArray>({readReport(0x50, 0x01), versionReport()}));
}

void TestRegisterWidget::waitingLineTakesNoPartOfAnAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<QByteArray>>("actionWire");

    QList<QByteArray> readAll;
    for (int address = 0x01; address <= 0x0C; ++address)
        readAll << readReport(0x50, address);
    // Register addresses 0x01 to 0x0C, in the order the table lists them.
    QTest::newRow("Read All Registers reads all twelve") << "read all" << readAll;
    QTest::newRow("the device check asks the version too")
        << "device check" << QList<QByteArray>({readReport(0x50, 0x01), versionReport()});
}

// A script line waits for the lock that a step of the GUI thread held. The
// action's later steps, each taking the lock anew, come before the line: it
// gets the lock once the action has returned to the event loop.
void TestRegisterWidget::waitingLineTakesNoPartOfAnAction()
{
    // The script line's reports must come after all of the action's reports, never between them.
    QFETCH(QString, action);
    QFETCH(QList<QByteArray>, actionWire);

    PageFixture f(DeviceFixture::Attached);
    QVERIFY(f.device.waitForOpen());
    SimBoard::instance().setRegister(0x03, 0x5A);
    SimBoard::instance().clearLog();
    QSignalSpy status(f.page, &RegisterWidget::deviceStatus);
    AbstractComService *service = f.device.service;

    // The test holds the lock first, so the line started next has to wait for it.
    QVERIFY(service->tryLock());
    auto executor = std::make_unique<ScriptExecutor>(QStringLiteral("r 0 0x50 1 0x03"), 0);
    // An hour-long lock wait keeps the line waiting instead of timing out while the test runs.
    executor->setLockWait(HourMs);
    QStringList output;
    bool completed = false;
    connect(executor.get(), &ScriptExecutor::outputMessage, this, [&output](const QString &text) { output << text; },
            Qt::QueuedConnection);
    connect(executor.get(), &ScriptExecutor::completed, this, [&completed] { completed = true; },
            Qt::QueuedConnection);
    executor->start();
    // True only when the line is seen waiting; a line that finished without waiting makes this
    // false.
    const bool waiting = QTest::qWaitFor([&] { return service->lockWaiters() == 1 || executor->isFinished(); },
                                         RunTimeoutMs)
                         && service->lockWaiters() == 1;
    // Unlocking and then running the action with no event-loop turn in between lets the action's
    // steps take the lock before the waiting line does.
    service->unlock();
    if (action == QLatin1String("read all"))
        f.child<QPushButton>("btnReadAllRegisters")->click();
    else
        f.page->updateWidget();
    // Snapshot taken as soon as the synchronous action returns, before the line can send anything.
    const QList<QByteArray> duringAction = wire();

    // qWaitFor runs the event loop, which delivers the queued completed signal.
    const bool finished = QTest::qWaitFor([&] { return completed; }, RunTimeoutMs);
    if (finished)
        executor->wait();
    else
        executor.release(); // still waiting; destroying it would abort the remaining tests
    // Checked only after the executor is joined or released, since a failing QVERIFY returns from
    // the test at once.
    QVERIFY2(waiting, "the line did not wait for the lock");
    QVERIFY2(finished, "the line did not run after the action");
    // Delivers any outputMessage still queued before output is compared.
    QCoreApplication::processEvents();

    QCOMPARE(duringAction, actionWire);
    // The line's single read of 0x03 at 0x50 comes after the whole action.
    QCOMPARE(wire(), actionWire + QList<QByteArray>{readReport(0x50, 0x03)});
    QCOMPARE(output, QStringList{"R 0x50 (0x03) 0x5A"});
    if (action == QLatin1String("device check")) {
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("Device Connected v1.0.0"));
    }
}

// With device polling off and register polling on, each tick reads all twelve registers and
// nothing else, and overwrites local edits.
void TestRegisterWidget::registerPollReadsAllAndClearsMarks()
{
    PageFixture f(DeviceFixture::Attached);
    QVERIFY(f.device.waitForOpen());
    SimBoard &sim = SimBoard::instance();
    // Each register holds 0x10 plus its address, so CONTROL at 0x02 holds 0x12.
    for (int address = 0x01; address <= 0x0C; ++address)
        sim.setRegister(quint8(address), quint8(0x10 + address));
    QVERIFY(f.editHex(QStringLiteral("CONTROL"), QStringLiteral("FF")));
    QVERIFY(f.editHex(QStringLiteral("TIMER2"), QStringLiteral("03")));
    QCOMPARE(f.hexBackground(QStringLiteral("CONTROL")), PaleYellow);

    // Device polling starts checked and register polling unchecked, so these clicks leave only
    // register polling on.
    f.child<QCheckBox>("cbPollDevice")->click();
    f.child<QCheckBox>("cbPollReg")->click();
    QList<QByteArray> expected;
    for (int address = 0x01; address <= 0x0C; ++address)
        expected << readReport(0x50, address);

    // Two ticks, each sending the same twelve reads, show that the poll repeats on every tick.
    for (int tick = 0; tick < 2; ++tick) {
        sim.clearLog();
        f.page->updateWidget();
        QCOMPARE(wire(), expected);
    }
    for (const I2CRegister *reg : qAsConst(f.device.slave->m_registers)) {
        QCOMPARE(int(reg->m_value), sim.registerValue(quint8(reg->m_address)));
        QVERIFY2(!reg->m_modified, qPrintable(reg->m_name));
    }
    QCOMPARE(f.hexBackground(QStringLiteral("CONTROL")), White);
    // The cell now shows the chip's 0x12 instead of the edited FF.
    QCOMPARE(f.tableModel->data(f.tableModel->index(f.rowOf(QStringLiteral("CONTROL"), 0), HexColumn)).toString(),
             QStringLiteral("12"));
    QVERIFY(f.lockIsFree());
}

void TestRegisterWidget::writeAllWritesEachThenReadsIt()
{
    PageFixture f(DeviceFixture::Attached);
    QVERIFY(f.device.waitForOpen());
    // Values edited before the click are the ones written.
    QVERIFY(f.editHex(QStringLiteral("CONTROL"), QStringLiteral("21")));
    QVERIFY(f.editHex(QStringLiteral("PRODUCT_ID"), QStringLiteral("7F")));

    QList<QByteArray> expected;
    // Built from the edited values, in table order: a write and then a read-back for each
    // register.
    for (const I2CRegister *reg : qAsConst(f.device.slave->m_registers))
        expected << writeReport(0x50, reg->m_address, reg->m_value) << readReport(0x50, reg->m_address);
    // Twelve registers, each with a write and a read.
    QCOMPARE(expected.size(), 24);
    // PRODUCT_ID at 0x01 comes first and is written with the edited 0x7F.
    QCOMPARE(expected.first(), writeReport(0x50, 0x01, 0x7F));

    f.child<QPushButton>("btnWriteAllRegisters")->click();
    QCOMPARE(wire(), expected);

    SimBoard &sim = SimBoard::instance();
    QCOMPARE(sim.registerValue(0x02), 0x21);
    for (const I2CRegister *reg : qAsConst(f.device.slave->m_registers)) {
        QCOMPARE(int(reg->m_value), sim.registerValue(quint8(reg->m_address)));
        QVERIFY2(!reg->m_modified, qPrintable(reg->m_name));
    }
    // The read-only product identifier shows what the chip holds.
    QCOMPARE(int(f.reg(QStringLiteral("PRODUCT_ID"))->m_value), 0x80);
    QVERIFY(f.lockIsFree());
}

void TestRegisterWidget::writeRegisterReadsBack_data()
{
    QTest::addColumn<bool>("boardRefusesWrite");
    QTest::addColumn<int>("chipValue");

    // When the board refuses the write, the chip keeps 0x00, and the read-back still replaces the
    // edited 0x21 and clears the mark.
    QTest::newRow("write accepted") << false << 0x21;
    QTest::newRow("write refused, read-back still runs") << true << 0x00;
}

void TestRegisterWidget::writeRegisterReadsBack()
{
    QFETCH(bool, boardRefusesWrite);
    QFETCH(int, chipValue);

    PageFixture f(DeviceFixture::Attached);
    QVERIFY(f.device.waitForOpen());
    SimBoard &sim = SimBoard::instance();
    QVERIFY(f.editHex(QStringLiteral("CONTROL"), QStringLiteral("21")));
    QCOMPARE(f.hexBackground(QStringLiteral("CONTROL")), PaleYellow);
    f.selectRegister(QStringLiteral("CONTROL"));
    // The injected reply stands in for the simulator's own reply to the next command, here the
    // write.
    if (boardRefusesWrite)
        sim.injectNextReply(bytes({0x60, 0x01}));

    f.child<QPushButton>("btnWriteRegister")->click();
    // The write goes out first and then a read of the same register, in both cases.
    QCOMPARE(wire(), QList<QByteArray>({writeReport(0x50, 0x02, 0x21), readReport(0x50, 0x02)}));
    QCOMPARE(sim.registerValue(0x02), chipValue);
    QCOMPARE(int(f.reg(QStringLiteral("CONTROL"))->m_value), chipValue);
    QVERIFY(!f.reg(QStringLiteral("CONTROL"))->m_modified);
    QCOMPARE(f.hexBackground(QStringLiteral("CONTROL")), White);
    QVERIFY(f.lockIsFree());
}

void TestRegisterWidget::readRegister()
{
    PageFixture f(DeviceFixture::Attached);
    QVERIFY(f.device.waitForOpen());
    SimBoard &sim = SimBoard::instance();
    // TIMER sits at register 0x0A on the chip.
    sim.setRegister(0x0A, 0x06);
    QVERIFY(f.editHex(QStringLiteral("TIMER"), QStringLiteral("01")));
    f.selectRegister(QStringLiteral("TIMER"));

    f.child<QPushButton>("btnReadRegister")->click();
    // A single read sends exactly one report and replaces the edited 0x01 with the chip's 0x06.
    QCOMPARE(wire(), QList<QByteArray>({readReport(0x50, 0x0A)}));
    QCOMPARE(int(f.reg(QStringLiteral("TIMER"))->m_value), 0x06);
    QVERIFY(!f.reg(QStringLiteral("TIMER"))->m_modified);

    // A read the board refuses keeps the value and the mark.
    QVERIFY(f.editHex(QStringLiteral("TIMER"), QStringLiteral("01")));
    sim.clearLog();
    sim.injectNextReply(bytes({0x61, 0x01, 0x00, 0x00, 0x07}));
    f.child<QPushButton>("btnReadRegister")->click();
    QCOMPARE(wire(), QList<QByteArray>({readReport(0x50, 0x0A)}));
    QCOMPARE(int(f.reg(QStringLiteral("TIMER"))->m_value), 0x01);
    QVERIFY(f.reg(QStringLiteral("TIMER"))->m_modified);
    QCOMPARE(f.hexBackground(QStringLiteral("TIMER")), PaleYellow);
    QVERIFY(f.lockIsFree());
}

void TestRegisterWidget::unknownRegisterNameTouchesNothing()
{
    PageFixture f(DeviceFixture::Attached);
    QVERIFY(f.device.waitForOpen());

    // Register names match only in their exact case, so "control" is refused although "CONTROL"
    // exists; neither call sends anything or keeps the lock.
    QVERIFY(!f.page->readFromDevice(QStringLiteral("control")));
    QVERIFY(!f.page->writeToDevice(QStringLiteral("NO_SUCH_REGISTER")));
    QVERIFY(wire().isEmpty());
    QVERIFY(f.lockIsFree());
}

void TestRegisterWidget::addressBoxRedirectsAccesses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("shown");

    // The text is read as hex with or without 0x; the value is not checked against the seven-bit
    // range, and only the low 16 bits are kept, so 0x10000 becomes 0x00.
    QTest::newRow("52") << "52" << 0x52 << "0x52";
    QTest::newRow("0x52") << "0x52" << 0x52 << "0x52";
    QTest::newRow("FF, no range check") << "FF" << 0xFF << "0xFF";
    QTest::newRow("10000 keeps the low 16 bits") << "10000" << 0x00 << "0x00";
}

void TestRegisterWidget::addressBoxRedirectsAccesses()
{
    QFETCH(QString, text);
    QFETCH(int, address);
    QFETCH(QString, shown);

    PageFixture f(DeviceFixture::Attached);
    QVERIFY(f.device.waitForOpen());
    SimBoard &sim = SimBoard::instance();
    sim.setChipAddress(address);

    QLineEdit *edit = f.child<QComboBox>("cboI2CAddresses")->lineEdit();
    // Typing the address and pressing Return changes the slave's address without sending anything.
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(int(f.device.slave->m_address), address);
    QVERIFY(wire().isEmpty());

    // The next tick shows the entered address in the box and uses it for the device check.
    f.page->updateWidget();
    auto *box = f.child<QComboBox>("cboI2CAddresses");
    QCOMPARE(box->currentText(), shown);
    QVERIFY(box->findText(shown) >= 0);
    QCOMPARE(wire(), QList<QByteArray>({readReport(address, 0x01), versionReport()}));

    sim.clearLog();
    f.selectRegister(QStringLiteral("MASK"));
    f.child<QPushButton>("btnWriteRegister")->click();
    f.child<QPushButton>("btnReadAllRegisters")->click();
    const QList<QByteArray> reports = wire();
    // The MASK write and its read-back make 2 reports, and reading all twelve registers makes 12.
    QCOMPARE(reports.size(), 14);
    QCOMPARE(reports.at(0), writeReport(address, 0x04, f.reg(QStringLiteral("MASK"))->m_value));
    // Byte 6 is cast through quint8, so 0xFF compares as 255 and not as a negative char.
    for (const QByteArray &report : reports)
        QCOMPARE(int(quint8(report.at(6))), address);
}

void TestRegisterWidget::uncheckingDevicePollStopsTheCheck()
{
    PageFixture f(DeviceFixture::Attached);
    QVERIFY(f.device.waitForOpen());
    QSignalSpy spy(f.page, &RegisterWidget::deviceStatus);

    // Unchecking device polling silences the tick completely: no signal and no report.
    f.child<QCheckBox>("cbPollDevice")->click();
    f.page->updateWidget();
    QCOMPARE(spy.size(), 0);
    QVERIFY(wire().isEmpty());

    // Checking it again brings the check back on the next tick.
    f.child<QCheckBox>("cbPollDevice")->click();
    f.page->updateWidget();
    QCOMPARE(spy.size(), 1);
}

void TestRegisterWidget::boardPulledDuringWriteAll()
{
    PageFixture f(DeviceFixture::Attached);
    QVERIFY(f.device.waitForOpen());
    SimBoard &sim = SimBoard::instance();
    // Registers hold 0x30 plus their address; reading them all first makes the table match the
    // chip before the write.
    for (int address = 0x01; address <= 0x0C; ++address)
        sim.setRegister(quint8(address), quint8(0x30 + address));
    f.child<QPushButton>("btnReadAllRegisters")->click();
    QStringList shownBefore;
    for (int row = 0; row < f.tableModel->rowCount(); row += 2)
        shownBefore << f.tableModel->data(f.tableModel->index(row, HexColumn)).toString();
    QCOMPARE(shownBefore.first(), QStringLiteral("31"));

    sim.clearLog();
    // The board goes away after the first write of the write-all.
    sim.detachAfterNextWrite();
    f.child<QPushButton>("btnWriteAllRegisters")->click();

    const QList<QByteArray> reports = wire();
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.first(), writeReport(0x50, 0x01, 0x31));
    QStringList shownAfter;
    for (int row = 0; row < f.tableModel->rowCount(); row += 2)
        shownAfter << f.tableModel->data(f.tableModel->index(row, HexColumn)).toString();
    // Writing all changes none of the shown values, since nothing could be read back after the
    // board left.
    QCOMPARE(shownAfter, shownBefore);

    // The probe and device labels are updated through the event loop, hence QTRY.
    QTRY_COMPARE(f.probeLabel()->styleSheet(), RedStyle);
    QCOMPARE(f.probeLabel()->text(), QStringLiteral("Disconnected"));
    QTRY_COMPARE(f.deviceLabel()->styleSheet(), RedStyle);

    // Once the board is closed, each tick reports "No Device" and sends nothing.
    QTRY_VERIFY(!f.device.service->isOpen());
    // The log is cleared once the service is closed, so the tick below is the only thing it can
    // show.
    sim.clearLog();
    QSignalSpy spy(f.page, &RegisterWidget::deviceStatus);
    f.page->updateWidget();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("No Device"));
    QVERIFY(wire().isEmpty());
    QTRY_COMPARE(f.deviceLabel()->text(), QStringLiteral("No Device"));
}

void TestRegisterWidget::emptyRegisterList()
{
    // A page built straight on an empty register list, outside any device model.
    DeviceFixture device(DeviceFixture::Attached);
    QVERIFY(device.waitForOpen());
    QList<I2CRegister *> empty;
    RegisterWidget page(&empty, nullptr);
    auto *table = page.findChild<QTableView *>(QStringLiteral("tblRegisterMap"));
    // An empty register list gives a table with no rows.
    QCOMPARE(table->model()->rowCount(), 0);

    page.findChild<QPushButton *>(QStringLiteral("btnReadAllRegisters"))->click();
    page.findChild<QPushButton *>(QStringLiteral("btnWriteAllRegisters"))->click();
    // With no rows there is nothing to read or write, and nothing is selected for the single read.
    page.findChild<QPushButton *>(QStringLiteral("btnReadRegister"))->click();
    QVERIFY(wire().isEmpty());
}

void TestRegisterWidget::noSlaveNoPage()
{
    QWidget window;
    // A model built with no slave has no register page; the window is the model's parent and
    // deletes it.
    auto *model = new DeviceModel(&window);
    for (QWidget *tab : model->tabs())
        QVERIFY(!qobject_cast<RegisterWidget *>(tab));
}

// QTEST_MAIN starts a QApplication, which the widgets under test need.
QTEST_MAIN(TestRegisterWidget)
#include "tst_registerwidget.moc"
