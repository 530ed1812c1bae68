#pragma once

#include <QVector>

// Bits are numbered from 0, the least significant. Out-of-range positions
// leave the value as it was.
bool testBit(quint8 value, quint16 bit);
bool testBit(quint16 value, quint16 bit);
// Refuses fields that reach bit 15.
quint16 extractBits(quint16 value, qint16 pos, qint16 count);
quint8 setBit(quint8 value, quint16 bit, bool on);
quint16 setBit(quint16 value, quint16 bit, bool on);
// Bits landing above bit 15 are dropped.
quint16 insertBits(quint16 value, quint16 bits, qint16 pos, qint16 count);

// Four bytes, least significant first.
QVector<quint8> toBytes(quint16 value);
QVector<quint8> toBytes(quint32 value);
// The last two bytes, the earlier one high; 0 for an empty or oversized vector.
quint16 fromBytes16(const QVector<quint8> &bytes);
// Up to four bytes, the first most significant; 0 for an empty or oversized vector.
quint32 fromBytes32(const QVector<quint8> &bytes);
