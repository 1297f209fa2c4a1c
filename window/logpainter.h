#pragma once

#include "terminal/linestore.h"
#include "terminal/logposition.h"
#include "terminal/logsearch.h"
#include "terminal/logselection.h"
#include "window/loglook.h"
#include "window/logrowpainter.h"

#include <optional>

class QPainter;

// Draws the rows of the log that fit in a view from its top row down, reading only those lines,
// with the selection, every match on them and the current match marked.
class LogPainter
{
public:
    LogPainter(const LogLook& look, const LineStore& store, const LogSelection& selection,
               const LogSearch& search, std::optional<LogPosition> currentMatch);

    void paint(QPainter& painter, RowAnchor top, qsizetype columns, int height) const;

private:
    LineMarks marksFor(std::uint64_t line) const;

    const LogLook& look_;
    const LineStore& store_;
    const LogSelection& selection_;
    const LogSearch& search_;
    const std::optional<LogPosition> currentMatch_;
};
