#include "device/registers/registermapreader.h"

#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"

#include <QBuffer>
#include <QDomElement>
#include <QHash>
#include <QSet>
#include <QVector>
#include <QXmlDefaultHandler>

#include <algorithm>

namespace {

const int RegisterWidth = 8;

// The deepest element nesting read. A register map is four levels deep; the
// DOM parser and the DOM's own walks recurse once per level, and some ten
// thousand levels overflow the stack. The parser recurses in the same way once
// per parenthesis of a content model in the document type, so that nesting is
// held to the same bound.
const int MaxDepth = 256;

// The most the parser may take in. An element and a character of text count
// one unit each, an entity's expansion ExpansionUnits and one for every
// character of its replacement text. A map of 256 registers with 16 fields each
// has some 30,000 elements, and with their text about 300,000 units; four
// million leave a wide margin, also for a map that names a value by an entity in
// every field, and still stop an expansion without end after a few megabytes,
// well within a second. The parser bounds an entity only over the entities
// declared before it, so a chain declared referrer first would otherwise expand
// to billions.
const qint64 MaxUnits = 4000000;

// What the parser spends on an expansion besides its text, in characters of a
// document read in the same time: a lookup, an entry on its stack and, inside a
// literal, copies of the text.
const qint64 ExpansionUnits = 64;

// Once more parameter entities than this are declared, the parser fails at the next declaration.
const int MaxParameterEntities = 2;

const QString DoctypeTooDeep = QStringLiteral("document type nested too deeply");
const QString ElementsTooDeep = QStringLiteral("elements nested too deeply");
const QString TooLarge = QStringLiteral("entities expand too far");

// The parser that QDomDocument::setContent reads with, QXmlSimpleReader
// (deprecated in Qt 5.15), decodes the document as its byte-order mark or
// declaration says and expands the entities where they are referenced. The
// reader measures the document as that parser will read it, and stops it
// before it recurses too deeply or takes in too much, before any DOM is built.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

// Reads the prolog and the document types' internal subsets as the parser
// does, character by character from the same decoded input, and measures how
// deeply the parentheses of their declarations nest. Quoted literals, comments
// and processing instructions hold no nesting. A parameter entity referenced
// between declarations is read in place of its reference, as the parser reads
// it, so its value is built as the parser builds it: character references
// replaced, references to parameter entities expanded with their quotes
// escaped, references to general entities kept. Expansions are read from a
// stack, not by recursion. The scan stops without a verdict wherever the
// parser will fail: the parser reads no further than that either.
class DoctypeScanner
{
public:
    explicit DoctypeScanner(QXmlInputSource *source);

    // An empty text when the prolog may be read, otherwise why not.
    QString scan();
    // Where the parser stands in the document, counted as it counts.
    int line() const { return m_line + 1; }
    int column() const { return m_column + 1; }

private:
    struct Expansion
    {
        QString text;
        int position;
    };

    void next();
    bool atEnd() const { return (m_c.unicode() | 1) == 0xffff; }
    bool is(char c) const { return m_c == QLatin1Char(c); }
    bool isSpace() const { return is(' ') || is('\t') || is('\n') || is('\r'); }
    bool isQuote() const { return is('"') || is('\''); }
    bool skipSpaces(bool required);
    bool expect(const char *text);
    QString name();

    bool skipInstruction(bool declarationPossible);
    bool skipComment();
    bool skipOne();
    bool skipLiteral();
    bool doctype();
    bool internalSubset();
    bool markupDeclaration();
    bool declarationBody();
    bool entityDeclaration();
    bool entityValue(QString &value);
    bool reference(QString &value);
    bool parameterReference(bool inLiteral);
    bool expand(const QString &text);
    bool refuse(const QString &why);

