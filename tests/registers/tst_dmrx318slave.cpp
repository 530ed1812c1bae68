/*
 * Checks that a Dmrx318Slave built for an I2C address holds a fixed table of twelve 8-bit
 * registers, each split into named bit fields with reset values, access flags, descriptions, masks
 * and colours. The `_data` slots list one row per register or field, and the matching test slot
 * fetches that row and compares it with a freshly built slave. Further slots check per-register
 * field counts, that fields tile each byte, exact description bytes, the identification register,
 * splitting a written value into fields with one signal, case-sensitive look-ups and the
 * meta-object. Every slot builds its own slave, so no state carries over between rows.
 */
#include "device/registers/dmrx318slave.h"
#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Expected field colours: Orange for fields named RESERVED, Green for all others, as fieldTable
// checks.
const QColor Orange(230, 115, 0);
const QColor Green(0, 179, 0);

// Joins description lines with a bare newline, matching how multi-line field details are stored.
QString lines(const QStringList &parts)
{
    return parts.join(QLatin1Char('\n'));
}

} // namespace

class TestDmrx318Slave : public QObject
{
    Q_OBJECT

private slots:
    void registerTable_data();
    void registerTable();
    void fieldTable_data();
    void fieldTable();
    void fieldCount();
    void fieldsCoverEachBitOnce();
    void multiLineDescriptions_data();
    void multiLineDescriptions();
    void identification();
    void addressFromConstructor();
    void splitsReadValue();
    void lookUpsCompareCase_data();
    void lookUpsCompareCase();
    void metaObjectIsTheBase();
};

// Rows are listed in the order the slave builds its registers, so a row's position is also its
// index in m_registers.
void TestDmrx318Slave::registerTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("value");

    const struct {
        int address;
        const char *name;
        const char *description;
        int value;
    } rows[] = {
        {0x01, "PRODUCT_ID", "Product ID", 0x80},
        {0x02, "CONTROL", "Control", 0x00},
        {0x03, "INTERRUPT", "Interrupt", 0x00},
        {0x04, "MASK", "Mask", 0x00},
        {0x05, "STATUS", "Status", 0x00},
        {0x06, "MOSSTATUS", "MosStatus", 0x00},
        {0x07, "SWITCHCONTROL", "SwitchControl", 0x00},
        {0x08, "THRESHOLD1", "Threshold1", 0xBB},
        {0x09, "THRESHOLD2", "Threshold2", 0x1D},
        {0x0A, "TIMER", "Timer", 0x04},
        {0x0B, "RESET", "Reset", 0x00},
        {0x0C, "TIMER2", "Timer2", 0x04},
    };
    // Counts rows so that the n-th row is checked against m_registers.at(n).
    int index = 0;
    for (const auto &row : rows) {
        QTest::newRow(row.name) << index++ << row.address << QString::fromLatin1(row.name)
                                << QString::fromLatin1(row.description) << row.value;
    }
}

void TestDmrx318Slave::registerTable()
{
    QFETCH(int, index);
    QFETCH(int, address);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, value);

    Dmrx318Slave slave(0x50);
    // The size is checked in every row before at(index), so a table of the wrong length fails here
    // instead of indexing past the end.
    QCOMPARE(slave.m_registers.size(), 12);
    const I2CRegister *reg = slave.m_registers.at(index);
    QCOMPARE(int(reg->m_address), address);
    QCOMPARE(reg->m_name, name);
    QCOMPARE(reg->m_description, description);
    QCOMPARE(int(reg->m_value), value);
    QCOMPARE(reg->m_width, quint16(8));
    QVERIFY(reg->m_writable);   // also where every field is read-only
    QVERIFY(!reg->m_modified);
    // Both look-ups must return the very pointer held in the list, not just a register with equal
    // contents.
    QCOMPARE(slave.registerByName(name), reg);
    QCOMPARE(slave.registerByAddress(quint16(address)), reg);
}

