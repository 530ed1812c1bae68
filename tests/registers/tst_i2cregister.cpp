/*
 * Tests I2CRegister, which holds a list of I2CField objects and keeps m_value as the composition
 * of their values. setValue splits a number into the fields and rebuilds m_value, emitting
 * regValueChanged once. addFields and setFieldValue also emit, but field-level setValue,
 * updateValue and direct member writes do not. Other slots cover name and bit look-ups, bit-range
 * checks against the register width, the background colour, and deletion of owned fields.
 */
#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Creates a heap field with its mask already set. The register it is added to becomes responsible
// for deleting it, as destructorDeletesFields shows.
I2CField *makeField(const QString &name, int lsb, int bits)
{
    auto *field = new I2CField;
    field->m_name = name;
    field->m_lsb = quint16(lsb);
    field->m_bits = quint16(bits);
    return field->updateMaskAndColor();
}

// A at bits 1:0, B at 3:2, C at 7:4.
void addAbc(I2CRegister &reg)
{
    reg.addFields({makeField("A", 0, 2), makeField("B", 2, 2), makeField("C", 4, 4)});
}

// Collects the first signal argument, the register name, from each recorded emission.
QStringList names(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.at(0).toString();
    return result;
}

} // namespace

class TestI2CRegister : public QObject
{
    Q_OBJECT

private slots:
    void freshRegister();
    void setValueSplitsAndRecomposes_data();
    void setValueSplitsAndRecomposes();
    void setValueWithoutFieldsStillEmits();
    void setValueReachesUnreadableFields();
    void addFieldsEmitsOncePerField();
    void setFieldValueEmitsOnce_data();
    void setFieldValueEmitsOnce();
    void setFieldValueOfMissingFieldDoesNothing();
    void quietChangesEmitNothing();
    void fieldValue();
    void lookUpsTakeFirstMatch();
    void fieldAtBit_data();
    void fieldAtBit();
    void atBitChecksWidthFirst();
    void backgroundColor();
    void destructorDeletesFields();
};

void TestI2CRegister::freshRegister()
{
    const I2CRegister reg;
    QCOMPARE(reg.m_name, QStringLiteral("Undefined"));
    QCOMPARE(reg.m_description, QStringLiteral("Undefined"));
    QCOMPARE(reg.m_address, quint16(0));
    QCOMPARE(reg.m_value, quint16(0));
    QCOMPARE(reg.m_width, quint16(8));
    QVERIFY(reg.m_writable);
    QVERIFY(!reg.m_modified);
    QVERIFY(reg.m_fields.isEmpty());
    QVERIFY(!reg.parent());
}

// With A at bits 1:0, B at 3:2 and C at 7:4, the input 0xA5 (1010 0101) splits into A = 1, B = 1
// and C = 0xA. Bits that no field covers, such as bit 8 of 0x1FF or the high byte of 0xFF00, drop
// out when m_value is rebuilt.
void TestI2CRegister::setValueSplitsAndRecomposes_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("value");

    QTest::newRow("0xA5") << 0xA5 << 1 << 1 << 0xA << 0xA5;
    QTest::newRow("0x00") << 0x00 << 0 << 0 << 0 << 0x00;
    QTest::newRow("0xFF") << 0xFF << 3 << 3 << 0xF << 0xFF;
    QTest::newRow("0x1FF loses bit 8") << 0x1FF << 3 << 3 << 0xF << 0xFF;
    QTest::newRow("0xFF00 loses the high byte") << 0xFF00 << 0 << 0 << 0 << 0x00;
}

void TestI2CRegister::setValueSplitsAndRecomposes()
{
    QFETCH(int, input);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, value);

    I2CRegister reg;
    reg.m_name = QStringLiteral("CONTROL");
    addAbc(reg);
    QSignalSpy spy(&reg, &I2CRegister::regValueChanged);

    reg.setValue(quint16(input));
    QCOMPARE(int(reg.fieldByName("A")->m_value), a);
    QCOMPARE(int(reg.fieldByName("B")->m_value), b);
    QCOMPARE(int(reg.fieldByName("C")->m_value), c);
    QCOMPARE(int(reg.m_value), value);
    // A single setValue gives exactly one emission, however many fields it updates.
    QCOMPARE(names(spy), QStringList{"CONTROL"});
}

