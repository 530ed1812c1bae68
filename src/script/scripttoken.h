#pragma once

#include <QVariant>

// One token of a script line: an instruction letter, a number or the end.
class ScriptToken
{
public:
    enum Kind {
        Instruction = 0,
        Number = 1,
        End = 2
    };

    // An end token with the value 0.
    ScriptToken();
    ScriptToken(int kind, const QVariant &value);

    int kind = End;
    // "r" or "w" for an instruction, the int value for a number, 0 for the end.
    QVariant value;
};