    QXmlInputSource *m_source;
    QChar m_c = QChar(QXmlInputSource::EndOfData);
    int m_line = 0;
    int m_column = -1;
    QVector<Expansion> m_expansions;
    // Every entity name the parser has recorded, and of them the internal
    // parameter entities with their values and the count of internal general ones.
    QSet<QString> m_names;
    QHash<QString, QString> m_parameterEntities;
    int m_generalEntities = 0;
    qint64 m_units = 0;
    QString m_refusal;
};

DoctypeScanner::DoctypeScanner(QXmlInputSource *source)
    : m_source(source)
{
}

// The parser's own order: an XML declaration only first, then white space,
// comments, instructions and document types in any number, until the first element.
QString DoctypeScanner::scan()
{
    next();
    bool declarationPossible = true;
    while (!atEnd()) {
        if (isSpace()) {
            next();
        } else if (!is('<')) {
            break;
        } else {
            next();
            bool goOn = false;
            if (is('?')) {
                goOn = skipInstruction(declarationPossible);
            } else if (is('!')) {
                next();
                goOn = is('D') ? doctype() : is('-') && skipComment();
            }
            if (!goOn)
                break;
        }
        declarationPossible = false;
    }
    return m_refusal;
}

// As the parser's next(): expansions first, the line counted on leaving a
// line break, whichever source the break came from.
void DoctypeScanner::next()
{
    while (!m_expansions.isEmpty()) {
        Expansion &top = m_expansions.last();
        if (top.position < top.text.size()) {
            m_c = top.text.at(top.position++);
            return;
        }
        m_expansions.removeLast();
    }
    const QChar previous = m_c;
    m_c = m_source->next();
    if (m_c == QChar(QXmlInputSource::EndOfData))
        m_c = m_source->next();
    if (previous == QLatin1Char('\n') || (previous == QLatin1Char('\r') && m_c != QLatin1Char('\n'))) {
        ++m_line;
        m_column = -1;
    }
    ++m_column;
}

bool DoctypeScanner::skipSpaces(bool required)
{
    const bool any = isSpace();
    while (isSpace())
        next();
    return any || !required;
}

bool DoctypeScanner::expect(const char *text)
{
    for (; *text; ++text) {
        if (!is(*text))
            return false;
        next();
    }
    return true;
}

// A name as the parser reads one; empty where it finds none.
QString DoctypeScanner::name()
{
    enum Kind { NotName, Inside, Start };
    const auto kind = [](QChar c) {
        if (c.unicode() < 128) {
            if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':'))
                return Start;
            return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.') ? Inside : NotName;
        }
        const QChar::Category category = c.category();
        if ((category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other)
            || category == QChar::Number_Letter)
            return Start;
        if ((category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other)
            || (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing))
            return Inside;
        return NotName;
    };
    QString result;
    if (kind(m_c) != Start)
        return result;
    while (kind(m_c) != NotName) {
        result += m_c;
        next();
    }
    return result;
}

// From the '?' on. Only the XML declaration quotes its values.
bool DoctypeScanner::skipInstruction(bool declarationPossible)
{
    next();
    const QString target = name();
    if (target.isEmpty())
        return false;
    const bool declaration = target == QLatin1String("xml");
    if (target.toLower() == QLatin1String("xml") && !(declaration && declarationPossible))
        return false;
    while (!atEnd()) {
        if (declaration && isQuote()) {
            if (!skipLiteral())
                return false;
        } else if (is('?')) {
            next();
            if (is('>')) {
                next();
                return true;
            }
        } else {
            next();
        }
    }
    return false;
}

// From the first '-' on. Two dashes end the comment and must be followed by '>'.
bool DoctypeScanner::skipComment()
{
    if (!expect("--"))
        return false;
    while (!atEnd()) {
        if (is('-')) {
            next();
            if (is('-')) {
                next();
                if (!is('>'))
                    return false;
                next();
                return true;
            }
        } else {
            next();
        }
    }
    return false;
}

// Over one character, or a whole quoted literal.
bool DoctypeScanner::skipOne()
{
    if (atEnd())
        return false;
    if (isQuote())
        return skipLiteral();
    next();
    return true;
}

bool DoctypeScanner::skipLiteral()
{
    const QChar quote = m_c;
    next();
    while (!atEnd() && m_c != quote)
        next();
    if (atEnd())
        return false;
    next();
    return true;
}

// From the 'D' on: the name and external identifier, then the internal subset.
bool DoctypeScanner::doctype()
{
    if (!expect("DOCTYPE"))
        return false;
    while (!is('[') && !is('>')) {
        if (!skipOne())
            return false;
    }
    const bool subset = is('[');
    next();
    if (!subset)
        return true;
    if (!internalSubset())
        return false;
    skipSpaces(false);
    if (!is('>'))
        return false;
    next();
    return true;
}

bool DoctypeScanner::internalSubset()
{
    for (;;) {
        skipSpaces(false);
        if (is(']')) {
            next();
            return true;
        }
        const bool goOn = is('%') ? parameterReference(false)
                                  : m_parameterEntities.size() <= MaxParameterEntities && markupDeclaration();
        if (!goOn)
            return false;
    }
}