// m_value is rebuilt only from field values. With no fields the written value is lost and m_value
// stays 0, yet the signal is still sent.
void TestI2CRegister::setValueWithoutFieldsStillEmits()
{
    I2CRegister reg;
    reg.m_name = QStringLiteral("EMPTY");
    QSignalSpy spy(&reg, &I2CRegister::regValueChanged);
    reg.setValue(0x5A);
    QCOMPARE(reg.m_value, quint16(0));
    QCOMPARE(names(spy), QStringList{"EMPTY"});

    // Bits that no field covers are lost.
    reg.addField(makeField("LOW", 0, 4));
    reg.setValue(0xA5);
    // Only the low nibble survives: 0xA5 & 0x0F = 5.
    QCOMPARE(reg.fieldByName("LOW")->m_value, quint16(5));
    QCOMPARE(reg.m_value, quint16(0x05));
}

// setValue fills unreadable fields too, and their bits still count in m_value. Only fieldValue
// hides them, returning 255.
void TestI2CRegister::setValueReachesUnreadableFields()
{
    I2CRegister reg;
    addAbc(reg);
    reg.fieldByName("C")->m_readable = false;
    reg.setValue(0x90);
    QCOMPARE(reg.fieldByName("C")->m_value, quint16(9));
    QCOMPARE(reg.m_value, quint16(0x90));
    QCOMPARE(reg.fieldValue("C"), quint16(255));
}

void TestI2CRegister::addFieldsEmitsOncePerField()
{
    I2CRegister reg;
    reg.m_name = QStringLiteral("TIMER2");
    QSignalSpy spy(&reg, &I2CRegister::regValueChanged);

    QList<I2CField *> fields{makeField("X", 0, 2), makeField("Y", 2, 2), makeField("Z", 4, 4)};
    fields[0]->m_value = 2;
    fields[1]->m_value = 1;
    // Each emission comes after the value is recomposed with the new field.
    QList<int> seen;
    connect(&reg, &I2CRegister::regValueChanged, this, [&] { seen << reg.m_value; });
    reg.addFields(fields);

    QCOMPARE(names(spy), QStringList({"TIMER2", "TIMER2", "TIMER2"}));
    // X = 2 at lsb 0 gives 0x02. Y = 1 at lsb 2 then adds 0x04, giving 0x06. Z = 0 leaves the
    // value at 0x06.
    QCOMPARE(seen, QList<int>({0x02, 0x06, 0x06}));
    // The register keeps the same pointers, in the order given.
    QCOMPARE(reg.m_fields, fields);
}

void TestI2CRegister::setFieldValueEmitsOnce_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("registerValue");

    // The register holds 0xA5 before each call.
    QTest::newRow("fits") << "C" << 3 << 0x35;
    // 16 does not fit C's 4 bits, so C keeps 0xA and the register value is unchanged, but the
    // signal is still sent once.
    QTest::newRow("too wide keeps the value") << "C" << 16 << 0xA5;
    // Clearing A sets bits 1:0 of 0xA5 to 0, giving 0xA4.
    QTest::newRow("zero") << "A" << 0 << 0xA4;
}

void TestI2CRegister::setFieldValueEmitsOnce()
{
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(int, registerValue);

    I2CRegister reg;
    reg.m_name = QStringLiteral("MASK");
    addAbc(reg);
    reg.setValue(0xA5);
    QSignalSpy spy(&reg, &I2CRegister::regValueChanged);

    reg.setFieldValue(field, quint16(value));
    QCOMPARE(int(reg.m_value), registerValue);
    QCOMPARE(names(spy), QStringList{"MASK"});
}

// Field names are matched case-sensitively, so "a" misses A. A missing field causes no emission
// and no change.
void TestI2CRegister::setFieldValueOfMissingFieldDoesNothing()
{
    I2CRegister reg;
    addAbc(reg);
    reg.setValue(0xA5);
    QSignalSpy spy(&reg, &I2CRegister::regValueChanged);

    reg.setFieldValue(QStringLiteral("a"), 0);
    reg.setFieldValue(QStringLiteral("D"), 1);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(reg.m_value, quint16(0xA5));
}

// Setting a field alone does not rebuild m_value. updateValue rebuilds it without emitting, so B =
// 2 at lsb 2 gives 0x08. Writing members directly emits nothing either.
void TestI2CRegister::quietChangesEmitNothing()
{
    I2CRegister reg;
    addAbc(reg);
    QSignalSpy spy(&reg, &I2CRegister::regValueChanged);

    reg.fieldByName("B")->setValue(2);
    QCOMPARE(reg.m_value, quint16(0));
    reg.updateValue();
    QCOMPARE(reg.m_value, quint16(0x08));
    reg.m_value = 0x77;
    reg.fieldByName("A")->m_value = 1;
    QCOMPARE(spy.count(), 0);
}

