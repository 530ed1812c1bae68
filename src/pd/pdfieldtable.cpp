#include "pd/pdfieldtable.h"

#include "device/util/valueformat.h"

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
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

QString rawText(const PDField &field, quint32 value)
{
    switch (field.raw) {
    case PDField::NoRaw:
        break;
    case PDField::Decimal:
        return QString::number(value);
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
        return value ? QStringLiteral("Yes") : QStringLiteral("No");
    case PDField::ScaledUnlessAllOnes:
        if (value == fieldMask(field))
            return QStringLiteral("-- ") + QLatin1String(field.unit);
        Q_FALLTHROUGH();
    case PDField::Scaled:
        return formatSI(int(value), field.step, -3, QLatin1String(field.unit));
    case PDField::Named:
        if (value < quint32(field.nameCount))
            return QLatin1String(field.names[value]);
        return QString();
    }
    return QString();
}

void addRow(QTreeWidgetItem *title, const PDField &field, quint32 value)
{
    auto *row = new QTreeWidgetItem(title);
    row->setText(0, QLatin1String(field.label));
    // A column that the field does not fill stays unset, not merely empty.
    if (field.raw != PDField::NoRaw)
        row->setText(1, rawText(field, value));
    if (field.meaning != PDField::NoMeaning)
        row->setText(2, meaningText(field, value));
}

// The field's bytes composed little-endian; bytes past the block read as 0.
quint32 blockField(const uchar *block, int size, const PDField &field)
{
    const int first = field.low / 8;
    const int last = field.high / 8;
    quint64 bits = 0;
    for (int i = last; i >= first; --i)
        bits = (bits << 8) | (i < size ? block[i] : 0);
    return quint32(bits >> (field.low % 8)) & fieldMask(field);
}

} // namespace

QTreeWidgetItem *addPDTitle(QTreeWidgetItem *parent, const QString &title)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, title);
    return item;
}

QTreeWidgetItem *addPDTitle(QTreeWidgetItem *parent, const QString &title, const QString &value)
{
    QTreeWidgetItem *item = addPDTitle(parent, title);
    item->setText(1, value);
    return item;
}

void addPDFieldRows(QTreeWidgetItem *title, quint32 object, int revision,
                    const PDField *fields, int count)
{
    for (int i = 0; i < count; ++i) {
        const PDField &field = fields[i];
        if (isShown(field.presence, revision))
            addRow(title, field, (object >> field.low) & fieldMask(field));
    }
}

void addPDFieldRows(QTreeWidgetItem *title, const uchar *block, int size,
                    const PDField *fields, int count)
{
    for (int i = 0; i < count; ++i)
        addRow(title, fields[i], blockField(block, size, fields[i]));
}
