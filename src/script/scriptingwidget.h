#pragma once

#include "script/codeeditor.h"

#include <QWidget>

#include <memory>

namespace Ui {
class FormScriptingWidget;
}
class ScriptExecutor;

// The "Script" page: a line-numbered editor, a console for the results and
// the controls that run the script once, in a loop or one line at a time,
// each run or step on an executor thread of its own.
class ScriptingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ScriptingWidget(QWidget *parent);
    ~ScriptingWidget() override;

    // The executor of the run or step under way, null when idle.
    ScriptExecutor *executor() const { return m_executor; }

public slots:
    void handleExecutionCompleted();

private slots:
    void handleBtnExecuteScript();
    void handleClearConsole();
    void logOutput(QString text);
    void handleBtnStepExecute();

private:
    void startScript();
    void connectExecutor();

    std::unique_ptr<Ui::FormScriptingWidget> m_ui;
    CodeEditor m_codeEditor;
    // Owned; one at a time.
    ScriptExecutor *m_executor = nullptr;
};
