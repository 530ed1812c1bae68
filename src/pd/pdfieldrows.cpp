#include "pd/pdfieldrows.h"

#include <QTreeWidgetItem>

namespace {

// The texts go in before the item joins its parent, so a parent that is already
// in a tree announces one inserted row instead of a change per column.
QTreeWidgetItem *appendItem(QTreeWidgetItem *parent, const QString &column0, const QString &column1,
                            const QString &column2)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, column0);
    if (!column1.isNull())
        item->setText(1, column1);
    if (!column2.isNull())
        item->setText(2, column2);
    if (parent)
        parent->addChild(item);
    return item;
}

} // namespace

QTreeWidgetItem *appendTitle(QTreeWidgetItem *parent, const QString &title, const QString &value)
{
    return appendItem(parent, title, value, QString());
}

QTreeWidgetItem *appendRow(QTreeWidgetItem *parent, const QString &label, const QString &value,
                           const QString &meaning)
{
    return appendItem(parent, label, value, meaning);
}

QString yesNo(quint32 bit)
{
    return bit == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString decimal(quint32 value)
{
    return QString::number(value);
}
