/*
 * Drives a ScriptingWidget page against the simulated board through Qt Test. Each test gets a
 * fresh DeviceFixture whose device has opened, a cleared SimBoard log and a standalone page, which
 * cleanup destroys before the fixture. Tests put scripts in the CodeEditor, click buttons found by
 * object name and read the console back as paragraph texts. waitForIdle is the common sync point
 * after any run. The count of reports the board received is compared with the console lines to
 * show that whole passes ran and nothing ran unseen.
 */
#include "script/codeeditor.h"
#include "script/scriptexecutor.h"
#include "script/scriptingwidget.h"

#include "device/transport/hostcomservice.h"
#include "devicefixture.h"
#include "simboard.h"
#include "ui/devicemodel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

namespace {

// Upper bound for every wait on a run, or on console output appearing.
constexpr int RunTimeoutMs = 10000;
// Console line printed for reading one byte of register 0x01 at 0x50, in the form address,
// register in parentheses, value.
const QString ReadLine = QStringLiteral("R 0x50 (0x01) 0x80");

// An empty console has no paragraphs.
QStringList paragraphs(const QTextDocument *document)
{
    QStringList texts;
    // A QTextDocument always holds at least one block, so without this check an empty console
    // would give {""} instead of an empty list.
    if (document->isEmpty())
        return texts;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        texts << block.text();
    return texts;
}

} // namespace

class TestScriptingWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void isTheLastTab();
    void formTakesTheEditor();
    void consoleStartsWithHelp();
    void firstExecuteClearsHelp();
    void loopCountTwo();
    void stopEndsLoopingRunAfterItsPass();
    void clearDuringRun();
    void stepOnInvalidThirdLine();
    void stepOnLastLineWraps();
    void stepDuringRunStartsNothing();
    void closingPageDuringLoopingRun_data();
    void closingPageDuringLoopingRun();

private:
    // Looks the widget up by object name on each call, so the helpers always see the page's
    // current children.
    QPushButton *button(const char *name) const { return m_page->findChild<QPushButton *>(name); }
    QTextBrowser *console() const { return m_page->findChild<QTextBrowser *>("m_textBrowserScriptResults"); }
    CodeEditor *editor() const { return m_page->findChild<CodeEditor *>(); }
    QStringList consoleLines() const { return paragraphs(console()->document()); }
    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Loop checked and a count of 0 mean a continuous run, as the counter's tooltip says; the run
    // starts with the click.
    void startLoop(const QString &script, int count);
    // True once the run is fully over.
    bool waitForIdle() const;

    // Opened afresh in init; its model and service are used directly by isTheLastTab and the
    // closing test.
    std::unique_ptr<DeviceFixture> m_fixture;
    // Destroyed before the fixture, as the window destroys its pages before the device.
    std::unique_ptr<ScriptingWidget> m_page;
};

void TestScriptingWidget::init()
{
    m_fixture = std::make_unique<DeviceFixture>();
    QVERIFY(m_fixture->waitForOpen());
    // Cleared after the open, so writtenReports counts only what this test's scripts send.
    SimBoard::instance().clearLog();
    // No parent, so this page stands apart from the Script tab the model builds for itself.
    m_page = std::make_unique<ScriptingWidget>(nullptr);
    m_page->resize(771, 712);
    m_page->show();
}

void TestScriptingWidget::cleanup()
{
    // Page first, matching the field order comment, so a running executor is gone before the
    // device is.
    m_page.reset();
    m_fixture.reset();
}

void TestScriptingWidget::startLoop(const QString &script, int count)
{
    editor()->setPlainText(script);
    m_page->findChild<QCheckBox *>("m_chkBoxLoop")->setChecked(true);
    m_page->findChild<QSpinBox *>("m_spinBoxLoopCounter")->setValue(count);
    click("m_btnExecuteScript");
}

