#include "hostcomservice.h"

#include <cstring>

namespace {

// Byte offsets of the command report.
constexpr int CommandByte = 0;
constexpr int SlaveByte = 5;
constexpr int CountByte = 7;
constexpr int RegisterByte = 10;
constexpr int WriteDataByte = 14;
constexpr int PayloadByte = 4;
constexpr int PayloadSize = 60;
constexpr int MaxTableKeys = 30;
constexpr int ReplyHeaderSize = 4;
constexpr int VersionEnd = 29; // the version sits in reply bytes 26 to 28

// Table entries whose value carries a length byte in a reply.
bool isLongKey(quint8 key)
{
    return key == 0xA0 || key == 0xA1;
}

void writeI2CHeader(quint8 *report, quint8 command, int slave, int reg, int count)
{
    report[CommandByte] = command;
    report[SlaveByte] = quint8(slave);
    report[CountByte] = quint8(count);
    report[RegisterByte] = quint8(reg);
}

} // namespace

HostComService::HostComService(AbstractComService *service)
    : ComServiceDecorator(service)
{
}

bool HostComService::readRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data)
{
    // More than the reply holds would read past it: refuse rather than send.
    if (count < 0 || count > MaxReadCount)
        return false;
    quint8 *report = request(RegisterByte + 1, PayloadByte + count);
    if (!report)
        return false;
    writeI2CHeader(report, I2CRead, slaveAddress, registerAddress, count);
    const quint8 *reply = exchange();
    if (!isValidResponse(reply, I2CRead))
        return false;
    data = QByteArray(reinterpret_cast<const char *>(reply + PayloadByte), count);
    return true;
}

bool HostComService::writeRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data)
{
    const int sent = qMin(data.size(), MaxWriteCount);
    quint8 *report = request(sent > 0 ? WriteDataByte + sent : RegisterByte + 1, ReplyHeaderSize);
    if (!report)
        return false;
    // The count byte is the caller's, whatever the size of data.
    writeI2CHeader(report, I2CWrite, slaveAddress, registerAddress, count);
    std::memcpy(report + WriteDataByte, data.constData(), size_t(sent));
    return isValidResponse(exchange(), I2CWrite);
}

const quint8 *HostComService::queryVersion()
{
    quint8 *report = request(CommandByte + 1, VersionEnd);
    if (!report)
        return nullptr;
    report[CommandByte] = FirmwareVersion;
    return exchange();
}

QByteArray HostComService::sendCommand91(int firstParameter, QByteArray &payload, int secondParameter)
{
    const int sent = qMin(payload.size(), PayloadSize);
    quint8 *report = request(PayloadByte + sent, PayloadByte + PayloadSize);
    if (!report)
        return QByteArray();
    report[CommandByte] = Command91;
    report[1] = quint8(firstParameter);
    report[2] = quint8(secondParameter);
    std::memcpy(report + PayloadByte, payload.constData(), size_t(sent));
    const quint8 *reply = exchange();
    if (!isValidResponse(reply, Command91))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(reply + PayloadByte), PayloadSize);
}

bool HostComService::isValidResponse(const quint8 *report, int command)
{
    return report && report[0] == quint8(command) && report[3] == 0 && report[1] == 0;
}

const quint8 *HostComService::writeEntries92(const QMap<int, QByteArray> &entries, int table)
{
    return writeEntries(Table92, entries, table);
}

const quint8 *HostComService::writeEntries93(const QMap<int, QByteArray> &entries, int table)
{
    return writeEntries(Table93, entries, table);
}

const quint8 *HostComService::writeEntries94(const QMap<int, QByteArray> &entries, int table)
{
    return writeEntries(Table94, entries, table);
}

QMap<int, QByteArray> HostComService::readEntries92(const QList<int> &keys, int table)
{
    return readEntries(Table92, keys, table);
}

QMap<int, QByteArray> HostComService::readEntries93(const QList<int> &keys, int table)
{
    return readEntries(Table93, keys, table);
}

QMap<int, QByteArray> HostComService::readEntries94(const QList<int> &keys, int table)
{
    return readEntries(Table94, keys, table);
}

// The zero-filled output buffer, or null when no board is open or when the
// reports are too small for a command that fills `outBytes` of the output
// report and reads `inBytes` of the reply; then nothing is sent.
quint8 *HostComService::request(int outBytes, int inBytes)
{
    quint8 *report = outBuffer();
    if (!report || outBufferSize() < outBytes || inBufferSize() < qMax(inBytes, ReplyHeaderSize))
        return nullptr;
    return report;
}

// One write, one read; null when either fails.
const quint8 *HostComService::exchange()
{
    if (!writeReport() || !readReport())
        return nullptr;
    return inBuffer();
}

const quint8 *HostComService::writeEntries(quint8 command, const QMap<int, QByteArray> &entries, int table)
{
    // Laid out first, so that the size it takes is known before the report is.
    quint8 payload[PayloadSize] = {};
    int i = 0;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const QByteArray &value = it.value();
        const int n = value.size();
        // Empty and one-byte values take two bytes too; the bound is the same.
        if (i + n + 2 > PayloadSize)
            break;
        payload[i++] = quint8(it.key());
        if (n == 0) {
            payload[i++] = 0;
        } else if (n == 1) {
            payload[i++] = quint8(value.at(0));
        } else {
            payload[i++] = quint8(n);
            std::memcpy(payload + i, value.constData(), size_t(n));
            i += n;
        }
    }
    const int laidOut = i <= PayloadSize - 1 ? i + 1 : i; // with the 0 key that ends the list

    quint8 *report = request(PayloadByte + laidOut, ReplyHeaderSize);
    if (!report)
        return nullptr;
    report[CommandByte] = command;
    report[1] = 1;
    report[2] = quint8(table);
    std::memcpy(report + PayloadByte, payload, size_t(laidOut));

    const quint8 *reply = exchange();
    return isValidResponse(reply, command) ? reply : nullptr;
}

QMap<int, QByteArray> HostComService::readEntries(quint8 command, const QList<int> &keys, int table)
{
    const int keyCount = qMin(keys.size(), MaxTableKeys);
    quint8 *report = request(PayloadByte + keyCount, ReplyHeaderSize);
    if (!report)
        return {};
    report[CommandByte] = command;
    report[1] = 0;
    report[2] = quint8(table);
    for (int k = 0; k < keyCount; ++k)
        report[PayloadByte + k] = quint8(keys.at(k));

    const quint8 *reply = exchange();
    if (!isValidResponse(reply, command))
        return {};
    // The reply is as long as the innermost input buffer, whatever this
    // decorator's own report size says.
    return parseEntries(reply, inBufferSize());
}

QMap<int, QByteArray> HostComService::parseEntries(const quint8 *reply, int length) const
{
    QMap<int, QByteArray> entries;
    const char *bytes = reinterpret_cast<const char *>(reply);
    int pos = PayloadByte;
    while (pos + 2 <= length) {
        const quint8 key = reply[pos];
        if (key == 0)
            break;
        const int n = reply[pos + 1];
        if (isLongKey(key) && pos + 2 + n <= length) {
            entries.insert(key, QByteArray(bytes + pos + 2, n));
            pos += 2 + n;
        } else {
            entries.insert(key, QByteArray(bytes + pos + 1, 1));
            pos += 2;
        }
    }
    return entries;
}
