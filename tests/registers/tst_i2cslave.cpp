/*
 * Checks I2CSlave on its own: an empty slave, lookup of added registers by name and by address, an
 * identification set by name or by address and read back through identificationRegister, and the
 * deletion of registers and fields along with their slave. Registers come from makeRegister and go
 * to addRegister. After that they are left to the slave, which the last test shows deletes them.
 */
#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"
#include "device/registers/i2cslave.h"

#include <QPointer>
#include <QtTest>

namespace {

// Sets only the name and address of a fresh register. The caller hands it to addRegister, and no
// test deletes such a register itself afterwards.
I2CRegister *makeRegister(const QString &name, quint16 address)
{
    auto *reg = new I2CRegister;
    reg->m_name = name;
    reg->m_address = address;
    return reg;
}

} // namespace

class TestI2CSlave : public QObject
{
    Q_OBJECT

private slots:
    void freshSlave();
    void lookUps();
    void identificationByName();
    void identificationByAddress();
    void destructorDeletesRegistersAndFields();
};

void TestI2CSlave::freshSlave()
{
    I2CSlave slave;
    QCOMPARE(slave.m_address, quint16(0));
    QVERIFY(slave.m_registers.isEmpty());
    QVERIFY(!slave.parent());
    quint16 expected = 123;
    // identificationRegister writes the expected value into its argument even when it finds no
    // register. Here 123 comes back as 0 on a slave whose identification was never set.
    QCOMPARE(slave.identificationRegister(expected), static_cast<I2CRegister *>(nullptr));
    QCOMPARE(expected, quint16(0));
}

void TestI2CSlave::lookUps()
{
    I2CSlave slave;
    I2CRegister *first = makeRegister("STATUS", 0x05);
    // The name and the address are each duplicated on purpose. Both lookups must return the
    // register added first, while the list keeps all three in insertion order.
    I2CRegister *second = makeRegister("STATUS", 0x06);
    I2CRegister *third = makeRegister("OTHER", 0x05);
    slave.addRegister(first);
    slave.addRegister(second);
    slave.addRegister(third);

    QCOMPARE(slave.m_registers, QList<I2CRegister *>({first, second, third}));
    QCOMPARE(slave.registerByName("STATUS"), first);
    QCOMPARE(slave.registerByName("OTHER"), third);
    // Lookup by name is case sensitive, so "status" finds nothing.
    QCOMPARE(slave.registerByName("status"), static_cast<I2CRegister *>(nullptr));
    QCOMPARE(slave.registerByAddress(0x05), first);
    QCOMPARE(slave.registerByAddress(0x06), second);
    QCOMPARE(slave.registerByAddress(0x07), static_cast<I2CRegister *>(nullptr));
}

void TestI2CSlave::identificationByName()
{
    I2CSlave slave;
    I2CRegister *id = makeRegister("PRODUCT_ID", 0x01);
    slave.addRegister(id);

    slave.setIdentification(QStringLiteral("PRODUCT_ID"), 0x80);
    quint16 expected = 0;
    QCOMPARE(slave.identificationRegister(expected), id);
    QCOMPARE(expected, quint16(0x80));

    // A second setIdentification replaces the first. The lowercase name matches no register, yet
    // the value 0x42 is still handed back.
    slave.setIdentification(QStringLiteral("product_id"), 0x42);
    expected = 0;
    QCOMPARE(slave.identificationRegister(expected), static_cast<I2CRegister *>(nullptr));
    QCOMPARE(expected, quint16(0x42));
}

void TestI2CSlave::identificationByAddress()
{
    I2CSlave slave;
    I2CRegister *id = makeRegister("ID", 0x0C);
    slave.addRegister(makeRegister("OTHER", 0x01));
    slave.addRegister(id);

    slave.setIdentification(quint16(0x0C), 0x31);
    quint16 expected = 0;
    QCOMPARE(slave.identificationRegister(expected), id);
    QCOMPARE(expected, quint16(0x31));

    slave.setIdentification(quint16(0x0D), 0x32);
    // expected is not reset here. Reading 0x32 afterwards shows that the call overwrote the 0x31
    // left by the previous check.
    QCOMPARE(slave.identificationRegister(expected), static_cast<I2CRegister *>(nullptr));
    QCOMPARE(expected, quint16(0x32));
}

void TestI2CSlave::destructorDeletesRegistersAndFields()
{
    auto *slave = new I2CSlave;
    I2CRegister *reg = makeRegister("R", 1);
    auto *field = new I2CField;
    reg->addField(field);
    slave->addRegister(reg);
    slave->addRegister(makeRegister("S", 2));

    // A QPointer clears itself when its object is deleted, so these guards reveal the deletions
    // without touching freed memory.
    const QPointer<I2CRegister> regGuard(reg);
    const QPointer<I2CRegister> otherGuard(slave->registerByName("S"));
    const QPointer<I2CField> fieldGuard(field);
    delete slave;
    QVERIFY(!regGuard);
    QVERIFY(!otherGuard);
    QVERIFY(!fieldGuard);
}

QTEST_GUILESS_MAIN(TestI2CSlave)
#include "tst_i2cslave.moc"