bool DoctypeScanner::markupDeclaration()
{
    if (!is('<'))
        return false;
    next();
    if (is('?'))
        return skipInstruction(false);
    if (!is('!'))
        return false;
    next();
    if (is('-'))
        return skipComment();
    if (is('E')) {
        next();
        if (is('N'))
            return entityDeclaration();
        if (!is('L'))
            return false;
    } else if (!is('A') && !is('N')) {
        return false;
    }
    return declarationBody();
}

// The rest of an element, attribute-list or notation declaration.
bool DoctypeScanner::declarationBody()
{
    int depth = 0;
    while (!atEnd()) {
        if (is('>')) {
            next();
            return true;
        }
        if (is('(') && ++depth > MaxDepth)
            return refuse(DoctypeTooDeep);
        if (is(')') && depth > 0)
            --depth;
        if (!skipOne())
            return false;
    }
    return false;
}

// From the 'N' of "<!ENTITY" on. The first declaration of a name holds.
bool DoctypeScanner::entityDeclaration()
{
    if (!expect("NTITY") || !skipSpaces(true))
        return false;
    const bool parameter = is('%');
    if (parameter) {
        next();
        if (!skipSpaces(true))
            return false;
    }
    const QString entity = name();
    if (entity.isEmpty() || !skipSpaces(true))
        return false;
    if (isQuote()) {
        QString value;
        if (!entityValue(value))
            return false;
        if (!m_names.contains(entity)) {
            if (parameter)
                m_parameterEntities.insert(entity, value);
            else
                ++m_generalEntities;
        }
        skipSpaces(false);
    } else {
        while (!is('>')) {
            if (!skipOne())
                return false;
        }
    }
    m_names.insert(entity);
    if (!is('>'))
        return false;
    next();
    return true;
}

bool DoctypeScanner::entityValue(QString &value)
{
    const QChar quote = m_c;
    next();
    while (!atEnd()) {
        if (m_c == quote) {
            next();
            return true;
        }
        if (is('%')) {
            if (!parameterReference(true))
                return false;
        } else if (is('&')) {
            if (!reference(value))
                return false;
        } else {
            value += m_c;
            next();
        }
    }
    return false;
}

// In an entity value: a character reference is replaced, any other kept as written.
bool DoctypeScanner::reference(QString &value)
{
    next();
    if (!is('#')) {
        const QString entity = name();
        if (entity.isEmpty() || !is(';'))
            return false;
        value += QLatin1Char('&') + entity + QLatin1Char(';');
        next();
        return true;
    }
    next();
    const bool hex = is('x');
    if (hex)
        next();
    const auto digit = [hex](QChar c) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (hex && u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        return hex && u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
    };
    // Read as the parser reads it, as an unsigned int that must not overflow.
    const quint64 limit = 0xffffffffu;
    quint64 code = 0;
    bool any = false;
    for (int d = digit(m_c); d >= 0; d = digit(m_c)) {
        if (code <= limit)
            code = code * (hex ? 16 : 10) + quint64(d);
        any = true;
        next();
    }
    if (!any || code > limit || !is(';'))
        return false;
    // Kept to 16 bits, as the parser keeps it.
    value += QChar(uint(code));
    next();
    return true;
}

// From the '%' on. Unknown and external parameter entities are skipped, as
// the parser has nothing to resolve them with.
bool DoctypeScanner::parameterReference(bool inLiteral)
{
    next();
    const QString entity = name();
    if (entity.isEmpty() || !is(';'))
        return false;
    const auto found = m_parameterEntities.constFind(entity);
    if (found != m_parameterEntities.constEnd()) {
        // In a literal its quotes are escaped, so that they cannot end it;
        // between declarations spaces set it apart.
        QString text = *found;
        if (inLiteral) {
            text.replace(QLatin1Char('"'), QLatin1String("&quot;"))
                .replace(QLatin1Char('\''), QLatin1String("&apos;"));
        } else {
            text = QLatin1Char(' ') + text + QLatin1Char(' ');
        }
        if (!expand(text))
            return false;
    }
    next();
    return true;
}

