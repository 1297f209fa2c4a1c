#include "terminal/logformatter.h"

#include "terminal/timeofday.h"

#include <QDateTime>
#include <QLocale>

namespace
{
constexpr std::chrono::milliseconds kGapThreshold{200};
constexpr qsizetype kFillLength = 16;
constexpr qsizetype kHexRowBytes = 16;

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

void LogFormatter::showAsText(QByteArrayView block)
{
    const LineTime time = wallClock_();
    separateGap(u'_', time);
    log_.appendText(block.toByteArray(), time);
    log_.scrollToEnd();
}

void LogFormatter::showAsHex(QByteArrayView block)
{
    const LineTime time = wallClock_();
    separateGap(u'*', time);
    // Every byte takes three characters, its two digits and a space, so rows are slices of one
    // dump of the whole block.
    const QString hex = QString::fromLatin1(block.toByteArray().toHex(' ').toUpper()) + u' ';
    constexpr qsizetype kRowChars = 3 * kHexRowBytes;
    for (qsizetype start = 0; start < hex.size(); start += kRowChars)
        log_.addLine(hex.sliced(start, qMin(kRowChars, hex.size() - start)), time);
    // One scroll per block rather than per row: scrolling is what costs in a view.
    log_.scrollToEnd();
}

void LogFormatter::separateGap(QChar fill, LineTime time)
{
    const auto now = clock_();
    if (!lastBlockTime_ || now - *lastBlockTime_ > kGapThreshold) {
        const QString fillText(kFillLength, fill);
        log_.addLine(fillText + timeText_(time) + fillText, time);
    }
    lastBlockTime_ = now;
}
