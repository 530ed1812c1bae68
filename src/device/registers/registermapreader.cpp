#include "device/registers/registermapreader.h"

#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"

#include <QBuffer>
#include <QDomElement>
#include <QHash>
#include <QXmlDefaultHandler>

#include <algorithm>

namespace {

const int RegisterWidth = 8;

// The deepest element nesting read. A register map is four levels deep; the
// DOM parser and the DOM's own walks recurse once per level, and some ten
// thousand levels overflow the stack.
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

const QString ElementsTooDeep = QStringLiteral("elements nested too deeply");
const QString TooLarge = QStringLiteral("entities expand too far");

// The parser that QDomDocument::setContent reads with, QXmlSimpleReader
// (deprecated in Qt 5.15), decodes the document as its byte-order mark or
// declaration says and expands the entities where they are referenced. The
// reader measures the document as that parser will read it, and stops it
// before it nests too deeply or takes in too much, before any DOM is built.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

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
// parser reads the document set up as setContent sets it up, but with the start
// of every entity reported and text handed over between references, so that an
// expansion is counted before its text is read.
QString refusal(const QByteArray &content, int &line, int &column)
{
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
