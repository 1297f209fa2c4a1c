#pragma once

#include <QtGlobal>
#include <optional>

class QKeyEvent;

// Where a key that moves about the read-only log takes its view: rows up or down, the log's
// first row, or its end.
struct LogMove {
    enum class Kind { ByRows, ToStart, ToEnd };
    Kind kind = Kind::ByRows;
    qsizetype rows = 0;
};

// The move for a navigation key in a view of viewRows rows; none for any other key.
std::optional<LogMove> logMoveForKey(const QKeyEvent& event, qsizetype viewRows);
