#pragma once

#include <QtGlobal>
#include <compare>
#include <cstdint>

// A place in the log: before the byte at column of the line with id line (LineStore ids).
struct LogPosition {
    std::uint64_t line = 0;
    qsizetype column = 0;

    auto operator<=>(const LogPosition&) const = default;
};

// The row of the log drawn at the top of a view: the row-th screen row of a wrapped line.
struct RowAnchor {
    std::uint64_t line = 0;
    qsizetype row = 0;

    auto operator<=>(const RowAnchor&) const = default;
};