// One row per field, grouped by register and listed from bit 0 upwards, which is the order the
// register keeps in m_fields.
void TestDmrx318Slave::fieldTable_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lsb");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("details");

    // Shorthand for the writable column, so the table reads like a register map.
    const bool W = true;
    const bool R = false;
    const struct {
        const char *reg;
        int lsb;
        int bits;
        const char *name;
        bool writable;
        int value;
        // Details is a QString rather than a C string so rows can build multi-line text with
        // lines().
        QString details;
    } rows[] = {
        {"PRODUCT_ID", 0, 2, "REV_ID", R, 0, "Revision ID"},
        {"PRODUCT_ID", 2, 2, "PRD_ID", R, 0, "Product ID"},
        {"PRODUCT_ID", 4, 4, "DEV_ID", R, 8, "Device ID"},
        {"CONTROL", 0, 1, "MAN_SW", W, 0, "Manual Mode"},
        {"CONTROL", 1, 1, "CC_MOS", W, 0, "Mos CC"},
        {"CONTROL", 2, 1, "SBU_MOS", W, 0, "Mos SBU"},
        {"CONTROL", 3, 1, "SBUFT", W, 0, "SBU Float Detection"},
        {"CONTROL", 4, 1, "AUTOSBU", W, 0, "Auto Force SBU detection"},
        {"CONTROL", 5, 1, "DRYCHECK", W, 0, "Dry Check"},
        {"CONTROL", 6, 1, "RESERVED", R, 0, "Reserved"},
        {"CONTROL", 7, 1, "DBG_ACC_DET", W, 0, "Duebg Accessory Detection"},
        {"INTERRUPT", 0, 1, "I_OVP", R, 0, "Interrupt when OVP event on either CC or SBU"},
        {"INTERRUPT", 1, 1, "I_OVP_Rec", R, 0, " Interrupt when OVP condition is removed"},
        {"INTERRUPT", 2, 1, "I_MOS_CHG", R, 0, "Interrupt when moisture condition changed on CC and/or SBU"},
        {"INTERRUPT", 3, 1, "I_DRY_CHG", R, 0, "Interrupt when moisture fully dried"},
        {"INTERRUPT", 4, 1, "I_CC1_TIMER", R, 0, "Interrupt when CC1 timer expired"},
        {"INTERRUPT", 5, 1, "I_CC2_TIMER", R, 0, "Interrupt when CC2 timer expired"},
        {"INTERRUPT", 6, 2, "RESERVED", R, 0, "Reserved"},
        {"MASK", 0, 1, "M_OVP", W, 0,
         lines({"I_OVP Mask", "    0: I_OVP NOT masked", "    1: I_OVP masked"})},
        {"MASK", 1, 1, "M_OVP_REC", W, 0,
         lines({"I_OVP_Rec Mask", "    0: I_OVP_Rec NOT masked", "    1: I_OVP_Rec masked"})},
        {"MASK", 2, 1, "M_MOS_DET", W, 0,
         lines({"I_MOS_DET Mask", "    0: I_MOS_DET NOT masked", "    1: I_MOS_DET masked"})},
        {"MASK", 3, 1, "M_DRY_DET", W, 0,
         lines({"I_DRY_DET Mask", "    0: I_DRY_DET NOT masked", "    1: I_DRY_DET masked"})},
        {"MASK", 4, 1, "M_CC1_TIMER", W, 0,
         lines({"I_CC1_TIMER Mask", "    0: I_CC1_TIMER NOT masked", "    1: I_CC1_TIMER masked"})},
        {"MASK", 5, 1, "M_CC2_TIMER", W, 0,
         lines({"I_CC2_TIMER Mask", "    0: I_CC2_TIMER NOT masked", "    1: I_CC2_TIMER masked"})},
        {"MASK", 6, 2, "RESERVED", R, 0, "Reserved"},
        {"STATUS", 0, 1, "OVP_CC", R, 0, "CC1 or CC2 OVP "},
        {"STATUS", 1, 1, "OVP_SBU", R, 0, "SBU1 or SBU2 OVP"},
        {"STATUS", 2, 3, "RESERVED", R, 0, "Reserved"},
        {"STATUS", 5, 1, "LOOK4DRY", R, 0, "Monitoring moisture on SBU1/2 for Dry"},
        {"STATUS", 6, 1, "LOOK4SBU", R, 0, "Monitoring moisture on SBU Float (SBUFT)"},
        {"STATUS", 7, 1, "LOOK4CC", R, 0, "Monitoring moisture on CC1 and CC2"},
        {"MOSSTATUS", 0, 1, "CC1_MOS", R, 0, "Moisture detected and present on CC1"},
        {"MOSSTATUS", 1, 1, "CC2_MOS", R, 0, "Moisture detected and present on CC2"},
        {"MOSSTATUS", 2, 1, "SBU1_MOS", R, 0, "Moisture detected and present on SBU1"},
        {"MOSSTATUS", 3, 1, "SBU2_MOS", R, 0, "Moisture detected and present on SBU2"},
        {"MOSSTATUS", 4, 1, "SBU1_FT", R, 0, "Moisture detected on SBU1 by SBU float detection"},
        {"MOSSTATUS", 5, 1, "SBU2_FT", R, 0, "Moisture detected on SBU2 by SBU float voltage detection"},
        {"MOSSTATUS", 6, 2, "FAULT", R, 0, "SBU moisture is not detected after trying SBU moisture detection"},
        {"SWITCHCONTROL", 0, 1, "CC_SWITCH", W, 0,
         lines({"CC Switch", "    0: CC1/2 switches are open",
                "    001:  CC1/2 switches are closed to CC1/2_H"})},
        {"SWITCHCONTROL", 1, 2, "SBU_SWITCH", W, 0,
         lines({"SBU Switch", "    00: Open all SBU1/2  switches",
                "    01:  SBU1/2 switches are closed to SBU1/2_H",
                "    10:  SBU2 switch close to FM, SBU1 switch and SBU1/2_H port will be open",
                QStringLiteral("    11:  ") + QChar(0x09)
                    + "SBU1 switch close to FM, SBU2 switch and SBU1/2_H port will be open"})},
        {"SWITCHCONTROL", 3, 5, "RESERVED", R, 0, "Reserved"},
        {"THRESHOLD1", 0, 4, "CC_MOS_DET", W, 11, "CC MOS DET"},
        {"THRESHOLD1", 4, 4, "SBU_MOS_DET", W, 11, "SBU MOS DET"},
        {"THRESHOLD2", 0, 4, "VDRY", W, 13, "Vdry Resistance"},
        {"THRESHOLD2", 4, 3, "SBU_FLOAT_DET", W, 1, "SBU Float Detection"},
        {"THRESHOLD2", 7, 1, "RESERVED", R, 0, "Reserved"},
        {"TIMER", 0, 3, "TDRY", W, 4, "Dry Check Timer"},
        {"TIMER", 3, 5, "RESERVED", R, 0, "Reserved"},
        {"RESET", 0, 1, "DEVICE_RES", W, 0, "Device Reset"},
        {"RESET", 1, 1, "MOS_RES", W, 0, "Moisture Reset"},
        {"RESET", 2, 6, "RESERVED", R, 0, "Reserved"},
        {"TIMER2", 0, 2, "CC_SETTLE_TIME", W, 0, "CC settle time"},
        {"TIMER2", 2, 2, "ADC_READ_TIMES", W, 1, "ADC read times"},
        {"TIMER2", 4, 4, "RESERVED", R, 0, "Reserved"},
    };
    // The field index restarts at 0 whenever the register name changes and otherwise counts up.
    // For example, CONTROL rows get 0 to 7 and the next INTERRUPT row starts again at 0. This only
    // works because the rows for each register are contiguous.
    QString previous;
    int index = 0;
    for (const auto &row : rows) {
        const QString reg = QString::fromLatin1(row.reg);
        index = reg == previous ? index + 1 : 0;
        previous = reg;
        // Row names are "REGISTER.FIELD" because names such as RESERVED repeat across registers,
        // and test row names should be unique.
        QTest::newRow(qPrintable(reg + QLatin1Char('.') + QString::fromLatin1(row.name)))
            << reg << index << QString::fromLatin1(row.name) << row.lsb << row.bits << row.writable
            << row.value << row.details;
    }
}

