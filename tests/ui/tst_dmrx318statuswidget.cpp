/*
 * Drives the DMRX318 status panel against a simulated board and checks both the I2C reports it
 * writes and what its labels show. start builds a DeviceFixture, attached or detached, and places
 * a fresh panel in the fixture window. Tests then click buttons, call updateWidget or readIntPin,
 * or emit probe notifications, and compare the board's report log with sequences built by the
 * helpers below. The fixture's slave is the register model the panel shares: reads store into it
 * and write-backs take their values from it. That is why tests preset the simulated chip and the
 * model separately.
 */
#include "ui/dmrx318statuswidget.h"

#include "device/registers/dmrx318slave.h"
#include "device/registers/i2cregister.h"
#include "device/transport/hostcomservice.h"
#include "devicefixture.h"
#include "i2creports.h"
#include "reportbytes.h"
#include "simboard.h"
#include "ui/devicemodel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The default slave address. It is the only entry in the address box and the address the panel
// falls back to after a scan finds nothing.
constexpr int Slave = 0x50;
// Three dashes padded to 16 characters. This is the initial text of LOOK4CC and the moisture
// labels; the other status labels start as plain "---".
const QString Dashes16 = QStringLiteral("---             ");
// Compared verbatim, trailing newline included.
const QString Yellow = QStringLiteral(
    "background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffff7f, stop: 1 #ffff7f)\n");

// Labels in the order of STATUS bits 7, 6, 5, 1, 0. For example, 0xA1 (1010 0001) shows 1, 0, 1,
// 0, 1.
const QStringList StatusValues = {
    "m_labelLook4CCValue", "m_labelLook4SbuValue", "m_labelLook4DryValue", "m_labelOvpSbuValue",
    "m_labelOvpCCValue",
};
// MOSSTATUS bits 7–6 are shown together as a two-digit "0b" field, then bits 5 down to 0 one label
// each.
const QStringList MoistureValues = {
    "m_labelFaultValue", "m_labelSbu2FTValue", "m_labelSbu1FTValue", "m_labelSbu2MosValue",
    "m_labelSbu1MosValue", "m_labelCC2MosValue", "m_labelCC1MosValue",
};
// INTERRUPT bits 5 down to 0, highest first; bits 7–6 have no label.
const QStringList InterruptLabels = {
    "m_labelCC2TimerStatus", "m_labelCC1TimerStatus", "m_labelDryChgStatus",
    "m_labelMosChgStatus", "m_labelOvpRecStatus", "m_labelOvpStatus",
};

// The five exchanges of a Read Status with the write-backs carrying these values.
QList<QByteArray> readStatusReports(int status, int moisture, int slave = Slave)
{
    // status and moisture are what the write-backs carry, meaning the values already held in the
    // register model rather than what the chip holds.
    return {
        i2cReadReport(slave, 0x01),
        i2cWriteReport(slave, 0x05, status),
        i2cReadReport(slave, 0x05),
        i2cWriteReport(slave, 0x06, moisture),
        i2cReadReport(slave, 0x06),
    };
}

QList<QByteArray> clearInterruptsReports(int interrupt, int slave = Slave)
{
    // The stored INTERRUPT value is written back and then register 0x03 is read.
    return {i2cWriteReport(slave, 0x03, interrupt), i2cReadReport(slave, 0x03)};
}

QStringList repeated(int count, const QString &text)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << text;
    return list;
}

QList<QByteArray> log()
{
    return SimBoard::instance().writtenReports();
}

} // namespace

class TestDmrx318StatusWidget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void formTexts_data();
    void formTexts();
    void formStyles();
    void addressBoxHoldsOnlyDefault();

    void noBoardChangesNothing();

    void productIdShowsFieldsAndFirstSightOfChip();
    void productIdFailureStillShowsStatus();
    void chipGoneShowsDashes();
    void statusBits_data();
    void statusBits();
    void writeBacksCarryLastStoredValues();
    void readsStoreIntoRegisterModel();

    void interruptColours_data();
    void interruptColours();
    void clearInterruptsClearsOnTheChip();
    void clearInterruptsFailure();

    void pollHook_data();
    void pollHook();

    void scan_data();
    void scan();
    void scanWithoutAnswerAfterBoxLostSelection();
    void laterTicksReadFoundAddress();
    void attachStartsScan_data();
    void attachStartsScan();
    void probeNotifications_data();
    void probeNotifications();

    void addressText_data();
    void addressText();

    void intPinQuery();
    void intPinQueryWithoutChip();

    void isTopWidgetPolledByTimer();

