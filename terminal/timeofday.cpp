#include "terminal/timeofday.h"

#include <QRegularExpression>

QString longTimeFormat(const QLocale& locale)
{
    // A quoted literal is kept whole; a run of t (the zone) goes with the spaces, comma and
    // brackets around it, as in "HH:mm:ss t", "h:mm:ss AP, t", "HH:mm:ss (t)", "t HH:mm:ss".
    static const QRegularExpression pattern(
        QStringLiteral(R"('[^']*'|[\s,]*[(\[]?(?<![A-Za-z])(t+)(?![A-Za-z])[)\]]?[\s,]*)"));
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(format)) {
        if (match.capturedLength(1) == 0)
            continue;
        result += QStringView(format).sliced(copied, match.capturedStart() - copied);
        result += u' ';
        copied = match.capturedEnd();
    }
    result += QStringView(format).sliced(copied);
    return result.trimmed();
}

QString longTimeText(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, longTimeFormat(locale));
}