void TestDmrx318Slave::fieldTable()
{
    QFETCH(QString, reg);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, lsb);
    QFETCH(int, bits);
    QFETCH(bool, writable);
    QFETCH(int, value);
    QFETCH(QString, details);

    Dmrx318Slave slave(0x50);
    const I2CRegister *r = slave.registerByName(reg);
    QVERIFY(r);
    // Guards the at() below, so a missing field fails the row instead of reading out of range.
    QVERIFY(index < r->m_fields.size());
    const I2CField *field = r->m_fields.at(index);
    QCOMPARE(field->m_name, name);
    QCOMPARE(int(field->m_lsb), lsb);
    QCOMPARE(int(field->m_bits), bits);
    QCOMPARE(field->m_writable, writable);
    QCOMPARE(int(field->m_value), value);
    QCOMPARE(field->m_details, details);
    QVERIFY(field->m_readable);
    QVERIFY(!field->m_flag);
    // The mask is the field's run of ones shifted to its lsb. For example, DEV_ID with lsb 4 and 4
    // bits gives 0xF << 4 = 0xF0, and TDRY with lsb 0 and 3 bits gives 0x07.
    QCOMPARE(int(field->m_mask), ((1 << bits) - 1) << lsb);
    QCOMPARE(field->m_color, name == QLatin1String("RESERVED") ? Orange : Green);
}