// More expansions open at once than entities declared are a recursion to the
// parser, which fails there. Each expansion counts towards MaxUnits as it does
// in the parser's reading.
bool DoctypeScanner::expand(const QString &text)
{
    m_expansions.append({text, 0});
    if (m_expansions.size() > qMax(m_parameterEntities.size(), m_generalEntities) + 1)
        return false;
    m_units += ExpansionUnits + text.size();
    return m_units <= MaxUnits || refuse(TooLarge);
}

bool DoctypeScanner::refuse(const QString &why)
{
    m_refusal = why;
    return false;
}

// Stops the parser at the first element too deep and at the first unit past
// MaxUnits, before it reads on.
class NestingHandler : public QXmlDefaultHandler
{
public:
    void setDocumentLocator(QXmlLocator *locator) override { m_locator = locator; }

    bool startElement(const QString &, const QString &, const QString &, const QXmlAttributes &) override
    {
        if (++m_depth > MaxDepth)
            return refuse(ElementsTooDeep);
        return take(1);
    }

    bool endElement(const QString &, const QString &, const QString &) override
    {
        --m_depth;
        return true;
    }

    bool characters(const QString &text) override { return take(text.size()); }

    // Reported before the parser reads the replacement text, wherever the
    // reference stands: in content, in an attribute value or in a declaration.
    bool startEntity(const QString &name) override { return take(ExpansionUnits + m_lengths.value(name)); }

    // Called for the first declaration of a name only, as the parser keeps
    // that one. A parameter entity is declared with its '%', and started without.
    bool internalEntityDecl(const QString &name, const QString &value) override
    {
        m_lengths.insert(name.startsWith(QLatin1Char('%')) ? name.mid(1) : name, value.size());
        return true;
    }

    QString m_refusal;
    int m_line = 0;
    int m_column = 0;

private:
    bool take(qint64 units)
    {
        m_units += units;
        return m_units <= MaxUnits || refuse(TooLarge);
    }

    bool refuse(const QString &why)
    {
        m_refusal = why;
        m_line = m_locator->lineNumber();
        m_column = m_locator->columnNumber();
        return false;
    }

    QXmlLocator *m_locator = nullptr;
    int m_depth = 0;
    qint64 m_units = 0;
    QHash<QString, int> m_lengths;
};

// Why the document is not to be read, or an empty text, and where the parser
// stands then, in lines and columns of characters as in its own errors: at the
// end of a start tag, or of the reference whose expansion is refused. The
// document type is scanned first, as the parser recurses on its content models
// before it reports anything. Then the parser reads the document set up as
// setContent sets it up, but with the start of every entity reported and text
// handed over between references, so that an expansion is counted before its
// text is read.
QString refusal(const QByteArray &content, int &line, int &column)
{
    QBuffer scanned;
    scanned.setData(content);
    QXmlInputSource prolog(&scanned);
    DoctypeScanner scanner(&prolog);
    const QString why = scanner.scan();
    if (!why.isEmpty()) {
        line = scanner.line();
        column = scanner.column();
        return why;
    }

    QBuffer buffer;
    buffer.setData(content);
    QXmlInputSource source(&buffer);
    QXmlSimpleReader reader;
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
    reader.setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"),
                      false);
    reader.setFeature(QStringLiteral("http://trolltech.com/xml/features/report-start-end-entity"), true);
    NestingHandler handler;
    reader.setContentHandler(&handler);
    reader.setLexicalHandler(&handler);
    reader.setDeclHandler(&handler);
    reader.parse(&source);
    line = handler.m_line;
    column = handler.m_column;
    return handler.m_refusal;
}

QT_WARNING_POP

QString childText(const QDomElement &parent, const QString &tag)
{
    return parent.firstChildElement(tag).text();
}

int childNumber(const QDomElement &parent, const QString &tag, int base)
{
    return childText(parent, tag).toInt(nullptr, base);
}

I2CField *makeReserved(int lsb, int bits)
{
    auto *field = new I2CField;
    field->m_name = QStringLiteral("RESERVED");
    field->m_details = QStringLiteral("Reserved");
    field->m_lsb = quint16(lsb);
    field->m_bits = quint16(bits);
    field->m_value = 0;
    return field->updateMaskAndColor();
}

