/*
 * Drives the chip's status panel through the shared transport. Each poll tick or Read Status press
 * reads PRODUCT_ID, STATUS and MOSSTATUS of the current slave and writes their fields as binary
 * text into labels. Clear Interrupts writes INTERRUPT back and colours its labels. Each bus action
 * takes the device lock and fetches the transport and slave afresh from deviceModelInstance; it
 * returns quietly when the lock or the slave is missing. Tables map label members to bit positions
 * or field names, so one loop fills each group. The file-wide deviceSeen flag ties readStatus to
 * updateWidget.
 */
#include "ui/dmrx318statuswidget.h"

#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"
#include "device/registers/i2cslave.h"
#include "device/transport/devicelockguard.h"
#include "device/transport/hostcomservice.h"
#include "device/util/valueformat.h"
#include "ui/devicemodel.h"
#include "ui/dmrx318names.h"

namespace {

using LabelMember = QLabel *Ui_Dmrx318StatusWidget::*;

// Whether PRODUCT_ID answered at the latest Read Status that got the lock.
bool deviceSeen = false;

// This is the address box's only entry; readStatus and the scan select entries by this data.
constexpr int DefaultAddress = 0x50;
// The scan and the pin query only need an answer; PRODUCT_ID is always there.
constexpr int ProbeRegister = 0x01;
// Sent as the first report byte by readIntPin and checked against the reply by isValidResponse.
constexpr quint8 IntPinCommand = HostComService::Command91;
// Offset in the reply of the byte that readIntPin reads as the INT_N level.
constexpr int IntPinReplyByte = 4;

const QString NoValue = QStringLiteral("---");
const QString NoDevice = QStringLiteral("no device");
const QString Active = QStringLiteral("Active");
const QString Inactive = QStringLiteral("Inactive");
const QString Green = QStringLiteral("color: green");
const QString Red = QStringLiteral("color: red");
const QString Black = QStringLiteral("color: black");
const QString RedBold = QStringLiteral("color: red; font: bold");

// One label filled from the register field that covers bit; withPrefix is passed on to toBin.
struct BitLabel
{
    LabelMember label;
    int bit;
    bool withPrefix;
};

// Fields are found by a bit inside them: bits 4, 2 and 0 select the device, product and revision
// fields, whatever their widths.
const BitLabel ProductIdLabels[] = {
    {&Ui_Dmrx318StatusWidget::m_labelDeviceIDValue, 4, true},
    {&Ui_Dmrx318StatusWidget::m_labelProductIDValue, 2, true},
    {&Ui_Dmrx318StatusWidget::m_labelRevisionIDValue, 0, true},
};

// Bits 2 to 4 of STATUS get no label.
const BitLabel StatusLabels[] = {
    {&Ui_Dmrx318StatusWidget::m_labelLook4CCValue, 7, false},
    {&Ui_Dmrx318StatusWidget::m_labelLook4SbuValue, 6, false},
    {&Ui_Dmrx318StatusWidget::m_labelLook4DryValue, 5, false},
    {&Ui_Dmrx318StatusWidget::m_labelOvpSbuValue, 1, false},
    {&Ui_Dmrx318StatusWidget::m_labelOvpCCValue, 0, false},
};

// Bit 7 of MOSSTATUS gets no label, and only the fault field carries a prefix.
const BitLabel MoistureLabels[] = {
    {&Ui_Dmrx318StatusWidget::m_labelFaultValue, 6, true},
    {&Ui_Dmrx318StatusWidget::m_labelSbu2FTValue, 5, false},
    {&Ui_Dmrx318StatusWidget::m_labelSbu1FTValue, 4, false},
    {&Ui_Dmrx318StatusWidget::m_labelSbu2MosValue, 3, false},
    {&Ui_Dmrx318StatusWidget::m_labelSbu1MosValue, 2, false},
    {&Ui_Dmrx318StatusWidget::m_labelCC2MosValue, 1, false},
    {&Ui_Dmrx318StatusWidget::m_labelCC1MosValue, 0, false},
};

// Interrupt labels are only recoloured and never given text; each one is looked up by field name
// in INTERRUPT.
struct InterruptLabel
{
    LabelMember label;
    const char *fieldName;
};

const InterruptLabel InterruptLabels[] = {
    {&Ui_Dmrx318StatusWidget::m_labelCC2TimerStatus, "I_CC2_TIMER"},
    {&Ui_Dmrx318StatusWidget::m_labelCC1TimerStatus, "I_CC1_TIMER"},
    {&Ui_Dmrx318StatusWidget::m_labelDryChgStatus, "I_DRY_CHG"},
    {&Ui_Dmrx318StatusWidget::m_labelMosChgStatus, "I_MOS_CHG"},
    {&Ui_Dmrx318StatusWidget::m_labelOvpRecStatus, "I_OVP_Rec"},
    {&Ui_Dmrx318StatusWidget::m_labelOvpStatus, "I_OVP"},
};

// Setting a style sheet re-polishes the widget even when the sheet is the same,
// which would cost every poll tick time on the GUI thread.
void applyStyleSheet(QLabel *label, const QString &styleSheet)
{
    if (label->styleSheet() != styleSheet)
        label->setStyleSheet(styleSheet);
}

// The binary text of the field that covers `bit`.
QString fieldText(const I2CRegister &reg, int bit, bool withPrefix)
{
    // A bit that no field covers shows ---. Otherwise the field's value goes to toBin with the
    // field's bit count.
    const I2CField *field = reg.fieldAtBit(bit);
    if (!field)
        return NoValue;
    return toBin(reg.fieldValue(field->m_name), field->m_bits, withPrefix);
}

// Reads one byte into the register model; false when the register is missing
// or the read fails.
bool readStored(AbstractComService &service, const I2CSlave &slave, I2CRegister *reg)
{
    if (!reg)
        return false;
    QByteArray data;
    // A read that succeeds but returns no bytes counts as a failure, so data.at(0) below is in
    // range.
    if (!service.readRegisters(slave.m_address, reg->m_address, 1, data) || data.isEmpty())
        return false;
    reg->setValue(quint8(data.at(0)));
    // The stored value now came from the chip, so the modified flag is cleared.
    reg->m_modified = false;
    return true;
}

// Writes the register's last known value back to it; the read that follows
// decides what is shown, so the result does not matter.
void writeBack(AbstractComService &service, const I2CSlave &slave, const I2CRegister *reg)
{
    if (!reg)
        return;
    // Only the low byte of m_value is sent: 0x1A5 would go out as 0xA5.
    QByteArray data(1, char(reg->m_value & 0xFF));
    service.writeRegisters(slave.m_address, reg->m_address, 1, data);
}

} // namespace

