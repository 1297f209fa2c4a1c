#include "record/recordtext.h"

#include "log/logtext.h"
#include "log/windows1251.h"

QByteArray RecordText::header(LineTime time, const QString& program)
{
    offset_ = localTimes_.offsetFromUtc(time);
    const QString text =
        QStringLiteral("==== Запись начата %1 %2 UTC%3, %4 %5 ====\n")
            .arg(localTimes_.dateText(time), localTimes_.timeOfDay(time),
                 LocalTimes::offsetText(offset_), program, QStringLiteral(QUELLON_VERSION));
    day_ = localTimes_.date(time);
    // An existing file that ends mid-line keeps that line; the header goes on a line of its own.
    const bool wasAtLineStart = atLineStart_;
    atLineStart_ = true;
    return (wasAtLineStart ? QString() : QStringLiteral("\n")).toUtf8() + text.toUtf8();
}

QString RecordText::lineStart(LineTime time)
{
    QString start;
    const QDate day = localTimes_.date(time);
    const int offset = localTimes_.offsetFromUtc(time);
    // Where daylight saving time ends, 02:00 comes after 02:59: the new offset says so. A change
    // on a new day names both in one line.
    if (day_.isValid() && offset != offset_)
        start = localTimes_.offsetLine(time) + u'\n';
    else if (day_.isValid() && day != day_)
        start = localTimes_.dayLine(time) + u'\n';
    day_ = day;
    offset_ = offset;
    if (withTimes_)
        start += localTimes_.timeOfDay(time) + u' ';
    return start;
}

QByteArray RecordText::line(const QString& line, LineTime time)
{
    // The same placement as the log's: a line break before or after, never both. Like the log's
    // separator, it ends every colour.
    parser_ = AnsiParser();
    const QString text = lineStart(time) + line;
    return (atLineStart_ ? text + u'\n' : u'\n' + text).toUtf8();
}

QByteArray RecordText::endLine()
{
    if (atLineStart_)
        return {};
    atLineStart_ = true;
    parser_.endLine();
    return QByteArrayLiteral("\n");
}

QByteArray RecordText::text(const QByteArray& deviceBytes, LineTime time)
{
    QString text;
    // Room for a block that holds one line's start, the most common; more grows as needed.
    text.reserve(deviceBytes.size() + 32);
    const char16_t* const chars = windows1251::charTable();
    // Each line's start is written when the first thing on it arrives, as the log gives its time.
    forEachLogPiece(
        deviceBytes,
        [&](QByteArrayView run) {
            if (atLineStart_)
                text += lineStart(time);
            atLineStart_ = false;
            const qsizetype at = text.size();
            text.resize(at + run.size());
            char16_t* out = reinterpret_cast<char16_t*>(text.data()) + at;
            for (const char byte : run) {
                const unsigned char code = static_cast<unsigned char>(byte);
                if (!sequencesHidden_ || parser_.feed(code))
                    *out++ = chars[code];
            }
            text.truncate(out - reinterpret_cast<const char16_t*>(text.constData()));
        },
        [&] {
            if (atLineStart_)
                text += lineStart(time);
            text += u'\n';
            atLineStart_ = true;
            parser_.endLine();
        });
    return text.toUtf8();
}
