#include "device/registers/registermapreader.h"

#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"

#include <QDomElement>
#include <QTextCodec>

// The library is built with DTD support; its header declares the
// amplification limits only where this says so.
#define XML_DTD
#include <expat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

const int RegisterWidth = 8;

// The deepest element nesting read. A register map is four levels deep; the
// DOM's own walks, such as QDomElement::text and its destructor, recurse once
// per level.
const int MaxDepth = 256;

// The largest file read at all. A map of 256 registers with 16 fields each
// takes about 1 MB.
const qint64 MaxFileSize = 16 * 1024 * 1024;
const qint64 PipePieceSize = 64 * 1024;

// What the document may cost, in bytes of memory as the DOM and the parser's
// tables spend them roughly: a map of 256 registers with 16 fields each costs
// some 12 MB. The bound also keeps the time within a second, and within
// seconds in a build with sanitizers, where every allocation is slow.
const qint64 MaxCost = 20 * 1024 * 1024;
const int NodeCost = 200;
const int AttributeCost = 400;
const int CharacterCost = 2;

// The parser checks each attribute definition against the others of its
// element, and each element against the definitions of its name; each
// element costs a share of all definitions.
const int MaxAttributeDefinitions = 2048;
const int DefinitionsPerCost = 8;

// Expat 2.5, as Debian 12 first shipped it, expands an entity by recursing
// into its text, about 350 bytes of stack for each entity that refers on to
// the next: a chain of 24,000 fills the 8 MiB of a main thread. The bound
// keeps a chain within some 360 KB, also on the smaller stack of a worker
// thread. Its later security updates expand without recursing.
const int MaxReferringEntities = 1024;

// What the entities may add to the document, against the parser's defaults
// of a hundred times its size once 8 MiB have been read. A map that names its
// values or a register's fields by entities reads far less than 4 MiB in all;
// past that, entities may add at most twice the document's own size, so that
// the parser's work and memory stay linear in the file.
const float MaxAmplification = 3.0f;
const unsigned long long AmplificationThreshold = 4 * 1024 * 1024;

const QString ElementsTooDeep = QStringLiteral("elements nested too deeply");
const QString EntitiesTooLarge = QStringLiteral("entities expand too far");
const QString DocumentTooLarge = QStringLiteral("document too large");

