#pragma once

#include "terminal/logsink.h"

#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// Turns received blocks into log text, as text or as hex rows, with a separator line carrying the
// time of day wherever more than 0.2 s passed between blocks. Used from one thread only.
class LogFormatter
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using TimeText = std::function<QString()>; // the time of day as a separator shows it

    // Empty clock and timeText mean the real ones: steady_clock::now and the current time in the
    // system locale's long time format.
    explicit LogFormatter(LogSink& log, Clock clock = {}, TimeText timeText = {});

    void showAsText(QByteArrayView block);
    void showAsHex(QByteArrayView block);

private:
    void separateGap(QChar fill);

    LogSink& log_;
    Clock clock_;
    TimeText timeText_;
    // Empty until the first block: a moment long past, so that block always gets a separator.
    std::optional<std::chrono::steady_clock::time_point> lastBlockTime_;
};
