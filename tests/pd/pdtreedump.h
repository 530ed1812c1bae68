#pragma once

#include <QStringList>
#include <QTreeWidgetItem>

// The rows under `parent`, one line per item, depth first: the item's columns
// joined with " | " up to its last set column, a column never set shown as
// "(unset)", and two blanks of indent per level below `parent`'s children.
// Comparing these lines checks every text, every column and the row order.
inline void dumpPDRows(const QTreeWidgetItem *item, int depth, QStringList &lines)
{
    QStringList columns;
    for (int c = 0; c < item->columnCount(); ++c) {
        const QVariant text = item->data(c, Qt::DisplayRole);
        columns << (text.isValid() ? text.toString() : QStringLiteral("(unset)"));
    }
    lines << QString(2 * depth, QLatin1Char(' ')) + columns.join(QStringLiteral(" | "));
    for (int i = 0; i < item->childCount(); ++i)
        dumpPDRows(item->child(i), depth + 1, lines);
}

inline QStringList dumpPDRows(const QTreeWidgetItem *parent)
{
    QStringList lines;
    for (int i = 0; i < parent->childCount(); ++i)
        dumpPDRows(parent->child(i), 0, lines);
    return lines;
}
