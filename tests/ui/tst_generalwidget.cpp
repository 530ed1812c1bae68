/*
 * Drives the general register page against a simulated board and checks both its form and the
 * reports it sends. Each test calls start to build a fixture, wait for the transport when a board
 * is attached, create the page on the fixture's model and clear the simulator's log. The test then
 * clicks a page button and compares what the simulator received with lists built by pageReads and
 * pageWrites from the shared register order. controlStates takes a snapshot of every check box and
 * list, so the state of the whole page can be compared in one step. The register model, the
 * simulated chip and the host service lock are the shared state the tests set up and inspect.
 */
#include "ui/generalwidget.h"

#include "device/registers/dmrx318slave.h"
#include "device/registers/i2cregister.h"
#include "device/transport/hostcomservice.h"
#include "devicefixture.h"
#include "i2creports.h"
#include "reportbytes.h"
#include "simboard.h"
#include "ui/devicemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Slave address passed to every expected read and write report, so a page that talks to another
// slave fails the comparison.
constexpr int Slave = 0x50;

// Pairs a register name as the model knows it with its chip address; the name is used for
// registerByName lookups in the model checks.
struct RegisterAddress
{
    const char *name;
    int address;
};

// The order in which the page reads and writes its registers.
const RegisterAddress PageRegisters[] = {
    {"CONTROL", 0x02}, {"SWITCHCONTROL", 0x07}, {"THRESHOLD1", 0x08}, {"THRESHOLD2", 0x09},
    {"MASK", 0x04}, {"TIMER", 0x0A}, {"TIMER2", 0x0C},
};

// Expected traffic for one page read: one read report per PageRegisters entry, in that order, so a
// read that skips, repeats or reorders a register fails the comparison.
QList<QByteArray> pageReads(int slave = Slave)
{
    QList<QByteArray> reports;
    for (const RegisterAddress &reg : PageRegisters)
        reports << i2cReadReport(slave, reg.address);
    return reports;
}

// `values` in the page's register order.
QList<QByteArray> pageWrites(const QByteArray &values)
{
    QList<QByteArray> reports;
    int i = 0;
    // values must hold at least seven bytes, one per PageRegisters entry; each byte goes through
    // quint8 because QByteArray's char may be signed, so 0xBF keeps its value.
    for (const RegisterAddress &reg : PageRegisters)
        reports << i2cWriteReport(Slave, reg.address, quint8(values.at(i++)));
    return reports;
}

// Sixteen labels shared by the three 4-bit resistance lists, where index n stands for field value
// n; for example, the nibble 0xB picks "480kohm".
const QStringList Resistances = {
    "17kohm", "36kohm", "56kohm", "80kohm", "107kohm", "137kohm", "172kohm", "213kohm",
    "262kohm", "320kohm", "391kohm", "480kohm", "594kohm", "747kohm", "960kohm", "1280kohm",
};

// The thirteen check boxes in the order controlStates reports them; the test data expects the
// first seven to map into CONTROL and the last six into MASK.
const QStringList ControlBoxes = {
    "m_chkBoxEnDbgAccDet", "m_chkBoxEnDry", "m_chkBoxEnAutoEnSbu", "m_chkBoxEnSbuFt",
    "m_chkBoxEnSbuMos", "m_chkBoxEnCcMos", "m_chkBoxEnManSw",
    "m_chkBoxMaskCC2Timer", "m_chkBoxMaskCC1Timer", "m_chkBoxMaskDryDet",
    "m_chkBoxMaskMosDet", "m_chkBoxMaskOvpRec", "m_chkBoxMaskOvp",
};

// The nine value lists, reported by controlStates after the check boxes.
const QStringList ValueLists = {
    "m_comboSBUVal", "m_comboCCVal", "m_comboSbuMosDetVal", "m_comboCCMosDetVal",
    "m_comboSbuFTDetVal", "m_comboVdryVal", "m_comboTdryVal", "m_comboADCReadVal",
    "m_comboCCSettleTimeVal",
};

} // namespace

class TestGeneralWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formTexts_data();
    void formTexts();
    void valueLists_data();
    void valueLists();
    void startsClearedWithFirstItems();

    void writeComposesFromControls_data();
    void writeComposesFromControls();
    void writeLeavesRegisterModel();

    void readShowsChipValues_data();
    void readShowsChipValues();
    void readStoresIntoRegisterModel();
    void failedReadKeepsThatRegistersControls();

    void resetWritesThenReadsAgain_data();
    void resetWritesThenReadsAgain();

    void busyLockSendsAndChangesNothing_data();
    void busyLockSendsAndChangesNothing();

    void isFirstPageAndIgnoresPollTimer();

private:
    // Tests that check only the form, or behaviour with no board, pass Detached so that no
    // transport has to open.
    void start(DeviceFixture::Board board = DeviceFixture::Attached);
    template<typename T>
    T *child(const QString &name) const
    {
        // qFatal aborts the whole run rather than failing one row, so a renamed child stops every
        // test at once.
        T *widget = m_page->findChild<T *>(name);
        if (!widget)
            qFatal("no child %s", qPrintable(name));
        return widget;
    }
    void click(const QString &button) const { child<QPushButton>(button)->click(); }
    // "name=checked", "name=unchecked", "name=<item text>" or "name=<none>".
    QStringList controlStates() const;

    // Rebuilt by start for each test and destroyed in cleanup; it provides the model, the slave's
    // registers and the service.
    std::unique_ptr<DeviceFixture> m_fixture;
    GeneralWidget *m_page = nullptr;
};

void TestGeneralWidget::init()
{
}

void TestGeneralWidget::start(DeviceFixture::Board board)
{
    m_fixture = std::make_unique<DeviceFixture>(board);
    if (board == DeviceFixture::Attached)
        QVERIFY(m_fixture->waitForOpen());
    m_page = new GeneralWidget(m_fixture->model);
    // Clearing the log after the page is built means writtenReports holds only traffic caused
    // after start returns.
    SimBoard::instance().clearLog();
}

void TestGeneralWidget::cleanup()
{
    // The page is only forgotten here, not deleted; resetting the fixture follows.
    m_page = nullptr;
    m_fixture.reset();
}

QStringList TestGeneralWidget::controlStates() const
{
    QStringList states;
    for (const QString &name : ControlBoxes)
        states << name + (child<QCheckBox>(name)->isChecked() ? "=checked" : "=unchecked");
    for (const QString &name : ValueLists) {
        const QComboBox *combo = child<QComboBox>(name);
        states << name + "=" + (combo->currentIndex() < 0 ? QString("<none>") : combo->currentText());
    }
    return states;
}

void TestGeneralWidget::formTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // Titles are compared exactly, including the two spaces in the threshold titles.
    const QList<QPair<QString, QString>> texts = {
        {"groupBox_3", "Control (02h)"},
        {"groupBox_5", "INT mask (04h)"},
        {"groupBox_4", "Switch control (07h)"},
        {"groupBox_6", "Threshold 1  (08h)"},
        {"groupBox_7", "Threshold 2  (09h)"},
        {"groupBox_9", "Timer (0Ah)"},
        {"groupBox_8", "Timer 2 (0Ch)"},
        {"m_chkBoxEnDbgAccDet", "DGB_ACC_DET"},
        {"m_chkBoxEnDry", "EN_DRY"},
        {"m_chkBoxEnAutoEnSbu", "AUTO_EN_SBU"},
        {"m_chkBoxEnSbuFt", "EN_SBUFT"},
        {"m_chkBoxEnSbuMos", "EN_SBU_MOS"},
        {"m_chkBoxEnCcMos", "EN_CC_MOS"},
        {"m_chkBoxEnManSw", "MAN_SW"},
        {"m_chkBoxMaskCC2Timer", "Mask_CC2_Timer"},
        {"m_chkBoxMaskCC1Timer", "Mask_CC1_Timer"},
        {"m_chkBoxMaskDryDet", "Mask_DRY_DET"},
        {"m_chkBoxMaskMosDet", "Mask_MOS_DET"},
        {"m_chkBoxMaskOvpRec", "Mask_OVP_Rec"},
        {"m_chkBoxMaskOvp", "Mask_OVP"},
        {"m_labelSBUText", "SBU[2-1]"},
        {"m_labelCCText", "CC[0]"},
        {"m_labelSbuMosDetText", "SBU_MOS_DET[7-4]"},
        {"m_labelCCMosDetText", "CC_MOS_DET[3-0]"},
        {"m_labelSbuFTDetText", "SBU_FT_DET[6-4]"},
        {"m_labelVdryText", "VDRY[3-0]"},
        {"m_labelTdryText", "TDRY[2-0]"},
        {"m_labelADCReadText", "ADC read[3-2]"},
        {"m_labelCCSettleTimeText", "CC Settle time[1-0]"},
        {"m_btnReadConfig", "Read Registers\n (02h,04h,07h,08h,09h,0Ah,0Ch)"},
        {"m_btnWriteConfig", "Write Registers\n (02h,04h,07h,08h,09h,0Ah,0Ch)"},
        {"m_btnMosReset", "MOS Reset"},
        {"m_btnDeviceReset", "Device Reset"},
    };
    for (const auto &entry : texts)
        QTest::newRow(qPrintable(entry.first)) << entry.first << entry.second;
}