void TestDmrx318Slave::fieldCount()
{
    Dmrx318Slave slave(0x50);
    // Expected field counts, in register order from PRODUCT_ID to TIMER2. They sum to 54, which is
    // also the number of rows in fieldTable_data.
    const int perRegister[] = {3, 8, 7, 7, 6, 7, 3, 2, 3, 2, 3, 3};
    int total = 0;
    for (int i = 0; i < slave.m_registers.size(); ++i) {
        QCOMPARE(slave.m_registers.at(i)->m_fields.size(), perRegister[i]);
        total += slave.m_registers.at(i)->m_fields.size();
    }
    QCOMPARE(total, 54);
}

// Each field must start exactly where the previous one ended, and together the fields of a
// register must touch each of its 8 bits exactly once. THRESHOLD2, for instance, is split into
// bits 0 to 3, 4 to 6 and 7.
void TestDmrx318Slave::fieldsCoverEachBitOnce()
{
    Dmrx318Slave slave(0x50);
    for (const I2CRegister *reg : qAsConst(slave.m_registers)) {
        int covered[8] = {};
        int nextLsb = 0;
        for (const I2CField *field : reg->m_fields) {
            QCOMPARE(int(field->m_lsb), nextLsb);   // from bit 0 upwards
            nextLsb += field->m_bits;
            for (int bit = field->m_lsb; bit < field->m_lsb + field->m_bits; ++bit) {
                // Fails before ++covered[bit] when a field runs past bit 7, so the 8-entry array
                // is never written out of range.
                QVERIFY2(bit < 8, qPrintable(reg->m_name));
                ++covered[bit];
            }
        }
        for (int bit = 0; bit < 8; ++bit)
            QVERIFY2(covered[bit] == 1, qPrintable(QStringLiteral("%1 bit %2").arg(reg->m_name).arg(bit)));
    }
}

// Expected descriptions are given as raw bytes, so any change in spacing, a tab character, or a
// leading or trailing blank shows up as a mismatch. Text such as "001:" and the double blanks is
// expected exactly as written.
void TestDmrx318Slave::multiLineDescriptions_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("M_OVP") << "MASK" << "M_OVP"
                           << QByteArray("I_OVP Mask\n    0: I_OVP NOT masked\n    1: I_OVP masked");
    QTest::newRow("M_CC2_TIMER")
        << "MASK" << "M_CC2_TIMER"
        << QByteArray("I_CC2_TIMER Mask\n    0: I_CC2_TIMER NOT masked\n    1: I_CC2_TIMER masked");
    QTest::newRow("CC_SWITCH")
        << "SWITCHCONTROL" << "CC_SWITCH"
        << QByteArray("CC Switch\n    0: CC1/2 switches are open\n    001:  CC1/2 switches are closed to CC1/2_H");
    QTest::newRow("SBU_SWITCH")
        << "SWITCHCONTROL" << "SBU_SWITCH"
        << QByteArray("SBU Switch\n"
                      "    00: Open all SBU1/2  switches\n"
                      "    01:  SBU1/2 switches are closed to SBU1/2_H\n"
                      "    10:  SBU2 switch close to FM, SBU1 switch and SBU1/2_H port will be open\n"
                      "    11:  \x09SBU1 switch close to FM, SBU2 switch and SBU1/2_H port will be open");
    QTest::newRow("I_OVP_Rec leading blank")
        << "INTERRUPT" << "I_OVP_Rec" << QByteArray(" Interrupt when OVP condition is removed");
    QTest::newRow("OVP_CC trailing blank") << "STATUS" << "OVP_CC" << QByteArray("CC1 or CC2 OVP ");
}

void TestDmrx318Slave::multiLineDescriptions()
{
    QFETCH(QString, reg);
    QFETCH(QString, field);
    QFETCH(QByteArray, bytes);

    Dmrx318Slave slave(0x50);
    const I2CField *f = slave.registerByName(reg)->fieldByName(field);
    QVERIFY(f);
    // Comparing the UTF-8 bytes rather than QStrings gives a byte-level diff when a row fails.
    QCOMPARE(f->m_details.toUtf8(), bytes);
}

