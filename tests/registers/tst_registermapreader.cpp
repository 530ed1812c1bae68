/*
 * Tests RegisterMapReader, which reads an XML register map from a file path into sorted
 * I2CRegister objects whose fields cover a register's eight bits. Helpers build map texts, from
 * single fields to deep, entity-laden or differently encoded documents. They write them into a
 * temporary directory that init creates and cleanup deletes, so write and writeBytes work only
 * inside a test. Each test builds a reader on a path, then checks hasError, errorString, the
 * registers returned (new on every call and deleted by the test) and the texts readNext hands out.
 * checkOutcome and checkNesting hold the checks that data rows share.
 */
#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"
#include "device/registers/registermapreader.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTextCodec>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <thread>

#include <sys/stat.h>

namespace {

// These are the colours the reader is expected to give: Orange marks a RESERVED field it filled
// in, Green a field read from the map, as reservedFieldSetUp checks.
const QColor Orange(230, 115, 0);
const QColor Green(0, 179, 0);

// name:lsb:bits for each field, in order.
QString layout(const I2CRegister *reg)
{
    QStringList parts;
    // Fields are listed in the order the reader stored them. The text therefore shows both its
    // sorting by lsb and the RESERVED fields it inserted, e.g. "A:0:2 RESERVED:2:2 B:4:4".
    for (const I2CField *field : reg->m_fields)
        parts << QStringLiteral("%1:%2:%3").arg(field->m_name).arg(field->m_lsb).arg(field->m_bits);
    return parts.join(QLatin1Char(' '));
}

QString field(const QString &name, int lsb, int bits, const QString &extra = QString())
{
    // extra goes inside the field after bits, for access, default or details elements. field("A",
    // 0, 2) gives <field><name>A</name><lsb>0</lsb><bits>2</bits></field>. Numbers are passed as
    // text, so negative or huge values reach the reader unchanged.
    return QStringLiteral("<field><name>%1</name><lsb>%2</lsb><bits>%3</bits>%4</field>")
        .arg(name)
        .arg(lsb)
        .arg(bits)
        .arg(extra);
}

// A map whose register's name holds `levels` nested elements, on line 3;
// the document element, the register and the name are three levels more.
QString deepMap(int levels, const QString &inner = QStringLiteral("DEEP"))
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<map>\n<register><address>5</address><name>")
           + QStringLiteral("<n>").repeated(levels) + inner + QStringLiteral("</n>").repeated(levels)
           + QStringLiteral("</name></register>\n</map>\n");
}

// deepMap(0, inner) with a document type of the given internal subset on
// line 2: the register is on line 4.
QString withDoctype(const QString &subset, const QString &inner = QStringLiteral("DEEP"))
{
    const QString doctype = QStringLiteral("<!DOCTYPE map [") + subset + QStringLiteral("]>\n<map>");
    // deepMap's text holds "<map>" only once, since "</map>" does not contain it. Only the
    // document element's start tag therefore gets the document type placed before it.
    return deepMap(0, inner).replace(QStringLiteral("<map>"), doctype);
}

// An element declaration whose content model nests `levels` parentheses.
QString contentModel(int levels, const QString &open = QStringLiteral("("),
                     const QString &close = QStringLiteral(")"))
{
    // contentModel(2) gives <!ELEMENT map ((register))>. open and close can be swapped for other
    // spellings of the parentheses, such as character references.
    return QStringLiteral("<!ELEMENT map ") + open.repeated(levels) + QStringLiteral("register")
           + close.repeated(levels) + QLatin1Char('>');
}

// Entities e0 to e<levels>, each referring ten times to the next, the last
// holding `last`; declared from e0 on, so that each refers forward, or from
// the last on.
QString entityChain(const QString &last, bool forward, int levels = 9)
{
    QStringList declarations;
    // With the default 9 levels, e0 holds ten &e1;, e1 ten &e2; and so on. e0 thus expands to 10^9
    // copies of last; with 2 levels it is 10 times 10, i.e. 100 copies.
    for (int i = 0; i < levels; ++i) {
        declarations << QStringLiteral("<!ENTITY e%1 \"%2\">")
                            .arg(i)
                            .arg(QStringLiteral("&e%1;").arg(i + 1).repeated(10));
    }
    declarations << QStringLiteral("<!ENTITY e%1 \"%2\">").arg(levels).arg(last);
    // Reversed, the last entity comes first, and each declaration refers only to entities already
    // declared.
    if (!forward)
        std::reverse(declarations.begin(), declarations.end());
    return declarations.join(QString());
}

QString reg(const QString &address, const QString &name, const QString &body = QString())
{
    // %2 stands twice, so the description is the name followed by " register", e.g. "CTRL39
    // register".
    return QStringLiteral("<register><address>%1</address><name>%2</name>"
                          "<description>%2 register</description>%3</register>")
        .arg(address, name, body);
}

// A map as a designer writes one: 40 registers of three fields, some text
// outside ASCII, declared in the given encoding.
QString registerMap(const QString &encoding)
{
    QString registers;
    // Addresses run from 0x40 down to 0x19, so the reader has to sort the registers. MODE's lsb
    // cycles through 1, 2 and 3, which puts RESERVED gaps in different places and widths.
    for (int i = 0; i < 40; ++i) {
        const QString fields =
            field(QStringLiteral("EN"), 0, 1,
                  QStringLiteral("<details>Freigabe</details><access>RW</access><default>1</default>"))
            + field(QStringLiteral("MODE"), 1 + i % 3, 2, QStringLiteral("<details>Betriebsart</details>"))
            + field(QStringLiteral("GAIN"), 5, 3,
                    QStringLiteral("<details>Verst\u00E4rkung \u2013 %1 dB</details><default>%2</default>")
                        .arg(i)
                        .arg(i % 8, 3, 2, QLatin1Char('0')));
        registers += QStringLiteral("  ")
                     + reg(QString::number(0x40 - i, 16), QStringLiteral("CTRL%1").arg(i), fields)
                     + QLatin1Char('\n');
    }
    // The encoding named in the declaration must match the bytes the caller writes. utf16 and
    // encoded produce those bytes for the UTF-16 and single-byte rows.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<map>\n%2</map>\n")
        .arg(encoding, registers);
}

// A map of `registers` registers of eight one-bit fields, each of which names
// its access by the entity rw, after a document type of the given internal
// subset; `inRegister` stands in every register after its name.
QString entityMap(const QString &subset, int registers, const QString &inRegister = QString())
{
    QString body;
    for (int r = 0; r < registers; ++r) {
        // inRegister comes first, so it stands right after the register's name and description,
        // ahead of the eight fields.
        QString fields = inRegister;
        for (int f = 0; f < 8; ++f)
            fields += field(QStringLiteral("F%1").arg(f), f, 1, QStringLiteral("<access>&rw;</access>"));
        body += reg(QString::number(r, 16), QStringLiteral("R%1").arg(r), fields) + QLatin1Char('\n');
    }
    return QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE map [\n%1\n]>\n<map>\n%2</map>\n")
        .arg(subset, body);
}

// Everything read of each register, in the order given.
QStringList summary(const QList<I2CRegister *> &regs)
{
    QStringList result;
    // Produces one line per register: name@address in hex, the description, the layout and, for
    // each field, details=value with "w" appended when m_writable is set.
    for (const I2CRegister *r : regs) {
        QStringList details;
        for (const I2CField *f : r->m_fields)
            details << QStringLiteral("%1=%2%3")
                           .arg(f->m_details)
                           .arg(f->m_value)
                           .arg(f->m_writable ? QStringLiteral("w") : QString());
        result << QStringLiteral("%1@%2 %3 [%4] %5")
                      .arg(r->m_name)
                      .arg(r->m_address, 0, 16)
                      .arg(r->m_description, layout(r), details.join(QLatin1Char(',')));
    }
    return result;
}

