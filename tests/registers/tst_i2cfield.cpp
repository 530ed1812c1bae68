/*
 * Tests I2CField on its own: the defaults of a new field, how updateMaskAndColor derives the
 * 16-bit mask from lsb and bits, and when it replaces the colour. It also checks that setValue
 * refuses values too wide for the field, and that value() writes its output only when the field is
 * readable. Each slot builds a fresh field, sets members directly, and then calls the method under
 * test.
 */
#include "device/registers/i2cfield.h"

#include <QtTest>

namespace {
// Colours that updateMaskAndColor assigns: Orange for a field named RESERVED in any case, Green
// for any other name.
const QColor Orange(230, 115, 0);
const QColor Green(0, 179, 0);
}

class TestI2CField : public QObject
{
    Q_OBJECT

private slots:
    void freshField();
    void mask_data();
    void mask();
    void colourByName_data();
    void colourByName();
    void chosenColourIsKept_data();
    void chosenColourIsKept();
    void secondCallChangesOnlyMask();
    void setValue_data();
    void setValue();
    void valueOfUnreadableFieldLeavesOutput();
};

void TestI2CField::freshField()
{
    const I2CField field;
    QCOMPARE(field.m_name, QStringLiteral("Undefined"));
    QCOMPARE(field.m_details, QStringLiteral("Undefined"));
    QCOMPARE(field.m_lsb, quint16(0));
    QCOMPARE(field.m_bits, quint16(0));
    QCOMPARE(field.m_value, quint16(0));
    QCOMPARE(field.m_mask, quint16(0));
    QVERIFY(field.m_writable);
    QVERIFY(field.m_readable);
    QVERIFY(!field.m_flag);
    QVERIFY(field.m_color.isValid());
    // A new field starts as opaque black. updateMaskAndColor treats exactly this colour as "not
    // yet chosen".
    QCOMPARE(field.m_color.rgba(), qRgba(0, 0, 0, 255));
    QVERIFY(!field.parent());
}

// The mask is ((1 << bits) - 1) << lsb, keeping only the low 16 bits. For example, lsb 12 with 8
// bits gives 0xFF000, cut to 0xF000. Widths of 16 or more give all ones from lsb upwards, so lsb 3
// with 40 bits gives 0xFFF8. An lsb of 16 or more shifts every bit out and leaves 0.
void TestI2CField::mask_data()
{
    QTest::addColumn<int>("lsb");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("mask");

    QTest::newRow("3 bits at 2") << 2 << 3 << 0x1C;
    QTest::newRow("whole byte") << 0 << 8 << 0xFF;
    QTest::newRow("top bit of a byte") << 7 << 1 << 0x80;
    QTest::newRow("zero width") << 5 << 0 << 0x00;
    QTest::newRow("kept to 16 bits") << 12 << 8 << 0xF000;
    QTest::newRow("16 bits") << 0 << 16 << 0xFFFF;
    QTest::newRow("16 bits at 4") << 4 << 16 << 0xFFF0;
    QTest::newRow("40 bits") << 3 << 40 << 0xFFF8;
    QTest::newRow("width 65535") << 0 << 65535 << 0xFFFF;
    QTest::newRow("lsb 16") << 16 << 1 << 0x0000;
    QTest::newRow("lsb 65535") << 65535 << 8 << 0x0000;
}

void TestI2CField::mask()
{
    QFETCH(int, lsb);
    QFETCH(int, bits);
    QFETCH(int, mask);

    I2CField field;
    field.m_lsb = quint16(lsb);
    field.m_bits = quint16(bits);
    // Returns the field itself, which lets callers chain it after setup, as makeField does.
    QCOMPARE(field.updateMaskAndColor(), &field);
    QCOMPARE(int(field.m_mask), mask);
}

// Only the whole name RESERVED, compared without regard to case, gives Orange. A prefix match, a
// leading blank, an empty name or the default name all give Green.
void TestI2CField::colourByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("RESERVED") << "RESERVED" << Orange;
    QTest::newRow("Reserved") << "Reserved" << Orange;
    QTest::newRow("reSERved") << "reSERved" << Orange;
    QTest::newRow("DRYCHECK") << "DRYCHECK" << Green;
    QTest::newRow("begins with RESERVED") << "RESERVED1" << Green;
    QTest::newRow("blank before RESERVED") << " RESERVED" << Green;
    QTest::newRow("empty name") << "" << Green;
    QTest::newRow("fresh name") << "Undefined" << Green;
}

