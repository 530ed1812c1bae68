#pragma once

#include <QString>

// `count` steps of `step`, in units of 10 to the power `exponent`, written with
// an SI prefix: "%1 %2%3". The number never depends on the system's locale.
QString formatSI(int count, double step, int exponent, const QString &unit);

// Upper-case hexadecimal, zero-padded to `width` digits, "0x" in front on request.
QString toHex(quint32 value, qint16 width, bool withPrefix);

// Binary, zero-padded to `width` digits, "0b" in front on request.
QString toBin(quint32 value, int width, bool withPrefix);
QString toBin(quint16 value, quint16 width, bool withPrefix);