bool TestScriptingWidget::waitForIdle() const
{
    // Both conditions must hold, so a run whose executor is gone but whose button has not reset
    // yet still counts as busy.
    return QTest::qWaitFor(
        [this] { return !m_page->executor() && button("m_btnExecuteScript")->text() == QLatin1String("Execute"); },
        RunTimeoutMs);
}

void TestScriptingWidget::isTheLastTab()
{
    // Called for its effect before the tabs are read; the returned widget is not used.
    m_fixture->model->statusBarWidget();
    const QList<QWidget *> &tabs = m_fixture->model->tabs();
    QVERIFY(!tabs.isEmpty());
    QVERIFY(qobject_cast<ScriptingWidget *>(tabs.last()));
    QCOMPARE(tabs.last()->objectName(), QStringLiteral("Script"));
    QCOMPARE(tabs.last()->parentWidget(), m_fixture->model);
}

void TestScriptingWidget::formTakesTheEditor()
{
    auto *grid = m_page->findChild<QGridLayout *>("gridLayout");
    QVERIFY(grid);
    // The editor sits where the hidden placeholder widget was laid out, beside the console.
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), editor());
    QCOMPARE(grid->itemAtPosition(0, 1)->widget(), console());
    QVERIFY(!m_page->findChild<QWidget *>("m_qWidgetScriptPlaceHolder")->isVisible());
    QVERIFY(editor()->isVisible());
    QCOMPARE(button("m_btnExecuteScript")->text(), QStringLiteral("Execute"));
    QCOMPARE(button("m_btnStepExecute")->text(), QStringLiteral("Step"));
    QCOMPARE(button("m_btnTextOutClear")->text(), QStringLiteral("Clear"));
    auto *counter = m_page->findChild<QSpinBox *>("m_spinBoxLoopCounter");
    QCOMPARE(counter->minimum(), 0);
    QCOMPARE(counter->maximum(), 99);
    QCOMPARE(counter->toolTip(), QStringLiteral("Keep 0 for continuous run"));
    QVERIFY(!m_page->findChild<QCheckBox *>("m_chkBoxLoop")->isChecked());
}

void TestScriptingWidget::consoleStartsWithHelp()
{
    // The third paragraph starts with a Unicode line separator, which QTextBlock::text keeps, so
    // it is part of the expected text.
    QCOMPARE(consoleLines(),
             (QStringList{"Script Syntax:", "INST Port_Id, I2C_Addr, Num_Bytes, Start_Addr",
                          QChar(QChar::LineSeparator) + QStringLiteral("Example:"),
                          "r 0, 0x42, 1, 0x01 ; Reads from port id = 0, i2c addr = 0x42, 1 byte starting at 0x01",
                          "w 0, 0x42, 1, 0x02, 0xFF ; Writes to port id = 0, i2c addr = 0x42, 1 byte (0xFF) starting at 0x02"}));

    // The headings and the two examples are bold, their comments are not.
    const QTextDocument *document = console()->document();
    auto boldAt = [document](int paragraph, int position) {
        QTextCursor cursor(document->findBlockByNumber(paragraph));
        // charFormat reports the character before the cursor, hence +1, to test the character at
        // the given offset.
        cursor.setPosition(cursor.block().position() + position + 1);
        return cursor.charFormat().fontWeight() > QFont::Normal;
    };
    QVERIFY(boldAt(0, 0));
    QVERIFY(!boldAt(1, 0));
    // Offset 1 skips the leading line separator and lands on the "E" of "Example:".
    QVERIFY(boldAt(2, 1));
    QVERIFY(boldAt(3, 0));
    // Offset 20 is the space after the semicolon on the read example; 26 is the same spot on the
    // write example.
    QVERIFY(!boldAt(3, 20));
    QVERIFY(boldAt(4, 0));
    QVERIFY(!boldAt(4, 26));
}

