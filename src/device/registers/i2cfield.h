#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// One named bit field of a register, its value kept right-aligned.
class I2CField : public QObject
{
    Q_OBJECT

public:
    I2CField();

    // Refuses, keeping the old value, a value too wide for m_bits.
    bool setValue(quint16 value);
    // Leaves `out` untouched when the field is not readable.
    void value(quint16 &out) const;
    // Sets the mask and, only while the colour is still opaque black, the colour.
    I2CField *updateMaskAndColor();

    QString m_name = QStringLiteral("Undefined");
    QString m_details = QStringLiteral("Undefined");
    quint16 m_lsb = 0;
    quint16 m_bits = 0;
    quint16 m_value = 0;
    bool m_writable = true;
    bool m_readable = true;
    bool m_flag = false;
    quint16 m_mask = 0;
    QColor m_color = QColor(0, 0, 0);
};
