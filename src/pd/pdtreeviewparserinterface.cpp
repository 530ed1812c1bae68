/*
 * Holds the row colors and the optional listener that tree-view decoders share. notifyMessage and
 * notifyToken forward to the listener only while one is set.
 */
#include "pd/pdtreeviewparserinterface.h"

#include "pd/pdparsercallbackinterface.h"

PDTreeViewParserInterface::PDTreeViewParserInterface()
    : m_receivedBrush(Qt::darkGreen)
    , m_sentBrush(Qt::red)
    , m_sopBrush(Qt::darkBlue)
{
}

PDTreeViewParserInterface::~PDTreeViewParserInterface() = default;

PDTreeViewParserInterface *PDTreeViewParserInterface::setCallback(PDParserCallbackInterface *callback)
{
    m_callback = callback;
    // Returns this, so the call can be chained onto construction.
    return this;
}

void PDTreeViewParserInterface::notifyMessage(PDMessage *message)
{
    if (m_callback)
        m_callback->messageParsed(message);
}

void PDTreeViewParserInterface::notifyToken(int token)
{
    if (m_callback)
        m_callback->tokenParsed(token);
}
