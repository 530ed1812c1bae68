#include "device/registers/registermapreader.h"

#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"

#include <QDomElement>
#include <QHash>
#include <QSet>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

const int RegisterWidth = 8;

// The deepest element nesting read. A register map is four levels deep; the
// DOM's own walks, such as QDomElement::text and its destructor, recurse once
// per level.
const int MaxDepth = 256;

// The largest file read at all. A map of 256 registers with 16 fields each
// takes about 1 MB.
const qint64 MaxFileSize = 16 * 1024 * 1024;

// The most characters one entity reference may expand to, the references it
// holds included. This is the stream parser's own limit, set here so that the
// bounds below can rely on it: beyond it the parser fails the document.
const int ExpansionLimit = 4096;

// What all references together may add to the document: characters, and
// expansions, each a reference replaced by its entity's text, nested ones
// included. The parser has its own limit only for the net characters of each
// reference, and none for their sum, nor for the work: a chain of entities
// that refer ten times to the next and end in an empty one adds nothing and
// takes a billion expansions. It also holds all expansions of a run of text,
// or of the whole document type, as one token. So the references are counted
// before the parser reads them. A map that names a value by an entity in
// every field stays far below.
const qint64 MaxExpansion = 8 * 1024 * 1024;
const qint64 MaxExpansions = 1000000;

// What the document may cost, in bytes of the DOM's memory as it spends them
// roughly: a map of 256 registers with 16 fields each costs some 12 MB. The
// bound also keeps the time within a second, and within seconds in a build
// with sanitizers, where every allocation is slow.
const qint64 MaxCost = 32 * 1024 * 1024;
const int NodeCost = 200;
const int AttributeCost = 400;
const int CharacterCost = 2;

// Where the parser takes more than linear time: it checks each attribute of
// a start tag against the ones before it, each attribute definition of the
// document type against the ones before it, and each element against all
// definitions. So the attributes of a start tag, the definitions and the
// references to parameter entities, which may add definitions, are bounded
// before the parser reads them, and each element costs a share of the
// definitions.
const int MaxAttributes = 256;
const int MaxAttributeDefinitions = 2048;
const int MaxParameterReferences = 16;
const int DefinitionsPerCost = 4;

// The text is handed to the parser in pieces of this many characters.
const int PieceSize = 65536;

const QString ElementsTooDeep = QStringLiteral("elements nested too deeply");
const QString EntitiesTooLarge = QStringLiteral("entities expand too far");
const QString DocumentTooLarge = QStringLiteral("document too large");

// The declared encoding of a document whose characters are single bytes for ASCII.
QByteArray declaredEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return QByteArray();
    const int end = bytes.indexOf("?>");
    const QByteArray declaration = bytes.left(end < 0 ? 1024 : end);
    int i = declaration.indexOf("encoding");
    if (i < 0)
        return QByteArray();
    const auto skipSpaces = [&declaration](int at) {
        while (at < declaration.size() && QByteArray(" \t\r\n").contains(declaration.at(at)))
            ++at;
        return at;
    };
    i = skipSpaces(i + 8);
    if (i >= declaration.size() || declaration.at(i) != '=')
        return QByteArray();
    i = skipSpaces(i + 1);
    if (i >= declaration.size() || (declaration.at(i) != '"' && declaration.at(i) != '\''))
        return QByteArray();
    const int close = declaration.indexOf(declaration.at(i), i + 1);
    return close < 0 ? QByteArray() : declaration.mid(i + 1, close - i - 1);
}

// The file's text, decoded as the stream parser decodes it: by its byte-order
// mark, else by the width of its first character, else by its declared
// encoding, else as UTF-8. An encoding that Qt does not know is read as UTF-8
// here; the parser then fails on its declaration.
QString decoded(const QByteArray &bytes)
{
    static const struct
    {
        QByteArray start;
        const char *encoding;
    } widths[] = {
        {QByteArray("<\0\0\0", 4), "UTF-32LE"},
        {QByteArray("\0\0\0<", 4), "UTF-32BE"},
        {QByteArray("<\0", 2), "UTF-16LE"},
        {QByteArray("\0<", 2), "UTF-16BE"},
    };
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, nullptr);
    for (const auto &width : widths) {
        if (!codec && bytes.startsWith(width.start))
            codec = QTextCodec::codecForName(width.encoding);
    }
    if (!codec)
        codec = QTextCodec::codecForName(declaredEncoding(bytes));
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    QString text = codec->toUnicode(bytes);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text;
}

