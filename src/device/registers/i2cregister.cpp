/*
 * A register owns its fields, deleting them when it is destroyed, and keeps m_value as the OR of
 * every field's value shifted to its lsb. setValue, setFieldValue and addField change fields, then
 * recompose m_value and emit regValueChanged with the register's name; updateValue recomposes
 * without emitting.
 */
#include "device/registers/i2cregister.h"

#include "device/registers/i2cfield.h"

I2CRegister::I2CRegister() = default;

I2CRegister::~I2CRegister()
{
    qDeleteAll(m_fields);
    m_fields.clear();
}

I2CField *I2CRegister::fieldByName(const QString &name) const
{
    for (I2CField *field : m_fields) {
        if (field->m_name == name)
            return field;
    }
    return nullptr;
}

quint16 I2CRegister::fieldValue(const QString &name) const
{
    // Stays 255 for a missing field, and for an unreadable one because I2CField::value leaves its
    // argument untouched.
    quint16 result = 255;
    if (const I2CField *field = fieldByName(name))
        field->value(result);
    return result;
}

I2CField *I2CRegister::fieldAtBit(int bit) const
{
    for (I2CField *field : m_fields) {
        // A field with lsb 2 and 3 bits covers bits 2, 3 and 4; one of 0 bits covers none.
        if (field->m_lsb <= bit && bit < int(field->m_lsb) + int(field->m_bits))
            return field;
    }
    return nullptr;
}

bool I2CRegister::fieldReadableAtBit(quint16 bit) const
{
    // Bits at or past the register's width count as having no field, so the answer is false.
    const I2CField *field = bit < m_width ? fieldAtBit(bit) : nullptr;
    return field && field->m_readable;
}

bool I2CRegister::fieldWritableAtBit(quint16 bit) const
{
    const I2CField *field = bit < m_width ? fieldAtBit(bit) : nullptr;
    return field && field->m_writable;
}

bool I2CRegister::fieldFlagAtBit(quint16 bit) const
{
    const I2CField *field = bit < m_width ? fieldAtBit(bit) : nullptr;
    return field && field->m_flag;
}

QString I2CRegister::fieldNameAtBit(int bit) const
{
    const I2CField *field = fieldAtBit(bit);
    return field ? field->m_name : QString();
}

void I2CRegister::updateValue()
{
    // Not masked again: I2CField::setValue keeps each value inside its width.
    quint32 value = 0;
    for (const I2CField *field : qAsConst(m_fields)) {
        // Keeps the shift below 16, so it stays inside the 32-bit value.
        if (field->m_lsb < 16)
            value |= quint32(field->m_value) << field->m_lsb;
    }
    m_value = quint16(value);
}

void I2CRegister::setValue(quint16 value)
{
    for (I2CField *field : qAsConst(m_fields)) {
        // With value 0xB4 and a field at lsb 2 of 3 bits (mask 0x1C), 0xB4 & 0x1C is 0x14, shifted
        // right by 2 to give 5.
        const quint16 part = field->m_lsb < 16 ? quint16((value & field->m_mask) >> field->m_lsb) : 0;
        field->setValue(part);
    }
    updateValue();
    emit regValueChanged(m_name);
}

void I2CRegister::setFieldValue(const QString &name, quint16 value)
{
    I2CField *field = fieldByName(name);
    if (!field)
        return;
    // A value too wide keeps the old one, but the register still announces itself.
    field->setValue(value);
    updateValue();
    emit regValueChanged(m_name);
}

QColor I2CRegister::backgroundColor() const
{
    return m_modified ? QColor(255, 255, 204) : QColor(255, 255, 255);
}

void I2CRegister::addField(I2CField *field)
{
    m_fields.append(field);
    // Recomposing here makes m_value include the new field's default at once.
    updateValue();
    emit regValueChanged(m_name);
}

void I2CRegister::addFields(const QList<I2CField *> &fields)
{
    for (I2CField *field : fields)
        addField(field);
}