Dmrx318StatusWidget::Dmrx318StatusWidget(QWidget *parent)
    : QWidget(parent)
{
    m_ui.setupUi(this);
    // The box holds only this entry, so findData for any other address gives -1.
    m_ui.m_comboI2CAddressVal->addItem(QStringLiteral("0x50"), DefaultAddress);

    AbstractComService::registerStatusMetaType();
    connect(m_ui.m_btnClearInterrupts, &QPushButton::clicked, this, &Dmrx318StatusWidget::clearInterrupts);
    // This is a string-based connection to the QString overload; handleRegAddrChanged parses the
    // selected entry's text.
    connect(m_ui.m_comboI2CAddressVal, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(handleRegAddrChanged(QString)));
    connect(m_ui.m_btnI2CScan, &QPushButton::clicked, this, &Dmrx318StatusWidget::scanI2C);
    // Every probe status sent to this panel goes to callBtnScanI2CClicked, which rescans only on
    // CONNECTED.
    connect(deviceModelInstance->comService(), &AbstractComService::probeStatus, this,
            &Dmrx318StatusWidget::callBtnScanI2CClicked);
    connect(m_ui.m_btnReadStatus, &QPushButton::clicked, this, &Dmrx318StatusWidget::readStatus);
}

Dmrx318StatusWidget::~Dmrx318StatusWidget() = default;