bool isNameCharacter(QChar c)
{
    if (c.unicode() >= 0x80)
        return true;
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':') || c == QLatin1Char('-')
        || c == QLatin1Char('.');
}

bool isBlank(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The text that a reference to one of the predefined entities or a character
// reference stands for; a null string for any other name.
QString predefined(const QStringRef &name)
{
    static const QHash<QString, QString> entities = {
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
    };
    if (!name.startsWith(QLatin1Char('#')))
        return entities.value(name.toString());
    bool ok = false;
    const uint code
        = name.startsWith(QLatin1String("#x")) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
    if (!ok || code > 0x10FFFF)
        return QString();
    const char32_t character = code;
    return QString::fromUcs4(&character, 1);
}

// Hands the piece of text from `from` on to `take`; returns where it ends.
template<typename Take>
int piece(const QString &text, int from, Take take)
{
    int end = qMin(from + PieceSize, text.size());
    if (end < text.size() && text.at(end - 1).isHighSurrogate())
        --end;
    take(text.mid(from, end - from));
    return end;
}

// Makes every reference in the text blanks, carrying `blanking` from one piece to the next.
void blank(QString &text, bool &blanking)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('&') || c == QLatin1Char('%')) {
            blanking = true;
        } else if (!blanking) {
            continue;
        } else if (c == QLatin1Char(';')) {
            blanking = false;
        } else if (!isNameCharacter(c) && c != QLatin1Char('#')) {
            blanking = false;
            continue;
        }
        c = QLatin1Char(' ');
    }
}