private:
    void start(DeviceFixture::Board board = DeviceFixture::Attached);
    QLabel *label(const QString &name) const;
    QComboBox *addressBox() const;
    void click(const QString &button) const;
    QStringList texts(const QStringList &labels) const;

    // Recreated by every start() and released in cleanup.
    std::unique_ptr<DeviceFixture> m_fixture;
    // Parented to the fixture window, so the fixture owns it.
    Dmrx318StatusWidget *m_panel = nullptr;
};

// The panel remembers across instances whether it has seen the chip: a read
// that the board refuses starts each test from "not seen".
void TestDmrx318StatusWidget::start(DeviceFixture::Board board)
{
    m_fixture = std::make_unique<DeviceFixture>(board);
    SimBoard &sim = SimBoard::instance();
    if (board == DeviceFixture::Attached) {
        QVERIFY(m_fixture->waitForOpen());
        // Deliver the open notification before any panel listens for it.
        QCoreApplication::processEvents();
        // The check below confirms that the refused PRODUCT_ID read took effect before the real
        // panel exists.
        Dmrx318StatusWidget scratch(nullptr);
        sim.injectNextReply(bytes({0x61, 0x01}));
        scratch.readStatus();
        QCOMPARE(scratch.findChild<QLabel *>("m_labelINT_NValue")->text(), QString("no device"));
        // Zeroing the model makes the first write-backs in each test carry 0, which the expected
        // logs rely on.
        for (I2CRegister *reg : m_fixture->slave->m_registers)
            reg->setValue(0);
    }
    m_panel = new Dmrx318StatusWidget(&m_fixture->window);
    // Clearing here hides the scratch panel's traffic, so logs hold only what the test does.
    sim.clearLog();
}

void TestDmrx318StatusWidget::cleanup()
{
    // The panel dies with the fixture window, so the pointer is cleared first rather than left
    // dangling.
    m_panel = nullptr;
    m_fixture.reset();
}

QLabel *TestDmrx318StatusWidget::label(const QString &name) const
{
    auto *widget = m_panel->findChild<QLabel *>(name);
    // A misspelt or missing label name stops the whole run instead of failing with a null
    // dereference.
    if (!widget)
        qFatal("no label %s", qPrintable(name));
    return widget;
}

QComboBox *TestDmrx318StatusWidget::addressBox() const
{
    return m_panel->findChild<QComboBox *>("m_comboI2CAddressVal");
}

void TestDmrx318StatusWidget::click(const QString &button) const
{
    m_panel->findChild<QPushButton *>(button)->click();
}

QStringList TestDmrx318StatusWidget::texts(const QStringList &labels) const
{
    QStringList result;
    for (const QString &name : labels)
        result << label(name)->text();
    return result;
}

void TestDmrx318StatusWidget::formTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    const QList<QPair<QString, QString>> texts = {
        {"groupBox", "Product ID (01h)"},
        {"groupBox_3", "Status (05h)"},
        {"groupBox_4", "Moisture Status (06h)"},
        {"groupBox_5", "Interrupt (03h)"},
        {"m_labelLook4CCText", "LOOK4CC [7]"},
        {"m_labelLook4SbuText", "LOOK4SBU [6]"},
        {"m_labelLook4DryText", "LOOK4DRY [5]"},
        {"m_labelOvpSbuText", "OVP_SBU [1]"},
        {"m_labelOvpCCText", "OVP_CC [0]"},
        {"m_labelLook4CCValue", Dashes16},
        {"m_labelLook4SbuValue", "---"},
        {"m_labelLook4DryValue", "---"},
        {"m_labelOvpSbuValue", "---"},
        {"m_labelOvpCCValue", "---"},
        {"m_labelFaultText", "Fault [7-6]"},
        {"m_labelSbu2FTText", "SBU2_FT [5]"},
        {"m_labelSbu1FTText", "SBU1_FT[4]"},
        {"m_labelSbu2MosText", "SBU2_MOS [3]"},
        {"m_labelSbu1MosText", "SBU1_MOS [2]"},
        {"m_labelCC2MosText", "CC2_MOS [1]"},
        {"m_labelCC1MosText", "CC1_MOS [0]"},
        {"m_labelCC2TimerStatus", "CC2_Timer [5]"},
        {"m_labelCC1TimerStatus", "CC1_Timer [4]"},
        {"m_labelDryChgStatus", "DRY_CHG [3]"},
        {"m_labelMosChgStatus", "MOS_CHG [2]"},
        {"m_labelOvpRecStatus", "OVP_REC [1]"},
        {"m_labelOvpStatus", "OVP [0]"},
        {"m_labelDeviceIDText", "Device_ID [7:4]"},
        {"m_labelDeviceIDValue", "no device"},
        {"m_labelProductIDText", "Product_ID [3:2]"},
        {"m_labelProductIDValue", "---"},
        {"m_labelRevisionIDText", "Revision_ID [1:0]"},
        {"m_labelRevisionIDValue", "---"},
        {"m_labelINT_NText", "INT_N :"},
        {"m_labelINT_NValue", "Inactive"},
        {"m_btnI2CScan", "Scan I2C"},
        {"m_btnClearInterrupts", "Clear Interrupts"},
        {"m_btnReadStatus", "Read Status"},
    };
    for (const auto &entry : texts)
        QTest::newRow(qPrintable(entry.first)) << entry.first << entry.second;
    // Every moisture value label starts with the padded dashes.
    for (const QString &name : MoistureValues)
        QTest::newRow(qPrintable(name)) << name << Dashes16;
}

