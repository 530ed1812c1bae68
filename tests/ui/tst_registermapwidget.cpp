/*
 * Drives a RegisterMapWidget built over the register list of a Dmrx318Slave at address 0x50, and
 * checks its form, its register table, its buttons and its poll and address controls. init gives
 * each test a fresh slave and widget, and cleanup destroys them. Controls are found by object name
 * through child. The tests judge the widget only by what a user sees and by the signals it emits,
 * counted with QSignalSpy: regUserRead and regUserWrite carry a register name, regAddrChanged
 * carries an address number, and pollRegister and pollDevice carry the box state.
 */
#include "device/registers/dmrx318slave.h"
#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"
#include "ui/registermapwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <memory>

class TestRegisterMapWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form_data();
    void form();
    void tableSettings();
    void mergedCells();
    void readAndWriteRegister_data();
    void readAndWriteRegister();
    void bulkButtons();
    void addressBoxEnter_data();
    void addressBoxEnter();
    void setCurrentAddress();
    void pollBoxes();
    void disabledPollBoxStillFollowsTheSlot();
    void passingThroughCellsMarksNothing();
    void emptyRegisterList();

private:
    // Finds a control by object name anywhere below the widget. qFatal stops the whole test run,
    // not only the current test, so a missing name is reported at once instead of ending in a null
    // dereference.
    template <typename T>
    T *child(const char *name) const
    {
        T *widget = m_widget->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    void typeAddress(const QString &text) const;

    // Owns the registers that the widget shows; it is created before the widget and must outlive
    // it.
    std::unique_ptr<Dmrx318Slave> m_slave;
    std::unique_ptr<RegisterMapWidget> m_widget;
};

void TestRegisterMapWidget::init()
{
    m_slave = std::make_unique<Dmrx318Slave>(0x50);
    // The widget receives a pointer to the slave's list, not the list itself, so the slave has to
    // stay alive as long as the widget does.
    m_widget = std::make_unique<RegisterMapWidget>(&m_slave->m_registers, nullptr);
}

void TestRegisterMapWidget::cleanup()
{
    // The widget goes first because it still points into the slave's register list.
    m_widget.reset();
    m_slave.reset();
}

// What the user does: type into the box's edit field and press Enter.
void TestRegisterMapWidget::typeAddress(const QString &text) const
{
    // The box is editable, as tableSettings checks, so it has a line edit. Clearing it first keeps
    // earlier text from mixing with the typed address.
    QLineEdit *edit = child<QComboBox>("cboI2CAddresses")->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Each row names a control and the text it must show; form also checks that any check box among
// them starts unchecked.
void TestRegisterMapWidget::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("address label") << "lblI2CAddress" << "Addr:";
    QTest::newRow("device poll") << "cbPollDevice" << "Device Poll";
    QTest::newRow("register poll") << "cbPollReg" << "Register Poll";
    QTest::newRow("read all") << "btnReadAllRegisters" << "Read All Registers";
    QTest::newRow("write all") << "btnWriteAllRegisters" << "Write All Registers";
    QTest::newRow("read one") << "btnReadRegister" << "Read Register";
    QTest::newRow("write one") << "btnWriteRegister" << "Write Register";
}

void TestRegisterMapWidget::form()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    QCOMPARE(m_widget->objectName(), QStringLiteral("RegisterMapForm"));
    QObject *widget = m_widget->findChild<QObject *>(name);
    QVERIFY(widget);
    // Reading text as a property checks labels, buttons and check boxes in the same way.
    QCOMPARE(widget->property("text").toString(), text);
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        QVERIFY(!box->isChecked());
}