// The attribute definitions that the attribute-list declarations in the text
// make at most: each takes a name, a type and a default, three words.
int attributeDefinitions(const QStringRef &text)
{
    const QLatin1String attlist("<!ATTLIST");
    int count = 0;
    for (int i = text.indexOf(attlist); i >= 0; i = text.indexOf(attlist, i)) {
        int words = 0;
        bool inWord = false;
        QChar quote;
        for (i += attlist.size(); i < text.size() && (!quote.isNull() || text.at(i) != QLatin1Char('>'));
             ++i) {
            const QChar c = text.at(i);
            if (!quote.isNull()) {
                quote = c == quote ? QChar() : quote;
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                quote = c;
            if (c.isSpace()) {
                inWord = false;
            } else if (!inWord) {
                inWord = true;
                ++words;
            }
        }
        count += words / 3;
    }
    return count;
}

// The start tag with the most attributes in the text, counted by their '='
// outside quoted values, as an offset; `most` is their number.
int mostAttributes(const QString &text, int &most)
{
    most = 0;
    int at = 0;
    for (int i = text.indexOf(QLatin1Char('<')); i >= 0 && i + 1 < text.size();
         i = text.indexOf(QLatin1Char('<'), i)) {
        const int start = i++;
        const QChar first = text.at(i);
        if (!first.isLetter() && first != QLatin1Char('_') && first != QLatin1Char(':')
            && first.unicode() < 0x80)
            continue;
        int count = 0;
        QChar quote;
        for (; i < text.size() && (!quote.isNull() || text.at(i) != QLatin1Char('>')); ++i) {
            const QChar c = text.at(i);
            if (!quote.isNull())
                quote = c == quote ? QChar() : quote;
            else if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                quote = c;
            else if (c == QLatin1Char('='))
                ++count;
        }
        if (count > most) {
            most = count;
            at = start;
        }
    }
    return at;
}

enum class Reference { None, Parameter, General, Nesting };

// What text[i] starts, read as a reference: to a parameter entity, to a
// general entity other than the predefined ones, a character reference to '&'
// or '%', which may make a reference of the text it ends up in, or none.
Reference referenceAt(const QString &text, int i)
{
    const QChar c = text.at(i);
    const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar(QLatin1Char(' '));
    if (c == QLatin1Char('%'))
        return next.isSpace() ? Reference::None : Reference::Parameter;
    if (c != QLatin1Char('&'))
        return Reference::None;
    int end = i + 1;
    while (end < text.size() && (isNameCharacter(text.at(end)) || text.at(end) == QLatin1Char('#')))
        ++end;
    const QString character = predefined(text.midRef(i + 1, end - i - 1));
    if (next == QLatin1Char('#'))
        return character == QLatin1String("&") || character == QLatin1String("%") ? Reference::Nesting
                                                                                  : Reference::None;
    return character.isNull() ? Reference::General : Reference::None;
}

// The most expansions that one reference may take when `sites` references
// stand in the entities' texts: those of a tree whose fan-outs add up to
// `sites`, at most when they are threes.
qint64 expansionsBound(qint64 sites)
{
    if (sites == 0)
        return 1;
    qint64 product = 1;
    qint64 left = sites;
    while (left > 4 && product <= MaxExpansions) {
        product *= 3;
        left -= 3;
    }
    product *= qMax<qint64>(left, 1);
    return qMin(2 * product + sites + 1, MaxExpansions + 1);
}

// Builds the DOM of a register map from the tokens of QXmlStreamReader, node
// for node as QDomDocument::setContent builds it without namespace processing:
// - the XML declaration as a processing instruction "xml";
// - the document type with its external entities and its notations; internal
//   entities are expanded where they are referenced and leave no node;
// - comments and processing instructions, also those of the document type,
//   in their order;
// - elements with the attributes written in their start tags, not the
//   defaults of the document type;
// - text, where a run between two pieces of markup is dropped when it holds
//   nothing but white space, and CDATA sections, which are always kept;
// - a reference to an entity that is not read as a reference node.
// Line breaks stay as written, "\r\n" or "\r", where the parser hands them over as "\n".
//
// The parser does not recurse on its input. Where it would take more than
// linear time or memory, the builder bounds what it is given before it reads
// it: the references and what they may expand to, the attributes of a tag and
// the attribute definitions. While it builds, it bounds the nesting and the
// cost of the DOM.
class DocumentBuilder
{
public:
    explicit DocumentBuilder(const QString &text);

    // False when the document is not read whole; then message, line and
    // column say why and where. A document refused by a bound is left empty,
    // one that is not well-formed holds what was read before the fault.
    bool build(QDomDocument &document, QString &message, int &line, int &column);

private:
    int prologEnd() const;
    bool countPrologReferences();
    bool countContentReferences();
    bool add(QXmlStreamReader::TokenType token);
    bool addExternalReferences(bool text);
    bool startDocument();
    bool doctype();
    bool startElement();
    bool endElement();
    bool characters();
    bool append(const QDomNode &node, int characters);
    bool flushText();
    bool take(qint64 cost);
    bool expand(qint64 characters, qint64 expansions);

    QString asWritten(const QStringRef &read, QStringRef raw) const;
    QStringRef rawBetween(const QString &open, const QString &close) const;

    bool refuse(const QString &why);
    bool refuseAt(int offset, const QString &why);

    const QString &m_text;
    QXmlStreamReader m_reader;
    // Where the current token stands in the text: after the previous one, up
    // to the parser's position.
    QStringRef m_raw;
    qint64 m_end = 0;

    QDomDocument m_document;
    QDomNode m_parent;
    int m_depth = 0;
    QString m_run;
    QString m_name;
    qint64 m_expansion = 0;
    qint64 m_expansions = 0;
    // The most expansions that a reference to an entity whose text refers on may take.
    qint64 m_nestedExpansions = 1;
    qint64 m_cost = 0;
    // What each element costs for the attribute definitions it is checked against.
    int m_definitionCost = 0;
    // Entities whose text holds no reference and no markup, with that text.
    QHash<QString, QString> m_plainEntities;
    // External parsed entities, which the parser passes over without a word.
    QSet<QString> m_externalEntities;

    QString m_refusal;
    int m_line = 0;
    int m_column = 0;
};

DocumentBuilder::DocumentBuilder(const QString &text)
    : m_text(text)
    , m_document(QString())
    , m_parent(m_document)
{
    m_reader.setNamespaceProcessing(false);
    m_reader.setEntityExpansionLimit(ExpansionLimit);
}

bool DocumentBuilder::build(QDomDocument &document, QString &message, int &line, int &column)
{
    countPrologReferences();
    // Handed over in pieces, so that the parser holds no second copy of the text.
    int fed = 0;
    while (m_refusal.isEmpty()) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token == QXmlStreamReader::Invalid) {
            if (m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || fed == m_text.size())
                break;
            fed = piece(m_text, fed, [this](const QString &piece) { m_reader.addData(piece); });
            continue;
        }
        const qint64 end = m_reader.characterOffset();
        m_raw = m_text.midRef(int(m_end), int(end - m_end));
        m_end = end;
        if (!add(token) || token == QXmlStreamReader::EndDocument)
            break;
    }
    if (m_refusal.isEmpty())
        flushText();
    if (!m_refusal.isEmpty()) {
        document = QDomDocument();
        message = m_refusal;
        line = m_line;
        column = m_column;
        return false;
    }
    document = m_document;
    if (!m_reader.hasError())
        return true;
    message = m_reader.errorString();
    line = int(m_reader.lineNumber());
    column = int(m_reader.columnNumber());
    return false;
}

