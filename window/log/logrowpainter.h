#pragma once

#include "log/linelayout.h"
#include "window/common/loglook.h"

#include <QByteArrayView>
#include <utility>
#include <vector>

class QPainter;

// What is marked on one log line, from column to column of that line.
struct LineMarks {
    qsizetype selectedFrom = 0;
    qsizetype selectedTo = 0;
    std::vector<std::pair<qsizetype, qsizetype>> matches;
    qsizetype currentMatch = -1; // the column the current match starts at
};

// Draws one screen row of a log line from its top left corner at: the cells from firstCell on, as
// many as fit in cellCount. First the backgrounds (the text's colours, then the marks'), then the
// characters at fixed cells in their colours, control bytes and bytes with no glyph as small
// boxes.
void paintLogRow(QPainter& painter, const LogLook& look, QPointF at, QByteArrayView line,
                 const LineLayout& layout, std::pair<qsizetype, qsizetype> cells,
                 const LineMarks& marks);