void TestGeneralWidget::formTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    start(DeviceFixture::Detached);

    QWidget *widget = m_page->findChild<QWidget *>(name);
    QVERIFY(widget);
    // Group boxes are compared by title, font family and weight; any other widget is compared
    // through its "text" property, which QCheckBox, QLabel and QPushButton all provide.
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        QCOMPARE(box->title(), text);
        QCOMPARE(box->font().family(), QString("MS Shell Dlg 2"));
        QVERIFY(!box->font().bold());
    } else {
        QCOMPARE(widget->property("text").toString(), text);
    }
}

void TestGeneralWidget::valueLists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("SBU switch") << "m_comboSBUVal"
                                << QStringList{"Open SBU1/2", "Close SBU1/2", "SBU2 close to FM", "SBU1 close to FM"};
    QTest::newRow("CC switch") << "m_comboCCVal" << QStringList{"Open CC1/2", "Close CC1/2"};
    QTest::newRow("SBU moisture threshold") << "m_comboSbuMosDetVal" << Resistances;
    QTest::newRow("CC moisture threshold") << "m_comboCCMosDetVal" << Resistances;
    QTest::newRow("SBU float threshold")
        << "m_comboSbuFTDetVal"
        << QStringList{"100mV", "200mV", "300mV", "400mV", "500mV", "600mV", "700mV", "800mV"};
    QTest::newRow("dry threshold") << "m_comboVdryVal" << Resistances;
    QTest::newRow("dry timer") << "m_comboTdryVal"
                               << QStringList{"50ms", "100ms", "250ms", "1s", "2s", "4s", "8s", "10s"};
    // Only three items although the field has two bits, so field value 3 has no item.
    QTest::newRow("ADC reads, none for 3") << "m_comboADCReadVal" << QStringList{"1 Times", "2 Times", "3 Times"};
    QTest::newRow("settle time, 400 before 300") << "m_comboCCSettleTimeVal"
                                                 << QStringList{"400us", "300us", "500us", "600us"};
}

void TestGeneralWidget::valueLists()
{
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    start(DeviceFixture::Detached);

    const QComboBox *combo = child<QComboBox>(name);
    QStringList texts;
    // Each item must carry its own index as an int in Qt::UserRole; for example, "300us" at index
    // 1 stands for field value 1.
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
        const QVariant value = combo->itemData(i, Qt::UserRole);
        QCOMPARE(value.userType(), int(QMetaType::Int));
        QCOMPARE(value.toInt(), i);
    }
    QCOMPARE(texts, items);
}

void TestGeneralWidget::startsClearedWithFirstItems()
{
    // With a board attached, every box starts unchecked, every list starts on its first item, and
    // building the page sends nothing.
    start();
    for (const QString &name : ControlBoxes)
        QVERIFY2(!child<QCheckBox>(name)->isChecked(), qPrintable(name));
    for (const QString &name : ValueLists)
        QCOMPARE(child<QComboBox>(name)->currentIndex(), 0);
    QVERIFY(SimBoard::instance().writtenReports().isEmpty());
}

