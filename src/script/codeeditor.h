#pragma once

#include <QPlainTextEdit>

class LineNumberArea;
class QPaintEvent;
class QResizeEvent;

// The script editor: a plain-text edit with a line-number gutter at its left
// edge and a light-yellow band across the line that holds the cursor.
class CodeEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CodeEditor(QWidget *parent);

    // 3 px plus the digits of the line count times the advance of "9".
    int lineNumberAreaWidth() const;
    void lineNumberAreaPaintEvent(QPaintEvent *event);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void updateLineNumberAreaWidth(int newBlockCount);
    void highlightCurrentLine();
    void updateLineNumberArea(const QRect &rect, int dy);
    // Puts "Courier New" 10 pt on the document and the gutter; the widget
    // keeps the font it inherits.
    void setFont();

private:
    LineNumberArea *m_lineNumberArea = nullptr;
};
