/*
 * Constructs tokens: by default an end token with value 0, otherwise whatever kind and value are
 * given.
 */
#include "script/scripttoken.h"

ScriptToken::ScriptToken()
    : kind(End)
    , value(0)
{
}

ScriptToken::ScriptToken(int kind, const QVariant &value)
    : kind(kind)
    , value(value)
{
}