void TestGeneralWidget::writeComposesFromControls_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("selected");   // "list=index"
    QTest::addColumn<QByteArray>("written");     // in the page's register order

    QTest::newRow("everything cleared writes zeros")
        << QStringList() << QStringList() << bytes({0, 0, 0, 0, 0, 0, 0});
    QTest::newRow("only DGB_ACC_DET")
        << QStringList{"m_chkBoxEnDbgAccDet"} << QStringList() << bytes({0x80, 0, 0, 0, 0, 0, 0});
    // SBU index 3 goes to bits 2-1 and CC index 1 to bit 0: 3<<1 | 1 gives 0x07 in SWITCHCONTROL,
    // the second byte.
    QTest::newRow("SBU1 close to FM with Close CC1/2")
        << QStringList() << QStringList{"m_comboSBUVal=3", "m_comboCCVal=1"} << bytes({0, 0x07, 0, 0, 0, 0, 0});
    // CONTROL expects 0xBF, so bit 6 stays clear because no box drives it; TIMER2 0x0B is ADC 2<<2
    // plus settle time 3.
    QTest::newRow("every control at its top")
        << ControlBoxes
        << QStringList{"m_comboSBUVal=3", "m_comboCCVal=1", "m_comboSbuMosDetVal=15", "m_comboCCMosDetVal=15",
                       "m_comboSbuFTDetVal=7", "m_comboVdryVal=15", "m_comboTdryVal=7", "m_comboADCReadVal=2",
                       "m_comboCCSettleTimeVal=3"}
        << bytes({0xBF, 0x07, 0xFF, 0x7F, 0x3F, 0x07, 0x0B});
    // THRESHOLD2 0x1D is SBU float 1 in bits 6-4 (0x10) plus VDRY 13 (0x0D); TIMER2 0x05 is ADC
    // 1<<2 plus settle time 1.
    QTest::newRow("one field of each register")
        << QStringList{"m_chkBoxEnManSw", "m_chkBoxMaskOvpRec"}
        << QStringList{"m_comboSBUVal=2", "m_comboSbuMosDetVal=11", "m_comboCCMosDetVal=11", "m_comboSbuFTDetVal=1",
                       "m_comboVdryVal=13", "m_comboTdryVal=4", "m_comboADCReadVal=1", "m_comboCCSettleTimeVal=1"}
        << bytes({0x01, 0x04, 0xBB, 0x1D, 0x02, 0x04, 0x05});
    // Index -1 clears the TDRY list, which then puts 0 into TIMER; settle time 2 alone gives
    // TIMER2 0x02.
    QTest::newRow("a list without selection gives 0")
        << QStringList() << QStringList{"m_comboTdryVal=-1", "m_comboCCSettleTimeVal=2"}
        << bytes({0, 0, 0, 0, 0, 0, 0x02});
}

void TestGeneralWidget::writeComposesFromControls()
{
    QFETCH(QStringList, checked);
    QFETCH(QStringList, selected);
    QFETCH(QByteArray, written);
    start();
    // What the register model holds must not leak into the bits without a control.
    for (I2CRegister *reg : m_fixture->slave->m_registers)
        reg->setValue(0xFF);

    for (const QString &name : checked)
        child<QCheckBox>(name)->setChecked(true);
    // Each entry is "list=index"; index -1 leaves the list with no selection.
    for (const QString &selection : selected) {
        const QStringList parts = selection.split('=');
        child<QComboBox>(parts.at(0))->setCurrentIndex(parts.at(1).toInt());
    }
    click("m_btnWriteConfig");

    // The click must send exactly seven writes in page order carrying these bytes.
    QCOMPARE(SimBoard::instance().writtenReports(), pageWrites(written));
}

