#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QtGlobal>

// One captured Power Delivery message: start-of-packet code, header, extended
// header and payload, taken from a record without reading past its end.
class PDMessage
{
public:
    enum Kind { Control = 0, Data = 1, Extended = 2 };

    // Record layout: SOP code, 16-bit header, then the payload from offset 3,
    // all little-endian. An extended message's payload starts with its own
    // extended header. Missing bytes read as zero; extra bytes are ignored.
    PDMessage(const QByteArray &data, bool received);
    PDMessage();

    bool received() const { return m_received; }
    // Null when the message has no payload.
    const char *payload() const { return m_payloadSize > 0 ? m_payload.constData() : nullptr; }
    int payloadSize() const { return m_payloadSize; }

    int m_sop = 0; // 0 to 255
    int m_kind = Control;
    quint16 m_header = 0;
    quint16 m_extendedHeader = 0; // extended messages only

private:
    Q_DISABLE_COPY(PDMessage)

    bool m_received = false;
    int m_payloadSize = 0;
    QByteArray m_payload;
};

// The data blocks of extended messages. Each word holds the block's bytes in
// wire order, the first byte least significant. A stream that runs short
// yields 0 for the value it was reading and for every later one.

// Source_Capabilities_Extended: 24 bytes.
struct SourceCapabilitiesExtendedBlock
{
    quint64 words[3] = {0, 0, 0};
};

// Status: bytes 0 to 3, then byte 4.
struct StatusBlock
{
    quint32 word = 0;
    quint8 byte = 0;
};

// Get_Battery_Cap: the battery reference.
struct GetBatteryCapBlock
{
    quint8 byte = 0;
};

// Get_Battery_Status: the battery reference.
struct GetBatteryStatusBlock
{
    quint8 byte = 0;
};

// Battery_Capabilities: bytes 0 to 7, then byte 8.
struct BatteryCapabilitiesBlock
{
    quint64 word = 0;
    quint8 byte = 0;
};

// PPS_Status: 4 bytes.
struct PpsStatusBlock
{
    quint32 word = 0;
};

QDataStream &operator>>(QDataStream &stream, SourceCapabilitiesExtendedBlock &block);
QDataStream &operator<<(QDataStream &stream, const SourceCapabilitiesExtendedBlock &block);
QDataStream &operator>>(QDataStream &stream, StatusBlock &block);
QDataStream &operator<<(QDataStream &stream, const StatusBlock &block);
QDataStream &operator>>(QDataStream &stream, GetBatteryCapBlock &block);
QDataStream &operator<<(QDataStream &stream, const GetBatteryCapBlock &block);
QDataStream &operator>>(QDataStream &stream, GetBatteryStatusBlock &block);
QDataStream &operator<<(QDataStream &stream, const GetBatteryStatusBlock &block);
QDataStream &operator>>(QDataStream &stream, BatteryCapabilitiesBlock &block);
QDataStream &operator<<(QDataStream &stream, const BatteryCapabilitiesBlock &block);
QDataStream &operator>>(QDataStream &stream, PpsStatusBlock &block);
QDataStream &operator<<(QDataStream &stream, const PpsStatusBlock &block);