// The text in UTF-16 of either byte order, after a byte-order mark.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    // The mark goes first, then each UTF-16 code unit as two bytes. U+0041 becomes 00 41
    // big-endian and 41 00 little-endian; a surrogate pair passes as its two units.
    for (const QChar c : QString(QChar::ByteOrderMark) + text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// A map as large as any the reader is meant for: 256 registers of 16 fields,
// each field as wide as a bit would allow if a register had 16 bits.
QString largestMap()
{
    QString registers;
    for (int r = 0; r < 256; ++r) {
        QString fields;
        // f % 8 puts fields 8 to 15 on bits already taken by fields 0 to 7, so the reader drops
        // them as overlaps.
        for (int f = 0; f < 16; ++f) {
            fields += QStringLiteral("\n    ")
                + field(QStringLiteral("F%1").arg(f), f % 8, 1,
                    QStringLiteral("<details>Field %1 of register %2, a longer description</details>"
                                   "<access>RW</access><default>1</default>")
                        .arg(f)
                        .arg(r));
        }
        registers += QStringLiteral("  ") + reg(QString::number(r, 16), QStringLiteral("R%1").arg(r), fields)
            + QLatin1Char('\n');
    }
    return QStringLiteral("<?xml version=\"1.0\"?>\n<map>\n%1</map>\n").arg(registers);
}

// The format with the two numbers for its %d, without allocating: in a build
// with sanitizers the tables of many declarations are built much faster so.
QLatin1String numbered(const char *format, int number, int second)
{
    // The buffer is static and rewritten on every call. The returned string points into it, so a
    // caller must copy it before the next call, as declarations does.
    static char text[128];
    // A format with a single %d ignores the second number, as snprintf does with surplus
    // arguments.
    const int size = std::snprintf(text, sizeof text, format, number, second);
    return QLatin1String(text, size);
}

// The format for i and i + 1, for each i from 0 while fewer than `count`
// declarations take fewer than `size` bytes.
QByteArray declarations(const char *format, int count, int size = INT_MAX)
{
    QByteArray result;
    // Stops after count declarations or once the result has reached size bytes, whichever comes
    // first. The last declaration may take it slightly past size, and with a count of INT_MAX only
    // size limits it.
    for (int i = 0; i < count && result.size() < size; ++i) {
        const QLatin1String declaration = numbered(format, i, i + 1);
        result.append(declaration.data(), declaration.size());
    }
    return result;
}

// Entities e0 to e<referring>, each referring to the next, the last holding "DEEP".
QByteArray entitiesReferringOn(int referring)
{
    // entitiesReferringOn(2) gives e0 "&e1;", e1 "&e2;" and e2 "DEEP": three entities, two of
    // which refer on.
    QByteArray chain = declarations("<!ENTITY e%d \"&e%d;\">", referring);
    return chain.append(numbered("<!ENTITY e%d \"DEEP\">", referring, referring).latin1());
}

// The map in UTF-8, the bytes in place of its one '@': large parts are so
// built without copies of their text in UTF-16.
QByteArray withBytes(const QString &map, const QByteArray &bytes)
{
    // The map is encoded before the replacement, so the bytes go in exactly as given. Every '@' is
    // replaced, which is why the map must hold just one.
    return map.toUtf8().replace('@', bytes);
}

// The texts with their line breaks "\r\n" and "\r" as XML gives them: "\n".
QStringList folded(QStringList texts)
{
    for (QString &text : texts) {
        // CR LF must be replaced first: replacing lone CRs first would turn each CR LF into two
        // line breaks.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return texts;
}

// Everything read of the registers of the reader's map, in their order.
QStringList registersOf(const RegisterMapReader &reader)
{
    const QList<I2CRegister *> regs = reader.registers();
    // registers() makes new objects on each call, so they are summarised and then deleted here.
    const QStringList result = summary(regs);
    qDeleteAll(regs);
    return result;
}

// The texts that readNext gives, one after the other, until it stops.
QStringList nextTexts(RegisterMapReader &reader)
{
    // No text of a document holds U+0001.
    const QString untouched = QStringLiteral("\u0001");
    QStringList result;
    // readNext leaves its argument unchanged when it has nothing more to give. The sentinel is
    // therefore put back before each call, and an unchanged text ends the loop.
    for (QString text = untouched;; text = untouched) {
        reader.readNext(text);
        if (text == untouched)
            return result;
        result << text;
    }
}

// The texts of the document element's children as readNext steps over them.
QStringList elementTexts(const QDomDocument &document)
{
    QStringList result;
    // The loop stops at the first child that is not an element, such as a comment, which is also
    // where readNext stops.
    for (QDomNode node = document.documentElement().firstChild(); node.isElement(); node = node.nextSibling())
        result << node.toElement().text();
    return result;
}

// The text in the encoding named, after a byte-order mark where `mark`.
QByteArray encoded(const QString &text, const char *encoding, bool mark)
{
    QTextCodec *codec = QTextCodec::codecForName(encoding);
    // IgnoreHeader writes no byte-order mark; DefaultConversion lets the codec write its own where
    // it has one.
    QTextEncoder encoder(codec, mark ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
    return encoder.fromUnicode(text);
}

} // namespace

// Each private slot runs as a test. A slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class TestRegisterMapReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gapFilling_data();
    void gapFilling();
    void reservedFieldSetUp();
    void registerMembers();
    void access_data();
    void access();
    void binaryDefault_data();
    void binaryDefault();
    void firstChildElementCounts();
    void registersSortedStably();
    void registersAreNewEveryCall();
    void documentWithoutRegisters();
    void readNextStopsAtComment();
    void readOnlyFileIsRead();
    void mapThroughAPipeIsRead();
    void missingFileIsAnErrorAndNotCreated();
    void directoryIsAnError();
    void emptyFileIsAnError();
    void malformedXmlCarriesParserPosition();
    void partlyParsedDocumentKeepsItsRegisters();
    void deepNesting_data();
    void deepNesting();
    void deepNestingInUtf16_data();
    void deepNestingInUtf16();
    void utf16MapReadsAsItsUtf8Twin_data();
    void utf16MapReadsAsItsUtf8Twin();
    void hostileDocument_data();
    void hostileDocument();
    void entitiesAtTheBoundOnASmallStack();
    void standaloneMap_data();
    void standaloneMap();
    void largestMapReads();
    void readsAsSetContentReads_data();
    void readsAsSetContentReads();

private:
    QString write(const QString &content, const QString &name = QStringLiteral("map.xml"));
    QString writeBytes(const QByteArray &content, const QString &name = QStringLiteral("map.xml"));
    void checkNesting(const QString &path, const QString &error);
    void checkOutcome(const QString &path, const QString &error, const QStringList &names);
    QString wrap(const QString &registers) const;

    // Owned by the test object: created in init before each test function and deleted in cleanup,
    // which removes the directory together with every file written into it.
    QTemporaryDir *m_dir = nullptr;
};

void TestRegisterMapReader::init()
{
    m_dir = new QTemporaryDir;
    // Without a directory no file can be written, so the test fails here rather than on a
    // confusing read later.
    QVERIFY(m_dir->isValid());
}

void TestRegisterMapReader::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

QString TestRegisterMapReader::write(const QString &content, const QString &name)
{
    // Content is written as UTF-8, so this suits maps that declare UTF-8 or no encoding. Other
    // encodings go through writeBytes.
    return writeBytes(content.toUtf8(), name);
}

QString TestRegisterMapReader::writeBytes(const QByteArray &content, const QString &name)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // An empty path comes back when the file can't be created.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The file is closed when it goes out of scope, so every byte has been written before a reader
    // opens the path.
    file.write(content);
    return path;
}

QString TestRegisterMapReader::wrap(const QString &registers) const
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<map>\n%1\n</map>\n").arg(registers);
}

void TestRegisterMapReader::gapFilling_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("expected");

    // With no fields, the whole byte becomes one RESERVED field, 0:8.
    QTest::newRow("no fields") << "" << "RESERVED:0:8";
    QTest::newRow("gap between two fields")
        << field("A", 0, 2) + field("B", 4, 4) << "A:0:2 RESERVED:2:2 B:4:4";
    QTest::newRow("gap after a field") << field("A", 0, 3) << "A:0:3 RESERVED:3:5";
    // A at bit 5 with width 2 covers bits 5 and 6. That leaves gaps at bits 0 to 4 and at bit 7.
    QTest::newRow("gap before a field") << field("A", 5, 2) << "RESERVED:0:5 A:5:2 RESERVED:7:1";
    QTest::newRow("sorted by lsb") << field("B", 4, 4) + field("A", 0, 4) << "A:0:4 B:4:4";
    QTest::newRow("three out of order")
        << field("C", 6, 2) + field("A", 0, 1) + field("B", 3, 1)
        << "A:0:1 RESERVED:1:2 B:3:1 RESERVED:4:2 C:6:2";
    QTest::newRow("whole byte") << field("ALL", 0, 8) << "ALL:0:8";
    // B starts at bit 2, inside A's bits 0 to 3, and is dropped. C at bit 6 then leaves a gap at
    // bits 4 and 5.
    QTest::newRow("overlap is dropped")
        << field("A", 0, 4) + field("B", 2, 4) + field("C", 6, 2) << "A:0:4 RESERVED:4:2 C:6:2";
    QTest::newRow("same lsb keeps the first")
        << field("A", 0, 2) + field("B", 0, 2) << "A:0:2 RESERVED:2:6";
    // B at bit 6 with width 4 would end past bit 7, so it is dropped, and bits 4 to 7 are filled.
    QTest::newRow("past bit 7 is dropped") << field("A", 0, 4) + field("B", 6, 4) << "A:0:4 RESERVED:4:4";
    QTest::newRow("beyond the byte is dropped") << field("A", 9, 1) << "RESERVED:0:8";
    QTest::newRow("width 16 is dropped") << field("WIDE", 0, 16) << "RESERVED:0:8";
    // The 40-bit field is dropped, so B at bit 7 is kept, and the gap before it spans bits 0 to 6.
    QTest::newRow("width 40 is dropped") << field("WIDE", 0, 40) + field("B", 7, 1)
                                         << "RESERVED:0:7 B:7:1";
    QTest::newRow("negative lsb is dropped") << field("NEG", -1, 2) << "RESERVED:0:8";
    QTest::newRow("negative width is dropped") << field("NEG", 2, -1) << "RESERVED:0:8";
    // 65544 is 65536 + 8, and the next row's lsb is 65536 + 0. Either value cut to 16 bits would
    // look valid, but the rows expect both fields to be dropped.
    QTest::newRow("width wrapping to 8 is dropped") << field("WRAP", 0, 65544) << "RESERVED:0:8";
    QTest::newRow("lsb wrapping to 0 is dropped") << field("WRAP", 65536, 2) << "RESERVED:0:8";
    QTest::newRow("huge numbers are dropped") << field("HUGE", 2147483647, 2147483647) << "RESERVED:0:8";
    // A zero-width field at bit 8 ends at bit 8, so it is kept, and nothing is left to fill.
    QTest::newRow("zero width at bit 8 is kept") << field("A", 0, 8) + field("Z", 8, 0) << "A:0:8 Z:8:0";
}