void TestGeneralWidget::writeLeavesRegisterModel()
{
    start();
    child<QCheckBox>("m_chkBoxEnDbgAccDet")->setChecked(true);
    I2CRegister *control = m_fixture->slave->registerByName("CONTROL");
    // Marked beforehand to show that the write does not clear the mark.
    control->m_modified = true;
    QSignalSpy changes(control, &I2CRegister::regValueChanged);

    click("m_btnWriteConfig");

    // The chip gets 0x80, but the model's CONTROL keeps value 0, keeps its mark and emits nothing,
    // so a write goes only to the chip.
    QCOMPARE(SimBoard::instance().registerValue(0x02), 0x80);
    QCOMPARE(control->m_value, quint16(0x00));
    QVERIFY(control->m_modified);
    QCOMPARE(changes.count(), 0);
}

void TestGeneralWidget::readShowsChipValues_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("shown");   // the controls that differ from the chip's defaults

    // TIMER2 0x05 gives 1 in bits 3-2, which selects "2 Times", and 1 in bits 1-0, which selects
    // "300us".
    QTest::newRow("TIMER2 0x05 selects 2 Times and 300us")
        << 0x0C << 0x05 << QStringList{"m_comboADCReadVal=2 Times", "m_comboCCSettleTimeVal=300us"};
    // 0x0E puts 3 in bits 3-2, beyond the three items, so the list is left with no selection; bits
    // 1-0 hold 2, which selects "500us".
    QTest::newRow("ADC_READ_TIMES 3 selects nothing")
        << 0x0C << 0x0E << QStringList{"m_comboADCReadVal=<none>", "m_comboCCSettleTimeVal=500us"};
    QTest::newRow("THRESHOLD1 0xBB selects 480kohm twice")
        << 0x08 << 0xBB << QStringList{"m_comboSbuMosDetVal=480kohm", "m_comboCCMosDetVal=480kohm"};
    // 0xF0 gives upper nibble 15, "1280kohm", and lower nibble 0, "17kohm".
    QTest::newRow("THRESHOLD1 0xF0")
        << 0x08 << 0xF0 << QStringList{"m_comboSbuMosDetVal=1280kohm", "m_comboCCMosDetVal=17kohm"};
    // 0xA9 sets bits 7, 5, 3 and 0, which check four of CONTROL's seven boxes.
    QTest::newRow("CONTROL 0xA9")
        << 0x02 << 0xA9
        << QStringList{"m_chkBoxEnDbgAccDet=checked", "m_chkBoxEnDry=checked", "m_chkBoxEnSbuFt=checked",
                       "m_chkBoxEnManSw=checked"};
    QTest::newRow("MASK 0x15")
        << 0x04 << 0x15
        << QStringList{"m_chkBoxMaskCC1Timer=checked", "m_chkBoxMaskMosDet=checked", "m_chkBoxMaskOvp=checked"};
    QTest::newRow("SWITCHCONTROL 0x05")
        << 0x07 << 0x05 << QStringList{"m_comboSBUVal=SBU2 close to FM", "m_comboCCVal=Close CC1/2"};
    QTest::newRow("THRESHOLD2 0x62")
        << 0x09 << 0x62 << QStringList{"m_comboSbuFTDetVal=700mV", "m_comboVdryVal=56kohm"};
    // TIMER 0x07 selects item 7, "10s".
    QTest::newRow("TIMER 0x07") << 0x0A << 0x07 << QStringList{"m_comboTdryVal=10s"};
}

void TestGeneralWidget::readShowsChipValues()
{
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(QStringList, shown);
    start();
    SimBoard &sim = SimBoard::instance();
    // Defaults elsewhere: THRESHOLD1 0xBB, THRESHOLD2 0x1D, TIMER 0x04, TIMER2 0x04.
    QStringList expected = {
        "m_chkBoxEnDbgAccDet=unchecked", "m_chkBoxEnDry=unchecked", "m_chkBoxEnAutoEnSbu=unchecked",
        "m_chkBoxEnSbuFt=unchecked", "m_chkBoxEnSbuMos=unchecked", "m_chkBoxEnCcMos=unchecked",
        "m_chkBoxEnManSw=unchecked", "m_chkBoxMaskCC2Timer=unchecked", "m_chkBoxMaskCC1Timer=unchecked",
        "m_chkBoxMaskDryDet=unchecked", "m_chkBoxMaskMosDet=unchecked", "m_chkBoxMaskOvpRec=unchecked",
        "m_chkBoxMaskOvp=unchecked", "m_comboSBUVal=Open SBU1/2", "m_comboCCVal=Open CC1/2",
        "m_comboSbuMosDetVal=480kohm", "m_comboCCMosDetVal=480kohm", "m_comboSbuFTDetVal=200mV",
        "m_comboVdryVal=747kohm", "m_comboTdryVal=2s", "m_comboADCReadVal=2 Times",
        "m_comboCCSettleTimeVal=400us",
    };
    // Each shown entry replaces the default entry with the same control name, so a row lists only
    // its differences.
    for (const QString &state : shown) {
        const QString name = state.section('=', 0, 0);
        for (QString &entry : expected) {
            if (entry.section('=', 0, 0) == name)
                entry = state;
        }
    }
    sim.setRegister(quint8(address), quint8(value));

    click("m_btnReadConfig");

    // All seven reads must go out in page order before the controls are compared.
    QCOMPARE(sim.writtenReports(), pageReads());
    QCOMPARE(controlStates(), expected);
}

