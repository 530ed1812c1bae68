#pragma once

#include "pd/pdtreeviewparserinterface.h"

// Turns one captured token record, a line event such as an attach or a hard
// reset, into a single tree row.
class PDTokenParser : public PDTreeViewParserInterface
{
public:
    PDTokenParser();
    ~PDTokenParser() override;

    // Keeps the record's first byte, sign-extended; an empty record is token 0.
    void parse(const QByteArray &data, bool received) override;
    QTreeWidgetItem *createItem(QTreeWidget *tree) override;

private:
    int m_token = 0;
    bool m_received = false;
};
