/*
 * Presents the chip's configuration registers as check boxes and value lists, driven by two
 * tables: Bindings ties each control to a register field and a shift, and ComboLists fills each
 * list so that an item's data is its position. Reading takes the device lock, reads each register
 * named in Registers one byte at a time into the register model, clears its modified mark and sets
 * the controls through showRegister. Writing composes each byte from the controls alone in
 * composeRegister and sends it. The two reset buttons write a value to the RESET register and then
 * read the registers back.
 */
#include "ui/generalwidget.h"

#include "device/registers/i2cregister.h"
#include "device/registers/i2cslave.h"
#include "device/transport/abstractcomservice.h"
#include "device/transport/devicelockguard.h"
#include "ui/devicemodel.h"

#include <QStringList>

namespace {

using CheckBoxMember = QCheckBox *Ui_FormGeneralWidget::*;
using ComboBoxMember = QComboBox *Ui_FormGeneralWidget::*;

// Registers in the order they are read and written.
const char *const Registers[] = {
    "CONTROL", "SWITCHCONTROL", "THRESHOLD1", "THRESHOLD2", "MASK", "TIMER", "TIMER2",
};

// One control per writable field; within a register, in the order shown.
// Exactly one of the two control members is set.
struct Binding
{
    // Matched against I2CRegister::m_name by showRegister and against the name passed to
    // composeRegister.
    const char *registerName;
    const char *fieldName;
    // The shift applied to the control's value when composing; showing a register reads the field
    // by fieldName instead.
    int lsb;
    CheckBoxMember checkBox;
    ComboBoxMember comboBox;
};

// Example: with only DRYCHECK (shift 5) and MAN_SW (shift 0) checked, CONTROL composes to 0x21;
// bit 6 has no entry here and so always goes out as 0.
const Binding Bindings[] = {
    {"CONTROL", "DBG_ACC_DET", 7, &Ui_FormGeneralWidget::m_chkBoxEnDbgAccDet, nullptr},
    {"CONTROL", "DRYCHECK", 5, &Ui_FormGeneralWidget::m_chkBoxEnDry, nullptr},
    {"CONTROL", "AUTOSBU", 4, &Ui_FormGeneralWidget::m_chkBoxEnAutoEnSbu, nullptr},
    {"CONTROL", "SBUFT", 3, &Ui_FormGeneralWidget::m_chkBoxEnSbuFt, nullptr},
    {"CONTROL", "SBU_MOS", 2, &Ui_FormGeneralWidget::m_chkBoxEnSbuMos, nullptr},
    {"CONTROL", "CC_MOS", 1, &Ui_FormGeneralWidget::m_chkBoxEnCcMos, nullptr},
    {"CONTROL", "MAN_SW", 0, &Ui_FormGeneralWidget::m_chkBoxEnManSw, nullptr},
    {"SWITCHCONTROL", "SBU_SWITCH", 1, nullptr, &Ui_FormGeneralWidget::m_comboSBUVal},
    {"SWITCHCONTROL", "CC_SWITCH", 0, nullptr, &Ui_FormGeneralWidget::m_comboCCVal},
    {"THRESHOLD1", "SBU_MOS_DET", 4, nullptr, &Ui_FormGeneralWidget::m_comboSbuMosDetVal},
    {"THRESHOLD1", "CC_MOS_DET", 0, nullptr, &Ui_FormGeneralWidget::m_comboCCMosDetVal},
    {"THRESHOLD2", "SBU_FLOAT_DET", 4, nullptr, &Ui_FormGeneralWidget::m_comboSbuFTDetVal},
    {"THRESHOLD2", "VDRY", 0, nullptr, &Ui_FormGeneralWidget::m_comboVdryVal},
    {"MASK", "M_CC2_TIMER", 5, &Ui_FormGeneralWidget::m_chkBoxMaskCC2Timer, nullptr},
    {"MASK", "M_CC1_TIMER", 4, &Ui_FormGeneralWidget::m_chkBoxMaskCC1Timer, nullptr},
    {"MASK", "M_DRY_DET", 3, &Ui_FormGeneralWidget::m_chkBoxMaskDryDet, nullptr},
    {"MASK", "M_MOS_DET", 2, &Ui_FormGeneralWidget::m_chkBoxMaskMosDet, nullptr},
    {"MASK", "M_OVP_REC", 1, &Ui_FormGeneralWidget::m_chkBoxMaskOvpRec, nullptr},
    {"MASK", "M_OVP", 0, &Ui_FormGeneralWidget::m_chkBoxMaskOvp, nullptr},
    {"TIMER", "TDRY", 0, nullptr, &Ui_FormGeneralWidget::m_comboTdryVal},
    {"TIMER2", "ADC_READ_TIMES", 2, nullptr, &Ui_FormGeneralWidget::m_comboADCReadVal},
    {"TIMER2", "CC_SETTLE_TIME", 0, nullptr, &Ui_FormGeneralWidget::m_comboCCSettleTimeVal},
};

// Shared by three lists, so SBU_MOS_DET, CC_MOS_DET and VDRY each take values 0 to 15; shifted by
// 4, SBU_MOS_DET's 15 gives 0xF0, which still fits the byte.
const QStringList Resistances = {
    QStringLiteral("17kohm"), QStringLiteral("36kohm"), QStringLiteral("56kohm"),
    QStringLiteral("80kohm"), QStringLiteral("107kohm"), QStringLiteral("137kohm"),
    QStringLiteral("172kohm"), QStringLiteral("213kohm"), QStringLiteral("262kohm"),
    QStringLiteral("320kohm"), QStringLiteral("391kohm"), QStringLiteral("480kohm"),
    QStringLiteral("594kohm"), QStringLiteral("747kohm"), QStringLiteral("960kohm"),
    QStringLiteral("1280kohm"),
};

// The items of each value list; an item's value is its position. The ADC list
// has no item for 3, and the settle times are listed as the chip numbers them.
struct ComboItems
{
    ComboBoxMember comboBox;
    QStringList texts;
};

// Example: choosing "SBU1 close to FM" (position 3) and "Close CC1/2" (position 1) composes
// SWITCHCONTROL as 3 << 1 | 1 = 0x07.
const ComboItems ComboLists[] = {
    {&Ui_FormGeneralWidget::m_comboSBUVal,
     {QStringLiteral("Open SBU1/2"), QStringLiteral("Close SBU1/2"),
      QStringLiteral("SBU2 close to FM"), QStringLiteral("SBU1 close to FM")}},
    {&Ui_FormGeneralWidget::m_comboCCVal,
     {QStringLiteral("Open CC1/2"), QStringLiteral("Close CC1/2")}},
    {&Ui_FormGeneralWidget::m_comboSbuMosDetVal, Resistances},
    {&Ui_FormGeneralWidget::m_comboCCMosDetVal, Resistances},
    {&Ui_FormGeneralWidget::m_comboSbuFTDetVal,
     {QStringLiteral("100mV"), QStringLiteral("200mV"), QStringLiteral("300mV"),
      QStringLiteral("400mV"), QStringLiteral("500mV"), QStringLiteral("600mV"),
      QStringLiteral("700mV"), QStringLiteral("800mV")}},
    {&Ui_FormGeneralWidget::m_comboVdryVal, Resistances},
    {&Ui_FormGeneralWidget::m_comboTdryVal,
     {QStringLiteral("50ms"), QStringLiteral("100ms"), QStringLiteral("250ms"),
      QStringLiteral("1s"), QStringLiteral("2s"), QStringLiteral("4s"),
      QStringLiteral("8s"), QStringLiteral("10s")}},
    {&Ui_FormGeneralWidget::m_comboADCReadVal,
     {QStringLiteral("1 Times"), QStringLiteral("2 Times"), QStringLiteral("3 Times")}},
    {&Ui_FormGeneralWidget::m_comboCCSettleTimeVal,
     {QStringLiteral("400us"), QStringLiteral("300us"), QStringLiteral("500us"),
      QStringLiteral("600us")}},
};

// Written by writeReset to the register named RESET, the first by the device reset button and the
// second by the moisture reset button.
constexpr quint8 DeviceResetValue = 0x01;
constexpr quint8 MoistureResetValue = 0x02;

} // namespace