void TestDmrx318StatusWidget::formTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    start(DeviceFixture::Detached);

    QWidget *widget = m_panel->findChild<QWidget *>(name);
    QVERIFY(widget);
    // Group boxes are checked by title; buttons and labels by their "text" property.
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(box->title(), text);
    else
        QCOMPARE(widget->property("text").toString(), text);
}

void TestDmrx318StatusWidget::formStyles()
{
    start(DeviceFixture::Detached);
    QCOMPARE(m_panel->findChild<QPushButton *>("m_btnClearInterrupts")->styleSheet(), Yellow);
    QCOMPARE(m_panel->findChild<QPushButton *>("m_btnI2CScan")->styleSheet(), Yellow);
    QCOMPARE(m_panel->findChild<QPushButton *>("m_btnReadStatus")->styleSheet(), QString());
    QVERIFY(label("m_labelINT_NText")->font().bold());
    QVERIFY(label("m_labelINT_NValue")->font().bold());
    QCOMPARE(label("m_labelINT_NValue")->styleSheet(), QString());
    // Tabbing from the scan button lands on the address box.
    QCOMPARE(m_panel->findChild<QPushButton *>("m_btnI2CScan")->nextInFocusChain(), addressBox());
}

void TestDmrx318StatusWidget::addressBoxHoldsOnlyDefault()
{
    start(DeviceFixture::Detached);
    QComboBox *box = addressBox();
    QVERIFY(!box->isEditable());
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->itemText(0), QString("0x50"));
    QCOMPARE(box->itemData(0).userType(), int(QMetaType::Int));
    // The item data is the address as an int: 80 is 0x50.
    QCOMPARE(box->itemData(0).toInt(), 80);
    QCOMPARE(box->currentIndex(), 0);
}

void TestDmrx318StatusWidget::noBoardChangesNothing()
{
    start(DeviceFixture::Detached);
    const QStringList all = StatusValues + MoistureValues
        + QStringList{"m_labelDeviceIDValue", "m_labelProductIDValue", "m_labelRevisionIDValue", "m_labelINT_NValue"};
    const QStringList before = texts(all);

    m_panel->updateWidget();
    click("m_btnReadStatus");
    click("m_btnClearInterrupts");
    click("m_btnI2CScan");
    // Even a CONNECTED notification starts no scan while the board is detached.
    emit m_fixture->service->probeStatus(AbstractComService::CONNECTED, QString());

    QVERIFY(log().isEmpty());
    QCOMPARE(texts(all), before);
    for (const QString &name : all + InterruptLabels)
        QCOMPARE(label(name)->styleSheet(), QString());
    QCOMPARE(m_fixture->slave->m_address, quint16(Slave));
}

