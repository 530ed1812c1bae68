#pragma once

#include <QBrush>

class PDMessage;
class PDParserCallbackInterface;
class QByteArray;
class QTreeWidget;
class QTreeWidgetItem;

// A decoder that turns one captured record into an item of a tree widget and
// tells its listener about it.
class PDTreeViewParserInterface
{
public:
    virtual void parse(const QByteArray &data, bool received) = 0;
    // Appended as the last top-level item of `tree`; with no tree the item is
    // the caller's.
    virtual QTreeWidgetItem *createItem(QTreeWidget *tree) = 0;
    // The listener is not owned; null removes it.
    virtual PDTreeViewParserInterface *setCallback(PDParserCallbackInterface *callback);
    virtual ~PDTreeViewParserInterface();
    virtual void notifyMessage(PDMessage *message);
    virtual void notifyToken(int token);

protected:
    PDTreeViewParserInterface();

    QBrush m_receivedBrush;
    QBrush m_sentBrush;
    QBrush m_sopBrush; // the SOP and VDM command columns
    PDParserCallbackInterface *m_callback = nullptr;

private:
    Q_DISABLE_COPY(PDTreeViewParserInterface)
};
