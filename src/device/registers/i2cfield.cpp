#include "device/registers/i2cfield.h"

namespace {

const QRgb OpaqueBlack = qRgba(0, 0, 0, 255);
const QColor ReservedColor(230, 115, 0);
const QColor FieldColor(0, 179, 0);

// Low 16 bits of ((1 << bits) - 1) << lsb. Widths and positions come from
// files too, so shifts of 16 or more must not reach the shift operator.
quint16 fieldMask(quint16 lsb, quint16 bits)
{
    if (lsb >= 16)
        return 0;
    const quint32 ones = bits >= 16 ? 0xFFFFu : (1u << bits) - 1u;
    return quint16((ones << lsb) & 0xFFFFu);
}

} // namespace

I2CField::I2CField() = default;

bool I2CField::setValue(quint16 value)
{
    if (m_bits < 16 && value >= (1u << m_bits))
        return false;
    m_value = value;
    return true;
}

void I2CField::value(quint16 &out) const
{
    if (m_readable)
        out = m_value;
}

I2CField *I2CField::updateMaskAndColor()
{
    m_mask = fieldMask(m_lsb, m_bits);
    // A colour chosen by someone else survives; so does ours on a second call.
    if (m_color.isValid() && m_color.rgba() == OpaqueBlack)
        m_color = m_name.toUpper() == QLatin1String("RESERVED") ? ReservedColor : FieldColor;
    return this;
}