bool DocumentBuilder::add(QXmlStreamReader::TokenType token)
{
    const bool text = token == QXmlStreamReader::Characters && !m_reader.isCDATA();
    if (!m_externalEntities.isEmpty() && !addExternalReferences(text))
        return false;
    if (!text && !flushText())
        return false;
    switch (token) {
    case QXmlStreamReader::StartDocument:
        return startDocument();
    case QXmlStreamReader::DTD:
        return doctype();
    case QXmlStreamReader::StartElement:
        return startElement();
    case QXmlStreamReader::EndElement:
        return endElement();
    case QXmlStreamReader::Characters:
        return characters();
    case QXmlStreamReader::Comment: {
        const QString text
            = asWritten(m_reader.text(), rawBetween(QStringLiteral("<!--"), QStringLiteral("-->")));
        return append(m_document.createComment(text), text.size());
    }
    case QXmlStreamReader::ProcessingInstruction: {
        const QString target = m_reader.processingInstructionTarget().toString();
        QStringRef raw = rawBetween(QLatin1Char('?') + target, QStringLiteral("?>"));
        while (!raw.isEmpty() && raw.at(0).isSpace())
            raw = raw.mid(1);
        const QString data = asWritten(m_reader.processingInstructionData(), raw);
        return append(m_document.createProcessingInstruction(target, data), target.size() + data.size());
    }
    case QXmlStreamReader::EntityReference:
        return append(m_document.createEntityReference(m_reader.name().toString()), m_reader.name().size());
    default:
        return true;
    }
}

// A reference to an external parsed entity is a reference node to setContent,
// placed where the reference stands, before the text around it, which is one
// text. The parser reads on over it: the references are found in the text
// that stands before the token, or is the token.
bool DocumentBuilder::addExternalReferences(bool text)
{
    QStringRef raw = m_raw;
    if (text) {
        if (raw.endsWith(QLatin1Char('<')))
            raw.chop(1);
    } else {
        raw = raw.left(qMax(raw.indexOf(QLatin1Char('<')), 0));
    }
    for (int i = raw.indexOf(QLatin1Char('&')); i >= 0; i = raw.indexOf(QLatin1Char('&'), i + 1)) {
        const int end = raw.indexOf(QLatin1Char(';'), i);
        if (end < 0)
            break;
        const QString name = raw.mid(i + 1, end - i - 1).toString();
        if (m_externalEntities.contains(name) && !append(m_document.createEntityReference(name), name.size()))
            return false;
    }
    return true;
}

// As the simple reader that setContent uses reports the declaration: each
// value in single quotes, the encoding and standalone only where written.
bool DocumentBuilder::startDocument()
{
    const QStringRef version = m_reader.documentVersion();
    if (version.isEmpty())
        return true;
    QString data = QStringLiteral("version='%1'").arg(version);
    if (!m_reader.documentEncoding().isEmpty())
        data += QStringLiteral(" encoding='%1'").arg(m_reader.documentEncoding());
    if (m_raw.contains(QLatin1String("standalone")))
        data += m_reader.isStandaloneDocument() ? QStringLiteral(" standalone='yes'")
                                                : QStringLiteral(" standalone='no'");
    return append(m_document.createProcessingInstruction(QStringLiteral("xml"), data), data.size());
}

QString quoted(const QStringRef &literal)
{
    const QChar quote = literal.contains(QLatin1Char('\'')) ? QLatin1Char('"') : QLatin1Char('\'');
    return QLatin1Char(' ') + quote + literal + quote;
}

