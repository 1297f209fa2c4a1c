#include "log/localtimes.h"

#include <QDateTime>
#include <cstdlib>

namespace
{
constexpr qint64 kSecond = 1000;

qint64 secondOf(LineTime time)
{
    // Rounded down, also before 1970.
    return time >= 0 ? time / kSecond : (time - (kSecond - 1)) / kSecond;
}

void appendMilliseconds(QString& text, qint64 milliseconds)
{
    text += QChar(u'0' + int(milliseconds / 100));
    text += QChar(u'0' + int(milliseconds / 10 % 10));
    text += QChar(u'0' + int(milliseconds % 10));
}
} // namespace

void LocalTimes::convert(LineTime time)
{
    // A second's local time is one conversion.
    const qint64 second = secondOf(time);
    if (converted_ && second == second_)
        return;
    // A change of the UTC offset falls on a whole second, so all of a second reads alike.
    clock_ = QDateTime::fromMSecsSinceEpoch(second * kSecond)
                 .time()
                 .toString(QStringLiteral("HH:mm:ss."));
    second_ = second;
    converted_ = true;
}

QDate LocalTimes::date(LineTime time)
{
    // Asked for every line the store keeps: most fall within the day of the one before.
    if (time >= dayStart_ && time < dayEnd_)
        return date_;
    date_ = QDateTime::fromMSecsSinceEpoch(time).date();
    // A day whose midnight a clock change skips starts when that day's clock first reads.
    dayStart_ = date_.startOfDay().toMSecsSinceEpoch();
    dayEnd_ = date_.addDays(1).startOfDay().toMSecsSinceEpoch();
    return date_;
}

QString LocalTimes::dateText(LineTime time)
{
    return date(time).toString(Qt::ISODate);
}

QString LocalTimes::dayLine(LineTime time)
{
    return QStringLiteral("==== %1 ====").arg(dateText(time));
}

int LocalTimes::offsetFromUtc(LineTime time)
{
    // Asked for every line a record writes; the offset changes on a whole second.
    const qint64 second = secondOf(time);
    if (!offsetKnown_ || second != offsetSecond_) {
        offset_ = QDateTime::fromMSecsSinceEpoch(second * kSecond).offsetFromUtc();
        offsetSecond_ = second;
        offsetKnown_ = true;
    }
    return offset_;
}

QString LocalTimes::offsetText(int offsetFromUtc)
{
    const int minutes = std::abs(offsetFromUtc) / 60;
    return QString::asprintf("%c%02d:%02d", offsetFromUtc < 0 ? '-' : '+', minutes / 60,
                             minutes % 60);
}

QString LocalTimes::offsetLine(LineTime time)
{
    return QStringLiteral("==== %1, UTC%2 ====")
        .arg(dateText(time), offsetText(offsetFromUtc(time)));
}

QString LocalTimes::timeOfDay(LineTime time)
{
    convert(time);
    QString text = clock_;
    appendMilliseconds(text, time - second_ * kSecond);
    return text;
}

QString LocalTimes::sincePrevious(LineTime delta)
{
    const qint64 size = std::llabs(delta);
    QString text(1, delta < 0 ? u'-' : u'+');
    text += QString::number(size / kSecond);
    text += u'.';
    appendMilliseconds(text, size % kSecond);
    return text;
}
