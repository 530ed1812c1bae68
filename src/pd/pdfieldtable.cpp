/*
 * Turns a table of PDField descriptions into tree rows: each field's bits are taken from a 32-bit
 * object or from a byte block, then rawText and meaningText fill columns 1 and 2 and addRow
 * appends the row. The object form also skips rows whose presence the message revision does not
 * show.
 */
#include "pd/pdfieldtable.h"

#include "device/util/valueformat.h"
#include "pd/pdfieldrows.h"

#include <QTreeWidgetItem>

namespace {

// `revision` is the message header's revision field: 0 for 1.0, 1 for 2.0,
// 2 for 3.0.
bool isShown(PDField::Presence presence, int revision)
{
    switch (presence) {
    case PDField::Always:
        return true;
    case PDField::FromRevision3:
        return revision >= 2;
    case PDField::OnlyRevision2:
        return revision == 1;
    case PDField::OnlyRevision3:
        return revision == 2;
    }
    return false;
}

quint32 fieldMask(const PDField &field)
{
    const int width = field.high - field.low + 1;
    // A 32-bit field would need 1u << 32, which C++ does not define, so the full mask is given
    // directly.
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

// A null text leaves its column unset: a column that the field does not fill
// is never set, not merely empty.
QString rawText(const PDField &field, quint32 value)
{
    switch (field.raw) {
    case PDField::NoRaw:
        break;
    case PDField::Decimal:
        return decimal(value);
    case PDField::Hex:
        return toHex(value, qint16(field.width), field.prefix);
    case PDField::Bin:
        return toBin(value, field.width, field.prefix);
    }
    return QString();
}

QString meaningText(const PDField &field, quint32 value)
{
    switch (field.meaning) {
    case PDField::NoMeaning:
        break;
    case PDField::YesNo:
        return yesNo(value);
    case PDField::ScaledUnlessAllOnes:
        // All ones at the field's own width: 0xFF for a one-byte current, not 0xFFFFFFFF.
        if (value == fieldMask(field))
            return QStringLiteral("-- ") + QLatin1String(field.unit);
        Q_FALLTHROUGH();
    case PDField::Scaled:
        // The exponent -3 makes `step` milli-units: a value of 40 at step 50 with unit A is 2000
        // mA, written 2 A.
        return formatSI(int(value), field.step, -3, QLatin1String(field.unit));
    case PDField::Named:
        if (value < quint32(field.nameCount))
            return QLatin1String(field.names[value]);
        // An empty text rather than a null one, so column 2 is still set.
        return QStringLiteral("");
    }
    return QString();
}

void addRow(QTreeWidgetItem *title, const PDField &field, quint32 value)
{
    appendRow(title, QLatin1String(field.label), rawText(field, value), meaningText(field, value));
}

// The field's bytes composed little-endian; bytes past the block read as 0.
quint32 blockField(const uchar *block, int size, const PDField &field)
{
    const int first = field.low / 8;
    const int last = field.high / 8;
    quint64 bits = 0;
    // From the highest byte down, so byte `first` ends least significant: bits 82 to 82 read byte
    // 10 and shift it by 2.
    for (int i = last; i >= first; --i)
        bits = (bits << 8) | (i < size ? block[i] : 0);
    return quint32(bits >> (field.low % 8)) & fieldMask(field);
}

} // namespace

void addPDFieldRows(QTreeWidgetItem *title, quint32 object, int revision,
                    const PDField *fields, int count)
{
    for (int i = 0; i < count; ++i) {
        const PDField &field = fields[i];
        if (isShown(field.presence, revision))
            addRow(title, field, fieldBits(object, field.high, field.low));
    }
}

void addPDFieldRows(QTreeWidgetItem *title, const uchar *block, int size,
                    const PDField *fields, int count)
{
    for (int i = 0; i < count; ++i)
        addRow(title, fields[i], blockField(block, size, fields[i]));
}