// Fills the bits between the fields with reserved fields. A field that
// overlaps an earlier one is dropped rather than leave a negative width behind.
QList<I2CField *> fillGaps(const QList<I2CField *> &sorted)
{
    QList<I2CField *> result;
    int position = 0;
    for (I2CField *field : sorted) {
        if (field->m_lsb < position) {
            delete field;
            continue;
        }
        if (field->m_lsb > position)
            result.append(makeReserved(position, field->m_lsb - position));
        result.append(field);
        position = field->m_lsb + field->m_bits;
    }
    if (position < RegisterWidth)
        result.append(makeReserved(position, RegisterWidth - position));
    return result;
}

// A field must lie within the byte. Judged on the numbers as read, before they
// are kept to 16 bits, so that a huge width cannot wrap into one that seems to fit.
bool fitsRegister(int lsb, int bits)
{
    return lsb >= 0 && bits >= 0 && lsb <= RegisterWidth && bits <= RegisterWidth - lsb;
}

// A value that does not fit the width is no default; the field keeps 0.
bool fitsWidth(int value, int bits)
{
    return value >= 0 && value < (1 << bits);
}

} // namespace

RegisterMapReader::RegisterMapReader(const QString &fileName)
    : m_file(fileName)
{
    QString message;
    int line = 0;
    int column = 0;
    // Read-only: the map is never written, a mistyped name must not leave an
    // empty file behind, and a write-protected map is still a readable one.
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = true;
    } else {
        const QByteArray content = m_file.readAll();
        message = refusal(content, line, column);
        if (!message.isEmpty()) {
            // Refused before the DOM is built.
            m_error = true;
        } else if (!m_document.setContent(content, false, &message, &line, &column)) {
            m_error = true;
        } else {
            message.clear();
            line = 0;
            column = 0;
        }
    }
    m_errorString = QStringLiteral("Error: %1 line %2 col %3").arg(message).arg(line).arg(column);
    if (!m_error)
        m_current = m_document.documentElement().firstChild();
}

bool RegisterMapReader::hasError() const
{
    return m_error;
}

QString RegisterMapReader::errorString() const
{
    return m_errorString;
}

QList<I2CRegister *> RegisterMapReader::registers() const
{
    const QString tag = QStringLiteral("register");
    QList<I2CRegister *> result;
    for (QDomElement reg = m_document.documentElement().firstChildElement(tag); !reg.isNull();
         reg = reg.nextSiblingElement(tag)) {
        result.append(parseRegister(reg));
    }
    std::stable_sort(result.begin(), result.end(), [](const I2CRegister *a, const I2CRegister *b) {
        return a->m_address < b->m_address;
    });
    return result;
}

RegisterMapReader &RegisterMapReader::readNext(QString &text)
{
    if (m_current.isElement()) {
        text = m_current.toElement().text();
        m_current = m_current.nextSibling();
    }
    return *this;
}

I2CRegister *RegisterMapReader::parseRegister(const QDomElement &reg)
{
    const QList<I2CField *> fields = parseFields(reg.firstChildElement(QStringLiteral("field")));
    auto *result = new I2CRegister;
    result->m_name = childText(reg, QStringLiteral("name"));
    result->m_description = childText(reg, QStringLiteral("description"));
    result->m_width = RegisterWidth;
    result->m_address = quint16(childNumber(reg, QStringLiteral("address"), 16));
    result->m_value = 0;
    result->updateValue();
    result->addFields(fields);
    return result;
}

QList<I2CField *> RegisterMapReader::parseFields(QDomElement first)
{
    QList<I2CField *> fields;
    for (QDomElement element = first; !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("field"))) {
        const int lsb = childNumber(element, QStringLiteral("lsb"), 10);
        const int bits = childNumber(element, QStringLiteral("bits"), 10);
        if (!fitsRegister(lsb, bits))
            continue;
        const int defaultValue = childNumber(element, QStringLiteral("default"), 2);
        auto *field = new I2CField;
        field->m_name = childText(element, QStringLiteral("name"));
        field->m_details = childText(element, QStringLiteral("details"));
        field->m_lsb = quint16(lsb);
        field->m_bits = quint16(bits);
        field->m_writable = childText(element, QStringLiteral("access")).toUpper().contains(QLatin1Char('R'));
        if (fitsWidth(defaultValue, bits))
            field->m_value = quint16(defaultValue);
        fields.append(field->updateMaskAndColor());
    }
    std::stable_sort(fields.begin(), fields.end(), [](const I2CField *a, const I2CField *b) {
        return a->m_lsb < b->m_lsb;
    });
    return fillGaps(fields);
}
