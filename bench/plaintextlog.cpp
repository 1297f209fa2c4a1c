#include "bench/plaintextlog.h"

#include "log/logtext.h"
#include "window/log/keybytes.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace
{
const QString kLineBreak = QStringLiteral("\r\n");

QFont logFont()
{
    QFont font(QStringLiteral("Courier New"), 8, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}
} // namespace

PlainTextLog::PlainTextLog(QWidget* parent, int scrollbackLines, int maxLineLength)
    : QPlainTextEdit(parent), scrollbackLines_(scrollbackLines),
      dropLines_(std::max(1, scrollbackLines / 10)), maxLineLength_(maxLineLength)
{
    // Both before the first line: trimming a long log afterwards takes seconds, and an undo
    // history would keep every line the cap drops. The document's own limit only backs up
    // dropOldestLines(), which keeps the log below it.
    setMaximumBlockCount(scrollbackLines_ + 2 * dropLines_);
    setUndoRedoEnabled(false);
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(logFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(255, 255, 213));
    colours.setColor(QPalette::Text, QColor(128, 0, 0));
    setPalette(colours);
    end_ = QTextCursor(document());
}

void PlainTextLog::addLine(const QString& line, LineTime /*time*/)
{
    insertLogText(lineText(line, atLineStart_));
    scrollToEnd();
}

void PlainTextLog::appendText(const QByteArray& bytes, LineTime /*time*/)
{
    insertLogText(logTextFromBytes(bytes));
}

void PlainTextLog::endLine()
{
    if (!atLineStart_)
        insertLogText(kLineBreak);
}

void PlainTextLog::scrollToEnd()
{
    if (batching_) {
        scrollPending_ = true;
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void PlainTextLog::clear()
{
    if (batching_)
        end_.endEditBlock();
    QPlainTextEdit::clear();
    atLineStart_ = true;
    viewLineLength_ = 0;
    if (batching_)
        end_.beginEditBlock();
}

void PlainTextLog::beginBatch()
{
    batching_ = true;
    end_.beginEditBlock();
}

void PlainTextLog::endBatch()
{
    end_.endEditBlock();
    batching_ = false;
    dropOldestLines();
    if (scrollPending_) {
        scrollPending_ = false;
        scrollToEnd();
    }
}

void PlainTextLog::insertLogText(QStringView text)
{
    if (text.isEmpty())
        return;
    QString shown;
    shown.reserve(text.size() + text.size() / maxLineLength_ + 1);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar ch = text.at(at);
        if (ch == u'\r' || ch == u'\n') {
            if (text.sliced(at).startsWith(kLineBreak))
                ++at;
            shown += u'\n';
            viewLineLength_ = 0;
            continue;
        }
        // The break goes in only when the full line goes on, so the view never ends with one
        // that the log does not have.
        if (viewLineLength_ == maxLineLength_) {
            shown += u'\n';
            viewLineLength_ = 0;
        }
        shown += ch;
        ++viewLineLength_;
    }
    // end_ stays at the end: nothing else inserts, and removals before it only shift it.
    end_.insertText(shown);
    atLineStart_ = text.endsWith(kLineBreak);
    if (!batching_)
        dropOldestLines();
}

void PlainTextLog::dropOldestLines()
{
    if (blockCount() <= scrollbackLines_ + dropLines_)
        return;
    // A tenth at a time, not a line at a time: every removal can make the document copy all its
    // text, which made a full log up to twelve times slower to append to. The cursor jumps to
    // the first line kept: stepping over lines would lay every one of them out.
    const QTextBlock firstKept = document()->findBlockByNumber(blockCount() - scrollbackLines_);
    QTextCursor oldest(document());
    oldest.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}

void PlainTextLog::keyPressEvent(QKeyEvent* event)
{
    if (event->keyCombination() ==
        QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_C)) {
        copy();
        return;
    }
    const QByteArray bytes = bytesForKey(*event).bytes;
    if (bytes.isEmpty()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    emit bytesTyped(bytes);
}