void TestRegisterMapReader::gapFilling()
{
    QFETCH(QString, fields);
    QFETCH(QString, expected);

    // The register sits at address 0x10. With no error, the map must give exactly one register.
    RegisterMapReader reader(write(wrap(reg("10", "REG", fields))));
    QVERIFY(!reader.hasError());
    const QList<I2CRegister *> regs = reader.registers();
    QCOMPARE(regs.size(), 1);
    QCOMPARE(layout(regs.first()), expected);
    qDeleteAll(regs);
}

void TestRegisterMapReader::reservedFieldSetUp()
{
    RegisterMapReader reader(write(wrap(reg("1", "R", field("A", 0, 2, "<access>R</access>")))));
    const QList<I2CRegister *> regs = reader.registers();
    QCOMPARE(regs.size(), 1);
    // A at bits 0 and 1 comes first and the filled gap second: RESERVED 2:6, whose mask 0xFC
    // covers bits 2 to 7.
    const I2CField *reserved = regs.first()->m_fields.at(1);
    QCOMPARE(reserved->m_name, QStringLiteral("RESERVED"));
    QCOMPARE(reserved->m_details, QStringLiteral("Reserved"));
    QCOMPARE(reserved->m_value, quint16(0));
    QCOMPARE(reserved->m_mask, quint16(0xFC));
    // The filled field is writable and starts at value 0, unlike the given field beside it, which
    // has access R.
    QVERIFY(reserved->m_writable);
    QCOMPARE(reserved->m_color, Orange);

    const I2CField *given = regs.first()->m_fields.at(0);
    QCOMPARE(given->m_color, Green);
    QCOMPARE(given->m_mask, quint16(0x03));
    qDeleteAll(regs);
}

void TestRegisterMapReader::registerMembers()
{
    const QString fields =
        QStringLiteral("<field><name>LOW</name><details>Low bits\nsecond line</details><lsb>0</lsb>"
                       "<bits>3</bits><access>RW</access><default>101</default></field>"
                       "<field><name>HIGH</name><details>High</details><lsb>4</lsb>"
                       "<bits>4</bits><access>W</access><default>1010</default></field>");
    RegisterMapReader reader(write(wrap(reg("1A", "CFG", fields))));
    const QList<I2CRegister *> regs = reader.registers();
    QCOMPARE(regs.size(), 1);
    const I2CRegister *r = regs.first();
    // The address text "1A" is read as hexadecimal.
    QCOMPARE(r->m_address, quint16(0x1A));
    QCOMPARE(r->m_name, QStringLiteral("CFG"));
    QCOMPARE(r->m_description, QStringLiteral("CFG register"));
    QCOMPARE(r->m_width, quint16(8));
    QVERIFY(r->m_writable);
    QVERIFY(!r->m_modified);
    // Defaults are binary: LOW's 101 is 5 at bit 0 and HIGH's 1010 is 10 at bit 4. The register
    // value is therefore 5 | 10 << 4 = 0xA5.
    QCOMPARE(r->m_value, quint16(0xA5));
    QCOMPARE(layout(r), QStringLiteral("LOW:0:3 RESERVED:3:1 HIGH:4:4"));
    // A line break inside details is kept as it stands.
    QCOMPARE(r->m_fields.at(0)->m_details, QStringLiteral("Low bits\nsecond line"));
    QCOMPARE(r->m_fields.at(0)->m_value, quint16(5));
    QCOMPARE(r->m_fields.at(2)->m_value, quint16(10));
    qDeleteAll(regs);
}

void TestRegisterMapReader::access_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("writable");

    // In these rows, m_writable is set for the access texts rw, R, r and read-only. It is cleared
    // for W, wo and an empty or missing access element, and an attribute on the element is not
    // read.
    QTest::newRow("rw") << "<access>rw</access>" << true;
    QTest::newRow("R") << "<access>R</access>" << true;
    QTest::newRow("r") << "<access>r</access>" << true;
    QTest::newRow("read-only spelled out") << "<access>read-only</access>" << true;
    QTest::newRow("W") << "<access>W</access>" << false;
    QTest::newRow("wo") << "<access>wo</access>" << false;
    QTest::newRow("empty") << "<access></access>" << false;
    QTest::newRow("missing") << "" << false;
    QTest::newRow("attribute is not read") << "<access mode=\"R\">W</access>" << false;
}

void TestRegisterMapReader::access()
{
    QFETCH(QString, element);
    QFETCH(bool, writable);

    RegisterMapReader reader(write(wrap(reg("1", "R", field("F", 0, 8, element)))));
    const QList<I2CRegister *> regs = reader.registers();
    QCOMPARE(regs.size(), 1);
    QCOMPARE(regs.first()->m_fields.size(), 1);
    QCOMPARE(regs.first()->m_fields.first()->m_writable, writable);
    qDeleteAll(regs);
}

void TestRegisterMapReader::binaryDefault_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("value");

    QTest::newRow("101 in 3 bits") << 3 << "<default>101</default>" << 5;
    QTest::newRow("11 in 2 bits") << 2 << "<default>11</default>" << 3;
    // A default that does not fit the field's width gives 0: 100 is 4, and 2 bits hold at most 3.
    QTest::newRow("4 does not fit 2 bits") << 2 << "<default>100</default>" << 0;
    QTest::newRow("11111111 in 8 bits") << 8 << "<default>11111111</default>" << 255;
    // 7 is not a string of binary digits, so the default is 0.
    QTest::newRow("decimal digits are no binary") << 4 << "<default>7</default>" << 0;
    QTest::newRow("negative does not fit") << 8 << "<default>-1</default>" << 0;
    QTest::newRow("empty") << 4 << "<default></default>" << 0;
    QTest::newRow("missing") << 4 << "" << 0;
}

void TestRegisterMapReader::binaryDefault()
{
    QFETCH(int, bits);
    QFETCH(QString, element);
    QFETCH(int, value);

    RegisterMapReader reader(write(wrap(reg("1", "R", field("F", 0, bits, element)))));
    const QList<I2CRegister *> regs = reader.registers();
    QCOMPARE(regs.size(), 1);
    // The field sits at bit 0, so the register value equals the field value.
    QCOMPARE(int(regs.first()->m_fields.first()->m_value), value);
    QCOMPARE(int(regs.first()->m_value), value);
    qDeleteAll(regs);
}

void TestRegisterMapReader::firstChildElementCounts()
{
    // Only the first child element of each name counts: the name FIRST, the address 0C, bits 2 and
    // default 1. The unknown element is ignored, and the missing description gives an empty one.
    const QString content = wrap(QStringLiteral(
        "<register><name>FIRST</name><name>SECOND</name><address>0C</address><address>01</address>"
        "<unknown>x</unknown>"
        "<field><bits>2</bits><name>F</name><bits>8</bits><lsb>1</lsb><default>1</default>"
        "<default>11</default></field></register>"));
    RegisterMapReader reader(write(content));
    const QList<I2CRegister *> regs = reader.registers();
    QCOMPARE(regs.size(), 1);
    QCOMPARE(regs.first()->m_name, QStringLiteral("FIRST"));
    QCOMPARE(regs.first()->m_address, quint16(0x0C));
    QCOMPARE(regs.first()->m_description, QString());
    QCOMPARE(layout(regs.first()), QStringLiteral("RESERVED:0:1 F:1:2 RESERVED:3:5"));
    // The default 1 placed at lsb 1 gives the register value 0x02.
    QCOMPARE(regs.first()->m_value, quint16(0x02));
    qDeleteAll(regs);
}

void TestRegisterMapReader::registersSortedStably()
{
    // "0x01" is read as 1 and an empty address as 0. <other/> is not a register and is skipped.
    const QString content = wrap(reg("05", "FIVE_A") + reg("0x01", "ONE") + QStringLiteral("<other/>")
                                 + reg("05", "FIVE_B") + reg("3", "THREE") + reg("05", "FIVE_C")
                                 + reg("", "ZERO"));
    RegisterMapReader reader(write(content));
    const QList<I2CRegister *> regs = reader.registers();
    QStringList order;
    for (const I2CRegister *r : regs)
        order << QStringLiteral("%1@%2").arg(r->m_name).arg(r->m_address);
    // The sort is stable: the three registers at address 5 keep their document order.
    QCOMPARE(order, QStringList({"ZERO@0", "ONE@1", "THREE@3", "FIVE_A@5", "FIVE_B@5", "FIVE_C@5"}));
    qDeleteAll(regs);
}

void TestRegisterMapReader::registersAreNewEveryCall()
{
    RegisterMapReader reader(write(wrap(reg("2", "A", field("F", 0, 8)))));
    const QList<I2CRegister *> first = reader.registers();
    const QList<I2CRegister *> second = reader.registers();
    QCOMPARE(first.size(), 1);
    QCOMPARE(second.size(), 1);
    // Each call builds its own registers and fields, so both lists must be deleted.
    QVERIFY(first.first() != second.first());
    QVERIFY(first.first()->m_fields.first() != second.first()->m_fields.first());
    QCOMPARE(layout(first.first()), layout(second.first()));
    qDeleteAll(first);
    qDeleteAll(second);
}

void TestRegisterMapReader::documentWithoutRegisters()
{
    // A field outside any register yields no register.
    RegisterMapReader reader(write(QStringLiteral("<map><field><name>F</name></field><!-- none --></map>")));
    QVERIFY(!reader.hasError());
    QVERIFY(reader.registers().isEmpty());
}

