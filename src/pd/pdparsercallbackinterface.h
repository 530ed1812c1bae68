#pragma once

#include <QtGlobal>

class PDMessage;

// Told by the decoders of each message or token they turn into a tree item.
// A user derives from it and overrides what it needs; the decoders never own
// or delete a listener.
class PDParserCallbackInterface
{
public:
    // The message's title, SOP column and header rows are in place; its
    // data-object rows follow after the call. The record stays the decoder's
    // and is valid until it parses the next record or is destroyed.
    virtual void messageParsed(PDMessage *message) { Q_UNUSED(message) }
    // The token's item is complete.
    virtual void tokenParsed(int token) { Q_UNUSED(token) }

protected:
    // Not virtual: nothing deletes a listener through this interface.
    ~PDParserCallbackInterface() = default;
};
