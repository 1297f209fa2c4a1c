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
    for (qsizetype start = 0; start < block.size(); start += kHexRowBytes) {
        const QByteArray row = block.sliced(start, qMin(kHexRowBytes, block.size() - start))
                                   .toByteArray()
                                   .toHex(' ')
                                   .toUpper();
        log_.addLine(QString::fromLatin1(row) + u' ');
    }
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
