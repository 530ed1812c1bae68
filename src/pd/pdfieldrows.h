#pragma once

#include <QString>

class QTreeWidgetItem;

// The layout that every Power Delivery decoder follows: a title item appended
// under the message's item, and under it one row per field with the label in
// column 0, the raw value in column 1 and its meaning in column 2. A null text
// leaves its column unset; the name of a key that a table lacks is an empty
// text (pdName), which sets its column.

// The title item, with the whole raw value in column 1 unless it is null.
QTreeWidgetItem *appendTitle(QTreeWidgetItem *parent, const QString &title, const QString &value = QString());

// A field row appended as the last child of `parent`.
QTreeWidgetItem *appendRow(QTreeWidgetItem *parent, const QString &label, const QString &value,
                           const QString &meaning = QString());

// Bits `high` down to `low` of `value`, shifted down to bit 0.
constexpr quint32 fieldBits(quint32 value, int high, int low)
{
    return (value >> low) & (high - low >= 31 ? 0xFFFFFFFFu : (1u << (high - low + 1)) - 1);
}

// "Yes" when the one-bit field is 1, otherwise "No".
QString yesNo(quint32 bit);

// The value in decimal, no padding.
QString decimal(quint32 value);
