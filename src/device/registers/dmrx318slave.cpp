/*
 * Builds the register map of the chip at a given I2C address from two constant tables: one row per
 * register, and bit-field rows grouped by register in the same order. The constructor stores the
 * address, creates every register with its fields, then sets the identification from the register
 * named PRODUCT_ID with the expected value. Each register is eight bits wide and receives the run
 * of field rows that carry its address.
 */
#include "device/registers/dmrx318slave.h"

#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"

#include <iterator>

namespace {

// Equals DEV_ID 8 at bits 7..4 with REV_ID and PRD_ID 0: 8 << 4 = 0x80.
const quint16 ProductIdValue = 0x80;

struct RegisterRow
{
    quint16 address;
    const char *name;
    const char *description;
};

// Short names for the writable column of the field table.
constexpr bool W = true;
constexpr bool R = false;

// One bit field; msb and lsb are inclusive bit numbers, msb not below lsb, and value is the
// field's own default, unshifted.
struct FieldRow
{
    quint16 address;
    quint16 msb;
    quint16 lsb;
    const char *name;
    bool writable;
    quint16 value;
    const char *details;
};

// Ascending addresses; Fields must list its rows in this same register order for buildRegisters to
// attach them.
const RegisterRow Registers[] = {
    {0x01, "PRODUCT_ID", "Product ID"},
    {0x02, "CONTROL", "Control"},
    {0x03, "INTERRUPT", "Interrupt"},
    {0x04, "MASK", "Mask"},
    {0x05, "STATUS", "Status"},
    {0x06, "MOSSTATUS", "MosStatus"},
    {0x07, "SWITCHCONTROL", "SwitchControl"},
    {0x08, "THRESHOLD1", "Threshold1"},
    {0x09, "THRESHOLD2", "Threshold2"},
    {0x0A, "TIMER", "Timer"},
    {0x0B, "RESET", "Reset"},
    {0x0C, "TIMER2", "Timer2"},
};

// The texts stand exactly as the users know them, the typing error and the
// stray blanks included.
const FieldRow Fields[] = {
    {0x01, 1, 0, "REV_ID", R, 0, "Revision ID"},
    {0x01, 3, 2, "PRD_ID", R, 0, "Product ID"},
    {0x01, 7, 4, "DEV_ID", R, 8, "Device ID"},

    {0x02, 0, 0, "MAN_SW", W, 0, "Manual Mode"},
    {0x02, 1, 1, "CC_MOS", W, 0, "Mos CC"},
    {0x02, 2, 2, "SBU_MOS", W, 0, "Mos SBU"},
    {0x02, 3, 3, "SBUFT", W, 0, "SBU Float Detection"},
    {0x02, 4, 4, "AUTOSBU", W, 0, "Auto Force SBU detection"},
    {0x02, 5, 5, "DRYCHECK", W, 0, "Dry Check"},
    {0x02, 6, 6, "RESERVED", R, 0, "Reserved"},
    {0x02, 7, 7, "DBG_ACC_DET", W, 0, "Duebg Accessory Detection"},

    {0x03, 0, 0, "I_OVP", R, 0, "Interrupt when OVP event on either CC or SBU"},
    {0x03, 1, 1, "I_OVP_Rec", R, 0, " Interrupt when OVP condition is removed"},
    {0x03, 2, 2, "I_MOS_CHG", R, 0, "Interrupt when moisture condition changed on CC and/or SBU"},
    {0x03, 3, 3, "I_DRY_CHG", R, 0, "Interrupt when moisture fully dried"},
    {0x03, 4, 4, "I_CC1_TIMER", R, 0, "Interrupt when CC1 timer expired"},
    {0x03, 5, 5, "I_CC2_TIMER", R, 0, "Interrupt when CC2 timer expired"},
    {0x03, 7, 6, "RESERVED", R, 0, "Reserved"},

    {0x04, 0, 0, "M_OVP", W, 0,
     "I_OVP Mask\n"
     "    0: I_OVP NOT masked\n"
     "    1: I_OVP masked"},
    {0x04, 1, 1, "M_OVP_REC", W, 0,
     "I_OVP_Rec Mask\n"
     "    0: I_OVP_Rec NOT masked\n"
     "    1: I_OVP_Rec masked"},
    {0x04, 2, 2, "M_MOS_DET", W, 0,
     "I_MOS_DET Mask\n"
     "    0: I_MOS_DET NOT masked\n"
     "    1: I_MOS_DET masked"},
    {0x04, 3, 3, "M_DRY_DET", W, 0,
     "I_DRY_DET Mask\n"
     "    0: I_DRY_DET NOT masked\n"
     "    1: I_DRY_DET masked"},
    {0x04, 4, 4, "M_CC1_TIMER", W, 0,
     "I_CC1_TIMER Mask\n"
     "    0: I_CC1_TIMER NOT masked\n"
     "    1: I_CC1_TIMER masked"},
    {0x04, 5, 5, "M_CC2_TIMER", W, 0,
     "I_CC2_TIMER Mask\n"
     "    0: I_CC2_TIMER NOT masked\n"
     "    1: I_CC2_TIMER masked"},
    {0x04, 7, 6, "RESERVED", R, 0, "Reserved"},

    {0x05, 0, 0, "OVP_CC", R, 0, "CC1 or CC2 OVP "},
    {0x05, 1, 1, "OVP_SBU", R, 0, "SBU1 or SBU2 OVP"},
    {0x05, 4, 2, "RESERVED", R, 0, "Reserved"},
    {0x05, 5, 5, "LOOK4DRY", R, 0, "Monitoring moisture on SBU1/2 for Dry"},
    {0x05, 6, 6, "LOOK4SBU", R, 0, "Monitoring moisture on SBU Float (SBUFT)"},
    {0x05, 7, 7, "LOOK4CC", R, 0, "Monitoring moisture on CC1 and CC2"},

    {0x06, 0, 0, "CC1_MOS", R, 0, "Moisture detected and present on CC1"},
    {0x06, 1, 1, "CC2_MOS", R, 0, "Moisture detected and present on CC2"},
    {0x06, 2, 2, "SBU1_MOS", R, 0, "Moisture detected and present on SBU1"},
    {0x06, 3, 3, "SBU2_MOS", R, 0, "Moisture detected and present on SBU2"},
    {0x06, 4, 4, "SBU1_FT", R, 0, "Moisture detected on SBU1 by SBU float detection"},
    {0x06, 5, 5, "SBU2_FT", R, 0, "Moisture detected on SBU2 by SBU float voltage detection"},
    {0x06, 7, 6, "FAULT", R, 0, "SBU moisture is not detected after trying SBU moisture detection"},

    {0x07, 0, 0, "CC_SWITCH", W, 0,
     "CC Switch\n"
     "    0: CC1/2 switches are open\n"
     "    001:  CC1/2 switches are closed to CC1/2_H"},
    {0x07, 2, 1, "SBU_SWITCH", W, 0,
     "SBU Switch\n"
     "    00: Open all SBU1/2  switches\n"
     "    01:  SBU1/2 switches are closed to SBU1/2_H\n"
     "    10:  SBU2 switch close to FM, SBU1 switch and SBU1/2_H port will be open\n"
     "    11:  \tSBU1 switch close to FM, SBU2 switch and SBU1/2_H port will be open"},
    {0x07, 7, 3, "RESERVED", R, 0, "Reserved"},

    {0x08, 3, 0, "CC_MOS_DET", W, 11, "CC MOS DET"},
    {0x08, 7, 4, "SBU_MOS_DET", W, 11, "SBU MOS DET"},

    {0x09, 3, 0, "VDRY", W, 13, "Vdry Resistance"},
    {0x09, 6, 4, "SBU_FLOAT_DET", W, 1, "SBU Float Detection"},
    {0x09, 7, 7, "RESERVED", R, 0, "Reserved"},

    {0x0A, 2, 0, "TDRY", W, 4, "Dry Check Timer"},
    {0x0A, 7, 3, "RESERVED", R, 0, "Reserved"},

    {0x0B, 0, 0, "DEVICE_RES", W, 0, "Device Reset"},
    {0x0B, 1, 1, "MOS_RES", W, 0, "Moisture Reset"},
    {0x0B, 7, 2, "RESERVED", R, 0, "Reserved"},

    {0x0C, 1, 0, "CC_SETTLE_TIME", W, 0, "CC settle time"},
    {0x0C, 3, 2, "ADC_READ_TIMES", W, 1, "ADC read times"},
    {0x0C, 7, 4, "RESERVED", R, 0, "Reserved"},
};

// The width comes from the inclusive bounds, e.g. SBU_SWITCH at bits 2..1 gives 2 bits with lsb 1;
// the field is finished by updateMaskAndColor, whose result is returned.
I2CField *makeField(const FieldRow &row)
{
    auto *field = new I2CField;
    field->m_name = QString::fromLatin1(row.name);
    field->m_details = QString::fromLatin1(row.details);
    field->m_lsb = row.lsb;
    field->m_bits = quint16(row.msb - row.lsb + 1);
    field->m_writable = row.writable;
    field->m_value = row.value;
    return field->updateMaskAndColor();
}

} // namespace

