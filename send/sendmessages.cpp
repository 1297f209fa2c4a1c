/*
 * Words the status bar's Russian messages about sending, with numbers in Russian format and noun
 * endings that agree with them. The texts about a run are drawn from its SendOutcome, and the byte
 * counts in them share one function that picks the ending.
 */
#include "send/sendmessages.h"

#include <QLocale>

namespace
{
QString number(qint64 value)
{
    return QLocale(QLocale::Russian).toString(value);
}

QString sentOf(const SendOutcome& outcome)
{
    return QStringLiteral("отправлено %1 из %2")
        .arg(number(outcome.sent), sendmessages::bytes(outcome.total, true));
}

QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::Russian).toString(double(bytes) / (1024 * 1024), 'f', 1) +
           QStringLiteral(" МБ");
}

QString duration(std::chrono::milliseconds expected)
{
    // Rounded up, so a started second counts whole: 1 ms shows as 1 s. Minutes are rounded up from
    // these seconds in turn, so 3601 s becomes 61 minutes and shows as 1 h 1 min.
    const qint64 seconds = (expected.count() + 999) / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 с").arg(seconds);
    const qint64 minutes = (seconds + 59) / 60;
    if (minutes < 60)
        return QStringLiteral("%1 мин").arg(minutes);
    return QStringLiteral("%1 ч %2 мин").arg(minutes / 60).arg(minutes % 60);
}
} // namespace

QString sendmessages::bytes(qint64 count, bool afterFrom)
{
    const qint64 last = count % 10;
    const qint64 lastTwo = count % 100;
    // The last digit decides, except in the teens: 1 and 21 count as one, 11 does not; 2 to 4 and
    // 22 count as few, 12 to 14 do not.
    const bool one = last == 1 && lastTwo != 11;
    const bool few = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14);
    // The same ending serves different numbers in the two cases: "22 байта" by itself but "из 22
    // байт", and "21 байт" by itself but "из 21 байта".
    const bool byta = afterFrom ? one : few;
    return number(count) + (byta ? QStringLiteral(" байта") : QStringLiteral(" байт"));
}

QString sendmessages::progress(qint64 sent, qint64 total)
{
    return QStringLiteral("Отправлено %1 из %2").arg(number(sent), bytes(total, true));
}

QString sendmessages::finished(const SendOutcome& outcome)
{
    switch (outcome.end) {
    case SendOutcome::End::Cancelled:
        return QStringLiteral("Отправка остановлена: ") + sentOf(outcome);
    case SendOutcome::End::DeviceLost:
        return QStringLiteral("Устройство отключено: ") + sentOf(outcome);
    case SendOutcome::End::Done:
        break;
    }
    // Bytes not taken are reported even if no progress was ever shown. With 97 of 100 sent and 3
    // not taken, the text gives all three numbers.
    if (outcome.notTaken > 0)
        return progress(outcome.sent, outcome.total) +
               QStringLiteral(", устройство не приняло %1").arg(number(outcome.notTaken));
    // A run that showed progress needs a closing text to replace the last progress, which may have
    // stopped short of the total.
    if (outcome.progressShown)
        return QStringLiteral("Отправлено ") + bytes(outcome.sent);
    return {};
}

QString sendmessages::notConnected()
{
    return QStringLiteral("Не отправлено: устройство не подключено");
}

QString sendmessages::refused(const PasteBytes::Refused& refused)
{
    const char32_t character = refused.character;
    // The character goes in through fromUcs4 because one past U+FFFF needs two UTF-16 units and
    // would not fit a single QChar.
    return QStringLiteral("Не отправлено: «%1» (%2, строка %3) нет в Windows-1251")
        .arg(QString::fromUcs4(&character, 1), codePointName(character), number(refused.line));
}

QString sendmessages::nothingToPaste(bool selection)
{
    return selection ? QStringLiteral("Нечего вставлять: нет выделенного текста")
                     : QStringLiteral("Нечего вставлять: буфер обмена пуст");
}

QString sendmessages::fileUnreadable(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Файл «%1» не прочитан: %2").arg(fileName, reason);
}

QString sendmessages::fileEmpty(const QString& fileName)
{
    return QStringLiteral("Нечего отправлять: файл «%1» пуст").arg(fileName);
}

QString sendmessages::fileTooLarge(const QString& fileName, qint64 limit)
{
    return QStringLiteral("Файл «%1» не отправлен: он больше %2 МБ")
        .arg(fileName, number(limit / (1024 * 1024)));
}

QString sendmessages::largeQuestion(qint64 count, std::chrono::milliseconds expected)
{
    // The size appears both rounded and exact: 1572864 bytes read as 1,5 МБ, with the full count
    // in brackets.
    return QStringLiteral("Отправить в устройство %1 (%2)? Это займёт около %3.")
        .arg(megabytes(count), bytes(count), duration(expected));
}
