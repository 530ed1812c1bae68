#pragma once

#include "script/scripttoken.h"

#include <QChar>
#include <QString>

// Reads the tokens of one script line. Its state is public: the parser stores
// every token it reads in m_token and sets m_error itself.
class ScriptLexer
{
public:
    explicit ScriptLexer(const QString &line);

    ScriptToken nextToken();
    // On a conversion failure sets m_error and returns 0.
    int readNumber();
    void advance();
    void setError();
    // True when the current token is not of this kind or an error is set.
    bool expect(int kind);

    QString m_text;
    ScriptToken m_token;
    // The character at m_position, null once past the end.
    QChar m_current;
    int m_position = 0;
    bool m_error = false;
};