bool isBlank(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// An encoding that the parser does not know itself, where Qt knows it and
// each of its characters is one byte, as windows-1252 or ISO-8859-15.
int XMLCALL singleByteEncoding(void *, const XML_Char *name, XML_Encoding *info)
{
    const QTextCodec *codec = QTextCodec::codecForName(name);
    if (!codec)
        return XML_STATUS_ERROR;
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        const QString character = codec->toUnicode(&c, 1);
        const bool one = character.size() == 1 && character.at(0) != QChar::ReplacementCharacter
            && !character.at(0).isSurrogate();
        info->map[byte] = one ? character.at(0).unicode() : -1;
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Builds the DOM of a register map from the calls of expat, as
// QDomDocument::setContent builds it without namespace processing:
// - elements with the attributes written in their start tags, not the
//   defaults of the document type;
// - text, where a run between two pieces of markup is dropped when it holds
//   nothing but white space, and CDATA sections, which are always kept;
// - comments and processing instructions, also those of the document type;
// - a reference to an entity that is not expanded, as a reference node.
// The document type itself, which nothing reads, is left out. Line breaks
// are "\n", as the parser hands them over.
//
// Each bound is counted in the call that reports what it bounds, and stops
// the parser: the nesting, the cost of the DOM and of the declarations the
// parser keeps, the attribute definitions and the entities that refer on.
class DocumentBuilder
{
public:
    DocumentBuilder();
    ~DocumentBuilder();
    DocumentBuilder(const DocumentBuilder &) = delete;
    DocumentBuilder &operator=(const DocumentBuilder &) = delete;

    // False when the document is not read whole; then message, line and
    // column say why and where. A document refused by a bound, the parser's
    // on amplification too, is left empty; one that is not well-formed holds
    // what was read before the fault.
    bool build(const QByteArray &bytes, QDomDocument &document, QString &message, int &line, int &column);

private:
    template<auto Method>
    struct Handler;

    void startElement(const XML_Char *name, const XML_Char **attributes);
    void endElement(const XML_Char *name);
    void characters(const XML_Char *text, int length);
    void startCdata();
    void endCdata();
    void comment(const XML_Char *text);
    void processingInstruction(const XML_Char *target, const XML_Char *data);
    void skippedEntity(const XML_Char *name, int isParameter);
    void unexpanded(const XML_Char *text, int length);
    void entityDeclaration(const XML_Char *name, int isParameter, const XML_Char *value, int length,
        const XML_Char *base, const XML_Char *systemId, const XML_Char *publicId, const XML_Char *notation);
    void attributeDefinition(const XML_Char *element, const XML_Char *name, const XML_Char *type,
        const XML_Char *defaultValue, int required);

    QString elementName(const XML_Char *name);
    void addReference(const QString &name);
    void flushText();
    bool take(qint64 cost);
    bool refuse(const QString &why);

    XML_Parser m_parser;
    QDomDocument m_document;
    QDomNode m_parent;
    // Elements of one name share it, found without a copy of the parser's text.
    std::map<std::string, QString, std::less<>> m_names;
    int m_depth = 0;
    // The text since the last piece of markup, and the CDATA section being read, as UTF-8.
    QByteArray m_run;
    QByteArray m_cdata;
    bool m_inCdata = false;
    qint64 m_cost = 0;
    int m_definitions = 0;
    int m_referringEntities = 0;

    QString m_refusal;
    int m_line = 0;
    int m_column = 0;
};

// Hands a call of the parser to the builder's method, unless a bound has
// stopped the parser: it may make a few more calls before it returns.
template<typename... Args, void (DocumentBuilder::*Method)(Args...)>
struct DocumentBuilder::Handler<Method>
{
    static void XMLCALL call(void *data, Args... args)
    {
        auto *builder = static_cast<DocumentBuilder *>(data);
        if (builder->m_refusal.isEmpty())
            (builder->*Method)(args...);
    }
};

DocumentBuilder::DocumentBuilder()
    : m_parser(XML_ParserCreate(nullptr))
    , m_document(QString())
    , m_parent(m_document)
{
    XML_SetUserData(m_parser, this);
    // Internal parameter entities are read; no external entity ever is.
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_ALWAYS);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(m_parser, MaxAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(m_parser, AmplificationThreshold);
    XML_SetUnknownEncodingHandler(m_parser, singleByteEncoding, nullptr);
    XML_SetElementHandler(m_parser, Handler<&DocumentBuilder::startElement>::call,
        Handler<&DocumentBuilder::endElement>::call);
    XML_SetCharacterDataHandler(m_parser, Handler<&DocumentBuilder::characters>::call);
    XML_SetCdataSectionHandler(
        m_parser, Handler<&DocumentBuilder::startCdata>::call, Handler<&DocumentBuilder::endCdata>::call);
    XML_SetCommentHandler(m_parser, Handler<&DocumentBuilder::comment>::call);
    XML_SetProcessingInstructionHandler(m_parser, Handler<&DocumentBuilder::processingInstruction>::call);
    XML_SetSkippedEntityHandler(m_parser, Handler<&DocumentBuilder::skippedEntity>::call);
    // Internal entities are still expanded; what reaches this handler in
    // content is a reference to an external one.
    XML_SetDefaultHandlerExpand(m_parser, Handler<&DocumentBuilder::unexpanded>::call);
    XML_SetEntityDeclHandler(m_parser, Handler<&DocumentBuilder::entityDeclaration>::call);
    XML_SetAttlistDeclHandler(m_parser, Handler<&DocumentBuilder::attributeDefinition>::call);
}

DocumentBuilder::~DocumentBuilder()
{
    XML_ParserFree(m_parser);
}

bool DocumentBuilder::build(const QByteArray &bytes, QDomDocument &document, QString &message, int &line,
    int &column)
{
    if (!m_parser) {
        message = QString::fromUtf8(XML_ErrorString(XML_ERROR_NO_MEMORY));
        return false;
    }
    const bool parsed = XML_Parse(m_parser, bytes.constData(), int(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    if (m_refusal.isEmpty())
        flushText();
    if (!m_refusal.isEmpty()) {
        message = m_refusal;
        line = m_line;
        column = m_column;
        return false;
    }
    // The bound on what entities add refuses a document whole, as the others do.
    const XML_Error error = XML_GetErrorCode(m_parser);
    if (error != XML_ERROR_AMPLIFICATION_LIMIT_BREACH)
        document = m_document;
    if (parsed)
        return true;
    message = QString::fromUtf8(XML_ErrorString(error));
    line = int(XML_GetCurrentLineNumber(m_parser));
    column = int(XML_GetCurrentColumnNumber(m_parser));
    return false;
}

void DocumentBuilder::startElement(const XML_Char *name, const XML_Char **attributes)
{
    flushText();
    if (++m_depth > MaxDepth) {
        refuse(ElementsTooDeep);
        return;
    }
    // The defaults of the document type follow the attributes written.
    const int written = XML_GetSpecifiedAttributeCount(m_parser);
    qint64 cost = NodeCost + m_definitions / DefinitionsPerCost + qint64(qstrlen(name)) * CharacterCost;
    for (int i = 0; i < written; i += 2)
        cost += AttributeCost + qint64(qstrlen(attributes[i]) + qstrlen(attributes[i + 1])) * CharacterCost;
    if (!take(cost))
        return;
    QDomElement element = m_document.createElement(elementName(name));
    for (int i = 0; i < written; i += 2)
        element.setAttribute(QString::fromUtf8(attributes[i]), QString::fromUtf8(attributes[i + 1]));
    m_parent = m_parent.appendChild(element);
}

void DocumentBuilder::endElement(const XML_Char *)
{
    flushText();
    --m_depth;
    m_parent = m_parent.parentNode();
}

void DocumentBuilder::characters(const XML_Char *text, int length)
{
    if (take(qint64(length) * CharacterCost))
        (m_inCdata ? m_cdata : m_run).append(text, length);
}

void DocumentBuilder::startCdata()
{
    flushText();
    m_inCdata = true;
}

void DocumentBuilder::endCdata()
{
    m_inCdata = false;
    if (take(NodeCost))
        m_parent.appendChild(m_document.createCDATASection(QString::fromUtf8(m_cdata)));
    m_cdata.clear();
}

void DocumentBuilder::comment(const XML_Char *text)
{
    flushText();
    if (take(NodeCost + qint64(qstrlen(text)) * CharacterCost))
        m_parent.appendChild(m_document.createComment(QString::fromUtf8(text)));
}

void DocumentBuilder::processingInstruction(const XML_Char *target, const XML_Char *data)
{
    flushText();
    if (take(NodeCost + qint64(qstrlen(target) + qstrlen(data)) * CharacterCost)) {
        m_parent.appendChild(
            m_document.createProcessingInstruction(QString::fromUtf8(target), QString::fromUtf8(data)));
    }
}

// A general entity that is not declared, where XML allows that: as
// setContent does, it ends the text before it.
void DocumentBuilder::skippedEntity(const XML_Char *name, int isParameter)
{
    if (isParameter)
        return;
    flushText();
    addReference(QString::fromUtf8(name));
}

// The reference "&name;" to an external entity, which is never loaded. As
// setContent does, it stands before the text around it, which stays one text.
void DocumentBuilder::unexpanded(const XML_Char *text, int length)
{
    if (m_depth > 0 && length > 2 && text[0] == '&')
        addReference(QString::fromUtf8(text + 1, length - 2));
}

// The parser keeps every entity, and recurses once for each that refers on,
// to another entity or through a character reference to '&' or '%'.
void DocumentBuilder::entityDeclaration(const XML_Char *name, int isParameter, const XML_Char *value,
    int length, const XML_Char *, const XML_Char *systemId, const XML_Char *publicId,
    const XML_Char *notation)
{
    if (value && std::memchr(value, isParameter ? '%' : '&', size_t(length))
        && ++m_referringEntities > MaxReferringEntities) {
        refuse(EntitiesTooLarge);
        return;
    }
    take(NodeCost
        + qint64(qstrlen(name) + qstrlen(systemId) + qstrlen(publicId) + qstrlen(notation) + length)
            * CharacterCost);
}

void DocumentBuilder::attributeDefinition(
    const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *defaultValue, int)
{
    if (++m_definitions > MaxAttributeDefinitions)
        refuse(DocumentTooLarge);
    else
        take(AttributeCost + qint64(qstrlen(defaultValue)) * CharacterCost);
}

QString DocumentBuilder::elementName(const XML_Char *name)
{
    auto known = m_names.find(name);
    if (known == m_names.end())
        known = m_names.emplace(name, QString::fromUtf8(name)).first;
    return known->second;
}

void DocumentBuilder::addReference(const QString &name)
{
    if (take(NodeCost + qint64(name.size()) * CharacterCost))
        m_parent.appendChild(m_document.createEntityReference(name));
}

void DocumentBuilder::flushText()
{
    if (m_run.isEmpty())
        return;
    const QString text = QString::fromUtf8(m_run);
    m_run.clear();
    if (!isBlank(text) && take(NodeCost))
        m_parent.appendChild(m_document.createTextNode(text));
}

bool DocumentBuilder::take(qint64 cost)
{
    m_cost += cost;
    return m_cost <= MaxCost || refuse(DocumentTooLarge);
}

// Where the parser stands: at the start of what it reports.
bool DocumentBuilder::refuse(const QString &why)
{
    m_refusal = why;
    m_line = int(XML_GetCurrentLineNumber(m_parser));
    m_column = int(XML_GetCurrentColumnNumber(m_parser));
    XML_StopParser(m_parser, XML_FALSE);
    return false;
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

// The file's bytes, or none when there are more than MaxFileSize. A file of
// known size is judged before it is read, so that a map takes no more memory
// than its own size; a pipe, whose size is not known, is read in pieces.
QByteArray readBounded(QFile &file, bool &tooLarge)
{
    if (!file.isSequential()) {
        tooLarge = file.size() > MaxFileSize;
        return tooLarge ? QByteArray() : file.read(file.size());
    }
    QByteArray bytes;
    for (QByteArray piece = file.read(PipePieceSize); !piece.isEmpty(); piece = file.read(PipePieceSize)) {
        bytes += piece;
        tooLarge = bytes.size() > MaxFileSize;
        if (tooLarge)
            return QByteArray();
    }
    return bytes;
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
        bool tooLarge = false;
        const QByteArray bytes = readBounded(m_file, tooLarge);
        if (tooLarge) {
            m_error = true;
            message = DocumentTooLarge;
        } else {
            DocumentBuilder builder;
            m_error = !builder.build(bytes, m_document, message, line, column);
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
