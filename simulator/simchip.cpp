/*
 * Models the chip's twelve registers as a byte array with per-register rules: a reset loads each
 * rule's default, a read copies bytes out, and each written byte goes through writeRegister, which
 * keeps only writable bits, clears write-one-to-clear bits and acts on the reset register. Read
 * and write check the whole range before touching anything, so a failed access changes nothing.
 */
#include "simchip.h"

namespace {

// One row per register; a bit in neither mask ignores every write and keeps its value.
struct RegisterRule
{
    quint8 address;
    quint8 defaultValue;
    quint8 writable;      // bits a write stores
    quint8 clearOnOne;    // bits a written 1 clears
};

constexpr int ResetRegister = 0x0B;
constexpr int MoistureStatusRegister = 0x06;
constexpr quint8 DeviceResetBit = 0x01;
constexpr quint8 MoistureResetBit = 0x02;

constexpr RegisterRule Rules[] = {
    {0x01, 0x80, 0x00, 0x00},   // PRODUCT_ID
    {0x02, 0x00, 0xBF, 0x00},   // CONTROL, bit 6 reserved
    {0x03, 0x00, 0x00, 0x3F},   // INTERRUPT
    {0x04, 0x00, 0x3F, 0x00},   // MASK
    {0x05, 0x00, 0x00, 0x00},   // STATUS
    {0x06, 0x00, 0x00, 0x00},   // MOSSTATUS
    {0x07, 0x00, 0x07, 0x00},   // SWITCHCONTROL
    {0x08, 0xBB, 0xFF, 0x00},   // THRESHOLD1
    {0x09, 0x1D, 0x7F, 0x00},   // THRESHOLD2
    {0x0A, 0x04, 0x07, 0x00},   // TIMER
    {0x0B, 0x00, 0x03, 0x00},   // RESET: its bits act, nothing is stored
    {0x0C, 0x04, 0x0F, 0x00},   // TIMER2
};

static_assert(sizeof(Rules) / sizeof(Rules[0]) == SimChip::LastRegister - SimChip::FirstRegister + 1,
              "one rule per register");

// Looks up by position, so Rules must stay in address order without gaps; the static_assert checks
// only the count. Callers check the range first.
const RegisterRule &ruleOf(int address)
{
    return Rules[address - SimChip::FirstRegister];
}

} // namespace

SimChip::SimChip()
{
    reset();
}

void SimChip::reset()
{
    for (const RegisterRule &rule : Rules)
        m_values[rule.address - FirstRegister] = rule.defaultValue;
}

// Example: 0x0B with count 2 ends at 0x0C, and 0x0B + 2 = 0x0D passes the test; count 3 fails.
bool SimChip::hasRegisters(int address, int count)
{
    return address >= FirstRegister && count >= 0 && address + count <= LastRegister + 1;
}

bool SimChip::read(int address, int count, QByteArray &data) const
{
    if (!hasRegisters(address, count))
        return false;
    data.clear();
    for (int i = 0; i < count; ++i)
        data.append(char(m_values[address + i - FirstRegister]));
    return true;
}

bool SimChip::write(int address, const QByteArray &data)
{
    if (!hasRegisters(address, data.size()))
        return false;
    for (int i = 0; i < data.size(); ++i)
        writeRegister(address + i, quint8(data.at(i)));
    return true;
}

void SimChip::setRegister(int address, quint8 value)
{
    if (hasRegisters(address, 1))
        m_values[address - FirstRegister] = value;
}

int SimChip::registerValue(int address) const
{
    return hasRegisters(address, 1) ? m_values[address - FirstRegister] : -1;
}

void SimChip::writeRegister(int address, quint8 value)
{
    const RegisterRule &rule = ruleOf(address);
    const quint8 written = value & rule.writable;
    // Writing 0x03 here sets both bits, and the device reset takes precedence.
    if (address == ResetRegister) {
        // A device reset already clears the moisture status with everything else.
        if (written & DeviceResetBit)
            reset();
        else if (written & MoistureResetBit)
            m_values[MoistureStatusRegister - FirstRegister] = 0;
        return;
    }
    quint8 &stored = m_values[address - FirstRegister];
    // Example: INTERRUPT holds 0x05 and receives 0x04; no bit is writable, then bit 2 is cleared,
    // leaving 0x01. CONTROL receiving 0xFF keeps its old bit 6.
    stored = quint8((stored & ~rule.writable) | written);
    stored = quint8(stored & ~(value & rule.clearOnOne));
}