void TestGeneralWidget::readStoresIntoRegisterModel()
{
    start();
    SimBoard &sim = SimBoard::instance();
    const QByteArray values = bytes({0xA9, 0x05, 0xF0, 0x62, 0x15, 0x07, 0x0E});
    int i = 0;
    for (const RegisterAddress &reg : PageRegisters)
        sim.setRegister(quint8(reg.address), quint8(values.at(i++)));
    // Every register is marked first, so the read visibly clears the mark on the seven it reads.
    for (I2CRegister *reg : m_fixture->slave->m_registers)
        reg->m_modified = true;
    // The spy watches THRESHOLD1 only, whose model value moves from 0xBB to 0xF0.
    QSignalSpy changes(m_fixture->slave->registerByName("THRESHOLD1"), &I2CRegister::regValueChanged);

    click("m_btnReadConfig");

    i = 0;
    for (const RegisterAddress &entry : PageRegisters) {
        const I2CRegister *reg = m_fixture->slave->registerByName(entry.name);
        // The byte is widened through quint8 first, so 0xA9 compares as 169 against the 16-bit
        // value.
        QCOMPARE(reg->m_value, quint16(quint8(values.at(i++))));
        QVERIFY2(!reg->m_modified, entry.name);
    }
    // One emission, whose first argument carries the register's name.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toString(), QString("THRESHOLD1"));
    // Registers the page does not show keep their marks.
    QVERIFY(m_fixture->slave->registerByName("STATUS")->m_modified);
}

void TestGeneralWidget::failedReadKeepsThatRegistersControls()
{
    start();
    SimBoard &sim = SimBoard::instance();
    child<QCheckBox>("m_chkBoxEnSbuMos")->setChecked(true);
    // The read is expected to show TIMER 0x01 as "100ms".
    sim.setRegister(0x0A, 0x01);
    // The board refuses the first read, CONTROL's; the others still go out.
    sim.injectNextReply(bytes({0x61, 0x01}));

    click("m_btnReadConfig");

    // The failed CONTROL read still leaves all seven reads on the wire.
    QCOMPARE(sim.writtenReports(), pageReads());
    // CONTROL's boxes keep the user's tick; TIMER and THRESHOLD2 are still shown, where the
    // default 0x1D gives VDRY 13, "747kohm".
    QVERIFY(child<QCheckBox>("m_chkBoxEnSbuMos")->isChecked());
    QCOMPARE(child<QComboBox>("m_comboTdryVal")->currentText(), QString("100ms"));
    QCOMPARE(child<QComboBox>("m_comboVdryVal")->currentText(), QString("747kohm"));
}

void TestGeneralWidget::resetWritesThenReadsAgain_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("resetValue");
    QTest::addColumn<QString>("tdryShown");

    // The device reset brings TIMER back to its default 0x04; the moisture reset leaves it.
    QTest::newRow("Device Reset") << "m_btnDeviceReset" << 0x01 << "2s";
    QTest::newRow("MOS Reset") << "m_btnMosReset" << 0x02 << "8s";
}