GeneralWidget::GeneralWidget(QWidget *parent)
    : QWidget(parent)
{
    // The lists must be filled before any register is shown, since showRegister finds their items
    // by data.
    m_ui.setupUi(this);
    for (const ComboItems &list : ComboLists) {
        // The pointer to member picks the list out of this widget's m_ui.
        QComboBox *combo = m_ui.*list.comboBox;
        for (int value = 0; value < list.texts.size(); ++value)
            combo->addItem(list.texts.at(value), value);
    }
    connect(m_ui.m_btnReadConfig, &QPushButton::clicked, this, &GeneralWidget::handleBtnReadControlClicked);
    connect(m_ui.m_btnWriteConfig, &QPushButton::clicked, this, &GeneralWidget::handleBtnWriteConfigClicked);
    connect(m_ui.m_btnDeviceReset, &QPushButton::clicked, this, &GeneralWidget::handleBtnDeviceResetClicked);
    connect(m_ui.m_btnMosReset, &QPushButton::clicked, this, &GeneralWidget::handleBtnMosResetClicked);
}

void GeneralWidget::updateWidget()
{
}

void GeneralWidget::handleBtnReadControlClicked()
{
    readConfig();
}

// Composed from the controls alone: the bits without a control go out as 0,
// whatever the register model holds.
void GeneralWidget::handleBtnWriteConfigClicked()
{
    // The guard lives until the method returns; when it cannot be taken, nothing is written.
    AbstractComService *service = deviceModelInstance->comService();
    const DeviceLockGuard lock(service);
    if (!lock)
        return;
    const I2CSlave *slave = deviceModelInstance->currentSlave();
    if (!slave)
        return;
    // reg is only read here: the register model keeps its old value and modified mark until a read
    // or a reset reads the chip back.
    for (const char *name : Registers) {
        const I2CRegister *reg = slave->registerByName(QLatin1String(name));
        if (!reg)
            continue;
        QByteArray data(1, char(composeRegister(QLatin1String(name))));
        // A failed write is reported by the transport itself; the rest still go out.
        service->writeRegisters(slave->m_address, reg->m_address, 1, data);
    }
}

