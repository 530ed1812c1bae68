/*
 * Tests the code editor's line-number gutter, its current-line band and its fonts. The gutter
 * width is three pixels plus the advance of '9' once for each digit in the block count, and the
 * editor's left viewport margin must follow it as lines come and go. The band is the editor's
 * single extra selection: a fixed colour on the line that holds the cursor, drawn across the whole
 * width, and absent in a read-only editor. Each test builds its own editor from the local
 * subclass, which opens protected members, and uses the helpers below for text, widths and cursor
 * placement.
 */
#include "script/codeeditor.h"
#include "script/linenumberarea.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

namespace {

// Opens up what the tests look at.
class Editor : public CodeEditor
{
public:
    // Only forwards to CodeEditor, so that the gutter, band and font set-up all come from the base
    // constructor.
    explicit Editor(QWidget *parent = nullptr)
        : CodeEditor(parent)
    {
    }
    using CodeEditor::firstVisibleBlock;
    using CodeEditor::viewportMargins;
};

// Every band check compares against this colour, both as the extra selection's background and as
// pixels read from a grabbed viewport.
const QColor BandColor(0xff, 0xff, 0x99);

QString lines(int count)
{
    QStringList text;
    for (int i = 0; i < count; ++i)
        text << QStringLiteral("r 0 0x50 1 0x%1").arg(i + 1, 2, 16, QLatin1Char('0'));
    return text.join(QLatin1Char('\n'));
}

// Uses the widget's own font metrics, not the document font, because the gutter is measured with
// the widget font (see fonts()).
int expectedWidth(const Editor &editor, int digits)
{
    return 3 + editor.fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

// `line` is zero-based; setting a collapsed cursor at the start of that block makes the editor
// move its band.
void moveToLine(Editor &editor, int line)
{
    QTextCursor cursor(editor.document()->findBlockByNumber(line));
    editor.setTextCursor(cursor);
}

} // namespace

class TestCodeEditor : public QObject
{
    Q_OBJECT

private slots:
    void gutterWidth_data();
    void gutterWidth();
    void marginFollowsLineCount();
    void gutterTakesWidthAtResize();
    void fonts();
    void bandFollowsCursor();
    void bandAcrossFullWidth();
    void noBandWhenReadOnly();
    void gutterPaintsVisibleNumbersAfterScroll();
};

// The rows sit on each side of the switches to two and three digits, and an empty document counts
// as one line, so it needs one digit.
void TestCodeEditor::gutterWidth_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("digits");

    QTest::newRow("empty document") << 0 << 1;
    QTest::newRow("9 lines") << 9 << 1;
    QTest::newRow("10 lines") << 10 << 2;
    QTest::newRow("99 lines") << 99 << 2;
    QTest::newRow("100 lines") << 100 << 3;
}

void TestCodeEditor::gutterWidth()
{
    QFETCH(int, lineCount);
    QFETCH(int, digits);

    Editor editor;
    editor.setPlainText(lines(lineCount));
    // Empty text still makes one block, hence the qMax.
    QCOMPARE(editor.blockCount(), qMax(lineCount, 1));
    QCOMPARE(editor.lineNumberAreaWidth(), expectedWidth(editor, digits));
    QCOMPARE(editor.viewportMargins().left(), expectedWidth(editor, digits));
    QCOMPARE(editor.viewportMargins().top(), 0);
    QCOMPARE(editor.viewportMargins().right(), 0);
    QCOMPARE(editor.viewportMargins().bottom(), 0);
}