// When the latest read left deviceSeen false, the interrupt pass also runs and decides what INT_N
// shows. If readStatus got no lock, deviceSeen keeps its previous value.
void Dmrx318StatusWidget::updateWidget()
{
    readStatus();
    if (!deviceSeen)
        clearInterrupts();
}

// STATUS and MOSSTATUS are read whatever PRODUCT_ID gave.
void Dmrx318StatusWidget::readStatus()
{
    AbstractComService *service = deviceModelInstance->comService();
    // Without the lock the tick is skipped, and no label changes.
    const DeviceLockGuard lock(service);
    if (!lock)
        return;
    I2CSlave *slave = deviceModelInstance->currentSlave();
    if (!slave)
        return;
    QComboBox *addressBox = m_ui.m_comboI2CAddressVal;
    // An address other than 0x50 gives -1, which clears the selection. That emits an empty text,
    // which handleRegAddrChanged ignores.
    addressBox->setCurrentIndex(addressBox->findData(int(slave->m_address)));

    I2CRegister *productId = slave->registerByName(QStringLiteral("PRODUCT_ID"));
    if (readStored(*service, *slave, productId)) {
        applyStyleSheet(m_ui.m_labelDeviceIDValue, QStringLiteral("background: none"));
        for (const BitLabel &entry : ProductIdLabels)
            (m_ui.*entry.label)->setText(fieldText(*productId, entry.bit, entry.withPrefix));
        // INT_N is set to Inactive only when the device changes from unseen to seen; after that
        // only clearInterrupts and readIntPin change it.
        if (!deviceSeen) {
            deviceSeen = true;
            m_ui.m_labelINT_NValue->setText(Inactive);
            applyStyleSheet(m_ui.m_labelINT_NValue, Green);
        }
    } else {
        // On failure the id labels and INT_N show that no device answered, and deviceSeen drops,
        // so the tick also runs clearInterrupts.
        applyStyleSheet(m_ui.m_labelDeviceIDValue, QStringLiteral("background: red; font: bold"));
        m_ui.m_labelDeviceIDValue->setText(NoDevice);
        m_ui.m_labelProductIDValue->setText(NoValue);
        m_ui.m_labelRevisionIDValue->setText(NoValue);
        m_ui.m_labelINT_NValue->setText(NoDevice);
        applyStyleSheet(m_ui.m_labelINT_NValue, Black);
        deviceSeen = false;
    }

    I2CRegister *status = slave->registerByName(QStringLiteral("STATUS"));
    // As with INTERRUPT, the last known value is written before the read. If the register is
    // missing or the read fails, every label in the group shows ---.
    writeBack(*service, *slave, status);
    const bool statusRead = readStored(*service, *slave, status);
    for (const BitLabel &entry : StatusLabels)
        (m_ui.*entry.label)->setText(statusRead ? fieldText(*status, entry.bit, entry.withPrefix) : NoValue);

    I2CRegister *moisture = slave->registerByName(QStringLiteral("MOSSTATUS"));
    writeBack(*service, *slave, moisture);
    const bool moistureRead = readStored(*service, *slave, moisture);
    for (const BitLabel &entry : MoistureLabels)
        (m_ui.*entry.label)->setText(moistureRead ? fieldText(*moisture, entry.bit, entry.withPrefix) : NoValue);
}

// Writing the pending interrupts back clears them on the chip; the read after
// it shows what is still set.
void Dmrx318StatusWidget::clearInterrupts()
{
    AbstractComService *service = deviceModelInstance->comService();
    const DeviceLockGuard lock(service);
    if (!lock)
        return;
    const I2CSlave *slave = deviceModelInstance->currentSlave();
    if (!slave)
        return;
    I2CRegister *interrupt = slave->registerByName(QStringLiteral("INTERRUPT"));
    writeBack(*service, *slave, interrupt);
    if (readStored(*service, *slave, interrupt)) {
        for (const InterruptLabel &entry : InterruptLabels) {
            // A set field paints its label bold red and a clear one black; the label texts stay as
            // the form has them.
            const bool set = interrupt->fieldValue(QLatin1String(entry.fieldName)) != 0;
            applyStyleSheet((m_ui.*entry.label), set ? RedBold : Black);
        }
        // The reserved bits count too.
        const bool pending = interrupt->m_value != 0;
        m_ui.m_labelINT_NValue->setText(pending ? Active : Inactive);
        applyStyleSheet(m_ui.m_labelINT_NValue, pending ? Red : Green);
    } else {
        // After a failed read, INT_N shows that no device answered and every interrupt label
        // returns to black.
        m_ui.m_labelINT_NValue->setText(NoDevice);
        applyStyleSheet(m_ui.m_labelINT_NValue, Black);
        for (const InterruptLabel &entry : InterruptLabels)
            applyStyleSheet((m_ui.*entry.label), Black);
    }
}