// " PUBLIC 'p' 's'" or " SYSTEM 's'", or nothing without either identifier.
QString externalId(const QStringRef &publicId, const QStringRef &systemId, bool systemRequired)
{
    if (!publicId.isEmpty()) {
        return QStringLiteral(" PUBLIC") + quoted(publicId)
            + (systemRequired || !systemId.isEmpty() ? quoted(systemId) : QString());
    }
    return systemId.isEmpty() ? QString() : QStringLiteral(" SYSTEM") + quoted(systemId);
}

// An entity or notation declaration as written in the document type.
struct Declaration
{
    bool notation = false;
    bool parameter = false;
    bool external = false;
    QString name;
};

// The entity and notation declarations of a document type's text as the
// parser read it, with parameter entities expanded, in their order. The
// parser has read the text: this only tells the declarations apart, which
// the parser reports in two lists and without saying which entities are
// parameter entities or external.
QVector<Declaration> declarationsIn(const QStringRef &dtd)
{
    QVector<Declaration> result;
    const auto at = [&dtd](int i, const char *text) { return dtd.mid(i).startsWith(QLatin1String(text)); };
    const auto skipSpaces = [&dtd](int i) {
        while (i < dtd.size() && dtd.at(i).isSpace())
            ++i;
        return i;
    };
    // Past the '>' that ends the markup from i on, over quoted literals.
    const auto skipMarkup = [&dtd](int i) {
        QChar quote;
        for (; i < dtd.size(); ++i) {
            const QChar c = dtd.at(i);
            if (!quote.isNull())
                quote = c == quote ? QChar() : quote;
            else if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                quote = c;
            else if (c == QLatin1Char('>') || c == QLatin1Char('['))
                return i + 1;
        }
        return i;
    };
    int i = skipMarkup(dtd.indexOf(QLatin1String("<!DOCTYPE")));
    while (i < dtd.size()) {
        if (at(i, "<!--")) {
            const int end = dtd.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? dtd.size() : end + 3;
        } else if (at(i, "<?")) {
            const int end = dtd.indexOf(QLatin1String("?>"), i + 2);
            i = end < 0 ? dtd.size() : end + 2;
        } else if (at(i, "<!ENTITY") || at(i, "<!NOTATION")) {
            Declaration declaration;
            declaration.notation = at(i, "<!NOTATION");
            i = skipSpaces(i + (declaration.notation ? 10 : 8));
            if (!declaration.notation && i < dtd.size() && dtd.at(i) == QLatin1Char('%')) {
                declaration.parameter = true;
                i = skipSpaces(i + 1);
            }
            const int name = i;
            while (i < dtd.size() && isNameCharacter(dtd.at(i)))
                ++i;
            declaration.name = dtd.mid(name, i - name).toString();
            i = skipSpaces(i);
            declaration.external
                = i < dtd.size() && dtd.at(i) != QLatin1Char('"') && dtd.at(i) != QLatin1Char('\'');
            result.append(declaration);
            i = skipMarkup(i);
        } else if (at(i, "<!")) {
            i = skipMarkup(i);
        } else {
            ++i;
        }
    }
    return result;
}

