#include "picusbpodservice.h"

namespace {

constexpr quint8 FrameStart = 1;
constexpr quint8 WriteFrame = 0x80;
constexpr quint8 ReadFrame = 0x81;
constexpr int FrameSize = 7;      // bytes 0 to 6 of the command report
constexpr int WriteReplySize = 2; // echo and status
constexpr int ReadReplySize = 3;  // echo, status and the value read

} // namespace

PICUSBPodService::PICUSBPodService(AbstractComService *service)
    : ComServiceDecorator(service)
{
}

bool PICUSBPodService::readRegisters(int slaveAddress, int registerAddress, int, QByteArray &data)
{
    // This board moves one byte per frame, whatever the count asked for.
    quint8 value = 0;
    if (!readRegisterByte(slaveAddress, registerAddress, value, 1))
        return false;
    data = QByteArray(1, char(value));
    return true;
}

bool PICUSBPodService::writeRegisters(int slaveAddress, int registerAddress, int, QByteArray &data)
{
    const quint8 value = data.isEmpty() ? 0 : quint8(data.at(0));
    return writeRegisterByte(slaveAddress, registerAddress, value, 1);
}

bool PICUSBPodService::writeRegisterByte(int slaveAddress, int registerAddress, quint8 value, int count)
{
    const quint8 *reply = exchange(WriteFrame, slaveAddress, registerAddress, value, count);
    return reply && reply[0] == WriteFrame && reply[1] == 0;
}

bool PICUSBPodService::readRegisterByte(int slaveAddress, int registerAddress, quint8 &value, int count)
{
    const quint8 *reply = exchange(ReadFrame, slaveAddress, registerAddress, 0, count);
    if (!reply || reply[0] != ReadFrame || reply[1] != 0)
        return false;
    value = reply[2];
    return true;
}

// Sends one frame and returns the reply, or null when no board is open or the
// exchange failed (the transport has reported that already). Reports too small
// for the frame or its reply send nothing.
const quint8 *PICUSBPodService::exchange(quint8 direction, int slaveAddress, int registerAddress,
                                         quint8 value, int count)
{
    if (!isOpen())
        return nullptr;
    quint8 *frame = outBuffer();
    const int replySize = direction == ReadFrame ? ReadReplySize : WriteReplySize;
    if (!frame || outBufferSize() < FrameSize || inBufferSize() < replySize)
        return nullptr;
    frame[0] = FrameStart;
    frame[1] = quint8(count);
    frame[2] = quint8(m_clockFrequency / m_busSpeed);
    frame[3] = direction;
    frame[4] = quint8(slaveAddress);
    frame[5] = quint8(registerAddress);
    frame[6] = value;
    if (!writeReport() || !readReport())
        return nullptr;
    return inBuffer();
}
