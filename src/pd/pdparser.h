#pragma once

#include "pd/pdtreeviewparserinterface.h"

// Turns one captured Power Delivery message record into a tree item: a title
// row with direction, message type and SOP, and below it the header rows and
// the rows of every data object.
class PDParser : public PDTreeViewParserInterface
{
public:
    // Takes ownership of `message`, which may be null.
    explicit PDParser(PDMessage *message = nullptr);
    ~PDParser() override;

    void parse(const QByteArray &data, bool received) override;
    // Null, and nothing added, while no record is held.
    QTreeWidgetItem *createItem(QTreeWidget *tree) override;

private:
    Q_DISABLE_COPY(PDParser)

    void decodeDataObjects(QTreeWidgetItem *item) const;
    void decodeVendorDefined(QTreeWidgetItem *item) const;
    void decodeExtended(QTreeWidgetItem *item) const;

    PDMessage *m_message = nullptr;
};
