#include "device/util/valueformat.h"

#include <QLocale>

#include <cmath>

namespace {

const int PrefixCount = 8;
const int Exponents[PrefixCount] = {-12, -9, -6, -3, 0, 3, 6, 9};
const char *const Prefixes[PrefixCount] = {"p", "n", "u", "m", "", "k", "M", "G"};

QString binary(qulonglong value, int width, bool withPrefix)
{
    return QString::fromLatin1(withPrefix ? "0b%1" : "%1").arg(value, width, 2, QLatin1Char('0'));
}

} // namespace

QString formatSI(int count, double step, int exponent, const QString &unit)
{
    double value = double(count) * step;
    // No caller passes an exponent off the table; should one come, the value is
    // moved to the nearest prefix there is instead of reading past the table.
    // In 64 bits, so that an exponent near the ends of int cannot overflow.
    const qint64 offset = (qint64(exponent) - Exponents[0]) / 3;
    int index = int(qBound<qint64>(0, offset, PrefixCount - 1));
    if (exponent != Exponents[index])
        value *= std::pow(10.0, double(exponent) - Exponents[index]);

    if (index > 0 && value < 10) {
        while (value < 10 && index > 0) {
            value *= 1000;
            --index;
        }
    } else {
        while (value >= 1000 && index < PrefixCount - 1) {
            value /= 1000;
            ++index;
        }
    }
    // The C locale, whatever the user's: a point, never a comma.
    const QString number = QLocale::c().toString(value, 'g', 6);
    return QStringLiteral("%1 %2%3").arg(number).arg(QLatin1String(Prefixes[index])).arg(unit);
}

QString toHex(quint32 value, qint16 width, bool withPrefix)
{
    const QString digits = QStringLiteral("%1").arg(qulonglong(value), width, 16, QLatin1Char('0')).toUpper();
    return withPrefix ? QStringLiteral("0x") + digits : digits;
}

QString toBin(quint32 value, int width, bool withPrefix)
{
    return binary(value, width, withPrefix);
}

QString toBin(quint16 value, quint16 width, bool withPrefix)
{
    return binary(value, width, withPrefix);
}