void TestRegisterMapWidget::tableSettings()
{
    auto *table = child<QTableView>("tblRegisterMap");
    // AllEditTriggers includes a change of the current cell, which is why merely moving through
    // the table opens editors in passingThroughCellsMarksNothing.
    QCOMPARE(table->editTriggers(), QAbstractItemView::AllEditTriggers);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    // The table has 24 rows: a names row and a values row for each of the slave's twelve
    // registers.
    QCOMPARE(table->model()->rowCount(), 24);
    QVERIFY(!table->hasAutoScroll());

    QHeaderView *header = table->horizontalHeader();
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(header->sectionResizeMode(1), QHeaderView::Interactive);
    QCOMPARE(header->sectionResizeMode(2), QHeaderView::Fixed);
    // Sections 3 to 10 are the eight bit columns, with Bit7 at section 3 and Bit0 at section 10.
    for (int section = 3; section < 11; ++section)
        QCOMPARE(header->sectionResizeMode(section), QHeaderView::Stretch);
    // The size hints keep the fixed sections wide enough.
    QVERIFY(header->sectionSize(0) >= 40);
    QVERIFY(header->sectionSize(2) >= 70);

    auto *box = child<QComboBox>("cboI2CAddresses");
    QVERIFY(box->isEditable());
    // The box starts empty; items appear only through setCurrentAddress or a typed address.
    QCOMPARE(box->count(), 0);
    // Equal minimum and maximum widths pin the box at 60 pixels.
    QCOMPARE(box->minimumWidth(), 60);
    QCOMPARE(box->maximumWidth(), 60);
}

void TestRegisterMapWidget::mergedCells()
{
    auto *table = child<QTableView>("tblRegisterMap");
    for (int k = 0; k < m_slave->m_registers.size(); ++k) {
        const I2CRegister *reg = m_slave->m_registers.at(k);
        // Register k fills rows 2k (field names) and 2k+1 (field values). Its address, name and
        // hex cells each merge both rows into one cell.
        const int namesRow = 2 * k;
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(table->rowSpan(namesRow, column), 2);
            QCOMPARE(table->columnSpan(namesRow, column), 1);
        }
        for (const I2CField *field : reg->m_fields) {
            // A field's cells start at the column of its highest bit. For example, a 2-bit field
            // at lsb 2 has msb 3, so it starts at column 10 - 3 = 7 and spans columns 7 and 8.
            const int msb = field->m_lsb + field->m_bits - 1;
            const int firstColumn = 10 - msb;
            for (int row : {namesRow, namesRow + 1}) {
                // Names the register, field and row in a failure message, since the loop checks
                // many cells.
                const QString where = QStringLiteral("%1 %2 row %3").arg(reg->m_name, field->m_name).arg(row);
                QVERIFY2(table->columnSpan(row, firstColumn) == field->m_bits, qPrintable(where));
                QVERIFY2(table->rowSpan(row, firstColumn) == 1, qPrintable(where));
            }
        }
    }
}

void TestRegisterMapWidget::readAndWriteRegister_data()
{
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<QString>("regName");

    // A selected row of either kind picks register row / 2: rows 4 and 5 both give register 2, and
    // row 23 gives the last register. With no selection (-1), nothing is emitted.
    QTest::newRow("nothing selected") << -1 << "";
    QTest::newRow("third register's values row") << 5 << "INTERRUPT";
    QTest::newRow("third register's names row") << 4 << "INTERRUPT";
    QTest::newRow("first register") << 0 << "PRODUCT_ID";
    QTest::newRow("last register's values row") << 23 << "TIMER2";
}

void TestRegisterMapWidget::readAndWriteRegister()
{
    QFETCH(int, selectedRow);
    QFETCH(QString, regName);

    if (selectedRow >= 0)
        child<QTableView>("tblRegisterMap")->selectRow(selectedRow);
    QSignalSpy reads(m_widget.get(), &RegisterMapWidget::regUserRead);
    QSignalSpy writes(m_widget.get(), &RegisterMapWidget::regUserWrite);

    child<QPushButton>("btnReadRegister")->click();
    // Without a selection the button emits nothing; with one, each click emits once with the
    // register's name.
    QCOMPARE(reads.size(), regName.isEmpty() ? 0 : 1);
    QCOMPARE(writes.size(), 0);
    if (!regName.isEmpty())
        QCOMPARE(reads.at(0).at(0).toString(), regName);

    child<QPushButton>("btnWriteRegister")->click();
    QCOMPARE(writes.size(), regName.isEmpty() ? 0 : 1);
    // The write click must not add a read.
    QCOMPARE(reads.size(), regName.isEmpty() ? 0 : 1);
    if (!regName.isEmpty())
        QCOMPARE(writes.at(0).at(0).toString(), regName);
}