void GeneralWidget::handleBtnDeviceResetClicked()
{
    writeReset(DeviceResetValue);
}

void GeneralWidget::handleBtnMosResetClicked()
{
    writeReset(MoistureResetValue);
}

// Reads the seven registers into the register model and the controls. A
// register whose read fails keeps its controls as they were.
void GeneralWidget::readConfig()
{
    AbstractComService *service = deviceModelInstance->comService();
    const DeviceLockGuard lock(service);
    if (!lock)
        return;
    const I2CSlave *slave = deviceModelInstance->currentSlave();
    if (!slave)
        return;
    for (const char *name : Registers) {
        I2CRegister *reg = slave->registerByName(QLatin1String(name));
        if (!reg)
            continue;
        QByteArray data;
        // A read reported as successful but returning no bytes is skipped the same way as a
        // failure.
        if (!service->readRegisters(slave->m_address, reg->m_address, 1, data) || data.isEmpty())
            continue;
        reg->setValue(quint8(data.at(0)));
        // The model now matches the chip, so the mark for user changes is cleared.
        reg->m_modified = false;
        showRegister(*reg);
    }
}

// The lock is released between the reset and the read that follows it.
void GeneralWidget::writeReset(quint8 value)
{
    {
        // The guard lives in this inner block so that it is gone before readConfig takes its own.
        AbstractComService *service = deviceModelInstance->comService();
        const DeviceLockGuard lock(service);
        if (!lock)
            return;
        const I2CSlave *slave = deviceModelInstance->currentSlave();
        const I2CRegister *reg = slave ? slave->registerByName(QStringLiteral("RESET")) : nullptr;
        // A missing slave or RESET register skips the write, yet readConfig still runs; only a
        // lock that cannot be taken returns before it.
        if (reg) {
            QByteArray data(1, char(value));
            service->writeRegisters(slave->m_address, reg->m_address, 1, data);
        }
    }
    readConfig();
}

void GeneralWidget::showRegister(const I2CRegister &reg)
{
    for (const Binding &binding : Bindings) {
        if (reg.m_name != QLatin1String(binding.registerName))
            continue;
        // A check box shows any nonzero field value as checked; a list selects the item whose data
        // equals the value.
        const int value = reg.fieldValue(QLatin1String(binding.fieldName));
        if (binding.checkBox) {
            (m_ui.*binding.checkBox)->setChecked(value != 0);
        } else {
            // No item for the value leaves the list without a selection.
            QComboBox *combo = m_ui.*binding.comboBox;
            combo->setCurrentIndex(combo->findData(value));
        }
    }
}

quint8 GeneralWidget::composeRegister(const QString &registerName) const
{
    // Bits gather in an int: each binding ORs its control's value shifted left by its lsb, and the
    // result is cut to eight bits on return.
    int value = 0;
    for (const Binding &binding : Bindings) {
        if (registerName != QLatin1String(binding.registerName))
            continue;
        if (binding.checkBox) {
            if ((m_ui.*binding.checkBox)->isChecked())
                value |= 1 << binding.lsb;
        } else {
            // A list without a current item gives an invalid value, read as 0.
            value |= (m_ui.*binding.comboBox)->currentData().toInt() << binding.lsb;
        }
    }
    // Every listed position, shifted by its binding, stays within bits 0 to 7, so nothing is lost
    // in this cast.
    return quint8(value);
}
