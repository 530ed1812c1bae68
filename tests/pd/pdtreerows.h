#pragma once

#include <QStringList>
#include <QTreeWidgetItem>

// The rows of a decoded tree as text, one line per item in the order shown:
// two blanks per level, then columns 0, 1 and 2 joined by "|". Trailing blanks
// of a name stay visible before the next "|".
inline void appendTreeRows(const QTreeWidgetItem *item, int depth, QStringList &rows)
{
    rows << QString(2 * depth, QLatin1Char(' ')) + item->text(0) + QLatin1Char('|') + item->text(1)
                + QLatin1Char('|') + item->text(2);
    for (int i = 0; i < item->childCount(); ++i)
        appendTreeRows(item->child(i), depth + 1, rows);
}

// The item itself and everything below it.
inline QStringList treeRows(const QTreeWidgetItem *item)
{
    QStringList rows;
    appendTreeRows(item, 0, rows);
    return rows;
}

// Only what a decoder appended under `parent`, its children at depth 0.
inline QStringList childRows(const QTreeWidgetItem *parent)
{
    QStringList rows;
    for (int i = 0; i < parent->childCount(); ++i)
        appendTreeRows(parent->child(i), 0, rows);
    return rows;
}
