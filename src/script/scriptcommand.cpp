#include "script/scriptcommand.h"

#include "script/scriptlexer.h"

namespace {

// Reads the next token into the lexer; false, with the error set, unless it
// is a number that converted.
bool readNumberToken(ScriptLexer &lexer, int &value)
{
    lexer.m_token = lexer.nextToken();
    if (lexer.m_token.kind != ScriptToken::Number)
        lexer.m_error = true;
    if (lexer.m_error)
        return false;
    value = lexer.m_token.value.toInt();
    return true;
}

ScriptCommand errorCommand()
{
    return ScriptCommand();
}

} // namespace

ScriptCommand ScriptCommand::parseScriptLine(ScriptLexer &lexer)
{
    ScriptCommand command;
    lexer.m_token = lexer.nextToken();
    if (lexer.m_token.kind != ScriptToken::Instruction)
        lexer.m_error = true;
    if (lexer.m_error)
        return errorCommand();
    const bool isWrite = lexer.m_token.value.toString() == QLatin1String("w");

    int *const fields[] = {&command.portId, &command.i2cAddr, &command.numBytes, &command.startAddr};
    for (int *field : fields) {
        if (!readNumberToken(lexer, *field))
            return errorCommand();
    }

    // Anything after the last number the command needs is never read.
    if (isWrite) {
        for (int i = 0; i < command.numBytes; ++i) {
            int value = 0;
            if (!readNumberToken(lexer, value))
                return errorCommand();
            command.data.append(value);
        }
    }
    command.kind = isWrite ? Write : Read;
    return command;
}
