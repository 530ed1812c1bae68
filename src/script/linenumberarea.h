#pragma once

#include <QWidget>

class CodeEditor;
class QPaintEvent;

// The line-number gutter of a CodeEditor; the editor paints it.
class LineNumberArea : public QWidget
{
    Q_OBJECT

public:
    explicit LineNumberArea(CodeEditor *editor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CodeEditor *m_codeEditor = nullptr;
};
