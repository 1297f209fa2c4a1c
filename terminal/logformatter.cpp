#include "terminal/logformatter.h"

#include "terminal/timeofday.h"

#include <QLocale>
#include <QTime>

namespace
{
constexpr std::chrono::milliseconds kGapThreshold{200};
constexpr qsizetype kFillLength = 16;
constexpr qsizetype kHexRowBytes = 16;

QString currentTimeText()
{
    return longTimeText(QTime::currentTime(), QLocale::system());
}
} // namespace

LogFormatter::LogFormatter(LogSink& log, Clock clock, TimeText timeText)
    : log_(log), clock_(clock ? std::move(clock) : std::chrono::steady_clock::now),
      timeText_(timeText ? std::move(timeText) : currentTimeText)
{
}

void LogFormatter::showAsText(QByteArrayView block)
{
    separateGap(u'_');
    log_.appendText(block.toByteArray());
    log_.scrollToEnd();
}

void LogFormatter::showAsHex(QByteArrayView block)
{
    separateGap(u'*');
    // Every byte takes three characters, its two digits and a space, so rows are slices of one
    // dump of the whole block.
    const QString hex = QString::fromLatin1(block.toByteArray().toHex(' ').toUpper()) + u' ';
    constexpr qsizetype kRowChars = 3 * kHexRowBytes;
    for (qsizetype start = 0; start < hex.size(); start += kRowChars)
        log_.addLine(hex.sliced(start, qMin(kRowChars, hex.size() - start)));
    // One scroll per block rather than per row: scrolling is what costs in a view.
    log_.scrollToEnd();
}

void LogFormatter::separateGap(QChar fill)
{
    const auto now = clock_();
    if (!lastBlockTime_ || now - *lastBlockTime_ > kGapThreshold) {
        const QString fillText(kFillLength, fill);
        log_.addLine(fillText + timeText_() + fillText);
    }
    lastBlockTime_ = now;
}