void TestScriptingWidget::firstExecuteClearsHelp()
{
    // Moves the chip to 0x42 so the script's address is the one that answers.
    SimBoard::instance().setChipAddress(0x42);
    editor()->setPlainText(QStringLiteral("r 0, 0x42, 1, 0x01\nw 0, 0x42, 1, 0x02, 0xFF"));
    click("m_btnExecuteScript");
    // The button reads Stop at once after the click, while the run is still under way.
    QCOMPARE(button("m_btnExecuteScript")->text(), QStringLiteral("Stop"));
    QVERIFY(waitForIdle());
    // The run's first output replaces the help text rather than being appended to it.
    QCOMPARE(consoleLines(), (QStringList{"R 0x42 (0x01) 0x80", "W 0x42 (0x02) 0xFF"}));
}

void TestScriptingWidget::loopCountTwo()
{
    // Count 2 gives two passes of the one-line script, hence two identical lines.
    startLoop(QStringLiteral("r 0 0x50 1 0x01"), 2);
    QVERIFY(waitForIdle());
    QCOMPARE(consoleLines(), (QStringList{ReadLine, ReadLine}));
}

void TestScriptingWidget::stopEndsLoopingRunAfterItsPass()
{
    // Count 0 makes the run continuous; the wait for two lines guarantees one whole pass before
    // Stop is clicked.
    startLoop(QStringLiteral("r 0 0x50 1 0x01\nr 0 0x50 1 0x08"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(consoleLines().size() >= 2, RunTimeoutMs);
    click("m_btnExecuteScript");
    // The pass or pause under way ends first.
    QCOMPARE(button("m_btnExecuteScript")->text(), QStringLiteral("Stop"));
    QVERIFY(m_page->executor());
    QVERIFY(waitForIdle());

    const QStringList output = consoleLines();
    // An even count in matching pairs shows that the run never stopped in the middle of a pass.
    QCOMPARE(output.size() % 2, 0);
    for (int i = 0; i < output.size(); i += 2)
        QCOMPARE(output.mid(i, 2), (QStringList{ReadLine, "R 0x50 (0x08) 0xBB"}));
    // One report per printed line, so nothing was sent after the last line shown.
    QCOMPARE(SimBoard::instance().writtenReports().size(), output.size());
}

void TestScriptingWidget::clearDuringRun()
{
    // Three passes; Clear comes right after the first line, so only the last two passes remain on
    // the console.
    startLoop(QStringLiteral("r 0 0x50 1 0x01"), 3);
    QTRY_VERIFY_WITH_TIMEOUT(consoleLines().size() == 1, RunTimeoutMs);
    click("m_btnTextOutClear");
    QCOMPARE(console()->toPlainText(), QString());
    QVERIFY(waitForIdle());
    QCOMPARE(consoleLines(), (QStringList{ReadLine, ReadLine}));
}

void TestScriptingWidget::stepOnInvalidThirdLine()
{
    // The third line lacks the count and the register, so it is invalid; the cursor is set on it,
    // block 2.
    editor()->setPlainText(QStringLiteral("r 0 0x50 1 0x01\nr 0 0x50 1 0x02\nr 0 0x50\nr 0 0x50 1 0x04"));
    editor()->setTextCursor(QTextCursor(editor()->document()->findBlockByNumber(2)));
    const QStringList help = consoleLines();

    click("m_btnStepExecute");
    // The cursor moves to the start of the next line as soon as the step is clicked, before the
    // step finishes.
    QCOMPARE(editor()->textCursor().blockNumber(), 3);
    QCOMPARE(editor()->textCursor().positionInBlock(), 0);
    QVERIFY(waitForIdle());
    // A step keeps the console and numbers its one line 1.
    QCOMPARE(consoleLines(), help + QStringList{"Error Line 1"});
    // The invalid line sends nothing to the board.
    QVERIFY(SimBoard::instance().writtenReports().isEmpty());

    click("m_btnStepExecute");
    QVERIFY(waitForIdle());
    // The second step runs the line the cursor moved to, block 3, register 0x04.
    QCOMPARE(consoleLines().last(), QStringLiteral("R 0x50 (0x04) 0x00"));
}

void TestScriptingWidget::stepOnLastLineWraps()
{
    editor()->setPlainText(QStringLiteral("r 0 0x50 1 0x08\nr 0 0x50 1 0x01"));
    QTextCursor cursor(editor()->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor()->setTextCursor(cursor);

    // With the cursor on the last line, the step runs it and wraps the cursor to the start of the
    // document.
    click("m_btnStepExecute");
    QCOMPARE(editor()->textCursor().position(), 0);
    QVERIFY(waitForIdle());
    QCOMPARE(consoleLines().last(), ReadLine);

    click("m_btnStepExecute");
    // The step from the top runs block 0 (register 0x08, read as 0xBB) and moves the cursor to
    // block 1.
    QCOMPARE(editor()->textCursor().blockNumber(), 1);
    QVERIFY(waitForIdle());
    QCOMPARE(consoleLines().last(), QStringLiteral("R 0x50 (0x08) 0xBB"));
}

void TestScriptingWidget::stepDuringRunStartsNothing()
{
    startLoop(QStringLiteral("r 0 0x50 1 0x01"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(consoleLines().size() >= 1, RunTimeoutMs);
    ScriptExecutor *run = m_page->executor();
    QVERIFY(run);
    const int cursorPosition = editor()->textCursor().position();

    // Step while a run is going must leave the executor and the cursor as they were.
    click("m_btnStepExecute");
    QCOMPARE(m_page->executor(), run);
    QCOMPARE(editor()->textCursor().position(), cursorPosition);

    click("m_btnExecuteScript");
    QVERIFY(waitForIdle());
    // Only the run's lines: the step ran nothing.
    QCOMPARE(consoleLines().count(ReadLine), consoleLines().size());
    QCOMPARE(SimBoard::instance().writtenReports().size(), consoleLines().size());
}

void TestScriptingWidget::closingPageDuringLoopingRun_data()
{
    QTest::addColumn<int>("latencyUs");
    QTest::addColumn<int>("lineCount");

    // With no latency a pass is over at once and the close meets the pause;
    // with 20 ms per report it meets a pass of ten lines under way.
    QTest::newRow("during the pause") << 0 << 1;
    // 20000 µs is 20 ms per report, so a ten-line pass takes about 200 ms and the close lands
    // inside it.
    QTest::newRow("during a pass") << 20000 << 10;
}

// Closing the window during a looping run: the page lets the pass end, waits
// for the thread and deletes the executor, before the device goes.
void TestScriptingWidget::closingPageDuringLoopingRun()
{
    QFETCH(int, latencyUs);
    QFETCH(int, lineCount);

    SimBoard::instance().setLatency(std::chrono::microseconds(latencyUs));
    QStringList script;
    for (int i = 0; i < lineCount; ++i)
        script << QStringLiteral("r 0 0x50 1 0x01");
    startLoop(script.join(QLatin1Char('\n')), 0);
    QTRY_VERIFY_WITH_TIMEOUT(consoleLines().size() >= 1, RunTimeoutMs);

    // QPointer turns null when the executor is deleted, which shows whether the page's destructor
    // deleted it.
    QPointer<ScriptExecutor> executor = m_page->executor();
    QVERIFY(executor);
    m_page.reset();
    QVERIFY(executor.isNull());

    // Whole passes only, and the lock is free for the device's own shutdown.
    const int reports = SimBoard::instance().writtenReports().size();
    QVERIFY(reports >= lineCount);
    // A multiple of lineCount means only whole passes reached the board.
    QCOMPARE(reports % lineCount, 0);
    // tryLock succeeding shows the run left the service's lock free.
    QVERIFY(m_fixture->service->tryLock());
    m_fixture->service->unlock();
    // Delivers any queued events before the fixture goes, so a late report from the run would
    // appear in the final count.
    QCoreApplication::processEvents();
    m_fixture.reset();
    QCOMPARE(SimBoard::instance().writtenReports().size(), reports);
}

QTEST_MAIN(TestScriptingWidget)
#include "tst_scriptingwidget.moc"
