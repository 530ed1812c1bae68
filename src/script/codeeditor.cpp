/*
 * Gives the editor a line-number gutter and a current-line highlight. Signals from QPlainTextEdit
 * keep the gutter's width in step with the block count, scroll or repaint it with the text, and
 * move the highlight with the cursor. The gutter widget paints through lineNumberAreaPaintEvent
 * here. resizeEvent lays the gutter over the left viewport margin that setViewportMargins
 * reserves.
 */
#include "script/codeeditor.h"

#include "script/linenumberarea.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QTextBlock>

namespace {

constexpr int FontPointSize = 10;
constexpr int GutterPadding = 3;
const QColor GutterColor(0xc0, 0xc0, 0xc0);

} // namespace

CodeEditor::CodeEditor(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_lineNumberArea(new LineNumberArea(this))
{
    connect(this, &CodeEditor::blockCountChanged, this, &CodeEditor::updateLineNumberAreaWidth);
    connect(this, &CodeEditor::updateRequest, this, &CodeEditor::updateLineNumberArea);
    connect(this, &CodeEditor::cursorPositionChanged, this, &CodeEditor::highlightCurrentLine);

    setFont();
    // Reserves the margin and draws the first band now rather than waiting for the first signal.
    updateLineNumberAreaWidth(0);
    highlightCurrentLine();
}

int CodeEditor::lineNumberAreaWidth() const
{
    int digits = 1;
    // Counts the decimal digits of the line count, at least one: 1234 lines give 4 and an empty
    // document gives 1.
    for (int n = qMax(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    // With 4 digits and a 7 px advance for "9", the width is 3 + 28 = 31 px.
    return GutterPadding + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CodeEditor::lineNumberAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(m_lineNumberArea);
    painter.fillRect(event->rect(), GutterColor);

    // Only the visible blocks: from the first one down to the bottom of the
    // area to repaint.
    QTextBlock block = firstVisibleBlock();
    int blockNumber = block.blockNumber();
    // The block's top in viewport coordinates, which match the gutter's because the gutter lies
    // level with the viewport.
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());
    const int rowHeight = fontMetrics().height();

    // Stops at the end of the document or at the first block that starts below the area to
    // repaint.
    while (block.isValid() && top <= event->rect().bottom()) {
        // Hidden blocks and blocks wholly above the area still advance the number but draw
        // nothing.
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.setPen(Qt::black);
            painter.drawText(0, top, m_lineNumberArea->width(), rowHeight, Qt::AlignRight,
                             QString::number(blockNumber + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++blockNumber;
    }
}

void CodeEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    // The gutter spans the whole contents height at the left, inside the margin that
    // updateLineNumberAreaWidth reserves.
    m_lineNumberArea->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void CodeEditor::updateLineNumberAreaWidth(int)
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void CodeEditor::highlightCurrentLine()
{
    QList<QTextEdit::ExtraSelection> selections;
    // A read-only editor gets an empty list, which removes any band.
    if (!isReadOnly()) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(QColor(Qt::yellow).lighter(160));
        // The band spans the full line width, and clearing the copy's selection keeps it to the
        // cursor's line even while text is selected.
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = textCursor();
        selection.cursor.clearSelection();
        selections.append(selection);
    }
    setExtraSelections(selections);
}

void CodeEditor::updateLineNumberArea(const QRect &rect, int dy)
{
    // Scrolls move the gutter's pixels; other updates repaint only their strip.
    if (dy)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());

    // An update that covers the whole viewport also rechecks the gutter width.
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void CodeEditor::setFont()
{
    QFont font = document()->defaultFont();
    font.setPointSize(FontPointSize);
    font.setFamily(QStringLiteral("Courier New"));
    document()->setDefaultFont(font);
    m_lineNumberArea->setFont(font);
}
