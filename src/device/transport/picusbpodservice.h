#pragma once

#include "device/transport/comservicedecorator.h"

// Decorates a transport with the one-byte frames of a second interface board,
// which also carry the I2C clock divider.
// Every operation must be called with the device lock held.
class PICUSBPodService : public ComServiceDecorator
{
public:
    explicit PICUSBPodService(AbstractComService *service);

    bool readRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data) override;
    bool writeRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data) override;

    bool writeRegisterByte(int slaveAddress, int registerAddress, quint8 value, int count);
    bool readRegisterByte(int slaveAddress, int registerAddress, quint8 &value, int count);

private:
    const quint8 *exchange(quint8 direction, int slaveAddress, int registerAddress, quint8 value, int count);

    quint64 m_busSpeed = 400000;
    quint64 m_clockFrequency = 12000000;
};
