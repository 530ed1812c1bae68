#pragma once

#include "device/registers/i2cslave.h"

// The DMRX318 with its twelve registers, their fields and defaults.
class Dmrx318Slave : public I2CSlave
{
public:
    explicit Dmrx318Slave(quint16 address);
    ~Dmrx318Slave() override;

private:
    void buildRegisters();
};
