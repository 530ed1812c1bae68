/*
 * Checks the name tables that map PD codes to display strings: which keys each table holds and
 * what text some of them show. tableNamed turns a table's name into a pointer to it, so data rows
 * can name tables as strings. The keys slot compares whole key lists, and the shownName slot looks
 * up single keys, including keys a table lacks.
 */
#include "pd/pdnames.h"

#include <QtTest>

namespace {

// Returns nullptr for a name not listed, because QMap::value gives a default-constructed pointer;
// the slots QVERIFY the result before use.
const QMap<int, QString> *tableNamed(const QString &name)
{
    // Built on the first call; it holds only addresses, so the tables themselves are not copied.
    static const QMap<QString, const QMap<int, QString> *> tables = {
        {"PDTokenNames", &PDTokenNames},
        {"PDSopNames", &PDSopNames},
        {"PDRevisionNames", &PDRevisionNames},
        {"PDCablePlugNames", &PDCablePlugNames},
        {"PDControlMessageNames", &PDControlMessageNames},
        {"PDExtendedMessageNames", &PDExtendedMessageNames},
        {"PDDataMessageNames", &PDDataMessageNames},
        {"PDPdoTypeNames", &PDPdoTypeNames},
        {"PDApdoTypeNames", &PDApdoTypeNames},
        {"PDCcLineNames", &PDCcLineNames},
        {"PDRpCurrentNames", &PDRpCurrentNames},
        {"PDPortRoleNames", &PDPortRoleNames},
        {"PDCcTerminationNames", &PDCcTerminationNames},
        {"PDDataRoleNames", &PDDataRoleNames},
        {"PDPowerRoleNames", &PDPowerRoleNames},
        {"PDPortKindNames", &PDPortKindNames},
        {"PDVdmCommandNames", &PDVdmCommandNames},
        {"PDVdmCommandTypeNames", &PDVdmCommandTypeNames},
        {"PDVdmVersionNames", &PDVdmVersionNames},
        {"PDUfpProductTypeNames", &PDUfpProductTypeNames},
        {"PDCableProductTypeNames", &PDCableProductTypeNames},
        {"PDDfpProductTypeNames", &PDDfpProductTypeNames},
    };
    return tables.value(name);
}

} // namespace

class TestPdNames : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void shownName_data();
    void shownName();
};

void TestPdNames::keys_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<int>>("keys");

    // QMap::keys returns keys in ascending order, so each expected list is sorted, and a gap in it
    // means the table lacks those codes.
    QTest::newRow("tokens") << "PDTokenNames" << QList<int>{0, 1, 2, 3, 4};
    // SOP codes stop at 5 and then jump to 255.
    QTest::newRow("sop codes, 6 to 254 missing") << "PDSopNames" << QList<int>{0, 1, 2, 3, 4, 5, 255};
    QTest::newRow("revisions") << "PDRevisionNames" << QList<int>{0, 1, 2};
    QTest::newRow("cable plug") << "PDCablePlugNames" << QList<int>{0, 1};
    QTest::newRow("control messages, 14 and 15 missing")
        << "PDControlMessageNames" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21};
    QTest::newRow("extended messages")
        << "PDExtendedMessageNames" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    QTest::newRow("data messages, 0 and 8 to 14 missing")
        << "PDDataMessageNames" << QList<int>{1, 2, 3, 4, 5, 6, 7, 15};
    QTest::newRow("pdo types") << "PDPdoTypeNames" << QList<int>{0, 1, 2, 3};
    QTest::newRow("apdo types") << "PDApdoTypeNames" << QList<int>{0};
    QTest::newRow("cc lines") << "PDCcLineNames" << QList<int>{0, 1, 2};
    QTest::newRow("rp currents") << "PDRpCurrentNames" << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("port roles") << "PDPortRoleNames" << QList<int>{0, 1, 2, 3};
    QTest::newRow("cc terminations") << "PDCcTerminationNames" << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("data roles") << "PDDataRoleNames" << QList<int>{0, 1};
    QTest::newRow("power roles") << "PDPowerRoleNames" << QList<int>{0, 1};
    QTest::newRow("port kinds") << "PDPortKindNames" << QList<int>{0, 1, 2, 3};
    QTest::newRow("vdm commands") << "PDVdmCommandNames" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("vdm command types") << "PDVdmCommandTypeNames" << QList<int>{0, 1, 2, 3};
    // Version 2 is absent, so a VDM header with version bits 0b10 shows no name.
    QTest::newRow("vdm versions, 2 missing") << "PDVdmVersionNames" << QList<int>{0, 1, 3, 4, 5};
    QTest::newRow("ufp product types") << "PDUfpProductTypeNames" << QList<int>{0, 1, 2, 5};
    QTest::newRow("cable product types") << "PDCableProductTypeNames" << QList<int>{0, 3, 4};
    QTest::newRow("dfp product types") << "PDDfpProductTypeNames" << QList<int>{0, 1, 2, 3, 4};
}

