/*
 * A slave owns its registers, deleting them when destroyed, finds them by name or address, and
 * remembers one register plus the value expected in it for identification.
 */
#include "device/registers/i2cslave.h"

#include "device/registers/i2cregister.h"

I2CSlave::I2CSlave() = default;

I2CSlave::~I2CSlave()
{
    qDeleteAll(m_registers);
    m_registers.clear();
}

I2CRegister *I2CSlave::identificationRegister(quint16 &expected)
{
    expected = m_idValue;
    return m_idRegister;
}

I2CRegister *I2CSlave::registerByName(const QString &name) const
{
    for (I2CRegister *reg : m_registers) {
        if (reg->m_name == name)
            return reg;
    }
    return nullptr;
}

I2CRegister *I2CSlave::registerByAddress(quint16 address) const
{
    for (I2CRegister *reg : m_registers) {
        if (reg->m_address == address)
            return reg;
    }
    return nullptr;
}

void I2CSlave::setIdentification(const QString &registerName, quint16 expected)
{
    // Resolved now, not when asked: registers must be added before this call, or the
    // identification register stays null.
    m_idRegister = registerByName(registerName);
    m_idValue = expected;
}

void I2CSlave::setIdentification(quint16 address, quint16 expected)
{
    m_idRegister = registerByAddress(address);
    m_idValue = expected;
}

void I2CSlave::addRegister(I2CRegister *reg)
{
    m_registers.append(reg);
}