// The DOM offers no way to make a document type with entities and notations
// but to parse one, so their declarations are written anew, one flat list
// without internal entities, references or content models, and that is
// parsed by setContent. As setContent does, it keeps the external entities
// and all notations in their order, and the first declaration of a name.
bool DocumentBuilder::doctype()
{
    if (!countContentReferences())
        return false;
    m_definitionCost = attributeDefinitions(m_reader.text()) / DefinitionsPerCost;
    const QXmlStreamEntityDeclarations entities = m_reader.entityDeclarations();
    const QXmlStreamNotationDeclarations notations = m_reader.notationDeclarations();
    QVector<Declaration> order = declarationsIn(m_reader.text());
    int entity = 0;
    int notation = 0;
    for (const Declaration &declaration : qAsConst(order)) {
        const bool known = declaration.notation
            ? notation < notations.size() && notations.at(notation++).name() == declaration.name
            : entity < entities.size() && entities.at(entity++).name() == declaration.name;
        if (!known) {
            order.clear();
            break;
        }
    }
    if (order.isEmpty() || entity < entities.size() || notation < notations.size()) {
        // Where the declarations cannot be told apart: the entities that have
        // an external identifier, then the notations.
        order.clear();
        for (const QXmlStreamEntityDeclaration &declaration : entities)
            order.append(
                {false, false, !declaration.publicId().isEmpty() || !declaration.systemId().isEmpty(),
                    declaration.name().toString()});
        for (const QXmlStreamNotationDeclaration &declaration : notations)
            order.append({true, false, true, declaration.name().toString()});
    }

    QString declarations;
    qint64 cost = 0;
    QSet<QString> names;
    entity = 0;
    notation = 0;
    for (const Declaration &declaration : qAsConst(order)) {
        if (declaration.notation) {
            const QXmlStreamNotationDeclaration &written = notations.at(notation++);
            declarations += QStringLiteral("<!NOTATION ") + written.name()
                + externalId(written.publicId(), written.systemId(), false) + QLatin1Char('>');
            cost += NodeCost;
            continue;
        }
        const QXmlStreamEntityDeclaration &written = entities.at(entity++);
        if (names.contains(declaration.name))
            continue;
        names.insert(declaration.name);
        if (!declaration.external)
            continue;
        declarations += QStringLiteral("<!ENTITY ")
            + (declaration.parameter ? QStringLiteral("% ") : QString()) + declaration.name
            + externalId(written.publicId(), written.systemId(), true);
        if (!written.notationName().isEmpty())
            declarations += QStringLiteral(" NDATA ") + written.notationName();
        declarations += QLatin1Char('>');
        cost += NodeCost;
    }
    if (!take(cost + declarations.size() * CharacterCost))
        return false;

    const QString name = m_reader.dtdName().toString();
    const QString type = QStringLiteral("<!DOCTYPE ") + name
        + externalId(m_reader.dtdPublicId(), m_reader.dtdSystemId(), true);
    const QString root = QStringLiteral("><") + name + QStringLiteral("/>");
    QDomDocument typed;
    if (!typed.setContent(type + QStringLiteral(" [") + declarations + QLatin1Char(']') + root)
        && !typed.setContent(type + root)) {
        return true;
    }
    typed.removeChild(typed.documentElement());
    // What came before the document type: the declaration, comments and instructions.
    for (QDomNode node = m_document.firstChild(); !node.isNull(); node = node.nextSibling())
        typed.appendChild(typed.importNode(node, true));
    m_document = typed;
    m_parent = m_document;
    return true;
}

bool DocumentBuilder::startElement()
{
    if (++m_depth > MaxDepth)
        return refuse(ElementsTooDeep);
    const QXmlStreamAttributes attributes = m_reader.attributes();
    qint64 cost = NodeCost + m_definitionCost + m_reader.qualifiedName().size() * CharacterCost;
    for (const QXmlStreamAttribute &attribute : attributes)
        cost += AttributeCost + (attribute.qualifiedName().size() + attribute.value().size()) * CharacterCost;
    if (!take(cost))
        return false;
    // Elements of one name share it.
    if (m_reader.qualifiedName() != m_name)
        m_name = m_reader.qualifiedName().toString();
    QDomElement element = m_document.createElement(m_name);
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (!attribute.isDefault())
            element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    }
    m_parent.appendChild(element);
    m_parent = element;
    return true;
}

bool DocumentBuilder::endElement()
{
    --m_depth;
    m_parent = m_parent.parentNode();
    return true;
}

bool DocumentBuilder::characters()
{
    const QStringRef text = m_reader.text();
    if (m_reader.isCDATA()) {
        const QString data = asWritten(text, rawBetween(QStringLiteral("<![CDATA["), QStringLiteral("]]>")));
        return append(m_document.createCDATASection(data), data.size());
    }
    // Only white space stands beside the document element.
    if (m_parent == m_document)
        return take(text.size() * CharacterCost);
    QStringRef raw = m_raw;
    if (raw.endsWith(QLatin1Char('<')))
        raw.chop(1);
    if (!take(text.size() * CharacterCost))
        return false;
    m_run += asWritten(text, raw);
    return true;
}

bool DocumentBuilder::append(const QDomNode &node, int characters)
{
    if (!take(NodeCost + qint64(characters) * CharacterCost))
        return false;
    m_parent.appendChild(node);
    return true;
}

