#pragma once

#include <QByteArray>

// The 65 bytes on the wire for the board's I2C commands: report identifier 0,
// then the command report with the slave in byte 5, the count in byte 7, the
// register in byte 10 and written data from byte 14 on.
inline QByteArray i2cCommandReport(int command, int slave, int reg, int count)
{
    QByteArray report(65, '\0');
    report[1] = char(command);
    report[1 + 5] = char(slave);
    report[1 + 7] = char(count);
    report[1 + 10] = char(reg);
    return report;
}

inline QByteArray i2cReadReport(int slave, int reg, int count = 1)
{
    return i2cCommandReport(0x61, slave, reg, count);
}

inline QByteArray i2cWriteReport(int slave, int reg, const QByteArray &data)
{
    QByteArray report = i2cCommandReport(0x60, slave, reg, data.size());
    report.replace(1 + 14, data.size(), data);
    return report;
}

inline QByteArray i2cWriteReport(int slave, int reg, int value)
{
    return i2cWriteReport(slave, reg, QByteArray(1, char(value)));
}