void TestRegisterMapReader::readNextStopsAtComment()
{
    // The second register's text joins its name's text and its own, "se" + "cond", so each child's
    // whole text is given, descendants included.
    RegisterMapReader reader(write(QStringLiteral(
        "<map>\n  <register>first</register>\n  <register><name>se</name>cond</register>\n"
        "  <!-- a comment -->\n  <register>third</register>\n</map>\n")));
    QVERIFY(!reader.hasError());

    QString a;
    QString b;
    QString c = QStringLiteral("untouched");
    // readNext returns the reader itself, so calls chain. The third call meets the comment and
    // leaves c unchanged.
    reader.readNext(a).readNext(b).readNext(c);
    QCOMPARE(a, QStringLiteral("first"));
    QCOMPARE(b, QStringLiteral("second"));
    QCOMPARE(c, QStringLiteral("untouched"));
    // Stuck at the comment for good.
    reader.readNext(c);
    QCOMPARE(c, QStringLiteral("untouched"));
}

void TestRegisterMapReader::readOnlyFileIsRead()
{
    const QString path = write(wrap(reg("7", "RO", field("F", 0, 8))));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    RegisterMapReader reader(path);
    QVERIFY(!reader.hasError());
    // Even with no error, the string follows the same format with an empty message and position 0,
    // 0. Every successful read is checked against that text.
    QCOMPARE(reader.errorString(), QStringLiteral("Error:  line 0 col 0"));
    const QList<I2CRegister *> regs = reader.registers();
    QCOMPARE(regs.size(), 1);
    QCOMPARE(regs.first()->m_name, QStringLiteral("RO"));
    qDeleteAll(regs);
}

// A pipe tells no size: the map is read as it comes, in more than one piece.
void TestRegisterMapReader::mapThroughAPipeIsRead()
{
    const QString path = m_dir->filePath(QStringLiteral("pipe"));
    // Opening a named pipe for writing blocks until the other end is opened for reading, so the
    // writer runs on its own thread.
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QByteArray map = largestMap().toUtf8();
    // The map exceeds 128 KiB, so it reaches the reader in more than one piece.
    QVERIFY(map.size() > 2 * 64 * 1024);
    // A reader that stops early closes the pipe on the writer: its write then
    // fails rather than end the test.
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    // path and map outlive the thread, which is joined before they go out of scope.
    std::thread writer([&path, &map] {
        QFile pipe(path);
        if (pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            pipe.write(map);
    });

    QString error;
    QStringList names;
    {
        RegisterMapReader reader(path);
        error = reader.errorString();
        const QList<I2CRegister *> regs = reader.registers();
        for (const I2CRegister *reg : regs)
            names << reg->m_name;
        qDeleteAll(regs);
    }
    writer.join();
    std::signal(SIGPIPE, oldHandler);

    // A pipe reports no size, yet the reader must read all of it: all 256 registers, ending with
    // R255.
    QCOMPARE(error, QStringLiteral("Error:  line 0 col 0"));
    QCOMPARE(names.size(), 256);
    QCOMPARE(names.last(), QStringLiteral("R255"));
}

void TestRegisterMapReader::missingFileIsAnErrorAndNotCreated()
{
    const QString path = m_dir->filePath(QStringLiteral("mistyped.xml"));
    RegisterMapReader reader(path);
    QVERIFY(reader.hasError());
    QCOMPARE(reader.errorString(), QStringLiteral("Error:  line 0 col 0"));
    // Reading must not create the file it was asked for.
    QVERIFY(!QFile::exists(path));
    QVERIFY(reader.registers().isEmpty());
    QString text = QStringLiteral("untouched");
    // After a failure, readNext has nothing to give and leaves its argument alone.
    reader.readNext(text);
    QCOMPARE(text, QStringLiteral("untouched"));
}

void TestRegisterMapReader::directoryIsAnError()
{
    // The temporary directory's own path is given in place of a file, and the reader must report
    // an error and give no registers.
    RegisterMapReader reader(m_dir->path());
    QVERIFY(reader.hasError());
    QCOMPARE(reader.errorString(), QStringLiteral("Error:  line 0 col 0"));
    QVERIFY(reader.registers().isEmpty());
}

void TestRegisterMapReader::emptyFileIsAnError()
{
    RegisterMapReader reader(write(QString()));
    QVERIFY(reader.hasError());
    QCOMPARE(reader.errorString(), QStringLiteral("Error: no element found line 1 col 0"));
    QVERIFY(reader.registers().isEmpty());
}

void TestRegisterMapReader::malformedXmlCarriesParserPosition()
{
    RegisterMapReader reader(write(QStringLiteral("<map>\n<register>\n<name>X</nam>\n</register>\n</map>\n")));
    QVERIFY(reader.hasError());
    QCOMPARE(reader.errorString(), QStringLiteral("Error: mismatched tag line 3 col 9"));
    QString text = QStringLiteral("untouched");
    reader.readNext(text);
    QCOMPARE(text, QStringLiteral("untouched"));
}

void TestRegisterMapReader::partlyParsedDocumentKeepsItsRegisters()
{
    // The registers read before the fault come with the error; the address
    // is kept to its low 16 bits.
    RegisterMapReader reader(write(wrap(reg(QStringLiteral("12345"), QStringLiteral("A"))
                                        + QStringLiteral("\n<register><address>7</address><name>B</nam>"))));
    QVERIFY(reader.hasError());
    QVERIFY(reader.errorString().startsWith(
        QStringLiteral("Error: mismatched tag line 4 col ")));
    const QList<I2CRegister *> regs = reader.registers();
    QStringList read;
    for (const I2CRegister *r : regs)
        read << QStringLiteral("%1:%2").arg(r->m_name).arg(r->m_address, 0, 16);
    qDeleteAll(regs);
    // Sorted by address, 7 comes before 0x2345.
    QCOMPARE(read, (QStringList{QStringLiteral("B:7"), QStringLiteral("A:2345")}));
}

void TestRegisterMapReader::deepNesting_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error"); // empty when the map is read
    QTest::addColumn<QStringList>("names"); // of the registers read
    const QStringList deepName {QStringLiteral("DEEP")};

    // 256 levels are read; the element that starts level 257 is refused at
    // the start of its tag: after 36 characters of register, address and
    // name, and 253 elements of three characters.
    const QString refused = QStringLiteral("Error: elements nested too deeply line 3 col 795");
    // Refusal happens at the first level past the bound, so 25,000 levels fail at the same column
    // as 254 do.
    QTest::newRow("25,000 levels in a name") << deepMap(25000) << refused << QStringList();
    QTest::newRow("one level past the bound") << deepMap(254) << refused << QStringList();
    // The 253 levels in the name, plus map, register and name, make 256, the most allowed.
    QTest::newRow("at the bound") << deepMap(253) << QString() << deepName;

    const QString markup = QStringLiteral("<n>").repeated(300);
    QTest::newRow("markup in comments, CDATA and instructions is no nesting")
        << deepMap(2, QStringLiteral("<!--%1--><![CDATA[%1]]><?pi %1?>DEEP").arg(markup)) << QString()
        << QStringList {markup + QStringLiteral("DEEP")};
    QTest::newRow("quoted > and empty elements are no nesting")
        << deepMap(2, QStringLiteral("<e a=\"x>\"/>").repeated(300) + QStringLiteral("DEEP")) << QString()
        << deepName;

    // An entity holding elements nests them wherever it is referenced.
    const QString entity = QStringLiteral("<!DOCTYPE map [<!ENTITY e \"%1x%2\">]>\n")
                               .arg(QStringLiteral("<n>").repeated(300), QStringLiteral("</n>").repeated(300));
    // A quote in a comment of the declaration opens no quoted text that would
    // hide the elements after it.
    const QString deep = deepMap(300).mid(deepMap(300).indexOf(QLatin1String("<map>")));
    // The apostrophe in the comment and the quote in the instruction open no literal, so 300
    // levels are still refused at column 795.
    QTest::newRow("deep after a quote in a declaration's comment")
        << QStringLiteral("<!DOCTYPE map [<!-- don't --><?pi \" ?>]>\n") + deep
        << QStringLiteral("Error: elements nested too deeply line 3 col 795") << QStringList();
    // Elements from an expansion are placed where the reference starts.
    QTest::newRow("entity holding 300 levels")
        << entity + QStringLiteral("<map><register><name>&e;</name></register></map>")
        << QStringLiteral("Error: elements nested too deeply line 2 col 21") << QStringList();
    // e adds three levels at its reference. Together with 251 levels and map, register and name,
    // that makes 257, so the reference at 36 + 3 * 251 = 789 is refused.
    QTest::newRow("entity adding the levels past the bound")
        << QStringLiteral("<!DOCTYPE map [<!ENTITY e \"<b><c><d>x</d></c></b>\">]>\n")
            + deepMap(251, QStringLiteral("&e;")).mid(deepMap(251).indexOf(QLatin1String("<map>")))
        << QStringLiteral("Error: elements nested too deeply line 3 col 789") << QStringList();
    QString unused;
    for (int i = 0; i < 300; ++i)
        unused += QStringLiteral("<!ENTITY e%1 \"<b>x</b>\">").arg(i);
    // 300 declared entities holding elements, none of them referenced, add no nesting, and the 253
    // levels are read.
    QTest::newRow("unused entity declarations are no nesting")
        << QStringLiteral("<!DOCTYPE map [%1]>\n").arg(unused)
            + deepMap(253).mid(deepMap(253).indexOf(QLatin1String("<map>")))
        << QString() << deepName;

    // Documents that are not well-formed are refused where the fault is.
    const QString body = deepMap(300).mid(deepMap(300).indexOf(QLatin1String("<map>")));
    QTest::newRow("unknown encoding declared")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"x-unknown\"?>\n") + body
        << QStringLiteral("Error: unknown encoding line 1 col 30") << QStringList();
    QTest::newRow("undeclared entity before the nesting")
        << QString(body).replace(QStringLiteral("<name>"), QStringLiteral("<name>&undeclared;"))
        << QStringLiteral("Error: undefined entity line 2 col 36") << QStringList {QString()};
    // A longer entity is still refused at its reference, not after its text has been read.
    QTest::newRow("entity of 600 levels, longer than 4096 characters")
        << QStringLiteral("<!DOCTYPE map [<!ENTITY e \"%1x%2\">]>\n")
                .arg(QStringLiteral("<n>").repeated(600), QStringLiteral("</n>").repeated(600))
            + QStringLiteral("<map><register><name>&e;</name></register></map>")
        << QStringLiteral("Error: elements nested too deeply line 2 col 21") << QStringList();
    // After a reference to a parameter entity that it does not read, the
    // parser reads no more declarations, as XML wants of it: the entity is
    // not declared, and its reference stays one.
    QTest::newRow("declarations after an unread external entity")
        << QStringLiteral("<!DOCTYPE map [<!ENTITY % ext SYSTEM \"absent.ent\"> %ext; "
                          "<!ENTITY e \"%1x%2\">]>\n")
                .arg(QStringLiteral("<n>").repeated(300), QStringLiteral("</n>").repeated(300))
            + QStringLiteral("<map><register><address>5</address><name>&e;</name></register></map>")
        << QString() << QStringList {QString()};

    // The column counts characters, not the bytes of their UTF-8 form.
    QTest::newRow("column after text outside ASCII")
        << deepMap(254).replace(QStringLiteral("<name>"), QStringLiteral("<name>\u00C4nderung \u2013 "))
        << QStringLiteral("Error: elements nested too deeply line 3 col 806") << QStringList();
}