// identificationRegister returns the register used to identify the chip and writes its expected
// value into the argument. The expected value 0x80 is also PRODUCT_ID's reset value. DEV_ID
// occupies bits 7 to 4, so 0x80 >> 4 gives 8.
void TestDmrx318Slave::identification()
{
    Dmrx318Slave slave(0x50);
    quint16 expected = 0;
    I2CRegister *id = slave.identificationRegister(expected);
    QCOMPARE(id, slave.registerByName("PRODUCT_ID"));
    QCOMPARE(expected, quint16(0x80));
    QCOMPARE(id->m_value, expected);
    QCOMPARE(id->fieldValue("DEV_ID"), quint16(8));
}

void TestDmrx318Slave::addressFromConstructor()
{
    QCOMPARE(Dmrx318Slave(0x50).m_address, quint16(0x50));
    QCOMPARE(Dmrx318Slave(0x53).m_address, quint16(0x53));
}

void TestDmrx318Slave::splitsReadValue()
{
    Dmrx318Slave slave(0x50);
    I2CRegister *control = slave.registerByName("CONTROL");
    QSignalSpy spy(control, &I2CRegister::regValueChanged);
    QCOMPARE(control->fieldValue("DRYCHECK"), quint16(0));
    // 0x20 sets only bit 5, which is DRYCHECK's lsb. DBG_ACC_DET at bit 7 therefore stays 0.
    control->setValue(0x20);
    QCOMPARE(control->fieldValue("DRYCHECK"), quint16(1));
    QCOMPARE(control->fieldValue("DBG_ACC_DET"), quint16(0));
    // setValue emits regValueChanged exactly once, with the register name as its first argument.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("CONTROL"));

    const I2CField *dbg = control->fieldByName("DBG_ACC_DET");
    QVERIFY(dbg->m_writable);
    // DBG_ACC_DET is a single bit at lsb 7, so its mask is 1 << 7 = 0x80.
    QCOMPARE(dbg->m_mask, quint16(0x80));
    QCOMPARE(dbg->m_color, Green);
    const I2CField *reserved = control->fieldByName("RESERVED");
    QVERIFY(!reserved->m_writable);
    QCOMPARE(reserved->m_color, Orange);
}

// The table spells names in mixed case, for example I_OVP_Rec but M_OVP_REC. These rows check that
// look-ups match only the exact spelling.
void TestDmrx318Slave::lookUpsCompareCase_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("found");

    QTest::newRow("I_OVP_Rec as written") << "INTERRUPT" << "I_OVP_Rec" << true;
    QTest::newRow("I_OVP_REC in capitals") << "INTERRUPT" << "I_OVP_REC" << false;
    QTest::newRow("M_OVP_REC as written") << "MASK" << "M_OVP_REC" << true;
    QTest::newRow("M_OVP_Rec in other case") << "MASK" << "M_OVP_Rec" << false;
    QTest::newRow("drycheck in lower case") << "CONTROL" << "drycheck" << false;
}

void TestDmrx318Slave::lookUpsCompareCase()
{
    QFETCH(QString, reg);
    QFETCH(QString, field);
    QFETCH(bool, found);

    Dmrx318Slave slave(0x50);
    I2CRegister *r = slave.registerByName(reg);
    // Set every bit so a found 1-bit field reads 1, never 255.
    r->setValue(0xFF);
    // fieldValue returns 255 for a field name it cannot find.
    QCOMPARE(r->fieldValue(field), quint16(found ? 1 : 255));
    QCOMPARE(r->fieldByName(field) != nullptr, found);
    // Register look-up is case-sensitive too. "control" does not find CONTROL.
    QVERIFY(!slave.registerByName(reg.toLower()));
}

void TestDmrx318Slave::metaObjectIsTheBase()
{
    Dmrx318Slave slave(0x50);
    // The slave reports I2CSlave's static meta-object as its own, so it has no meta-object of its
    // own. It still passes inherits() checks by the base class name.
    QCOMPARE(slave.metaObject(), &I2CSlave::staticMetaObject);
    QVERIFY(slave.inherits("I2CSlave"));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication. The .moc include is needed because
// the Q_OBJECT test class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDmrx318Slave)
#include "tst_dmrx318slave.moc"