bool DocumentBuilder::flushText()
{
    const bool kept = !m_run.isEmpty() && !isBlank(m_run);
    if (kept && take(NodeCost))
        m_parent.appendChild(m_document.createTextNode(m_run));
    m_run.clear();
    return !kept || m_refusal.isEmpty();
}

bool DocumentBuilder::take(qint64 cost)
{
    m_cost += cost;
    return m_cost <= MaxCost || refuse(DocumentTooLarge);
}

// Where the document type ends, read by a parser of its own on the prolog with
// every reference made blanks: so nothing is expanded, and the end stands
// where it stands with the references, as an entity's text holds whole
// declarations. -1 when the prolog holds no document type, the text's size
// when the prolog cannot be read.
int DocumentBuilder::prologEnd() const
{
    QXmlStreamReader probe;
    probe.setNamespaceProcessing(false);
    int fed = 0;
    bool blanking = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = probe.readNext();
        if (token == QXmlStreamReader::DTD)
            return int(probe.characterOffset());
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndDocument)
            return -1;
        if (token != QXmlStreamReader::Invalid)
            continue;
        if (probe.error() != QXmlStreamReader::PrematureEndOfDocumentError || fed == m_text.size())
            return m_text.size();
        fed = piece(m_text, fed, [&probe, &blanking](QString piece) {
            blank(piece, blanking);
            probe.addData(piece);
        });
    }
}

// In the document type every reference may add ExpansionLimit characters,
// the parser's bound. References to general entities and character
// references to '&' or '%' may also stand in entities' texts and there refer
// on when the entity is expanded; their number bounds the expansions that one
// reference may take, the nested ones included.
bool DocumentBuilder::countPrologReferences()
{
    int most = 0;
    const int tag = mostAttributes(m_text, most);
    if (most > MaxAttributes)
        return refuseAt(tag, DocumentTooLarge);
    if (attributeDefinitions(m_text.midRef(0)) > MaxAttributeDefinitions)
        return refuseAt(m_text.indexOf(QLatin1String("<!ATTLIST")), DocumentTooLarge);
    if (!m_text.contains(QLatin1Char('&')) && !m_text.contains(QLatin1Char('%')))
        return true;
    const int end = prologEnd();
    if (end < 0)
        return true;
    QVector<int> references;
    qint64 sites = 0;
    int parameterReferences = 0;
    for (int i = 0; i < end; ++i) {
        switch (referenceAt(m_text, i)) {
        case Reference::Parameter:
            if (++parameterReferences > MaxParameterReferences)
                return refuseAt(i, EntitiesTooLarge);
            references.append(i);
            break;
        case Reference::General:
            references.append(i);
            ++sites;
            break;
        case Reference::Nesting:
            ++sites;
            break;
        case Reference::None:
            break;
        }
    }
    m_nestedExpansions = expansionsBound(sites);
    for (int i : qAsConst(references)) {
        if (!expand(ExpansionLimit, m_nestedExpansions))
            return refuseAt(i, EntitiesTooLarge);
    }
    return true;
}