void TestDmrx318StatusWidget::productIdShowsFieldsAndFirstSightOfChip()
{
    start();
    SimBoard &sim = SimBoard::instance();

    click("m_btnReadStatus");

    // The model is zero, so both write-backs carry 0. The chip's default PRODUCT_ID of 0x80 splits
    // into fields 1000, 00, 00.
    QCOMPARE(log(), readStatusReports(0, 0));
    QCOMPARE(texts({"m_labelDeviceIDValue", "m_labelProductIDValue", "m_labelRevisionIDValue"}),
             QStringList({"0b1000", "0b00", "0b00"}));
    QCOMPARE(label("m_labelDeviceIDValue")->styleSheet(), QString("background: none"));
    QCOMPARE(label("m_labelINT_NValue")->text(), QString("Inactive"));
    QCOMPARE(label("m_labelINT_NValue")->styleSheet(), QString("color: green"));

    // A pending interrupt turns INT_N active; a second read leaves it so.
    sim.setRegister(0x03, 0x01);
    click("m_btnClearInterrupts");
    QCOMPARE(label("m_labelINT_NValue")->text(), QString("Active"));
    // 0x9E = 1001 1110 gives Device_ID 1001, Product_ID 11 and Revision_ID 10.
    sim.setRegister(0x01, 0x9E);
    click("m_btnReadStatus");
    QCOMPARE(label("m_labelINT_NValue")->text(), QString("Active"));
    QCOMPARE(label("m_labelINT_NValue")->styleSheet(), QString("color: red"));
    QCOMPARE(texts({"m_labelDeviceIDValue", "m_labelProductIDValue", "m_labelRevisionIDValue"}),
             QStringList({"0b1001", "0b11", "0b10"}));
}

void TestDmrx318StatusWidget::productIdFailureStillShowsStatus()
{
    start();
    SimBoard &sim = SimBoard::instance();
    click("m_btnReadStatus");
    sim.setRegister(0x05, 0xA1);
    sim.setRegister(0x06, 0x41);
    // The refused reply is consumed by the first exchange of the next read, the PRODUCT_ID read;
    // STATUS and MOSSTATUS are still read and shown.
    sim.injectNextReply(bytes({0x61, 0x01}));

    click("m_btnReadStatus");

    QCOMPARE(label("m_labelDeviceIDValue")->text(), QString("no device"));
    QCOMPARE(label("m_labelDeviceIDValue")->styleSheet(), QString("background: red; font: bold"));
    QCOMPARE(texts({"m_labelProductIDValue", "m_labelRevisionIDValue"}), QStringList({"---", "---"}));
    QCOMPARE(label("m_labelINT_NValue")->text(), QString("no device"));
    QCOMPARE(label("m_labelINT_NValue")->styleSheet(), QString("color: black"));
    QCOMPARE(texts(StatusValues), QStringList({"1", "0", "1", "0", "1"}));
    // 0x41 gives fault 01 and CC1_MOS 1; 0xA1 gives 1, 0, 1, 0, 1 for STATUS.
    QCOMPARE(texts(MoistureValues), QStringList({"0b01", "0", "0", "0", "0", "0", "1"}));

    // Seen again: INT_N comes back as inactive.
    click("m_btnReadStatus");
    QCOMPARE(label("m_labelINT_NValue")->text(), QString("Inactive"));
    QCOMPARE(label("m_labelINT_NValue")->styleSheet(), QString("color: green"));
    QCOMPARE(label("m_labelDeviceIDValue")->styleSheet(), QString("background: none"));
}

void TestDmrx318StatusWidget::chipGoneShowsDashes()
{
    start();
    SimBoard &sim = SimBoard::instance();
    sim.setRegister(0x05, 0x21);
    sim.setRegister(0x06, 0x03);
    click("m_btnReadStatus");
    sim.removeChip();
    sim.clearLog();

    click("m_btnReadStatus");

    // The write-backs still go out, with the values the first read stored.
    QCOMPARE(log(), readStatusReports(0x21, 0x03));
    // After a lost chip the labels show plain "---", not the padded form they start with.
    QCOMPARE(texts(StatusValues), repeated(5, "---"));
    QCOMPARE(texts(MoistureValues), repeated(7, "---"));
    QCOMPARE(label("m_labelDeviceIDValue")->text(), QString("no device"));
    // The status labels keep their style sheets whatever happens.
    for (const QString &name : StatusValues + MoistureValues)
        QCOMPARE(label(name)->styleSheet(), QString());
}

