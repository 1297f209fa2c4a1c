#pragma once

#include "window/loglook.h"

#include <QByteArrayView>
#include <vector>

class QPainter;

// What is marked on one log line, in columns of that line.
struct LineMarks {
    qsizetype selectedFrom = 0;
    qsizetype selectedTo = 0;
    std::vector<qsizetype> matches;
    qsizetype matchLength = 0;
    qsizetype currentMatch = -1;
};

// Draws one screen row of a log line from its top left corner at: the marks' backgrounds, then the
// characters at fixed cells, control bytes and bytes with no glyph as small boxes. row holds the
// line's bytes from column rowStart on.
void paintLogRow(QPainter& painter, const LogLook& look, QPointF at, QByteArrayView row,
                 qsizetype rowStart, const LineMarks& marks);