void TestRegisterMapWidget::bulkButtons()
{
    QSignalSpy readAll(m_widget.get(), &RegisterMapWidget::regUserReadAll);
    QSignalSpy writeAll(m_widget.get(), &RegisterMapWidget::regUserWriteAll);
    QSignalSpy reads(m_widget.get(), &RegisterMapWidget::regUserRead);

    // The bulk buttons emit their own signals even with no row selected, and never the
    // per-register read.
    child<QPushButton>("btnReadAllRegisters")->click();
    QCOMPARE(readAll.size(), 1);
    QCOMPARE(writeAll.size(), 0);
    child<QPushButton>("btnWriteAllRegisters")->click();
    QCOMPARE(readAll.size(), 1);
    QCOMPARE(writeAll.size(), 1);
    QCOMPARE(reads.size(), 0);
}

void TestRegisterMapWidget::addressBoxEnter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("address");

    // The text is read as hexadecimal, with or without 0x: 52 and 0x52 both give 0x52 = 82, FF
    // gives 255, and 10000 gives 0x10000 = 65536. Text that does not parse still becomes an item
    // but announces nothing.
    QTest::newRow("52") << "52" << QVariant(82);
    QTest::newRow("0x52") << "0x52" << QVariant(82);
    QTest::newRow("zz: an item, no address") << "zz" << QVariant();
    QTest::newRow("10000: no range check") << "10000" << QVariant(65536);
    QTest::newRow("FF") << "FF" << QVariant(255);
}

void TestRegisterMapWidget::addressBoxEnter()
{
    QFETCH(QString, text);
    QFETCH(QVariant, address);

    auto *box = child<QComboBox>("cboI2CAddresses");
    // Puts one item, 0x50, in the box, so the typed text lands at index 1.
    m_widget->setCurrentAddress(QStringLiteral("0x50"));
    QSignalSpy spy(m_widget.get(), &RegisterMapWidget::regAddrChanged);

    typeAddress(text);
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(1), text);
    QCOMPARE(box->currentIndex(), 1);
    if (address.isValid()) {
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), address.toInt());
    } else {
        QCOMPARE(spy.size(), 0);
    }

    // Choosing the first item again announces it.
    spy.clear();
    // Going back to item 0 announces 0x50 = 80, even after a typed item that announced nothing.
    box->setCurrentIndex(0);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 0x50);
}

void TestRegisterMapWidget::setCurrentAddress()
{
    auto *box = child<QComboBox>("cboI2CAddresses");
    QSignalSpy spy(m_widget.get(), &RegisterMapWidget::regAddrChanged);

    // The first address is added, made current and announced as 80.
    m_widget->setCurrentAddress(QStringLiteral("0x50"));
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(box->currentText(), QStringLiteral("0x50"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 80);

    // An address already in the box adds no item and announces nothing.
    m_widget->setCurrentAddress(QStringLiteral("0x50"));
    QCOMPARE(box->count(), 1);
    QCOMPARE(spy.size(), 1);

    // Appended and shown, but the current item stays: nothing announced.
    m_widget->setCurrentAddress(QStringLiteral("0x52"));
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(1), QStringLiteral("0x52"));
    QCOMPARE(box->currentText(), QStringLiteral("0x52"));
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(spy.size(), 1);

    // Text typed without Enter gives way to the next call.
    box->lineEdit()->setText(QStringLiteral("3"));
    m_widget->setCurrentAddress(QStringLiteral("0x50"));
    QCOMPARE(box->currentText(), QStringLiteral("0x50"));
    // The typed 3 never became an item, and showing 0x50 again announces nothing.
    QCOMPARE(box->count(), 2);
    QCOMPARE(spy.size(), 1);
}