// With the document type read, every entity's text is known: a reference to
// it adds that text, once, or when the text refers on up to ExpansionLimit
// characters in as many expansions as the document type allows. Counted over
// the rest of the document, before the parser reads it.
bool DocumentBuilder::countContentReferences()
{
    struct Cost
    {
        qint64 characters = 0;
        qint64 expansions = 0;
    };
    const QXmlStreamEntityDeclarations entities = m_reader.entityDeclarations();
    const int start = int(m_reader.characterOffset());
    // Only what the document needs is kept: large tables of entities cost
    // much time in a build with sanitizers.
    const bool referenced = m_text.indexOf(QLatin1Char('&'), start) >= 0;
    const bool returns = m_text.contains(QLatin1Char('\r'));
    const bool external
        = std::any_of(entities.begin(), entities.end(), [](const QXmlStreamEntityDeclaration &e) {
              return !e.systemId().isEmpty() || !e.publicId().isEmpty();
          });
    QHash<QString, Cost> costs;
    QSet<QString> known;
    for (const QXmlStreamEntityDeclaration &entity : entities) {
        const QStringRef value = entity.value();
        const bool refersOn = value.contains(QLatin1Char('&'));
        if (referenced) {
            Cost &cost = costs[entity.name().toString()];
            cost.characters = qMax<qint64>(cost.characters, refersOn ? ExpansionLimit : value.size());
            cost.expansions = qMax(cost.expansions, refersOn ? m_nestedExpansions : 1);
        }
        if (returns && !refersOn && !value.contains(QLatin1Char('<')))
            m_plainEntities.insert(entity.name().toString(), value.toString());
        if (external && !known.contains(entity.name().toString())) {
            known.insert(entity.name().toString());
            if ((!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                && entity.notationName().isEmpty())
                m_externalEntities.insert(entity.name().toString());
        }
    }
    if (costs.isEmpty())
        return true;
    for (int i = start; i < m_text.size(); ++i) {
        if (m_text.at(i) != QLatin1Char('&'))
            continue;
        int end = i + 1;
        while (end < m_text.size() && isNameCharacter(m_text.at(end)))
            ++end;
        if (end == m_text.size() || m_text.at(end) != QLatin1Char(';'))
            continue;
        const auto cost = costs.constFind(m_text.mid(i + 1, end - i - 1));
        if (cost != costs.constEnd() && !expand(cost->characters, cost->expansions))
            return refuseAt(i, EntitiesTooLarge);
        i = end;
    }
    return true;
}

bool DocumentBuilder::expand(qint64 characters, qint64 expansions)
{
    m_expansion += characters;
    m_expansions += expansions;
    return m_expansion <= MaxExpansion && m_expansions <= MaxExpansions;
}

// The text as setContent has it, with the line breaks of `raw`, the place
// where the text stands in the file. The parser hands every line break over
// as "\n"; setContent keeps "\r\n" and "\r". Where the two cannot be matched
// character for character, for instance in text that an entity expands to,
// the parser's text stands.
QString DocumentBuilder::asWritten(const QStringRef &read, QStringRef raw) const
{
    if (!raw.contains(QLatin1Char('\r')))
        return read.toString();
    QString result;
    result.reserve(raw.size());
    int j = 0;
    for (int i = 0; i < raw.size();) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('\r')) {
            if (j >= read.size() || read.at(j) != QLatin1Char('\n'))
                return read.toString();
            const bool pair = i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char('\n');
            result += c;
            if (pair)
                result += QLatin1Char('\n');
            i += pair ? 2 : 1;
            ++j;
        } else if (c == QLatin1Char('&')) {
            const int next = raw.indexOf(QLatin1Char(';'), i) + 1;
            if (next == 0)
                return read.toString();
            const QStringRef name = raw.mid(i + 1, next - i - 2);
            QString expected = predefined(name);
            if (expected.isNull())
                expected = m_plainEntities.value(name.toString());
            if (expected.isNull() || read.mid(j, expected.size()) != expected)
                return read.toString();
            result += expected;
            i = next;
            j += expected.size();
        } else {
            if (j >= read.size() || read.at(j) != c)
                return read.toString();
            result += c;
            ++i;
            ++j;
        }
    }
    return j == read.size() ? result : read.toString();
}

// The current token's raw text from after `open` to before `close`.
QStringRef DocumentBuilder::rawBetween(const QString &open, const QString &close) const
{
    const int start = m_raw.indexOf(open);
    if (start < 0 || !m_raw.endsWith(close))
        return QStringRef();
    return m_raw.mid(start + open.size(), m_raw.size() - close.size() - start - open.size());
}

bool DocumentBuilder::refuse(const QString &why)
{
    m_refusal = why;
    m_line = int(m_reader.lineNumber());
    m_column = int(m_reader.columnNumber());
    return false;
}

// Counted as the parser counts: lines from 1, columns from 0, a line break
// "\r\n" as one.
bool DocumentBuilder::refuseAt(int offset, const QString &why)
{
    m_refusal = why;
    m_line = 1;
    int start = 0;
    for (int i = 0; i < offset; ++i) {
        const QChar c = m_text.at(i);
        if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && m_text.at(i + 1) != QLatin1Char('\n'))) {
            ++m_line;
            start = i + 1;
        }
    }
    m_column = offset - start;
    return false;
}

// False when the file is larger than MaxFileSize.
bool readText(QFile &file, QString &text)
{
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize)
        return false;
    text = decoded(bytes);
    return true;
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
        QString text;
        if (!readText(m_file, text)) {
            m_error = true;
            message = DocumentTooLarge;
        } else {
            DocumentBuilder builder(text);
            m_error = !builder.build(m_document, message, line, column);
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
