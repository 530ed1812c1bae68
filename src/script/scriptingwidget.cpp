#include "script/scriptingwidget.h"

#include "script/scriptexecutor.h"
#include "ui_scriptingwidget.h"

#include <QTextBlock>
#include <QTextCursor>

ScriptingWidget::ScriptingWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::FormScriptingWidget>())
    , m_codeEditor(this)
{
    m_ui->setupUi(this);
    // The editor takes the placeholder's cell; the placeholder stays a hidden child.
    delete m_ui->gridLayout->replaceWidget(m_ui->m_qWidgetScriptPlaceHolder, &m_codeEditor,
                                           Qt::FindChildrenRecursively);
    m_ui->m_qWidgetScriptPlaceHolder->hide();

    connect(m_ui->m_btnExecuteScript, &QPushButton::released, this, &ScriptingWidget::handleBtnExecuteScript);
    connect(m_ui->m_btnTextOutClear, &QPushButton::released, this, &ScriptingWidget::handleClearConsole);
    connect(m_ui->m_btnStepExecute, &QPushButton::released, this, &ScriptingWidget::handleBtnStepExecute);
}

ScriptingWidget::~ScriptingWidget()
{
    // The window may close during a looping run. End it here, after its pass,
    // so that the executor never outlives the transport, which the device
    // model deletes after the pages; the pause is not waited out.
    if (!m_executor)
        return;
    m_executor->cancel();
    m_executor->wait();
    delete m_executor;
    m_executor = nullptr;
}

void ScriptingWidget::handleExecutionCompleted()
{
    m_ui->m_btnExecuteScript->setText(tr("Execute"));
    if (!m_executor)
        return;
    m_executor->quit();
    m_executor->wait();
    delete m_executor;
    m_executor = nullptr;
}

void ScriptingWidget::handleBtnExecuteScript()
{
    if (m_ui->m_btnExecuteScript->text() == tr("Stop")) {
        // The run ends after its current pass or pause.
        if (m_executor)
            m_executor->setLoop(false);
        return;
    }
    if (m_executor)
        return;
    m_ui->m_textBrowserScriptResults->clear();
    m_ui->m_btnExecuteScript->setText(tr("Stop"));
    startScript();
}

void ScriptingWidget::handleClearConsole()
{
    m_ui->m_textBrowserScriptResults->clear();
}

void ScriptingWidget::logOutput(QString text)
{
    m_ui->m_textBrowserScriptResults->append(text);
}

void ScriptingWidget::handleBtnStepExecute()
{
    if (m_executor)
        return;
    QTextCursor cursor = m_codeEditor.textCursor();
    const QTextBlock block = cursor.block();

    m_executor = new ScriptExecutor(block.text(), 0);
    // This thread waits for the step below and may not release the lock
    // meanwhile, so the step never waits for it.
    m_executor->setLockWait(0);
    connectExecutor();
    m_executor->start(QThread::InheritPriority);

    // The next step runs the next line, or the first one after the last.
    if (!cursor.movePosition(QTextCursor::NextBlock))
        cursor.movePosition(QTextCursor::Start);
    m_codeEditor.setTextCursor(cursor);

    // The output and the completion arrive queued, once back in the event loop.
    m_executor->wait();
}

void ScriptingWidget::startScript()
{
    const QString script = m_codeEditor.toPlainText();
    if (m_ui->m_chkBoxLoop->isChecked()) {
        m_executor = new ScriptExecutor(script, m_ui->m_spinBoxLoopCounter->value());
        m_executor->setLoop(true);
    } else {
        m_executor = new ScriptExecutor(script, 0);
    }
    connectExecutor();
    m_executor->start(QThread::NormalPriority);
}

void ScriptingWidget::connectExecutor()
{
    connect(m_executor, &ScriptExecutor::completed, this, &ScriptingWidget::handleExecutionCompleted,
            Qt::QueuedConnection);
    connect(m_executor, &ScriptExecutor::outputMessage, this, &ScriptingWidget::logOutput,
            Qt::QueuedConnection);
}