void TestI2CField::colourByName()
{
    QFETCH(QString, name);
    QFETCH(QColor, colour);

    I2CField field;
    field.m_name = name;
    field.updateMaskAndColor();
    QCOMPARE(field.m_color, colour);
    QCOMPARE(field.m_color.alpha(), 255);
}

// Any colour other than exactly opaque black is kept. Near black and half-transparent black are
// therefore left alone even for a field named RESERVED.
void TestI2CField::chosenColourIsKept_data()
{
    QTest::addColumn<QColor>("chosen");

    QTest::newRow("blue") << QColor(0, 0, 255);
    QTest::newRow("almost black") << QColor(1, 0, 0);
    QTest::newRow("transparent black") << QColor(0, 0, 0, 128);
    QTest::newRow("green as chosen") << QColor(0, 179, 0);
}

void TestI2CField::chosenColourIsKept()
{
    QFETCH(QColor, chosen);

    I2CField field;
    field.m_name = QStringLiteral("RESERVED");
    field.m_color = chosen;
    field.updateMaskAndColor();
    QCOMPARE(field.m_color, chosen);
}

// The first call replaces the default black with Green. After that the colour no longer counts as
// unchosen, so renaming the field to RESERVED changes only the mask, which becomes 3 << 6 = 0xC0.
void TestI2CField::secondCallChangesOnlyMask()
{
    I2CField field;
    field.m_name = QStringLiteral("DRYCHECK");
    field.m_lsb = 5;
    field.m_bits = 1;
    field.updateMaskAndColor();
    QCOMPARE(field.m_color, Green);

    field.m_name = QStringLiteral("RESERVED");
    field.m_lsb = 6;
    field.m_bits = 2;
    field.updateMaskAndColor();
    QCOMPARE(field.m_mask, quint16(0xC0));
    QCOMPARE(field.m_color, Green);
}

// A value is accepted when it is below 2 to the power of bits. Widths of 16 and above accept every
// quint16. A refused value leaves the stored 3 in place.
void TestI2CField::setValue_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("stored");

    // The field holds 3 before each call.
    QTest::newRow("4 bits take 15") << 4 << 15 << true << 15;
    QTest::newRow("4 bits refuse 16") << 4 << 16 << false << 3;
    QTest::newRow("0 bits take 0") << 0 << 0 << true << 0;
    QTest::newRow("0 bits refuse 1") << 0 << 1 << false << 3;
    QTest::newRow("8 bits refuse 256") << 8 << 256 << false << 3;
    QTest::newRow("15 bits take 32767") << 15 << 32767 << true << 32767;
    QTest::newRow("15 bits refuse 32768") << 15 << 32768 << false << 3;
    QTest::newRow("16 bits take 65535") << 16 << 65535 << true << 65535;
    QTest::newRow("20 bits take 65535") << 20 << 65535 << true << 65535;
}

void TestI2CField::setValue()
{
    QFETCH(int, bits);
    QFETCH(int, value);
    QFETCH(bool, accepted);
    QFETCH(int, stored);

    I2CField field;
    field.m_bits = quint16(bits);
    field.m_value = 3;
    // setValue reports acceptance as its return value and touches m_value only when the value is
    // accepted.
    QCOMPARE(field.setValue(quint16(value)), accepted);
    QCOMPARE(int(field.m_value), stored);
}

// value() writes into its argument only while m_readable is set. Otherwise it leaves the caller's
// variable as it was.
void TestI2CField::valueOfUnreadableFieldLeavesOutput()
{
    I2CField field;
    field.m_bits = 4;
    field.m_value = 9;

    quint16 out = 77;
    field.value(out);
    QCOMPARE(out, quint16(9));

    field.m_readable = false;
    out = 77;
    field.value(out);
    QCOMPARE(out, quint16(77));
}

QTEST_GUILESS_MAIN(TestI2CField)
#include "tst_i2cfield.moc"