void TestI2CRegister::fieldValue()
{
    I2CRegister reg;
    addAbc(reg);
    // 0x6D is 0110 1101, so A = 01 = 1, B = 11 = 3 and C = 0110 = 6.
    reg.setValue(0x6D);

    QCOMPARE(reg.fieldValue("A"), quint16(1));
    QCOMPARE(reg.fieldValue("B"), quint16(3));
    QCOMPARE(reg.fieldValue("C"), quint16(6));
    QCOMPARE(reg.fieldValue("c"), quint16(255));
    QCOMPARE(reg.fieldValue(""), quint16(255));
    reg.fieldByName("B")->m_readable = false;
    QCOMPARE(reg.fieldValue("B"), quint16(255));
}

// Look-ups scan m_fields in order and return the first match. Bit 5 lies outside the first SAME
// (bits 0 to 3), so the second SAME (bits 4 to 7) wins, even though WIDE, later in the list, also
// covers bit 5.
void TestI2CRegister::lookUpsTakeFirstMatch()
{
    I2CRegister reg;
    I2CField *first = makeField("SAME", 0, 4);
    I2CField *second = makeField("SAME", 4, 4);
    I2CField *overlapping = makeField("WIDE", 0, 8);
    reg.addFields({first, second, overlapping});

    QCOMPARE(reg.fieldByName("SAME"), first);
    QCOMPARE(reg.fieldByName("same"), static_cast<I2CField *>(nullptr));
    QCOMPARE(reg.fieldAtBit(5), second);
    QCOMPARE(reg.fieldNameAtBit(5), QStringLiteral("SAME"));
}

// Bits that no field covers give a null field and an empty name.
void TestI2CRegister::fieldAtBit_data()
{
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("name");

    QTest::newRow("bit -1") << -1 << "";
    QTest::newRow("bit 0") << 0 << "A";
    QTest::newRow("bit 1") << 1 << "A";
    QTest::newRow("bit 2") << 2 << "B";
    QTest::newRow("bit 3") << 3 << "B";
    QTest::newRow("bit 4") << 4 << "C";
    QTest::newRow("bit 7") << 7 << "C";
    QTest::newRow("bit 8") << 8 << "";
}

void TestI2CRegister::fieldAtBit()
{
    QFETCH(int, bit);
    QFETCH(QString, name);

    I2CRegister reg;
    addAbc(reg);
    const I2CField *field = reg.fieldAtBit(bit);
    QCOMPARE(field ? field->m_name : QString(), name);
    QCOMPARE(reg.fieldNameAtBit(bit), name);
}

// LOW is unwritable and flagged but readable. HIGH spans bits 4 to 11, so fieldAtBit(8) finds it.
// The writable and readable checks still answer false at bit 8 because it lies beyond the
// register's 8-bit width. A register with no fields answers false and an empty name.
void TestI2CRegister::atBitChecksWidthFirst()
{
    I2CRegister reg;
    I2CField *low = makeField("LOW", 0, 4);
    low->m_writable = false;
    low->m_flag = true;
    I2CField *high = makeField("HIGH", 4, 8);   // reaches bit 11
    reg.addFields({low, high});

    QVERIFY(!reg.fieldWritableAtBit(2));
    QVERIFY(reg.fieldReadableAtBit(2));
    QVERIFY(reg.fieldFlagAtBit(2));
    QVERIFY(reg.fieldWritableAtBit(7));
    QVERIFY(!reg.fieldFlagAtBit(7));
    QCOMPARE(reg.fieldAtBit(8), high);
    QVERIFY(!reg.fieldWritableAtBit(8));
    QVERIFY(!reg.fieldReadableAtBit(8));

    high->m_readable = false;
    QVERIFY(!reg.fieldReadableAtBit(5));

    I2CRegister empty;
    QVERIFY(!empty.fieldReadableAtBit(0));
    QVERIFY(!empty.fieldWritableAtBit(0));
    QCOMPARE(empty.fieldNameAtBit(0), QString());
}

// White for an unmodified register, pale yellow once m_modified is set. Both colours are opaque.
void TestI2CRegister::backgroundColor()
{
    I2CRegister reg;
    QCOMPARE(reg.backgroundColor(), QColor(255, 255, 255));
    reg.m_modified = true;
    QCOMPARE(reg.backgroundColor(), QColor(255, 255, 204));
    QCOMPARE(reg.backgroundColor().alpha(), 255);
}

// QPointer clears itself when its QObject is destroyed, so both pointers turn null only if
// deleting the register also deletes its fields.
void TestI2CRegister::destructorDeletesFields()
{
    auto *reg = new I2CRegister;
    addAbc(*reg);
    const QPointer<I2CField> a = reg->fieldByName("A");
    const QPointer<I2CField> c = reg->fieldByName("C");
    QVERIFY(a && c);
    delete reg;
    QVERIFY(!a);
    QVERIFY(!c);
}

QTEST_GUILESS_MAIN(TestI2CRegister)
#include "tst_i2cregister.moc"
