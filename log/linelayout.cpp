/*
 * Splits a line into runs of bytes that share a kind and colour, then answers position queries
 * from those runs. The constructor builds them left to right through add, with width_ as the cell
 * where the next run starts. Byte-to-cell queries find their run by binary search; cell-to-byte
 * queries scan from the front.
 */
#include "log/linelayout.h"

#include <algorithm>
#include <cmath>

LineLayout::LineLayout(QByteArrayView line, const AnsiParser& start, bool colours)
    : length_(line.size())
{
    // Most lines have neither TAB nor sequence: one run, with no look at each byte.
    const bool sequences =
        colours && (start.inSequence() || line.contains(char(AnsiParser::kEscape)));
    if (!line.contains('\t') && !sequences) {
        if (!line.isEmpty())
            runs_.push_back({0, line.size(), 0, line.size(), Kind::Text,
                             colours ? start.attrs() : AnsiAttrs()});
        width_ = line.size();
        return;
    }
    AnsiParser parser = colours ? start : AnsiParser();
    for (qsizetype column = 0; column < line.size(); ++column) {
        const unsigned char byte = static_cast<unsigned char>(line[column]);
        // With colours off the parser is never fed, so the bytes of a sequence count as text of
        // one cell each.
        const bool shown = !colours || parser.feed(byte);
        if (!shown)
            add(Kind::Hidden, parser.attrs(), column, 0);
        else if (byte == '\t')
            add(Kind::Tab, parser.attrs(), column, nextTabStop(width_) - width_);
        else
            add(Kind::Text, parser.attrs(), column, 1);
    }
}

void LineLayout::add(Kind kind, AnsiAttrs attrs, qsizetype column, qsizetype cells)
{
    // Text of one colour is one run; every TAB is a run of its own.
    if (!runs_.empty() && kind != Kind::Tab && runs_.back().kind == kind &&
        (kind == Kind::Hidden || runs_.back().attrs == attrs)) {
        // A Hidden run keeps the attrs of its first byte, even if later bytes of it change the
        // colours.
        runs_.back().bytes += 1;
        runs_.back().cells += cells;
    } else {
        runs_.push_back({column, 1, width_, cells, kind, attrs});
    }
    width_ += cells;
}

const LineLayout::Run& LineLayout::runAt(qsizetype column) const
{
    // The search finds the first run that starts past column, so the one before it is wanted. This
    // needs a non-empty runs_ and a column of at least 0, where the first run starts.
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), column,
                         [](qsizetype at, const Run& run) { return at < run.column; });
    return *(after - 1);
}

qsizetype LineLayout::cellOf(qsizetype column) const
{
    if (column >= length_ || runs_.empty())
        return width_;
    const Run& run = runAt(std::max<qsizetype>(column, 0));
    return run.kind == Kind::Text ? run.cell + (column - run.column) : run.cell;
}

bool LineLayout::isHidden(qsizetype column) const
{
    return column >= 0 && column < length_ && runAt(column).kind == Kind::Hidden;
}

qsizetype LineLayout::columnFrom(qsizetype cell) const
{
    const auto run = std::find_if(runs_.begin(), runs_.end(), [cell](const Run& r) {
        return r.cells > 0 && r.cell + r.cells > cell;
    });
    if (run == runs_.end())
        return length_;
    // With "a", TAB, "b" the TAB covers cells 1 to 7: cell 1 gives column 1, cells 2 to 7 give
    // column 2.
    if (run->kind == Kind::Tab)
        return run->cell >= cell ? run->column : run->column + 1;
    return run->column + std::max<qsizetype>(cell - run->cell, 0);
}

std::pair<qsizetype, bool> LineLayout::columnAt(qreal cell) const
{
    const qsizetype whole = qsizetype(std::floor(cell));
    const auto run = std::find_if(runs_.begin(), runs_.end(), [whole](const Run& r) {
        return r.cells > 0 && r.cell + r.cells > whole;
    });
    if (run == runs_.end())
        return {length_, false};
    // A TAB over cells 1 to 7 has its right half from 4.5 on.
    if (run->kind == Kind::Tab)
        return {run->column, cell - run->cell >= run->cells / 2.0};
    const qsizetype column = run->column + std::max<qsizetype>(whole - run->cell, 0);
    return {column, cell - qreal(whole) >= 0.5};
}

// Bytes of escape sequences count as one cell each here, so this equals width() only where none
// are hidden.
qsizetype LineLayout::tabbedWidth(QByteArrayView line)
{
    qsizetype width = 0;
    for (const char byte : line)
        width = byte == '\t' ? nextTabStop(width) : width + 1;
    return width;
}