void TestRegisterMapWidget::pollBoxes()
{
    auto *regBox = child<QCheckBox>("cbPollReg");
    auto *devBox = child<QCheckBox>("cbPollDevice");
    QSignalSpy regSpy(m_widget.get(), &RegisterMapWidget::pollRegister);
    QSignalSpy devSpy(m_widget.get(), &RegisterMapWidget::pollDevice);

    // Each click emits pollRegister with the new checked state: true first, then false.
    regBox->click();
    regBox->click();
    QCOMPARE(regSpy.size(), 2);
    QCOMPARE(regSpy.at(0).at(0).toBool(), true);
    QCOMPARE(regSpy.at(1).at(0).toBool(), false);

    // setRegPoll emits only when it changes the state. The first call checks the box and emits;
    // the second finds it already checked and emits nothing.
    m_widget->setRegPoll(true);
    QCOMPARE(regSpy.size(), 3);
    m_widget->setRegPoll(true);
    QCOMPARE(regSpy.size(), 3);
    QVERIFY(regBox->isChecked());

    devBox->click();
    QCOMPARE(devSpy.size(), 1);
    QCOMPARE(devSpy.at(0).at(0).toBool(), true);
    // setDevicePoll emits pollDevice with the new state and leaves pollRegister untouched.
    m_widget->setDevicePoll(false);
    QCOMPARE(devSpy.size(), 2);
    QCOMPARE(devSpy.at(1).at(0).toBool(), false);
    QCOMPARE(regSpy.size(), 3);
}

void TestRegisterMapWidget::disabledPollBoxStillFollowsTheSlot()
{
    auto *devBox = child<QCheckBox>("cbPollDevice");
    QSignalSpy devSpy(m_widget.get(), &RegisterMapWidget::pollDevice);

    // Disabling a box stops the user but not the slots: setDevicePoll still checks it and emits.
    m_widget->cbDevPollEnabled(false);
    m_widget->cbRegPollEnabled(false);
    QVERIFY(!devBox->isEnabled());
    QVERIFY(!child<QCheckBox>("cbPollReg")->isEnabled());
    m_widget->setDevicePoll(true);
    QVERIFY(devBox->isChecked());
    QCOMPARE(devSpy.size(), 1);
    QCOMPARE(devSpy.at(0).at(0).toBool(), true);
}

// Every cell the current index enters opens an editor, which the view commits
// when the index moves on: walking the table is no edit.
void TestRegisterMapWidget::passingThroughCellsMarksNothing()
{
    // The widget is shown and the table focused, so that cell changes and key presses act as they
    // would for a user.
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    auto *table = child<QTableView>("tblRegisterMap");
    table->setFocus();

    // Into THRESHOLD1's hexadecimal cell, nothing typed, then another row.
    const int threshold1 = 2 * m_slave->m_registers.indexOf(m_slave->registerByName(QStringLiteral("THRESHOLD1")));
    table->setCurrentIndex(table->model()->index(threshold1, 2));
    // Entering the cell opened a line edit at once, with no key pressed.
    QVERIFY(table->findChild<QLineEdit *>());
    // Moving to row 0 commits that untouched editor.
    table->setCurrentIndex(table->model()->index(0, 2));

    // Down the hexadecimal column and along a values row with the arrow keys.
    for (int i = 0; i < 2 * m_slave->m_registers.size(); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : table, Qt::Key_Down);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : table, Qt::Key_Right);

    // No committed editor changed a value, so no register may be marked as modified.
    for (const I2CRegister *reg : qAsConst(m_slave->m_registers))
        QVERIFY2(!reg->m_modified, qPrintable(reg->m_name));
}

void TestRegisterMapWidget::emptyRegisterList()
{
    // A widget over an empty list must still build, with no rows and no columns.
    QList<I2CRegister *> empty;
    RegisterMapWidget widget(&empty, nullptr);
    auto *table = widget.findChild<QTableView *>(QStringLiteral("tblRegisterMap"));
    QVERIFY(table);
    QCOMPARE(table->model()->rowCount(), 0);
    QCOMPARE(table->model()->columnCount(), 0);

    QSignalSpy reads(&widget, &RegisterMapWidget::regUserRead);
    QSignalSpy readAll(&widget, &RegisterMapWidget::regUserReadAll);
    // With no rows nothing can be selected, so the per-register read emits nothing, while Read All
    // still emits once.
    widget.findChild<QPushButton *>(QStringLiteral("btnReadRegister"))->click();
    widget.findChild<QPushButton *>(QStringLiteral("btnReadAllRegisters"))->click();
    QCOMPARE(reads.size(), 0);
    QCOMPARE(readAll.size(), 1);
}

QTEST_MAIN(TestRegisterMapWidget)
#include "tst_registermapwidget.moc"
