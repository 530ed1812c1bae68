#pragma once

#include "device/transport/comservicedecorator.h"

#include <QList>
#include <QMap>

// Decorates a transport with the interface board's command protocol: register
// reads and writes, the firmware-version query and the table commands.
// Every operation must be called with the device lock held.
class HostComService : public ComServiceDecorator
{
public:
    enum Command : quint8 {
        FirmwareVersion = 0x00,
        I2CWrite = 0x60,
        I2CRead = 0x61,
        Command91 = 0x91,
        Table92 = 0x92,
        Table93 = 0x93,
        Table94 = 0x94
    };

    // A reply carries at most 60 data bytes, a write at most 50.
    static constexpr int MaxReadCount = 60;
    static constexpr int MaxWriteCount = 50;

    explicit HostComService(AbstractComService *service);

    bool readRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data) override;
    bool writeRegisters(int slaveAddress, int registerAddress, int count, QByteArray &data) override;

    // The reply, valid only while the lock is held and no other exchange runs.
    const quint8 *queryVersion();
    QByteArray sendCommand91(int firstParameter, QByteArray &payload, int secondParameter);
    // `report` holds at least the 4 bytes of a reply's header, or is null.
    static bool isValidResponse(const quint8 *report, int command);

    const quint8 *writeEntries92(const QMap<int, QByteArray> &entries, int table);
    const quint8 *writeEntries93(const QMap<int, QByteArray> &entries, int table);
    const quint8 *writeEntries94(const QMap<int, QByteArray> &entries, int table);
    QMap<int, QByteArray> readEntries92(const QList<int> &keys, int table);
    QMap<int, QByteArray> readEntries93(const QList<int> &keys, int table);
    QMap<int, QByteArray> readEntries94(const QList<int> &keys, int table);

private:
    quint8 *request(int outBytes, int inBytes);
    const quint8 *exchange();
    const quint8 *writeEntries(quint8 command, const QMap<int, QByteArray> &entries, int table);
    QMap<int, QByteArray> readEntries(quint8 command, const QList<int> &keys, int table);
    QMap<int, QByteArray> parseEntries(const quint8 *reply, int length) const;
};
