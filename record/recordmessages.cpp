/*
 * Builds the Russian sentences shown about a record from its format, file name, failure reason or
 * count of lost bytes. Both names of a format come from one switch in formTexts(), and the longer
 * texts are put together from the shorter ones. No state is kept; failure() alone depends on the
 * moment it is called, as it reads the clock.
 */
#include "record/recordmessages.h"

#include <QLocale>
#include <QTime>

namespace recordmessages
{

namespace
{
struct FormTexts {
    QString name;
    QString word;
};

FormTexts formTexts(RecordFormat format)
{
    switch (format) {
    case RecordFormat::Raw:
        return {QStringLiteral("Байты устройства без изменений"), QStringLiteral("байты")};
    case RecordFormat::TextWithTimes:
        return {QStringLiteral("Текст со временем строк"), QStringLiteral("текст со временем")};
    // Leaves the switch for the return below it, which also answers for a value outside the enum.
    case RecordFormat::Text:
        break;
    }
    return {QStringLiteral("Текст, как в логе"), QStringLiteral("текст")};
}
} // namespace

QString formName(RecordFormat format)
{
    return formTexts(format).name;
}

QString formWord(RecordFormat format)
{
    return formTexts(format).word;
}

QString running(RecordFormat format, const QString& shownName, bool brief)
{
    // One arg() call fills both places at once, so a "%1" inside a file name stays as it is.
    return (brief ? QStringLiteral("%1: %2") : QStringLiteral("Запись, %1: %2"))
        .arg(formWord(format), shownName);
}

QString notStarted(const QString& reason)
{
    return QStringLiteral("Запись не начата: %1").arg(reason);
}

QString stopped(const QString& reason)
{
    return QStringLiteral("Запись прервана: %1").arg(reason);
}

QString ended(const QString& fileName)
{
    return QStringLiteral("Запись остановлена: %1").arg(fileName);
}

QString lost(qint64 bytes)
{
    return QStringLiteral("потеряно %1 байт").arg(QLocale(QLocale::Russian).toString(bytes));
}

QString lagging(const QString& path)
{
    return QStringLiteral("Запись не успевает за устройством: часть данных пропускается, "
                          "их счёт — в строке состояния.\n%1")
        .arg(path);
}

QString failure(const QString& reason, bool wasRunning, const QString& path)
{
    // The time is that of this call, not of the write that failed.
    const QString what =
        wasRunning ? QStringLiteral("Запись прервана в %1: %2")
                         .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), reason)
                   : notStarted(reason);
    return what + u'\n' + path;
}

} // namespace recordmessages
