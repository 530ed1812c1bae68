#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

// The DMRX318 as the board's I2C bus sees it: twelve registers with their
// access rules. Not thread-safe; the board serialises every call.
class SimChip
{
public:
    static constexpr int FirstRegister = 0x01;
    static constexpr int LastRegister = 0x0C;

    SimChip();

    void reset();

    // Accesses of `count` registers from `address` on, the address counting up
    // after each byte. They fail, touching nothing, unless every register exists.
    bool read(int address, int count, QByteArray &data) const;
    bool write(int address, const QByteArray &data);

    // Raw access that ignores the access rules.
    void setRegister(int address, quint8 value);
    int registerValue(int address) const;   // -1 for a register the chip lacks

private:
    static bool hasRegisters(int address, int count);
    void writeRegister(int address, quint8 value);

    std::array<quint8, LastRegister - FirstRegister + 1> m_values{};
};