void TestGeneralWidget::resetWritesThenReadsAgain()
{
    QFETCH(QString, button);
    QFETCH(int, resetValue);
    QFETCH(QString, tdryShown);
    start();
    // TIMER 0x06 would show "8s"; only the device reset brings it back to 0x04, which shows "2s".
    SimBoard::instance().setRegister(0x0A, 0x06);

    click(button);

    // One write of resetValue to address 0x0B, then a full page read.
    QCOMPARE(SimBoard::instance().writtenReports(),
             QList<QByteArray>{i2cWriteReport(Slave, 0x0B, resetValue)} + pageReads());
    QCOMPARE(child<QComboBox>("m_comboTdryVal")->currentText(), tdryShown);
}

void TestGeneralWidget::busyLockSendsAndChangesNothing_data()
{
    QTest::addColumn<bool>("attached");
    QTest::addColumn<QString>("button");

    // Each button is tried both with no board and with the service lock already held.
    for (const char *button : {"m_btnReadConfig", "m_btnWriteConfig", "m_btnDeviceReset", "m_btnMosReset"}) {
        QTest::newRow(qPrintable(QString("no board, %1").arg(button))) << false << button;
        QTest::newRow(qPrintable(QString("lock held elsewhere, %1").arg(button))) << true << button;
    }
}

void TestGeneralWidget::busyLockSendsAndChangesNothing()
{
    QFETCH(bool, attached);
    QFETCH(QString, button);
    start(attached ? DeviceFixture::Attached : DeviceFixture::Detached);
    child<QCheckBox>("m_chkBoxMaskOvp")->setChecked(true);
    child<QComboBox>("m_comboVdryVal")->setCurrentIndex(5);
    const QStringList before = controlStates();
    // The test takes the lock itself, so the page's own attempt finds it busy.
    if (attached)
        QVERIFY(m_fixture->service->tryLock());

    click(button);

    // Released before the checks, so a failing QVERIFY below does not leave the lock held.
    if (attached)
        m_fixture->service->unlock();
    QVERIFY(SimBoard::instance().writtenReports().isEmpty());
    QCOMPARE(controlStates(), before);
    // The model's THRESHOLD1 keeps its 0xBB.
    QCOMPARE(m_fixture->slave->registerByName("THRESHOLD1")->m_value, quint16(0xBB));
}

void TestGeneralWidget::isFirstPageAndIgnoresPollTimer()
{
    start();
    // The model's first tab must be a GeneralWidget named "&General USB", parented to the model,
    // and qt_metacast must resolve the interface name to the page's UpdateableWidgetInteface base.
    QList<QWidget *> &pages = m_fixture->model->tabs();
    QVERIFY(!pages.isEmpty());
    auto *page = qobject_cast<GeneralWidget *>(pages.first());
    QVERIFY(page);
    QCOMPARE(page->objectName(), QString("&General USB"));
    QCOMPARE(page->parent(), m_fixture->model);
    QVERIFY(page->qt_metacast("UpdateableWidgetInteface") == static_cast<UpdateableWidgetInteface *>(page));

    // updateWidget sends nothing.
    page->updateWidget();
    QVERIFY(SimBoard::instance().writtenReports().isEmpty());

    // The chip holds THRESHOLD1 0xBB: a read would select "480kohm". Other
    // pages may exchange on a tick; this one stays as it was built.
    QSignalSpy ticks(m_fixture->model->pollTimer(), &QTimer::timeout);
    // A 1 ms interval, with two waits, makes sure at least two ticks ran while the page existed.
    m_fixture->model->pollTimer()->start(1);
    QVERIFY(ticks.wait());
    QVERIFY(ticks.wait());
    m_fixture->model->pollTimer()->stop();

    // All three lists stay at index 0, although a read would change them.
    QCOMPARE(page->findChild<QComboBox *>("m_comboSbuMosDetVal")->currentIndex(), 0);
    QCOMPARE(page->findChild<QComboBox *>("m_comboTdryVal")->currentIndex(), 0);
    QCOMPARE(page->findChild<QComboBox *>("m_comboVdryVal")->currentIndex(), 0);
}

// Runs every private slot, with init before each test and cleanup after it.
QTEST_MAIN(TestGeneralWidget)
#include "tst_generalwidget.moc"