void TestRegisterMapReader::deepNestingInUtf16_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QString>("error"); // empty when the map is read

    // The position is in characters, as in the UTF-8 rows.
    const QString refused = QStringLiteral("Error: elements nested too deeply line 3 col 795");
    // The column matches the UTF-8 rows, although each character takes two bytes.
    QTest::newRow("little-endian, one level past the bound") << 254 << false << refused;
    QTest::newRow("big-endian, one level past the bound") << 254 << true << refused;
    QTest::newRow("little-endian, 25,000 levels") << 25000 << false << refused;
    QTest::newRow("little-endian, at the bound") << 253 << false << QString();
    QTest::newRow("big-endian, at the bound") << 253 << true << QString();
}

void TestRegisterMapReader::deepNestingInUtf16()
{
    QFETCH(int, levels);
    QFETCH(bool, bigEndian);
    QFETCH(QString, error);

    // The map text passes through utf16, so the file holds a byte-order mark and UTF-16 text.
    checkNesting(writeBytes(utf16(deepMap(levels), bigEndian)), error);
}

void TestRegisterMapReader::utf16MapReadsAsItsUtf8Twin_data()
{
    QTest::addColumn<bool>("bigEndian");

    QTest::newRow("little-endian with a byte-order mark") << false;
    QTest::newRow("big-endian with a byte-order mark") << true;
}

void TestRegisterMapReader::utf16MapReadsAsItsUtf8Twin()
{
    QFETCH(bool, bigEndian);

    RegisterMapReader utf8(write(registerMap(QStringLiteral("UTF-8")), QStringLiteral("utf8.xml")));
    RegisterMapReader utf16Map(
        writeBytes(utf16(registerMap(QStringLiteral("UTF-16")), bigEndian), QStringLiteral("utf16.xml")));
    QVERIFY(!utf8.hasError());
    // The UTF-16 map declares UTF-16, is written with a mark and must read without error, like its
    // UTF-8 counterpart.
    QCOMPARE(utf16Map.errorString(), QStringLiteral("Error:  line 0 col 0"));
    QVERIFY(!utf16Map.hasError());

    const QList<I2CRegister *> twin = utf8.registers();
    const QList<I2CRegister *> regs = utf16Map.registers();
    const QStringList expected = summary(twin);
    const QStringList read = summary(regs);
    qDeleteAll(twin);
    qDeleteAll(regs);
    QCOMPARE(expected.size(), 40);
    // After sorting, the lowest address comes first: CTRL39 at 0x40 - 39 = 0x19. Its GAIN default
    // 111 gives 7, and EN's default 1 is shown writable.
    QCOMPARE(expected.first(),
             QStringLiteral("CTRL39@19 CTRL39 register [EN:0:1 MODE:1:2 RESERVED:3:2 GAIN:5:3] "
                            "Freigabe=1w,Betriebsart=0,Reserved=0w,Verst\u00E4rkung \u2013 39 dB=7"));
    QCOMPARE(read, expected);
}

