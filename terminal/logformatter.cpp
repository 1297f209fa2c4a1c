#include "terminal/logformatter.h"

#include "log/hexcolumn.h"
#include "terminal/timeofday.h"

#include <QDateTime>
#include <QLocale>

namespace
{
constexpr std::chrono::milliseconds kGapThreshold{200};
constexpr qsizetype kFillLength = 16;
// A hex row is as wide as the characters shown beside it expect.
constexpr qsizetype kHexRowBytes = hexcolumn::kRowBytes;

QString localTimeText(LineTime time)
{
    return longTimeText(QDateTime::fromMSecsSinceEpoch(time).time(), QLocale::system());
}
} // namespace

LogFormatter::LogFormatter(LogSink& log, Clock clock, TimeText timeText, WallClock wallClock)
    : log_(log), clock_(clock ? std::move(clock) : std::chrono::steady_clock::now),
      timeText_(timeText ? std::move(timeText) : localTimeText),
      wallClock_(wallClock ? std::move(wallClock) : wallClockNow)
{
}

void LogFormatter::showAsText(QByteArrayView block, bool lineEditing)
{
    const auto [now, time] = blockTimes();
    separateGap(u'_', now, time, lineEditing);
    log_.appendText(block.toByteArray(), time);
    if (!block.isEmpty())
        lineOpen_ = block.back() != '\n' && block.back() != '\r';
    log_.scrollToEnd();
}

void LogFormatter::showAsHex(QByteArrayView block)
{
    const auto [now, time] = blockTimes();
    separateGap(u'*', now, time);
    // Every byte takes three characters, its two digits and a space; a row's sixteen end in CR LF.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const qsizetype rowCount = (block.size() + kHexRowBytes - 1) / kHexRowBytes;
    QByteArray rows(3 * block.size() + 2 * std::max<qsizetype>(rowCount - 1, 0), Qt::Uninitialized);
    char* out = rows.data();
    for (qsizetype at = 0; at < block.size(); ++at) {
        if (at > 0 && at % kHexRowBytes == 0) {
            *out++ = '\r';
            *out++ = '\n';
        }
        const auto byte = static_cast<unsigned char>(block[at]);
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 15];
        *out++ = ' ';
    }
    log_.addLines(rows, time);
    lineOpen_ = false;
    // One scroll per block rather than per row: scrolling is what costs in a view.
    log_.scrollToEnd();
}

// Reading the wall clock costs about as much as the rest of a text block's way into the log.
// Between blocks a few milliseconds apart it moves as the steady clock does, so it is read again
// only once that stretch is over; a change of the system's time shows within it.
std::pair<std::chrono::steady_clock::time_point, LineTime> LogFormatter::blockTimes()
{
    const auto now = clock_();
    if (!wallRead_ || now < wallRead_->first || now - wallRead_->first >= kWallClockStretch)
        wallRead_.emplace(now, wallClock_());
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - wallRead_->first);
    return {now, wallRead_->second + since.count()};
}

void LogFormatter::separateGap(QChar fill, std::chrono::steady_clock::time_point now, LineTime time,
                               bool keepOpenLine)
{
    const bool gap = !lastBlockTime_ || now - *lastBlockTime_ > kGapThreshold;
    if (gap && !(keepOpenLine && lineOpen_)) {
        const QString fillText(kFillLength, fill);
        log_.addLine(fillText + timeText_(time) + fillText, time);
        // The separator stands alone: what follows starts a line of its own, also where the
        // log did not end with a break (the described rule let the text continue it).
        log_.endLine();
        lineOpen_ = false;
    }
    lastBlockTime_ = now;
}
