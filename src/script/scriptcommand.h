#pragma once

#include <QList>

class ScriptLexer;

// One parsed script line: a read, a write or an error. Of an error only the
// kind has meaning.
class ScriptCommand
{
public:
    enum Kind {
        Read = 0,
        Write = 1,
        Error = 2
    };

    // Parses the lexer's line from its current position; a line that is no
    // complete command gives an Error command.
    static ScriptCommand parseScriptLine(ScriptLexer &lexer);

    int kind = Error;
    // Checked like the other numbers, otherwise unused: the board has one I2C port.
    int portId = 0;
    int i2cAddr = 0;
    int numBytes = 0;
    int startAddr = 0;
    // The values of a write as parsed, not yet cut to 8 bits.
    QList<int> data;
};
