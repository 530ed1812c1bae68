#include "script/scriptlexer.h"

#include <limits>

namespace {

// Characters are judged by code point: a surrogate pair is one character, so a
// decimal digit beyond the Basic Multilingual Plane is a digit too.
uint codePointAt(const QString &text, int index)
{
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    return c.unicode();
}

// The space, U+0009 to U+000D, U+0085 and the Unicode space, line and
// paragraph separators, which is exactly QChar::isSpace.
bool isBlank(uint c)
{
    return QChar::isSpace(c);
}

// Any decimal digit of any script; only the ASCII ones have a value.
bool isDigit(uint c)
{
    return QChar::isDigit(c);
}

// Moves the lexer past the character `c` that starts at its position.
void advancePast(ScriptLexer &lexer, uint c)
{
    lexer.advance();
    if (QChar::requiresSurrogates(c))
        lexer.advance();
}

bool isHexLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

int digitValue(QChar c, int base)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (base == 16 && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (base == 16 && u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A non-empty run of digits of the base whose value fits a signed 32-bit int.
// Written out rather than through QString::toInt, which would also take
// blanks and a sign.
bool convert(const QString &text, int from, int to, int base, int &value)
{
    if (from >= to)
        return false;
    qint64 result = 0;
    for (int i = from; i < to; ++i) {
        const int digit = digitValue(text.at(i), base);
        if (digit < 0)
            return false;
        result = result * base + digit;
        if (result > std::numeric_limits<int>::max())
            return false;
    }
    value = int(result);
    return true;
}

} // namespace

ScriptLexer::ScriptLexer(const QString &line)
    : m_text(line)
    , m_current(line.isEmpty() ? QChar() : line.at(0))
{
}

ScriptToken ScriptLexer::nextToken()
{
    while (m_position < m_text.size()) {
        const uint c = codePointAt(m_text, m_position);
        if (isBlank(c) || c == ',') {
            advancePast(*this, c);
            continue;
        }
        if (c == ';') {
            advance();
            return ScriptToken();
        }
        if (c == 'r' || c == 'w') {
            advance();
            return ScriptToken(ScriptToken::Instruction, QString(QChar(c)));
        }
        if (isDigit(c))
            return ScriptToken(ScriptToken::Number, readNumber());
        return ScriptToken();
    }
    return ScriptToken();
}

int ScriptLexer::readNumber()
{
    int start = m_position;
    bool hexadecimal = false;
    while (!m_current.isNull()) {
        const uint c = codePointAt(m_text, m_position);
        if (isDigit(c)) {
            advancePast(*this, c);
        } else if (m_current == QLatin1Char('x') && m_text.at(start) == QLatin1Char('0')
                   && m_position == start + 1) {
            advance();
            start = m_position;
            hexadecimal = true;
        } else if (hexadecimal && isHexLetter(m_current)) {
            advance();
        } else {
            break;
        }
    }

    int value = 0;
    if (!convert(m_text, start, m_position, hexadecimal ? 16 : 10, value)) {
        m_error = true;
        return 0;
    }
    return value;
}

void ScriptLexer::advance()
{
    ++m_position;
    m_current = m_position < m_text.size() ? m_text.at(m_position) : QChar();
}

void ScriptLexer::setError()
{
    m_error = true;
}

bool ScriptLexer::expect(int kind)
{
    if (m_token.kind == kind)
        return m_error;
    m_error = true;
    return true;
}
