/*
 * Pins down the display-name tables of the DMRX318 panel. It checks each table's key order, names
 * and lookup results, how I2CAddressNames answers a reverse lookup, and that the three resistance
 * tables are separate objects with equal contents. The tables travel through QTest data rows as
 * pointers.
 */
#include "ui/dmrx318names.h"

#include <QtTest>

namespace {

// Shared by SbuMosDetNames, CcMosDetNames and VdryNames, which list the same sixteen thresholds
// under keys 0–15.
const QStringList Resistances = {
    "Thr17kohm", "Thr36kohm", "Thr56kohm", "Thr80kohm", "Thr107kohm", "Thr137kohm",
    "Thr172kohm", "Thr213kohm", "Thr262kohm", "Thr320kohm", "Thr391kohm", "Thr480kohm",
    "Thr594kohm", "Thr747kohm", "Thr960kohm", "Thr1280kohm",
};

// Returns 0..count-1; for example, 4 gives {0, 1, 2, 3}.
QList<int> keysUpTo(int count)
{
    QList<int> keys;
    for (int key = 0; key < count; ++key)
        keys << key;
    return keys;
}

} // namespace

using NameTable = const QMap<int, QString> *;
// Registering the pointer type lets rows carry the table itself rather than a copy, so tables()
// reads the real global map.
Q_DECLARE_METATYPE(NameTable)

class TestDmrx318Names : public QObject
{
    Q_OBJECT

private slots:
    void tables_data();
    void tables();
    void scanAddressesAscend();
    void keyOfName_data();
    void keyOfName();
    void settleTimesAreNotAscending();
    void resistanceTablesAreDistinct();
};

void TestDmrx318Names::tables_data()
{
    QTest::addColumn<NameTable>("table");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("SbuSwitchNames") << &SbuSwitchNames << keysUpTo(4)
                                    << QStringList{"opensbu", "closesbu", "sbu2closefm", "sbu1closefm"};
    QTest::newRow("CcSwitchNames") << &CcSwitchNames << keysUpTo(2) << QStringList{"opencc", "closecc"};
    QTest::newRow("SbuMosDetNames") << &SbuMosDetNames << keysUpTo(16) << Resistances;
    QTest::newRow("CcMosDetNames") << &CcMosDetNames << keysUpTo(16) << Resistances;
    QTest::newRow("SbuFloatDetNames")
        << &SbuFloatDetNames << keysUpTo(8)
        << QStringList{"Thr100mV", "Thr200mV", "Thr300mV", "Thr400mV", "Thr500mV", "Thr600mV", "Thr700mV",
                       "Thr800mV"};
    QTest::newRow("VdryNames") << &VdryNames << keysUpTo(16) << Resistances;
    QTest::newRow("TdryNames")
        << &TdryNames << keysUpTo(8)
        << QStringList{"Timer50ms", "Timer100ms", "Timer250ms", "Timer1s", "Timer2s", "Timer4s", "Timer8s",
                       "Timer10s"};
    // Key 3 exists and is named "Reserved", so the table has four entries, not three.
    QTest::newRow("AdcReadTimesNames, 3 is Reserved")
        << &AdcReadTimesNames << keysUpTo(4) << QStringList{"Num1Times", "Num2Times", "Num3Times", "Reserved"};
    QTest::newRow("CcSettleTimeNames")
        << &CcSettleTimeNames << keysUpTo(4)
        << QStringList{"Timer400us", "Timer300us", "Timer500us", "Timer600us"};
    // Keys are the sparse I2C addresses themselves, not indices.
    QTest::newRow("I2CAddressNames") << &I2CAddressNames << QList<int>{0x50, 0x52, 0x54, 0x56}
                                     << QStringList{"addr50", "addr52", "addr54", "addr56"};
}

void TestDmrx318Names::tables()
{
    QFETCH(NameTable, table);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, names);

    QList<int> iteratedKeys;
    QStringList iteratedNames;
    // QMap iterates in ascending key order, so this checks order as well as content. The value()
    // loop then checks lookup by key.
    for (auto it = table->cbegin(); it != table->cend(); ++it) {
        iteratedKeys << it.key();
        iteratedNames << it.value();
    }
    QCOMPARE(iteratedKeys, keys);
    QCOMPARE(iteratedNames, names);
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(table->value(keys.at(i)), names.at(i));
}

void TestDmrx318Names::scanAddressesAscend()
{
    QList<int> candidates;
    for (auto it = I2CAddressNames.cbegin(); it != I2CAddressNames.cend(); ++it)
        candidates << it.key();
    // The panel's scan tries addresses in this iteration order, so 0x50 is probed first.
    QCOMPARE(candidates, QList<int>({0x50, 0x52, 0x54, 0x56}));
}

void TestDmrx318Names::keyOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");

    QTest::newRow("addr50") << "addr50" << 0x50;
    QTest::newRow("addr54") << "addr54" << 0x54;
    QTest::newRow("addr56") << "addr56" << 0x56;
    // QMap::key returns a default-constructed int, 0, for a missing value. That cannot be confused
    // with a real entry here because no address key is 0.
    QTest::newRow("unknown name gives 0") << "addr58" << 0;
    // Matching is exact, so upper-case text finds nothing.
    QTest::newRow("case matters") << "ADDR52" << 0;
}

void TestDmrx318Names::keyOfName()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    QCOMPARE(I2CAddressNames.key(name), key);
}

void TestDmrx318Names::settleTimesAreNotAscending()
{
    // Key 0 is 400 µs and key 1 is 300 µs. Code that picks a setting by index must not assume the
    // times rise with the key.
    QCOMPARE(CcSettleTimeNames.value(0), QString("Timer400us"));
    QCOMPARE(CcSettleTimeNames.value(1), QString("Timer300us"));
}

void TestDmrx318Names::resistanceTablesAreDistinct()
{
    // Same contents but different objects, so changing one table would not change the others.
    QVERIFY(&SbuMosDetNames != &CcMosDetNames);
    QVERIFY(&CcMosDetNames != &VdryNames);
    QVERIFY(&SbuMosDetNames != &VdryNames);
    QCOMPARE(SbuMosDetNames, CcMosDetNames);
    QCOMPARE(CcMosDetNames, VdryNames);
}

QTEST_MAIN(TestDmrx318Names)
#include "tst_dmrx318names.moc"
