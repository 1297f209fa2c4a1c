#pragma once

#include "log/ansiparser.h"

#include <QByteArrayView>
#include <vector>

// Where the bytes of one stored line fall in cells on screen: a TAB reaches the next multiple of
// eight cells, the bytes of escape sequences take none while colours are shown, every other byte
// takes one. Columns are byte offsets in the line; positions between bytes map to cells and back.
class LineLayout
{
public:
    static constexpr qsizetype kTabWidth = 8;

    enum class Kind : std::uint8_t { Text, Tab, Hidden };
    // Bytes column to column + bytes, from cell on, all of one kind and colour.
    struct Run {
        qsizetype column = 0;
        qsizetype bytes = 0;
        qsizetype cell = 0;
        qsizetype cells = 0;
        Kind kind = Kind::Text;
        AnsiAttrs attrs;
    };

    // The line's bytes, the sequence reader as it stands at its start (its colours, and the
    // sequence a piece of a long line may start inside), and whether sequences are read (else
    // shown).
    LineLayout(QByteArrayView line, const AnsiParser& start, bool colours);

    const std::vector<Run>& runs() const { return runs_; }
    qsizetype width() const { return width_; }
    // The cell the byte at column starts at; the line's length gives its width.
    qsizetype cellOf(qsizetype column) const;
    // The first place at or after cell: before the byte that starts there, or after the one that
    // covers it.
    qsizetype columnFrom(qsizetype cell) const;
    // The byte covering cell (the line's length past its end), and whether cell lies in its
    // right half.
    std::pair<qsizetype, bool> columnAt(qreal cell) const;
    bool isHidden(qsizetype column) const;

    // The width alone, without the runs: for lines that only have TABs to expand.
    static qsizetype tabbedWidth(QByteArrayView line);
    static qsizetype nextTabStop(qsizetype cell) { return (cell / kTabWidth + 1) * kTabWidth; }

private:
    void add(Kind kind, AnsiAttrs attrs, qsizetype column, qsizetype cells);
    // The run holding column, or the last one.
    const Run& runAt(qsizetype column) const;

    std::vector<Run> runs_;
    qsizetype length_ = 0;
    qsizetype width_ = 0;
};