void TestRegisterMapReader::hostileDocument_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // empty when the map is read
    QTest::addColumn<QStringList>("names"); // of the registers read
    const QStringList deep {QStringLiteral("DEEP")};

    // The parser reads content models without recursion, as text it does not judge.
    const QString parentheses = QStringLiteral("<!DOCTYPE registermap [<!ELEMENT registermap ")
                                + QStringLiteral("(").repeated(100000) + QStringLiteral("register")
                                + QStringLiteral(")").repeated(100000) + QStringLiteral(">]><registermap/>");
    QTest::newRow("content model of 100,000 parentheses")
        << parentheses.toUtf8() << QString() << QStringList();
    QTest::newRow("content model of 100,000 parentheses in UTF-16 with a byte-order mark")
        << utf16(parentheses, false) << QString() << QStringList();
    // 257 levels of parentheses are read just as 256 are, because the nesting bound counts
    // elements, not content models.
    QTest::newRow("content model one level past the bound")
        << withDoctype(contentModel(257)).toUtf8() << QString() << deep;
    QTest::newRow("content model at the bound")
        << withDoctype(contentModel(256)).toUtf8() << QString() << deep;
    QTest::newRow("content model at the bound in UTF-16")
        << utf16(withDoctype(contentModel(256)), true) << QString() << deep;

    // Nor where a parameter entity holds the content model.
    const QString reference = QStringLiteral("\"> %p;");
    QTest::newRow("parameter entity holding a deep content model")
        << withDoctype(QStringLiteral("<!ENTITY % p \"") + contentModel(100000) + reference).toUtf8()
        << QString() << deep;
    // &#40; and &#x29; stand for "(" and ")".
    const QString characterReferences =
        contentModel(100000, QStringLiteral("&#40;"), QStringLiteral("&#x29;"));
    QTest::newRow("content model of character references in a parameter entity")
        << withDoctype(QStringLiteral("<!ENTITY % p \"") + characterReferences + reference).toUtf8()
        << QString() << deep;
    // The parser wants whole declarations in an entity's text.
    QTest::newRow("content model going on after a parameter entity")
        << withDoctype(QStringLiteral("<!ENTITY % p \"<!ELEMENT map ") + QStringLiteral("(").repeated(200)
               + reference + QStringLiteral("(").repeated(100000) + QStringLiteral("register")
               + QStringLiteral(")").repeated(100200) + QLatin1Char('>'))
               .toUtf8()
        << QStringLiteral("Error: incomplete markup in parameter entity line 2 col 246") << QStringList();
    const QStringList forms = {QStringLiteral("<!ENTITY % unused \"%1\">"),
                               QStringLiteral("<!ENTITY e \"%1\">"),
                               QStringLiteral("<!ENTITY x SYSTEM \"%1.ent\">"),
                               QStringLiteral("<!-- don't %1 -->"),
                               QStringLiteral("<?pi \" %1 ?>"),
                               QStringLiteral("<!ATTLIST map a CDATA \"%1\">"),
                               QStringLiteral("<!NOTATION n SYSTEM '%1'>")};
    QString literals;
    // Each form hides 300 parentheses in a literal, comment or instruction. The model parameter
    // entity after them then declares map for real.
    for (const QString &form : forms)
        literals += form.arg(QStringLiteral("(").repeated(300));
    const QString used =
        QStringLiteral("<!ENTITY % model \"<!ELEMENT map (register|(name,(address)))*>\"> %model;");
    QTest::newRow("parentheses in literals, comments and instructions are no nesting")
        << withDoctype(literals + used).toUtf8() << QString() << deep;

    // Entities that refer ten times to the next expand a billion times: the
    // parser's bound on what entities add refuses them at the reference, the
    // DOM's cost where they make elements.
    const QString e0 = QStringLiteral("&e0;");
    const QString amplified = QStringLiteral(
        "Error: limit on input amplification factor (from DTD and entities) breached line %1 col %2");
    const QString tooLarge = QStringLiteral("Error: document too large line 4 col 36");
    QTest::newRow("forward chain of entities ending in an element")
        << withDoctype(entityChain(QStringLiteral("<x/>"), true), e0).toUtf8() << tooLarge << QStringList();
    // Ending in text or in nothing, the chain breaches the amplification bound at that same
    // reference.
    QTest::newRow("forward chain of entities ending in short text")
        << withDoctype(entityChain(QStringLiteral("text"), true), e0).toUtf8() << amplified.arg(4).arg(36)
        << QStringList();
    QTest::newRow("forward chain of entities ending in nothing")
        << withDoctype(entityChain(QString(), true), e0).toUtf8() << amplified.arg(4).arg(36)
        << QStringList();
    QTest::newRow("forward chain of entities in an attribute value")
        << withDoctype(entityChain(QStringLiteral("text"), true))
               .replace(QStringLiteral("\n<map>"), QStringLiteral("\n<map a=\"&e0;\">"))
               .toUtf8()
        << amplified.arg(3).arg(0) << QStringList();
    const QString defaultValue = QStringLiteral("<!ATTLIST map a CDATA \"&e0;\">");
    QTest::newRow("forward chain of entities in a default attribute value")
        << withDoctype(entityChain(QStringLiteral("text"), true) + defaultValue).toUtf8()
        << amplified.arg(2).arg(551) << QStringList();
    // With two levels, e0 gives 10 e1 and each of those 10 e2, so the name is DEEP 100 times.
    QTest::newRow("forward chain of entities within the bound")
        << withDoctype(entityChain(QStringLiteral("DEEP"), true, 2), e0).toUtf8() << QString()
        << QStringList {QStringLiteral("DEEP").repeated(100)};
    // Declared from the last entity back to e0, the chain is refused in the same way.
    QTest::newRow("chain of entities declared in order")
        << withDoctype(entityChain(QStringLiteral("<x/>"), false), e0).toUtf8()
        << tooLarge << QStringList();
    // XML allows no reference to a parameter entity inside a declaration of
    // the internal subset.
    QTest::newRow("parameter entities growing as they are declared")
        << withDoctype(QStringLiteral("<!ENTITY % a \"%1\"><!ENTITY % b \"%2\"><!ENTITY % c \"%3\">")
                           .arg(QStringLiteral("x").repeated(1000), QStringLiteral("%a;").repeated(1000),
                               QStringLiteral("%b;").repeated(100)))
               .toUtf8()
        << QStringLiteral("Error: illegal parameter entity reference line 2 col 1045") << QStringList();

    // 1 MB of distinct declarations, each of which the DOM's parser checked
    // against all before it.
    const QString subset = withDoctype(QStringLiteral("@"));
    QTest::newRow("1 MB of distinct entity declarations")
        << withBytes(subset, declarations("<!ENTITY e%d \"value %d\">", INT_MAX, 1024 * 1024)) << QString()
        << deep;
    QTest::newRow("64 KB of distinct external entity declarations")
        << withBytes(subset, declarations("<!ENTITY e%d SYSTEM \"e%d.ent\">", INT_MAX, 64 * 1024))
        << QString() << deep;

    // A plain document of 4 million elements costs far more than the DOM may.
    QTest::newRow("16 MB of plain elements")
        << QByteArray("<map>") + QByteArray("<a/>").repeated(4000000) + QByteArray("</map>")
        << QStringLiteral("Error: document too large line 1 col 415277") << QStringList();
    QByteArray large = wrap(reg(QStringLiteral("5"), QStringLiteral("DEEP"))).toUtf8();
    large.resize(large.size() + 16 * 1024 * 1024);
    // The 16 MiB of trailing spaces keep the document well-formed. It is refused at position 0, 0,
    // the same position a missing file reports.
    std::fill(large.end() - 16 * 1024 * 1024, large.end(), ' ');
    QTest::newRow("a file larger than 16 MB")
        << large << QStringLiteral("Error: document too large line 0 col 0") << QStringList();

    // 7 KB: an entity of 1,000 elements referenced 780 times gives 780,000 elements.
    QTest::newRow("an entity of 1,000 elements referenced 780 times")
        << (QStringLiteral("<!DOCTYPE map [<!ENTITY e \"") + QStringLiteral("<a/>").repeated(1000)
               + QStringLiteral("\">]>\n<map><register><address>5</address><name>")
               + QStringLiteral("&e;").repeated(780) + QStringLiteral("</name></register></map>"))
               .toUtf8()
        << QStringLiteral("Error: document too large line 2 col 350") << QStringList();
    // 400 million characters from 300 KB.
    QTest::newRow("an entity of 4,000 characters referenced 100,000 times in one text")
        << (QStringLiteral("<!DOCTYPE map [<!ENTITY e \"") + QStringLiteral("x").repeated(4000)
               + QStringLiteral("\">]>\n<map><register><address>5</address><name>")
               + QStringLiteral("&e;").repeated(100000) + QStringLiteral("</name></register></map>"))
               .toUtf8()
        << amplified.arg(2).arg(3179) << QStringList();
    // The same between declarations: 800 million characters from 1 MB.
    QTest::newRow("a parameter entity of 4,000 characters referenced 200,000 times")
        << withDoctype(QStringLiteral("<!ENTITY % big \"<!--") + QStringLiteral("x").repeated(4000)
               + QStringLiteral("-->\">") + QStringLiteral("%big;").repeated(200000))
               .toUtf8()
        << amplified.arg(2).arg(9260) << QStringList();
    // The parser checks each attribute definition against the ones before it
    // for its element, and each element against the definitions of its name.
    QString attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += numbered(" a%d=\"v\"", i, i);
    QTest::newRow("a start tag of 100,000 attributes")
        << (QStringLiteral("<map>\n<register") + attributes + QStringLiteral("/></map>")).toUtf8()
        << QStringLiteral("Error: document too large line 2 col 0") << QStringList();
    QString definitions;
    for (int i = 0; i < 30000; ++i)
        definitions += numbered("<!ATTLIST register a%d CDATA \"v\">", i, i);
    QTest::newRow("30,000 attribute definitions")
        << withDoctype(definitions).toUtf8() << QStringLiteral("Error: document too large line 2 col 70616")
        << QStringList();
    // Each element costs a share of the definitions: 30,000 read, 300,000 do not.
    const QString checked = withDoctype(QStringLiteral("<!ATTLIST a")
        + QStringLiteral(" d CDATA #IMPLIED").repeated(2000) + QLatin1Char('>'));
    QTest::newRow("2,000 attribute definitions and 30,000 elements")
        << QString(checked)
               .replace(QStringLiteral("</name>"),
                   QStringLiteral("<b/>").repeated(30000) + QStringLiteral("</name>"))
               .toUtf8()
        << QString() << deep;
    QTest::newRow("2,000 attribute definitions and 300,000 elements")
        << QString(checked)
               .replace(QStringLiteral("</name>"),
                   QStringLiteral("<b/>").repeated(300000) + QStringLiteral("</name>"))
               .toUtf8()
        << QStringLiteral("Error: document too large line 4 col 178528") << QStringList();
    // Parameter entities that refer on through character references, ending
    // in nothing: ten million expansions add no character.
    QString parameters;
    for (int i = 0; i < 7; ++i)
        parameters += QStringLiteral("<!ENTITY % p%1 \"%2\">")
                          .arg(i)
                          .arg(QStringLiteral("&#37;p%1;").arg(i + 1).repeated(10));
    QTest::newRow("chain of parameter entities ending in nothing")
        << withDoctype(parameters + QStringLiteral("<!ENTITY % p7 \"\">%p0;")).toUtf8()
        << amplified.arg(2).arg(711) << QStringList();

    // Past 4 MiB read, entities may add at most twice what the document holds itself.
    const auto expanding = [](int references) {
        // k holds 1,000 characters and m holds a hundred k, i.e. 100,000 characters. With
        // references copies of m, 30 add 3 MB and 50 add 5 MB.
        return (QStringLiteral("<!DOCTYPE map [<!ENTITY k \"%1\"><!ENTITY m \"%2\">]>\n<map><register>"
                               "<address>5</address><name>DEEP</name><description>%3</description>"
                               "</register></map>")
                    .arg(QStringLiteral("x").repeated(1000), QStringLiteral("&k;").repeated(100),
                        QStringLiteral("&m;").repeated(references)))
            .toUtf8();
    };
    QTest::newRow("entities adding 3 MB to a map of 2 KB") << expanding(30) << QString() << deep;
    QTest::newRow("entities adding 5 MB to a map of 2 KB")
        << expanding(50) << amplified.arg(2).arg(188) << QStringList();

    // One token of 16 MB, read in one go; it would cost the DOM more than it may.
    const QByteArray sixteen(16 * 1000 * 1000, 'x');
    const QString tokenTooLarge = QStringLiteral("Error: document too large line %1 col %2");
    // The comment starts at column 15, right after "<!DOCTYPE map [", which is where it is
    // refused.
    QTest::newRow("a 16 MB comment in the document type")
        << withBytes(withDoctype(QStringLiteral("<!--@-->")), sixteen) << tokenTooLarge.arg(2).arg(15)
        << QStringList();
    QTest::newRow("a 16 MB PI in the document type")
        << withBytes(withDoctype(QStringLiteral("<?pi @?>")), sixteen) << tokenTooLarge.arg(2).arg(15)
        << QStringList();
    QTest::newRow("a 16 MB PI")
        << withBytes(deepMap(0, QStringLiteral("<?pi @?>DEEP")), sixteen) << tokenTooLarge.arg(3).arg(36)
        << QStringList();
    // The parser keeps every declaration: they cost as nodes do.
    QTest::newRow("15 MB of entity declarations, CR LF")
        << withBytes(subset, declarations("<!ENTITY e%d \"value %d\">\r\n", INT_MAX, 15 * 1000 * 1000))
        << QStringLiteral("Error: document too large line 89813 col 16") << QStringList();
    QTest::newRow("500,000 external entity declarations")
        << withBytes(subset, declarations("<!ENTITY x%d SYSTEM \"e\">", 500000))
        << QStringLiteral("Error: document too large line 2 col 2637658") << QStringList();
    // Each entity that refers on to the next is one more level of the
    // parser's recursion.
    const QString chained = withDoctype(QStringLiteral("@"), e0);
    // 1,024 entities referring on is the most that is read. One more, or 100,000, fails with the
    // same message and position.
    QTest::newRow("chain of 100,000 entities")
        << withBytes(chained, entitiesReferringOn(100000))
        << QStringLiteral("Error: entities expand too far line 2 col 23413") << QStringList();
    QTest::newRow("chain of 1,025 entities, 1,024 referring on")
        << withBytes(chained, entitiesReferringOn(1024)) << QString() << deep;
    QTest::newRow("chain of 1,026 entities, 1,025 referring on")
        << withBytes(chained, entitiesReferringOn(1025))
        << QStringLiteral("Error: entities expand too far line 2 col 23413") << QStringList();
}