void TestDmrx318StatusWidget::statusBits_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("moisture");
    QTest::addColumn<QStringList>("statusTexts");
    QTest::addColumn<QStringList>("moistureTexts");

    QTest::newRow("STATUS 0xA1, MOSSTATUS 0x41")
        << 0xA1 << 0x41 << QStringList{"1", "0", "1", "0", "1"}
        << QStringList{"0b01", "0", "0", "0", "0", "0", "1"};
    // 0x42 sets bits 6 and 1. 0xBE = 1011 1110 gives fault 10 and ones on bits 5–1.
    QTest::newRow("STATUS 0x42, MOSSTATUS 0xBE")
        << 0x42 << 0xBE << QStringList{"0", "1", "0", "1", "0"}
        << QStringList{"0b10", "1", "1", "1", "1", "1", "0"};
    // Bits 4–2 of STATUS have no label and are ignored; MOSSTATUS 0xC0 is fault 11 alone.
    QTest::newRow("reserved STATUS bits only, MOSSTATUS fault 3")
        << 0x1C << 0xC0 << QStringList{"0", "0", "0", "0", "0"}
        << QStringList{"0b11", "0", "0", "0", "0", "0", "0"};
    // 0x14 sets bits 4 and 2, which are SBU1_FT and SBU1_MOS.
    QTest::newRow("MOSSTATUS one bit each")
        << 0xE3 << 0x14 << QStringList{"1", "1", "1", "1", "1"}
        << QStringList{"0b00", "0", "1", "0", "1", "0", "0"};
}

void TestDmrx318StatusWidget::statusBits()
{
    QFETCH(int, status);
    QFETCH(int, moisture);
    QFETCH(QStringList, statusTexts);
    QFETCH(QStringList, moistureTexts);
    start();
    SimBoard::instance().setRegister(0x05, quint8(status));
    SimBoard::instance().setRegister(0x06, quint8(moisture));

    click("m_btnReadStatus");

    QCOMPARE(texts(StatusValues), statusTexts);
    QCOMPARE(texts(MoistureValues), moistureTexts);
}

void TestDmrx318StatusWidget::writeBacksCarryLastStoredValues()
{
    start();
    SimBoard &sim = SimBoard::instance();
    // Model and chip hold different values, so the log shows which one each write-back takes.
    m_fixture->slave->registerByName("STATUS")->setValue(0x21);
    m_fixture->slave->registerByName("MOSSTATUS")->setValue(0x0C);
    m_fixture->slave->registerByName("INTERRUPT")->setValue(0x12);
    sim.setRegister(0x05, 0xA1);
    sim.setRegister(0x06, 0x41);
    sim.setRegister(0x03, 0x24);

    click("m_btnReadStatus");
    click("m_btnClearInterrupts");
    click("m_btnReadStatus");
    click("m_btnClearInterrupts");

    // INTERRUPT clears its written ones: 0x24 less the 0x12 written stays 0x24,
    // then writing 0x24 back clears it.
    QCOMPARE(log(), readStatusReports(0x21, 0x0C) + clearInterruptsReports(0x12)
                        + readStatusReports(0xA1, 0x41) + clearInterruptsReports(0x24));
    // Writing 0x24 back clears every pending bit on the simulated chip.
    QCOMPARE(sim.registerValue(0x03), 0x00);
}

void TestDmrx318StatusWidget::readsStoreIntoRegisterModel()
{
    start();
    SimBoard &sim = SimBoard::instance();
    sim.setRegister(0x05, 0xA1);
    sim.setRegister(0x06, 0x41);
    sim.setRegister(0x03, 0x05);
    for (I2CRegister *reg : m_fixture->slave->m_registers)
        reg->m_modified = true;
    QSignalSpy changes(m_fixture->slave->registerByName("MOSSTATUS"), &I2CRegister::regValueChanged);

    click("m_btnReadStatus");
    click("m_btnClearInterrupts");

    // PRODUCT_ID 0x80 is the chip's default. INTERRUPT stays 0x05 because the write-back carried
    // the model's 0 and cleared nothing.
    const QList<QPair<QString, int>> stored = {{"PRODUCT_ID", 0x80}, {"STATUS", 0xA1}, {"MOSSTATUS", 0x41},
                                               {"INTERRUPT", 0x05}};
    for (const auto &entry : stored) {
        const I2CRegister *reg = m_fixture->slave->registerByName(entry.first);
        QCOMPARE(reg->m_value, quint16(entry.second));
        QVERIFY2(!reg->m_modified, qPrintable(entry.first));
    }
    // MOSSTATUS is read once, so its change signal fires once.
    QCOMPARE(changes.count(), 1);
    // CONTROL is never read by these buttons, so its flag survives.
    QVERIFY(m_fixture->slave->registerByName("CONTROL")->m_modified);
}