// setIdentification runs after buildRegisters, once a register named PRODUCT_ID has been added.
Dmrx318Slave::Dmrx318Slave(quint16 address)
{
    m_address = address;
    buildRegisters();
    setIdentification(QStringLiteral("PRODUCT_ID"), ProductIdValue);
}

Dmrx318Slave::~Dmrx318Slave() = default;

// Walks both tables once in step: nextField only moves forward, so each register takes the run of
// field rows that carry its address. A row out of register order is reached only when a register
// with its address comes up; until then no register gets any fields.
void Dmrx318Slave::buildRegisters()
{
    // The field rows of a register follow each other from bit 0 upwards.
    const FieldRow *nextField = std::begin(Fields);
    for (const RegisterRow &row : Registers) {
        auto *reg = new I2CRegister;
        reg->m_name = QString::fromLatin1(row.name);
        reg->m_description = QString::fromLatin1(row.description);
        reg->m_address = row.address;
        // The field rows of every register cover bits 0 to 7 without overlap, e.g. THRESHOLD1 has
        // 3..0 and 7..4.
        reg->m_width = 8;
        reg->updateValue();
        // With the field defaults in place, THRESHOLD1's 11 and 11 make 0xBB and THRESHOLD2's 13
        // and 1 make 0x1D, the same defaults the simulated chip loads.
        for (; nextField != std::end(Fields) && nextField->address == row.address; ++nextField)
            reg->addField(makeField(*nextField));
        addRegister(reg);
    }
}