void TestRegisterMapReader::hostileDocument()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(QStringList, names);

    checkOutcome(writeBytes(content), error, names);
}

void TestRegisterMapReader::entitiesAtTheBoundOnASmallStack()
{
    // The parser recurses once for each entity that refers on: at the bound
    // that takes some 360 KB of stack, here a thread's whole stack of 1 MiB.
    const QString path = writeBytes(
        withBytes(withDoctype(QStringLiteral("@"), QStringLiteral("&e0;")), entitiesReferringOn(1024)));
    QString error;
    QStringList read;
    // The lambda writes error and read through references, which are used only until wait returns.
    QScopedPointer<QThread> thread(QThread::create([&path, &error, &read] {
        const RegisterMapReader reader(path);
        error = reader.errorString();
        read = registersOf(reader);
    }));
    // The stack size must be set before start to take effect.
    thread->setStackSize(1024 * 1024);
    thread->start();
    QVERIFY(thread->wait());
    QCOMPARE(error, QStringLiteral("Error:  line 0 col 0"));
    QCOMPARE(read.size(), 1);
    QVERIFY(read.first().startsWith(QStringLiteral("DEEP@5 ")));
}

void TestRegisterMapReader::standaloneMap_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error"); // empty when the map is read
    QTest::addColumn<QStringList>("names"); // of the registers read

    // A map that says it needs no declarations from outside may use only
    // entities that it declares itself, not in a parameter entity.
    const QString map = QStringLiteral(
        "<?xml version=\"1.0\"%1?>\n<!DOCTYPE map [%2]>\n"
        "<map><register><address>5</address><name>&name;</name></register></map>\n");
    const QString direct = QStringLiteral("<!ENTITY name \"DEEP\">");
    const QString inParameter = QStringLiteral("<!ENTITY % names \"<!ENTITY name 'DEEP'>\"> %names;");
    const QString standalone = QStringLiteral(" standalone=\"yes\"");
    const QStringList deep {QStringLiteral("DEEP")};
    QTest::newRow("standalone, entity declared in the internal subset")
        << map.arg(standalone, direct) << QString() << deep;
    QTest::newRow("standalone, entity declared in a parameter entity")
        << map.arg(standalone, inParameter)
        << QStringLiteral("Error: entity declared in parameter entity line 3 col 41")
        << QStringList {QString()};
    QTest::newRow("not standalone, entity declared in a parameter entity")
        << map.arg(QString(), inParameter) << QString() << deep;
    // standalone="no" behaves as if there were no attribute.
    QTest::newRow("standalone=\"no\", entity declared in a parameter entity")
        << map.arg(QStringLiteral(" standalone=\"no\""), inParameter) << QString() << deep;
}

void TestRegisterMapReader::standaloneMap()
{
    QFETCH(QString, content);
    QFETCH(QString, error);
    QFETCH(QStringList, names);

    checkOutcome(write(content), error, names);
}

void TestRegisterMapReader::largestMapReads()
{
    const QString map = largestMap();
    RegisterMapReader reader(write(map));
    QCOMPARE(reader.errorString(), QStringLiteral("Error:  line 0 col 0"));
    const QList<I2CRegister *> regs = reader.registers();
    const QStringList read = summary(regs);
    qDeleteAll(regs);
    // All 256 registers are read, from R0 at 0 to R255 at 0xff.
    QCOMPARE(read.size(), 256);
    // Of each register's 16 fields the first 8 hold bits 0 to 7; the others overlap them.
    QStringList layout;
    QStringList details;
    for (int f = 0; f < 8; ++f) {
        layout << QStringLiteral("F%1:%1:1").arg(f);
        details << QStringLiteral("Field %1 of register 255, a longer description=1w").arg(f);
    }
    // Each of R255's first eight fields shows default 1 with access RW, hence "=1w".
    QCOMPARE(read.last(),
        QStringLiteral("R255@ff R255 register [%1] %2")
            .arg(layout.join(QLatin1Char(' ')), details.join(QLatin1Char(','))));
}

void TestRegisterMapReader::readsAsSetContentReads_data()
{
    QTest::addColumn<QByteArray>("content");

    // Each row is a map that QDomDocument::setContent accepts. The reader must give the texts the
    // DOM gives.
    const QString map = registerMap(QStringLiteral("UTF-8"));
    QTest::newRow("UTF-8") << map.toUtf8();
    // The UTF-8 byte-order mark precedes the same map.
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + map.toUtf8();
    QTest::newRow("UTF-16 little-endian") << utf16(registerMap(QStringLiteral("UTF-16")), false);
    QTest::newRow("UTF-16 big-endian") << utf16(registerMap(QStringLiteral("UTF-16")), true);
    // U+2013 lies outside ISO-8859-1, so it is removed before encoding.
    QTest::newRow("ISO-8859-1") << encoded(
        registerMap(QStringLiteral("ISO-8859-1")).remove(QChar(0x2013)), "ISO-8859-1", false);
    // This row is the map without its first line, the XML declaration.
    QTest::newRow("no declaration") << map.mid(map.indexOf(QLatin1Char('\n')) + 1).toUtf8();
    QTest::newRow("declared standalone") << QString(map)
                                                .replace(QStringLiteral("encoding=\"UTF-8\""),
                                                    QStringLiteral("encoding='UTF-8'  standalone=\"yes\""))
                                                .toUtf8();
    QTest::newRow("declared not standalone, no encoding")
        << QString(map)
               .replace(QStringLiteral(" encoding=\"UTF-8\""), QStringLiteral(" standalone='no' "))
               .toUtf8();

    // The first declaration of rw holds and the second is ignored, as its text says. gain reaches
    // the map only through the parameter entity texts.
    const QString doctype = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<!-- the chip's map -->\n"
        "<!DOCTYPE map PUBLIC \"-//Vendor//DTD Register Map//EN\" \"map.dtd\" [\n"
        "  <!-- texts used in several places -->\n"
        "  <?editor fold=\"yes\"?>\n"
        "  <!NOTATION png SYSTEM \"image/png\">\n"
        "  <!ENTITY rw \"RW\">\n"
        "  <!ENTITY vendor \"Vendor &amp; Co &#169;\">\n"
        "  <!ENTITY enable "
        "\"<field><name>EN</name><lsb>0</lsb><bits>1</bits><access>&rw;</access></field>\">\n"
        "  <!ENTITY % texts \"<!ENTITY gain 'Verst\u00E4rkung'>\">\n"
        "  %texts;\n"
        "  <!ENTITY logo SYSTEM \"logo.png\" NDATA png>\n"
        "  <!ENTITY shared SYSTEM \"shared.xml\">\n"
        "  <!ENTITY % more SYSTEM \"more.ent\">\n"
        "  <!ENTITY rw \"ignored: the first declaration holds\">\n"
        "  <!NOTATION txt PUBLIC \"-//Vendor//NOTATION Text//EN\">\n"
        "  <!ELEMENT map (register*)>\n"
        "  <!ATTLIST register access CDATA \"rw\">\n"
        "]>\n"
        "<map>\n"
        "  <register><address>1</address><name>CTRL</name><description>&vendor; control, see "
        "&shared;</description>\n"
        "    &enable;\n"
        "    "
        "<field><name>GAIN</name><details>&gain;</details><lsb>1</lsb><bits>3</bits><access>&rw;</access></"
        "field>\n"
        "  </register>\n"
        "</map>\n");
    QTest::newRow("document type with entities and a parameter entity") << doctype.toUtf8();
    QTest::newRow("document type without internal subset")
        << QStringLiteral("<!DOCTYPE map SYSTEM \"map.dtd\"><map>%1</map>")
               .arg(reg(QStringLiteral("2"), QStringLiteral("&undeclared; read with an external subset")))
               .toUtf8();

    // setContent places a reference to an external entity before the text
    // around it, which stays one text, and ends the text before a reference
    // to an undeclared one.
    QTest::newRow("references to external and undeclared entities") << QStringLiteral(
        "<!DOCTYPE map SYSTEM \"map.dtd\" [<!ENTITY shared SYSTEM \"shared.xml\"><!ENTITY v \"V\">]>\n"
        "<map><a>a&u;b</a><b>a&shared;b</b><c> &shared; </c><d>a&shared;b<x/>d&shared;</d>"
        "<e>&v;&shared;&v;</e><f>&v;&u;&v;</f><g>&v;<x/>&shared;</g><h>&shared;</h></map>")
                                                                           .toUtf8();
    QTest::newRow("comments and instructions between registers")
        << QStringLiteral(
               "<?xml version=\"1.0\"?>\n<!-- before -->\n<?pi before?>\n<map>\n  <!-- first -->\n  %1\n"
               "  <!-- between -->\n  <?pi between the registers ?>\n  %2<!--after it-->\n</map>\n"
               "<!-- after the map -->\n")
               .arg(reg(QStringLiteral("1"), QStringLiteral("A<!-- in a name -->B")),
                   reg(QStringLiteral("2"), QStringLiteral("C"), QStringLiteral("<!---->")))
               .toUtf8();
    QTest::newRow("CDATA") << wrap(
        reg(QStringLiteral("1"), QStringLiteral("A<![CDATA[ < & > ]]>B"),
            field(QStringLiteral("F"), 0, 8,
                QStringLiteral("<details><![CDATA[   ]]></details><access><![CDATA[RW]]> \n</access>"))))
                                  .toUtf8();
    QTest::newRow("white space only text")
        << (QStringLiteral("<!DOCTYPE map [<!ENTITY space \"  \"><!ENTITY x \"x\">]>\n<map>\n\t\n  ")
               + reg(QStringLiteral(" 1 "), QStringLiteral("  NAME  "),
                   QStringLiteral(
                       "<details>   </details><details>\n\t</details><details>&#32;&#x20;</details>"
                       "<details>\u00A0\u3000</details><details>&space;</details><details> &x; </details>"
                       "<details> <!-- c --> x </details><details> <b/> </details><details/>"))
               + QStringLiteral("\n</map>"))
               .toUtf8();
    // This replaces the EN details in every register, adding line breaks in text, a comment, an
    // instruction and CDATA.
    QString crlf
        = registerMap(QStringLiteral("UTF-8"))
              .replace(QStringLiteral("<details>Freigabe</details>"),
                  QStringLiteral("<details>Freigabe\nzweite Zeile &amp; mehr\n</details><!-- a\nb -->"
                                 "<?pi a\nb?><name><![CDATA[c\nd]]></name>"));
    // QString::replace changes crlf in place, so this row turns LF into CR LF. The next row then
    // turns that CR LF into CR.
    QTest::newRow("line breaks as CR LF") << crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8();
    QTest::newRow("line breaks as CR") << crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).toUtf8();
    QTest::newRow("names with prefixes and attributes")
        << QStringLiteral("<m:map xmlns:m=\"urn:map\" xmlns=\"urn:default\" version=\"2\">"
                          "<register m:id=\"r1\" access='rw' note=\"a &amp; b &lt; c\">"
                          "<address>3</address><m:name>P</m:name><?target data?></register></m:map>")
               .toUtf8();
    QTest::newRow("windows-1252")
        << encoded(registerMap(QStringLiteral("windows-1252")), "windows-1252", false);

    // Ordinary maps with entities, whatever the text of their document type
    // says beside the declarations.
    QString fields;
    // This declares f0 to f10, each holding one field that refers to chip and rw.
    for (int f = 0; f < 11; ++f) {
        fields += QStringLiteral("<!ENTITY f%1 \"<field><name>F%1</name><details>&chip; bit %1</details>"
                                 "<lsb>%1</lsb><bits>1</bits><access>&rw;</access></field>\">\n")
                      .arg(f);
    }
    QTest::newRow("27 references in the document type")
        << entityMap(QStringLiteral("<!-- R&D register map of the DMRX318 -->\n"
                                    "<!ENTITY chip \"DMRX318\">\n<!ENTITY vendor \"Zelmar &amp; Co\">\n"
                                    "<!ENTITY r \"R\"><!ENTITY w \"W\">\n<!ENTITY rw \"&r;&w;\">\n"
                                    "<!ENTITY title \"&chip; by &vendor;\">\n")
                + fields,
               4)
               .toUtf8();
    QStringList steps;
    // The per-cent steps run from 5 to 85 in steps of 5, 17 signs in all, inside a comment, where
    // they are no parameter references.
    for (int duty = 5; duty <= 85; duty += 5)
        steps << QStringLiteral("%1%").arg(duty);
    QTest::newRow("17 per-cent signs in a comment of the document type")
        << entityMap(QStringLiteral("<!ENTITY rw \"RW\">\n<!-- duty steps (%1) -->").arg(steps.join(", ")), 4)
               .toUtf8();
    QTest::newRow("an entity declared twice, the short one first")
        << entityMap(QStringLiteral("<!ENTITY rw \"RW\">\n<!ENTITY rw \"%1\">")
                         .arg(QStringLiteral("read and write; ").repeated(1100)),
               64)
               .toUtf8();
    QString texts;
    for (int i = 0; i < 9; ++i)
        texts += QStringLiteral("<!ENTITY t%1 \"&chip; by &vendor;\">\n").arg(i);
    QTest::newRow("references inside a comment after the document type")
        << entityMap(QStringLiteral("<!ENTITY chip \"DMRX318\"><!ENTITY vendor \"Zelmar\">\n"
                                    "<!ENTITY r \"R\"><!ENTITY w \"W\"><!ENTITY rw \"&r;&w;\">\n")
                + texts,
               36, QStringLiteral("<!-- &rw; where the chip lets it -->"))
               .toUtf8();
    QString cdata = registerMap(QStringLiteral("UTF-8"))
                        .replace(QStringLiteral("<details>Freigabe</details>"),
                            QStringLiteral(
                                "<details>Freigabe\n<![CDATA[Tom & Jerry\nzweite Zeile]]></details>"));
    QTest::newRow("CDATA that holds & in a CR LF file")
        << cdata.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8();
}

