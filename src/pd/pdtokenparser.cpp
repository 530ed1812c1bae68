/*
 * Keeps the first byte and the direction of a captured token record in parse(). createItem() then
 * builds one row named from PDTokenNames, colored by direction, and reports the token to the
 * listener.
 */
#include "pd/pdtokenparser.h"

#include "pd/pdnames.h"

#include <QByteArray>
#include <QTreeWidgetItem>

PDTokenParser::PDTokenParser() = default;

PDTokenParser::~PDTokenParser() = default;

void PDTokenParser::parse(const QByteArray &data, bool received)
{
    // qint8 sign-extends the byte, so 0xFF becomes token -1, not 255.
    m_token = data.isEmpty() ? 0 : int(qint8(data.at(0)));
    m_received = received;
}

QTreeWidgetItem *PDTokenParser::createItem(QTreeWidget *tree)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, PDTokenNames.value(m_token));
    item->setForeground(0, m_received ? m_receivedBrush : m_sentBrush);
    if (tree)
        tree->addTopLevelItem(item);
    // The listener hears of the token only when its row is built.
    notifyToken(m_token);
    return item;
}