// When nothing answers, the address stays at 0x50, where selecting the box's
// first entry put it, or where it was if that entry was already selected.
void Dmrx318StatusWidget::scanI2C()
{
    AbstractComService *service = deviceModelInstance->comService();
    const DeviceLockGuard lock(service);
    if (!lock)
        return;
    QComboBox *addressBox = m_ui.m_comboI2CAddressVal;
    addressBox->setCurrentIndex(0);
    I2CSlave *slave = deviceModelInstance->currentSlave();
    if (!slave)
        return;
    // The map iterates its keys in ascending order, so the lowest address that answers wins: with
    // chips at 0x52 and 0x56, 0x52 is taken.
    for (auto it = I2CAddressNames.cbegin(); it != I2CAddressNames.cend(); ++it) {
        const int candidate = it.key();
        QByteArray data;
        // Any successful one-byte read counts as an answer, and the data is not checked.
        if (service->readRegisters(candidate, ProbeRegister, 1, data)) {
            // The address is written to the slave directly, so it holds even when the box has no
            // entry for it.
            slave->m_address = quint16(candidate);
            // The box holds only 0x50: other addresses leave it without a selection.
            addressBox->setCurrentIndex(addressBox->findData(candidate));
            break;
        }
    }
}

// Checks that the chip is present with a one-byte read, then reuses the transport's output report
// to send IntPinCommand and reads INT_N from the reply.
void Dmrx318StatusWidget::readIntPin()
{
    AbstractComService *service = deviceModelInstance->comService();
    const DeviceLockGuard lock(service);
    if (!lock)
        return;
    const I2CSlave *slave = deviceModelInstance->currentSlave();
    if (!slave)
        return;
    // The report is the transport's own buffer, edited in place; null means there is no report to
    // send.
    quint8 *report = service->outBuffer();
    QByteArray data;
    if (!report || !service->readRegisters(slave->m_address, ProbeRegister, 1, data)) {
        m_ui.m_labelINT_NValue->setText(NoDevice);
        applyStyleSheet(m_ui.m_labelINT_NValue, Black);
        return;
    }
    // The rest of the report still holds the presence check's read command.
    report[0] = IntPinCommand;
    report[1] = 0;
    // A failed exchange or an invalid reply leaves INT_N as it was.
    if (!service->writeReport() || !service->readReport())
        return;
    const quint8 *reply = service->inBuffer();
    if (!HostComService::isValidResponse(reply, IntPinCommand))
        return;
    // INT_N is active low.
    const bool active = reply[IntPinReplyByte] == 0;
    m_ui.m_labelINT_NValue->setText(active ? Active : Inactive);
    applyStyleSheet(m_ui.m_labelINT_NValue, active ? Red : Green);
}

void Dmrx318StatusWidget::handleRegAddrChanged(QString text)
{
    // An empty text comes from a cleared selection, as when readStatus selects an address the box
    // lacks.
    if (text.isEmpty())
        return;
    bool ok = false;
    // The text is parsed as base 16. If parsing fails, or there is no slave, the slave keeps its
    // address.
    const uint address = text.toUInt(&ok, 16);
    I2CSlave *slave = deviceModelInstance->currentSlave();
    if (ok && slave)
        slave->m_address = quint16(address);
}

// Only CONNECTED triggers a rescan; any other status does nothing.
void Dmrx318StatusWidget::callBtnScanI2CClicked(AbstractComService::STATUS status)
{
    if (status == AbstractComService::CONNECTED)
        scanI2C();
}