void TestDmrx318StatusWidget::interruptColours_data()
{
    QTest::addColumn<int>("interrupt");
    QTest::addColumn<QStringList>("styles");
    QTest::addColumn<QString>("intN");
    QTest::addColumn<QString>("intNStyle");

    const QString red = "color: red; font: bold";
    const QString black = "color: black";
    QTest::newRow("0x05: OVP and MOS_CHG")
        << 0x05 << QStringList{black, black, black, red, black, red} << "Active" << "color: red";
    QTest::newRow("0xC0: reserved bits only")
        << 0xC0 << repeated(6, black) << "Active" << "color: red";
    QTest::newRow("0x00: nothing pending")
        << 0x00 << repeated(6, black) << "Inactive" << "color: green";
    QTest::newRow("0x3A: timers, DRY_CHG, OVP_REC")
        << 0x3A << QStringList{red, red, red, black, red, black} << "Active" << "color: red";
}

void TestDmrx318StatusWidget::interruptColours()
{
    QFETCH(int, interrupt);
    QFETCH(QStringList, styles);
    QFETCH(QString, intN);
    QFETCH(QString, intNStyle);
    start();
    SimBoard::instance().setRegister(0x03, quint8(interrupt));

    click("m_btnClearInterrupts");

    // The model holds 0, so the write clears nothing and the read returns the preset value.
    QCOMPARE(log(), clearInterruptsReports(0x00));
    QStringList shown;
    for (const QString &name : InterruptLabels)
        shown << label(name)->styleSheet();
    QCOMPARE(shown, styles);
    QCOMPARE(label("m_labelINT_NValue")->text(), intN);
    QCOMPARE(label("m_labelINT_NValue")->styleSheet(), intNStyle);
    for (const QString &name : InterruptLabels)
        QVERIFY(!label(name)->text().isEmpty());
}

void TestDmrx318StatusWidget::clearInterruptsClearsOnTheChip()
{
    start();
    SimBoard::instance().setRegister(0x03, 0x05);
    click("m_btnClearInterrupts");
    QCOMPARE(label("m_labelOvpStatus")->styleSheet(), QString("color: red; font: bold"));

    // The second click writes back the 0x05 stored by the first and so clears it.
    click("m_btnClearInterrupts");

    QCOMPARE(SimBoard::instance().registerValue(0x03), 0x00);
    QCOMPARE(label("m_labelOvpStatus")->styleSheet(), QString("color: black"));
    QCOMPARE(label("m_labelMosChgStatus")->styleSheet(), QString("color: black"));
    QCOMPARE(label("m_labelINT_NValue")->text(), QString("Inactive"));
    QCOMPARE(label("m_labelINT_NValue")->styleSheet(), QString("color: green"));
}

void TestDmrx318StatusWidget::clearInterruptsFailure()
{
    start();
    SimBoard &sim = SimBoard::instance();
    sim.setRegister(0x03, 0x3F);
    click("m_btnClearInterrupts");
    sim.removeChip();

    click("m_btnClearInterrupts");

    QCOMPARE(label("m_labelINT_NValue")->text(), QString("no device"));
    QCOMPARE(label("m_labelINT_NValue")->styleSheet(), QString("color: black"));
    for (const QString &name : InterruptLabels)
        QCOMPARE(label(name)->styleSheet(), QString("color: black"));
}

void TestDmrx318StatusWidget::pollHook_data()
{
    QTest::addColumn<bool>("chipAnswers");
    QTest::addColumn<bool>("clears");

    QTest::newRow("chip answers: Read Status only") << true << false;
    // When the chip does not answer, a tick also runs the Clear Interrupts exchange.
    QTest::newRow("chip silent: Clear Interrupts too") << false << true;
}

void TestDmrx318StatusWidget::pollHook()
{
    QFETCH(bool, chipAnswers);
    QFETCH(bool, clears);
    start();
    SimBoard &sim = SimBoard::instance();
    if (!chipAnswers)
        sim.removeChip();

    m_panel->updateWidget();
    m_panel->updateWidget();

    // One updateWidget call is one tick: Read Status, plus Clear Interrupts when the chip stayed
    // silent.
    QList<QByteArray> tick = readStatusReports(0, 0);
    if (clears)
        tick += clearInterruptsReports(0);
    // Both ticks write back 0. An answering chip returned zeros, and a silent one leaves the model
    // untouched.
    QCOMPARE(log(), tick + tick);
    QCOMPARE(label("m_labelINT_NValue")->text(), QString(chipAnswers ? "Inactive" : "no device"));
}

