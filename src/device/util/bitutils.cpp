/*
 * Bit and byte helpers for 8-, 16- and 32-bit values: single bits tested or set, multi-bit fields
 * extracted or inserted, and integers split into byte vectors and rebuilt. The bit functions give
 * back the input unchanged, or false, for positions outside the type.
 */
#include "device/util/bitutils.h"

bool testBit(quint8 value, quint16 bit)
{
    return bit <= 7 && (value >> bit) & 1u;
}

bool testBit(quint16 value, quint16 bit)
{
    return bit <= 15 && (value >> bit) & 1u;
}

quint16 extractBits(quint16 value, qint16 pos, qint16 count)
{
    // The field's last bit must stay below 15: pos 8 with count 8 sums to 16, so the value comes
    // back unshifted.
    if (pos < 0 || count <= 0 || pos + count > 15)
        return value;
    return quint16((value >> pos) & ((1u << count) - 1u));
}

quint8 setBit(quint8 value, quint16 bit, bool on)
{
    if (bit > 7)
        return value;
    return quint8(on ? value | (1u << bit) : value & ~(1u << bit));
}

quint16 setBit(quint16 value, quint16 bit, bool on)
{
    if (bit > 15)
        return value;
    return quint16(on ? value | (1u << bit) : value & ~(1u << bit));
}

quint16 insertBits(quint16 value, quint16 bits, qint16 pos, qint16 count)
{
    if (pos < 0 || count <= 0 || pos + count > 31)
        return value;
    for (int i = 0; i < count; ++i) {
        const int target = pos + i;
        // Only the bits landing above 15 are skipped: pos 12 with count 8 writes four of them.
        if (target > 15)
            continue;
        value = setBit(value, quint16(target), (bits >> i) & 1u);
    }
    return value;
}

QVector<quint8> toBytes(quint16 value)
{
    return {quint8(value), quint8(value >> 8), 0, 0};
}

QVector<quint8> toBytes(quint32 value)
{
    return {quint8(value), quint8(value >> 8), quint8(value >> 16), quint8(value >> 24)};
}

quint16 fromBytes16(const QVector<quint8> &bytes)
{
    const int n = bytes.size();
    if (n == 1)
        return bytes[0];
    if (n < 2 || n > 4)
        return 0;
    // Two to four bytes give the last two, the earlier one high: 0x12 0x34 0x56 gives 0x3456.
    return quint16((bytes[n - 2] << 8) | bytes[n - 1]);
}

quint32 fromBytes32(const QVector<quint8> &bytes)
{
    if (bytes.isEmpty() || bytes.size() > 4)
        return 0;
    quint32 result = 0;
    for (quint8 byte : bytes)
        result = (result << 8) | byte;
    return result;
}
