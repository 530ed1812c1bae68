/*
 * Splits one captured record into a PDMessage and serializes the extended-message data blocks. The
 * constructor reads the SOP byte and the header with fieldAt, sizes the payload from the header's
 * object count or, for an unchunked extended message, from the extended header's data size, then
 * copies what the record holds into a zero-filled buffer. The block readers go through readValue,
 * so a short stream leaves zeros rather than stale values.
 */
#include "pd/pdmessage.h"

#include <algorithm>

namespace {

constexpr int HeaderOffset = 1;
constexpr int PayloadOffset = 3;

// A little-endian field of `size` bytes at `offset`, or 0 unless the record
// holds all of it.
quint32 fieldAt(const QByteArray &data, int offset, int size)
{
    // Written as a subtraction so offset plus size cannot overflow; a negative offset or one past
    // the end also yields 0. With a 2-byte record, the header at offset 1 needs 2 bytes but only 1
    // remains, so it reads 0.
    if (offset < 0 || size > data.size() - offset)
        return 0;
    quint32 value = 0;
    // Walks from the last byte down so the first byte ends least significant: bytes 0x34 0x12 give
    // 0x1234.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(data.at(offset + i));
    return value;
}

// Once the stream has run short, this and every later value read as 0.
template<typename T>
void readValue(QDataStream &stream, T &value)
{
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        value = 0;
}

} // namespace

PDMessage::PDMessage(const QByteArray &data, bool received)
    : m_received(received)
{
    m_sop = int(fieldAt(data, 0, 1));
    m_header = quint16(fieldAt(data, HeaderOffset, 2));

    // Header bits 14..12; a header of 0x2161 gives 2 objects and an 8-byte payload.
    const int objectCount = (m_header >> 12) & 0x7;
    int payloadSize = 4 * objectCount;
    if (m_header & 0x8000) {
        m_kind = Extended;
        // Read straight from the record; these same two bytes also begin the copied payload.
        m_extendedHeader = quint16(fieldAt(data, PayloadOffset, 2));
        // Unchunked: the data size decides, whatever the object count says.
        if (!(m_extendedHeader & 0x8000))
            payloadSize = (m_extendedHeader & 0x1FF) + 2;
    } else {
        m_kind = objectCount == 0 ? Control : Data;
    }
    // Leaves m_payloadSize at 0, so payload() returns null; a chunked extended message with no
    // objects lands here too.
    if (payloadSize == 0)
        return;

    m_payload = QByteArray(payloadSize, '\0');
    const int available = std::max(0, data.size() - PayloadOffset);
    const int copied = std::min(payloadSize, available);
    if (copied > 0)
        std::copy_n(data.constData() + PayloadOffset, copied, m_payload.data());
    m_payloadSize = payloadSize;
}

PDMessage::PDMessage() = default;

QDataStream &operator>>(QDataStream &stream, SourceCapabilitiesExtendedBlock &block)
{
    for (quint64 &word : block.words)
        readValue(stream, word);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const SourceCapabilitiesExtendedBlock &block)
{
    for (quint64 word : block.words)
        stream << word;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, StatusBlock &block)
{
    readValue(stream, block.word);
    readValue(stream, block.byte);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const StatusBlock &block)
{
    return stream << block.word << block.byte;
}

QDataStream &operator>>(QDataStream &stream, GetBatteryCapBlock &block)
{
    readValue(stream, block.byte);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const GetBatteryCapBlock &block)
{
    return stream << block.byte;
}

QDataStream &operator>>(QDataStream &stream, GetBatteryStatusBlock &block)
{
    readValue(stream, block.byte);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const GetBatteryStatusBlock &block)
{
    return stream << block.byte;
}

QDataStream &operator>>(QDataStream &stream, BatteryCapabilitiesBlock &block)
{
    readValue(stream, block.word);
    readValue(stream, block.byte);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const BatteryCapabilitiesBlock &block)
{
    return stream << block.word << block.byte;
}

QDataStream &operator>>(QDataStream &stream, PpsStatusBlock &block)
{
    readValue(stream, block.word);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const PpsStatusBlock &block)
{
    return stream << block.word;
}