void TestDmrx318StatusWidget::scan_data()
{
    QTest::addColumn<int>("chipAddress");   // 0: no chip
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("boxIndex");

    QTest::newRow("chip at 0x50") << 0x50 << 1 << 0x50 << 0;
    // The address box lists only 0x50, so any other found address leaves it with no selection.
    QTest::newRow("chip at 0x52") << 0x52 << 2 << 0x52 << -1;
    QTest::newRow("chip at 0x54") << 0x54 << 3 << 0x54 << -1;
    QTest::newRow("chip at 0x56") << 0x56 << 4 << 0x56 << -1;
    // 0x58 is not a candidate, so all four are tried and the address falls back to 0x50.
    QTest::newRow("chip at 0x58 is not looked for") << 0x58 << 4 << 0x50 << 0;
    QTest::newRow("no chip") << 0 << 4 << 0x50 << 0;
}

void TestDmrx318StatusWidget::scan()
{
    QFETCH(int, chipAddress);
    QFETCH(int, reads);
    QFETCH(int, address);
    QFETCH(int, boxIndex);
    start();
    SimBoard &sim = SimBoard::instance();
    if (chipAddress)
        sim.setChipAddress(chipAddress);
    else
        sim.removeChip();

    click("m_btnI2CScan");

    const QList<QByteArray> candidates = {i2cReadReport(0x50, 0x01), i2cReadReport(0x52, 0x01),
                                          i2cReadReport(0x54, 0x01), i2cReadReport(0x56, 0x01)};
    // Probing stops at the first address that answers; the number of reads tells where.
    QCOMPARE(log(), candidates.mid(0, reads));
    QCOMPARE(m_fixture->slave->m_address, quint16(address));
    QCOMPARE(addressBox()->currentIndex(), boxIndex);
    // The scan stores nothing.
    QCOMPARE(m_fixture->slave->registerByName("PRODUCT_ID")->m_value, quint16(0));
}

void TestDmrx318StatusWidget::scanWithoutAnswerAfterBoxLostSelection()
{
    start();
    SimBoard &sim = SimBoard::instance();
    sim.setChipAddress(0x54);
    click("m_btnI2CScan");
    QCOMPARE(addressBox()->currentIndex(), -1);
    sim.removeChip();

    click("m_btnI2CScan");

    // A scan that finds nothing restores 0x50 and reselects it, even though the box had lost its
    // selection.
    QCOMPARE(m_fixture->slave->m_address, quint16(0x50));
    QCOMPARE(addressBox()->currentIndex(), 0);
}

void TestDmrx318StatusWidget::laterTicksReadFoundAddress()
{
    start();
    SimBoard &sim = SimBoard::instance();
    sim.setChipAddress(0x54);
    sim.setRegister(0x05, 0x80);
    click("m_btnI2CScan");
    sim.clearLog();

    m_panel->updateWidget();
    m_panel->updateWidget();

    // Ticks use the address the scan found. The second tick writes back the 0x80 that the first
    // stored.
    QCOMPARE(log(), readStatusReports(0, 0, 0x54) + readStatusReports(0x80, 0, 0x54));
    QCOMPARE(m_fixture->slave->m_address, quint16(0x54));
    QCOMPARE(addressBox()->currentIndex(), -1);
    // 0x80 sets STATUS bit 7, which is LOOK4CC.
    QCOMPARE(label("m_labelLook4CCValue")->text(), QString("1"));
}

void TestDmrx318StatusWidget::attachStartsScan_data()
{
    QTest::addColumn<int>("chipAddress");   // 0: no chip
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("address");

    QTest::newRow("chip at 0x52") << 0x52 << 2 << 0x52;
    QTest::newRow("no chip answers") << 0 << 4 << 0x50;
}

void TestDmrx318StatusWidget::attachStartsScan()
{
    QFETCH(int, chipAddress);
    QFETCH(int, reads);
    QFETCH(int, address);
    start(DeviceFixture::Detached);
    SimBoard &sim = SimBoard::instance();
    if (chipAddress)
        sim.setChipAddress(chipAddress);
    else
        sim.removeChip();

    // The open notification arrives through the event loop, so the scan is awaited with QTRY.
    sim.attach();

    QTRY_COMPARE(log().size(), reads);
    // With no answer the last probe is at 0x56, the final candidate.
    QCOMPARE(log().last(), i2cReadReport(reads == 4 ? 0x56 : chipAddress, 0x01));
    QCOMPARE(m_fixture->slave->m_address, quint16(address));
}