void TestPdNames::keys()
{
    QFETCH(QString, table);
    QFETCH(QList<int>, keys);

    const QMap<int, QString> *names = tableNamed(table);
    QVERIFY(names);
    QCOMPARE(names->keys(), keys);
}

void TestPdNames::shownName_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");

    // Names are compared exactly, so case, primes and trailing blanks all count.
    QTest::newRow("sop 0 keeps its lower-case p") << "PDSopNames" << 0 << "Sop";
    QTest::newRow("sop 1 prime") << "PDSopNames" << 1 << "Sop'";
    QTest::newRow("sop 2 two primes") << "PDSopNames" << 2 << "Sop''";
    QTest::newRow("sop 3 debug") << "PDSopNames" << 3 << "Sop'Dbg";
    QTest::newRow("sop 4 debug") << "PDSopNames" << 4 << "Sop''Dbg";
    QTest::newRow("sop 5 cable reset") << "PDSopNames" << 5 << "SopCblRst";
    QTest::newRow("sop 255 error") << "PDSopNames" << 255 << "SopError";
    // A missing key, negative ones included, gives an empty QString through QMap::value, which is
    // what these rows expect.
    QTest::newRow("sop 6 missing") << "PDSopNames" << 6 << "";
    QTest::newRow("sop -1 missing") << "PDSopNames" << -1 << "";
    QTest::newRow("control PS_Rdy") << "PDControlMessageNames" << 6 << "PS Rdy";
    QTest::newRow("control Get_Source_Cap") << "PDControlMessageNames" << 7 << "Get Source Cap";
    QTest::newRow("control 14 missing") << "PDControlMessageNames" << 14 << "";
    QTest::newRow("data 0 missing") << "PDDataMessageNames" << 0 << "";
    QTest::newRow("data vendor defined") << "PDDataMessageNames" << 15 << "Data Vendor Defined";
    QTest::newRow("extended firmware update")
        << "PDExtendedMessageNames" << 11 << "Ext Get Firmware Update Rsp";
    QTest::newRow("token hard reset") << "PDTokenNames" << 3 << "HardReset";
    QTest::newRow("token -1 missing") << "PDTokenNames" << -1 << "";
    QTest::newRow("pdo upper case kept") << "PDPdoTypeNames" << 3 << "AUGMENTED SUPPLY";
    QTest::newRow("rp current keeps its point") << "PDRpCurrentNames" << 2 << "1.5A";
    QTest::newRow("vdm version 2 missing") << "PDVdmVersionNames" << 2 << "";
    QTest::newRow("vdm version 3") << "PDVdmVersionNames" << 3 << "Reserved1";
    QTest::newRow("cable undefined, one trailing blank") << "PDCableProductTypeNames" << 0 << "Undefined ";
    QTest::newRow("dfp undefined, two trailing blanks") << "PDDfpProductTypeNames" << 0 << "Undefined  ";
    QTest::newRow("dfp hub, one trailing blank") << "PDDfpProductTypeNames" << 1 << "Hub ";
    QTest::newRow("dfp power brick") << "PDDfpProductTypeNames" << 3 << "Power Brick";
    QTest::newRow("port kind host sink") << "PDPortKindNames" << 3 << "Host Sink";
    QTest::newRow("cable plug") << "PDCablePlugNames" << 0 << "DFP OR UFP";
}

void TestPdNames::shownName()
{
    QFETCH(QString, table);
    QFETCH(int, key);
    QFETCH(QString, name);

    const QMap<int, QString> *names = tableNamed(table);
    QVERIFY(names);
    // An empty expected name cannot tell a missing key from one mapped to empty text; the keys
    // slot covers that difference.
    QCOMPARE(names->value(key), name);
}

QTEST_APPLESS_MAIN(TestPdNames)
#include "tst_pdnames.moc"