void TestRegisterMapReader::readsAsSetContentReads()
{
    QFETCH(QByteArray, content);

    QDomDocument expected;
    // setContent must accept every row; false turns off namespace processing.
    QVERIFY(expected.setContent(content, false));
    // What setContent built, written out plainly in the encoding it declares:
    // no entity is left to expand, and the reader reads it as it stands.
    QFile plainFile(m_dir->filePath(QStringLiteral("plain.xml")));
    QVERIFY(plainFile.open(QIODevice::WriteOnly));
    QTextStream stream(&plainFile);
    // An indent of -1 adds no whitespace between nodes, so the saved texts match what the DOM
    // read.
    expected.save(stream, -1);
    stream.flush();
    plainFile.close();
    const RegisterMapReader plain(plainFile.fileName());
    // The plain copy must itself read without error to serve as the expected result.
    QCOMPARE(plain.errorString(), QStringLiteral("Error:  line 0 col 0"));

    RegisterMapReader reader(writeBytes(content));
    QCOMPARE(reader.errorString(), QStringLiteral("Error:  line 0 col 0"));
    const QStringList read = registersOf(reader);
    // readNext is used after registers(), so it must not depend on registers() having been called.
    const QStringList next = nextTexts(reader);
    // At least one list holds something, so the comparisons can't pass on nothing.
    QVERIFY(!read.isEmpty() || !next.isEmpty());
    // The expected texts are folded, so a line break in any form is compared as "\n".
    QCOMPARE(read, folded(registersOf(plain)));
    QCOMPARE(next, folded(elementTexts(expected)));
}

void TestRegisterMapReader::deepNesting()
{
    QFETCH(QString, content);
    QFETCH(QString, error);
    QFETCH(QStringList, names);

    checkOutcome(write(content), error, names);
}

void TestRegisterMapReader::checkOutcome(const QString &path, const QString &error, const QStringList &names)
{
    // The registers are gathered and deleted at once; only their names are compared.
    RegisterMapReader reader(path);
    const QList<I2CRegister *> regs = reader.registers();
    QStringList read;
    for (const I2CRegister *r : regs)
        read << r->m_name;
    qDeleteAll(regs);
    QString text = QStringLiteral("untouched");
    if (error.isEmpty()) {
        QCOMPARE(reader.errorString(), QStringLiteral("Error:  line 0 col 0"));
        QVERIFY(!reader.hasError());
        QCOMPARE(read, names);
        reader.readNext(text);
        // On success readNext must give some text, unless the map held no registers.
        QVERIFY(text != QStringLiteral("untouched") || read.isEmpty());
        return;
    }
    QVERIFY(reader.hasError());
    QCOMPARE(reader.errorString(), error);
    QCOMPARE(read, names);
    // A document refused by a bound leaves no document behind; one that is
    // not well-formed leaves what was read before the fault.
    const QStringList bounds = {QStringLiteral("elements nested too deeply"),
        QStringLiteral("entities expand too far"), QStringLiteral("document too large"),
        QStringLiteral("limit on input amplification factor (from DTD and entities) breached")};
    if (std::any_of(bounds.begin(), bounds.end(), [&error](const QString &bound) {
            // Matching the bound's name followed by a space ties the check to the whole message
            // before the position.
            return error.startsWith(QStringLiteral("Error: ") + bound + QLatin1Char(' '));
        })) {
        // A bound refuses the whole document, so no register may come back.
        QVERIFY(read.isEmpty());
    }
    reader.readNext(text);
    // Every error leaves readNext with nothing to give.
    QCOMPARE(text, QStringLiteral("untouched"));
}

void TestRegisterMapReader::checkNesting(const QString &path, const QString &error)
{
    RegisterMapReader reader(path);
    const QList<I2CRegister *> regs = reader.registers();
    if (error.isEmpty()) {
        QVERIFY(!reader.hasError());
        QCOMPARE(regs.size(), 1);
        QCOMPARE(regs.first()->m_address, quint16(5));
        // The name ends with DEEP, the text inside the nested elements.
        QVERIFY(regs.first()->m_name.endsWith(QStringLiteral("DEEP")));
        // The register has no fields, so all eight bits form one RESERVED field.
        QCOMPARE(layout(regs.first()), QStringLiteral("RESERVED:0:8"));
    } else {
        QVERIFY(reader.hasError());
        QCOMPARE(reader.errorString(), error);
        QVERIFY(regs.isEmpty());
        QString text = QStringLiteral("untouched");
        reader.readNext(text);
        QCOMPARE(text, QStringLiteral("untouched"));
    }
    qDeleteAll(regs);
}

QTEST_GUILESS_MAIN(TestRegisterMapReader)
#include "tst_registermapreader.moc"
