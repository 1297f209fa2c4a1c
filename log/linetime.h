#pragma once

#include <QtGlobal>
#include <functional>

// When a line of the log arrived: wall-clock milliseconds since 1970-01-01 00:00 UTC.
using LineTime = qint64;

// Reads the wall clock; an empty one means the system's.
using WallClock = std::function<LineTime()>;

// The system's wall clock.
LineTime wallClockNow();
