#include "device/registers/registermapreader.h"

#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"

#include <QDomElement>

#include <algorithm>
#include <cstring>

namespace {

const int RegisterWidth = 8;

// The deepest element nesting read. A register map is four levels deep; the
// DOM parser and the DOM's own walks recurse once per level, and some ten
// thousand levels overflow the stack.
const int MaxDepth = 256;

bool startsWith(const QByteArray &xml, int at, const char *text)
{
    const int length = int(std::strlen(text));
    return at + length <= xml.size() && std::memcmp(xml.constData() + at, text, size_t(length)) == 0;
}

// The index just after the first `end` from `from` on, or the end of the text.
int after(const QByteArray &xml, int from, const char *end)
{
    const int found = xml.indexOf(end, from);
    return found < 0 ? xml.size() : found + int(std::strlen(end));
}

// The index just after the '>' that ends a tag, stepping over quoted values.
int afterTag(const QByteArray &xml, int from)
{
    char quote = 0;
    for (int i = from; i < xml.size(); ++i) {
        const char c = xml.at(i);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return xml.size();
}

struct Nesting
{
    int deepest = 0;
    int tooDeepAt = -1; // where the first element beyond the limit starts
};

Nesting scanNesting(const QByteArray &xml, int limit, bool inDocument);

// The document type declaration, up to its closing '>'. Internal entities may
// hold elements that each reference expands in place, so the nesting of every
// quoted text in it is added to `entityDepth`: an upper bound of what
// references, also references within entities, add below any element.
int afterDoctype(const QByteArray &xml, int from, int &entityDepth)
{
    int brackets = 0;
    for (int i = from; i < xml.size();) {
        const char c = xml.at(i);
        if (startsWith(xml, i, "<!--")) {
            i = after(xml, i + 4, "-->");
        } else if (startsWith(xml, i, "<?")) {
            i = after(xml, i + 2, "?>");
        } else if (c == '"' || c == '\'') {
            const int end = xml.indexOf(c, i + 1);
            const int stop = end < 0 ? xml.size() : end;
            entityDepth += scanNesting(xml.mid(i + 1, stop - i - 1), MaxDepth, false).deepest;
            i = stop + 1;
        } else {
            if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            else if (c == '>' && brackets <= 0)
                return i + 1;
            ++i;
        }
    }
    return xml.size();
}

// The element nesting of a text, found by a scan of its markup that needs no
// parser, so that it cannot be driven as deep as the parser itself: comments,
// CDATA sections, processing instructions and declarations add no level.
// Stops at the first element deeper than `limit` once entities are counted.
Nesting scanNesting(const QByteArray &xml, int limit, bool inDocument)
{
    Nesting nesting;
    int entityDepth = 0;
    int depth = 0;
    for (int i = 0; i < xml.size();) {
        if (xml.at(i) != '<') {
            ++i;
        } else if (startsWith(xml, i, "<!--")) {
            i = after(xml, i + 4, "-->");
        } else if (startsWith(xml, i, "<![CDATA[")) {
            i = after(xml, i + 9, "]]>");
        } else if (startsWith(xml, i, "<?")) {
            i = after(xml, i + 2, "?>");
        } else if (inDocument && startsWith(xml, i, "<!DOCTYPE")) {
            i = afterDoctype(xml, i + 9, entityDepth);
        } else if (startsWith(xml, i, "<!")) {
            i = afterTag(xml, i + 2);
        } else if (startsWith(xml, i, "</")) {
            depth = qMax(0, depth - 1);
            i = afterTag(xml, i + 2);
        } else {
            const int end = afterTag(xml, i + 1);
            const bool empty = end >= i + 3 && xml.at(end - 1) == '>' && xml.at(end - 2) == '/';
            if (!empty) {
                ++depth;
                nesting.deepest = qMax(nesting.deepest, depth + entityDepth);
                if (nesting.deepest > limit) {
                    nesting.tooDeepAt = i;
                    return nesting;
                }
            }
            i = end;
        }
    }
    return nesting;
}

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
        const int tooDeepAt = scanNesting(content, MaxDepth, true).tooDeepAt;
        if (tooDeepAt >= 0) {
            // Refused before the parser sees it, so that no document is built.
            m_error = true;
            message = QStringLiteral("elements nested too deeply");
            line = 1 + content.left(tooDeepAt).count('\n');
            column = tooDeepAt + 1;
            if (tooDeepAt > 0 && line > 1)
                column = tooDeepAt - content.lastIndexOf('\n', tooDeepAt - 1);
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