void TestDmrx318StatusWidget::probeNotifications_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("lockHeld");
    QTest::addColumn<int>("reads");

    // The chip answers at 0x50, so the scan stops after one read.
    QTest::newRow("connected scans") << int(AbstractComService::CONNECTED) << false << 1;
    QTest::newRow("disconnected does not") << int(AbstractComService::DISCONNECTED) << false << 0;
    QTest::newRow("connected with the lock held elsewhere") << int(AbstractComService::CONNECTED) << true << 0;
}

void TestDmrx318StatusWidget::probeNotifications()
{
    QFETCH(int, status);
    QFETCH(bool, lockHeld);
    QFETCH(int, reads);
    start();
    if (lockHeld)
        QVERIFY(m_fixture->service->tryLock());

    emit m_fixture->service->probeStatus(AbstractComService::STATUS(status), QString());

    if (lockHeld)
        m_fixture->service->unlock();
    QCOMPARE(log().size(), reads);
}

void TestDmrx318StatusWidget::addressText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("address");

    QTest::newRow("empty changes nothing") << "" << 0x50;
    QTest::newRow("0x52") << "0x52" << 0x52;
    // The text is parsed as hexadecimal with or without a "0x" prefix; empty or unparsable text
    // leaves the address as it was.
    QTest::newRow("hex without prefix") << "56" << 0x56;
    QTest::newRow("zz changes nothing") << "zz" << 0x50;
}

void TestDmrx318StatusWidget::addressText()
{
    QFETCH(QString, text);
    QFETCH(int, address);
    start();

    // Called by name through the meta-object; it changes only the model address and sends nothing.
    QVERIFY(QMetaObject::invokeMethod(m_panel, "handleRegAddrChanged", Q_ARG(QString, text)));

    QCOMPARE(m_fixture->slave->m_address, quint16(address));
    QVERIFY(log().isEmpty());
}

void TestDmrx318StatusWidget::intPinQuery()
{
    start();

    // readIntPin first repeats the presence check, a PRODUCT_ID read, and sends the pin query only
    // if the chip answers.
    m_panel->readIntPin();

    // The query keeps the presence check's bytes behind its own two.
    QByteArray query = i2cReadReport(Slave, 0x01);
    query[1] = char(0x91);
    QCOMPARE(log(), QList<QByteArray>({i2cReadReport(Slave, 0x01), query}));
    // The simulated board echoes byte 4, which is 0: INT_N is low.
    QCOMPARE(label("m_labelINT_NValue")->text(), QString("Active"));
    QCOMPARE(label("m_labelINT_NValue")->styleSheet(), QString("color: red"));
}

void TestDmrx318StatusWidget::intPinQueryWithoutChip()
{
    start();
    SimBoard::instance().removeChip();

    m_panel->readIntPin();

    // Without a chip only the presence check goes out.
    QCOMPARE(log(), QList<QByteArray>({i2cReadReport(Slave, 0x01)}));
    QCOMPARE(label("m_labelINT_NValue")->text(), QString("no device"));
    QCOMPARE(label("m_labelINT_NValue")->styleSheet(), QString("color: black"));
}

void TestDmrx318StatusWidget::isTopWidgetPolledByTimer()
{
    start();
    DeviceModel *model = m_fixture->model;
    auto *panel = qobject_cast<Dmrx318StatusWidget *>(model->topWidget());
    QVERIFY(panel);
    QCOMPARE(panel->parent(), model);
    // The interface pointer from qt_metacast must equal a static_cast, or the model's poll would
    // reach the wrong object.
    QVERIFY(panel->qt_metacast("UpdateableWidgetInteface") == static_cast<UpdateableWidgetInteface *>(panel));
    SimBoard::instance().setRegister(0x05, 0x02);

    // A 1 ms interval makes the model poll its top widget almost at once; QTRY waits for the
    // OVP_SBU bit to show.
    model->pollTimer()->start(1);
    QTRY_COMPARE(panel->findChild<QLabel *>("m_labelOvpSbuValue")->text(), QString("1"));
    model->pollTimer()->stop();

    // The first poll tick writes back zeros from the fresh model.
    QCOMPARE(log().mid(0, 5), readStatusReports(0, 0));
}

QTEST_MAIN(TestDmrx318StatusWidget)
#include "tst_dmrx318statuswidget.moc"
