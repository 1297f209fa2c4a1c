#pragma once

#include "log/linetime.h"
#include "log/logsink.h"

#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// Turns received blocks into log text, as text or as hex rows, with a separator line carrying the
// time of day wherever more than 0.2 s passed between blocks. Every block is given the wall-clock
// time it arrived. Used from one thread only.
class LogFormatter
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using TimeText = std::function<QString(LineTime)>; // the time of day as a separator shows it

    // Empty clocks and timeText mean the real ones: steady_clock::now, the system's wall clock
    // and the time in the system locale's long time format.
    explicit LogFormatter(LogSink& log, Clock clock = {}, TimeText timeText = {},
                          WallClock wallClock = {});

    // With lineEditing, a pause that ends inside an open line adds no separator: the line is being
    // typed and edited by the device's echo, and a separator would end it.
    void showAsText(QByteArrayView block, bool lineEditing = false);
    void showAsHex(QByteArrayView block);

    // How long the wall time follows from the steady clock before the wall clock is read again.
    static constexpr std::chrono::milliseconds kWallClockStretch{20};

private:
    // The clocks, read once for the block: its steady time and its wall time.
    std::pair<std::chrono::steady_clock::time_point, LineTime> blockTimes();
    void separateGap(QChar fill, std::chrono::steady_clock::time_point now, LineTime time,
                     bool keepOpenLine = false);

    LogSink& log_;
    Clock clock_;
    TimeText timeText_;
    WallClock wallClock_;
    // Empty until the first block: a moment long past, so that block always gets a separator.
    std::optional<std::chrono::steady_clock::time_point> lastBlockTime_;
    // When the wall clock was last read, on both clocks.
    std::optional<std::pair<std::chrono::steady_clock::time_point, LineTime>> wallRead_;
    // Whether the text given last left its line open (no break at its end).
    bool lineOpen_ = false;
};