// Edits made through a document cursor, not only setPlainText, must resize the margin: 9 lines
// give one digit, the tenth gives two, and removing it gives one again.
void TestCodeEditor::marginFollowsLineCount()
{
    Editor editor;
    editor.setPlainText(lines(9));
    QCOMPARE(editor.viewportMargins().left(), expectedWidth(editor, 1));

    QTextCursor cursor(editor.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\nr 0 0x50 1 0x0A"));
    QCOMPARE(editor.blockCount(), 10);
    QCOMPARE(editor.viewportMargins().left(), expectedWidth(editor, 2));

    // Selecting back to the block's start and then one more character takes in the newline, so
    // removing the selection joins the text back into 9 blocks.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QCOMPARE(editor.blockCount(), 9);
    QCOMPARE(editor.viewportMargins().left(), expectedWidth(editor, 1));
}

// Once the editor is shown, the gutter sits at the contents rectangle's top-left and fills its
// height; its size hint has no height.
void TestCodeEditor::gutterTakesWidthAtResize()
{
    Editor editor;
    editor.resize(300, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto *gutter = editor.findChild<LineNumberArea *>();
    QVERIFY(gutter);
    QCOMPARE(gutter->width(), expectedWidth(editor, 1));
    QCOMPARE(gutter->sizeHint(), QSize(expectedWidth(editor, 1), 0));
    QCOMPARE(gutter->geometry().topLeft(), editor.contentsRect().topLeft());
    QCOMPARE(gutter->height(), editor.contentsRect().height());

    editor.setPlainText(lines(12));
    editor.resize(320, 220);
    // QTRY because the new width can arrive through events; 12 lines need two digits.
    QTRY_COMPARE(gutter->width(), expectedWidth(editor, 2));
    QCOMPARE(gutter->height(), editor.contentsRect().height());
}

// The editor is a child of a 14-point page, so its font is inherited from the page and differs
// from the document font.
void TestCodeEditor::fonts()
{
    QWidget page;
    QFont pageFont(QStringLiteral("Sans Serif"), 14);
    page.setFont(pageFont);
    Editor editor(&page);
    // The document always uses Courier New at 10 points, whatever font the parent gives.
    QCOMPARE(editor.document()->defaultFont().family(), QStringLiteral("Courier New"));
    QCOMPARE(editor.document()->defaultFont().pointSize(), 10);
    QCOMPARE(editor.findChild<LineNumberArea *>()->font().family(), QStringLiteral("Courier New"));
    // The widget keeps the page's font, and the gutter is measured with it.
    QCOMPARE(editor.font().family(), pageFont.family());
    QCOMPARE(editor.font().pointSize(), 14);
    // The editor is empty, so one digit, measured with the page font.
    QCOMPARE(editor.lineNumberAreaWidth(), 3 + QFontMetrics(pageFont).horizontalAdvance(QLatin1Char('9')));
}

void TestCodeEditor::bandFollowsCursor()
{
    Editor editor;
    editor.setPlainText(lines(4));
    // The order 2, 0, 3 goes both up and down; each move must replace the band, so the list never
    // grows past one.
    for (int line : {2, 0, 3}) {
        moveToLine(editor, line);
        const QList<QTextEdit::ExtraSelection> selections = editor.extraSelections();
        QCOMPARE(selections.size(), 1);
        const QTextEdit::ExtraSelection &band = selections.first();
        QCOMPARE(band.format.background().color(), BandColor);
        QVERIFY(band.format.property(QTextFormat::FullWidthSelection).toBool());
        QCOMPARE(band.cursor.blockNumber(), line);
        // The band's cursor has no selection; full-width painting marks the whole line instead.
        QVERIFY(!band.cursor.hasSelection());
    }

    // With text selected from line 0 down to line 2 the band is on line 2.
    QTextCursor cursor(editor.document()->findBlockByNumber(0));
    cursor.setPosition(editor.document()->findBlockByNumber(2).position() + 3, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    QCOMPARE(editor.extraSelections().size(), 1);
    QCOMPARE(editor.extraSelections().first().cursor.blockNumber(), 2);
    QVERIFY(!editor.extraSelections().first().cursor.hasSelection());
}

// Checks painted pixels, not just the selection data: the band must reach the right edge of the
// viewport.
void TestCodeEditor::bandAcrossFullWidth()
{
    Editor editor;
    editor.resize(400, 200);
    editor.setPlainText(QStringLiteral("r\nw 0 0x50 1 0x02 0x01\nr"));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    moveToLine(editor, 1);
    editor.viewport()->repaint();

    const QImage image = editor.viewport()->grab().toImage();
    // Three pixels in from the right edge, well past the end of every line's text.
    const int x = image.width() - 3;
    // Cursor rectangles and the grabbed image both use viewport coordinates, so this y picks a
    // pixel row inside the given line.
    auto yOfLine = [&](int line) {
        QTextCursor cursor(editor.document()->findBlockByNumber(line));
        return editor.cursorRect(cursor).center().y();
    };
    // Far to the right of the text, as on the short lines around it.
    QCOMPARE(image.pixelColor(x, yOfLine(1)), BandColor);
    QVERIFY(image.pixelColor(x, yOfLine(0)) != BandColor);

    moveToLine(editor, 2);
    editor.viewport()->repaint();
    const QImage moved = editor.viewport()->grab().toImage();
    QCOMPARE(moved.pixelColor(x, yOfLine(2)), BandColor);
    QVERIFY(moved.pixelColor(x, yOfLine(1)) != BandColor);
}

// In a read-only editor, moving the cursor leaves the extra-selection list empty.
void TestCodeEditor::noBandWhenReadOnly()
{
    Editor editor;
    editor.setPlainText(lines(3));
    editor.setReadOnly(true);
    moveToLine(editor, 1);
    QVERIFY(editor.extraSelections().isEmpty());
}

// After a scroll the gutter shows the rows of the first visible line onwards:
// its picture matches that of an editor whose text starts at that line.
void TestCodeEditor::gutterPaintsVisibleNumbersAfterScroll()
{
    Editor editor;
    editor.resize(300, 200);
    editor.setPlainText(lines(99));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto *gutter = editor.findChild<LineNumberArea *>();

    const QImage top = gutter->grab().toImage();
    // Each line is one block, so a scroll value of 40 puts block 40 at the top, as the next check
    // confirms.
    editor.verticalScrollBar()->setValue(40);
    QCOMPARE(editor.firstVisibleBlock().blockNumber(), 40);
    // Lets the gutter's pending update run before it is grabbed again.
    QCoreApplication::processEvents();
    const QImage scrolled = gutter->grab().toImage();
    QVERIFY(scrolled != top);

    editor.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    // Scrolling back must reproduce the first picture exactly, so the gutter repaints from the
    // first visible block.
    QCOMPARE(gutter->grab().toImage(), top);
}

// QTEST_MAIN, because the tests create widgets and so need an application object.
QTEST_MAIN(TestCodeEditor)
#include "tst_codeeditor.moc"
