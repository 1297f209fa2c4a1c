/*
 * Builds the Russian wording for saved commands: button tooltips, suggested names, and the results
 * of repeats, sends, imports and exports. Each function works from its arguments alone and keeps
 * no state, so the caller decides when a text is shown.
 */
#include "send/savedcommandtexts.h"

namespace
{
constexpr qsizetype kNameLength = 16;
}

namespace savedcommandtexts
{
QString endingLabel(LineEnding ending)
{
    switch (ending) {
    case LineEnding::Cr:
        return QStringLiteral("CR");
    case LineEnding::Lf:
        return QStringLiteral("LF");
    case LineEnding::CrLf:
        return QStringLiteral("CR LF");
    // None leaves the switch for the return below, which also gives the function a result after
    // the switch.
    case LineEnding::None:
        break;
    }
    return QStringLiteral("нет");
}

QString suggestedName(const QString& text)
{
    // Line breaks and runs of spaces become single spaces, so the name fits on one line and the
    // length is measured on what will be shown.
    const QString simple = text.simplified();
    if (simple.size() <= kNameLength)
        return simple;
    // The search starts at index 16, just past the longest name, so a word ending exactly there is
    // kept whole. "set temperature 25" has a space at 15 and gives "set temperature…". A space at
    // 8 or earlier, or none, would leave too little, so the text is cut at 16 characters even
    // inside a word.
    const qsizetype space = simple.lastIndexOf(u' ', kNameLength);
    return simple.left(space > kNameLength / 2 ? space : kNameLength) + u'…';
}

QString tip(const SavedCommand& command, int number)
{
    QStringList lines{command.hex ? QStringLiteral("HEX: %1").arg(command.text)
                                  : QStringLiteral("Текст: %1").arg(command.text),
                      QStringLiteral("Конец строки: %1").arg(endingLabel(command.ending))};
    if (number <= 9)
        lines.append(QStringLiteral("Клавиши: Alt+%1").arg(number));
    if (command.repeat)
        lines.append(
            QStringLiteral("Повтор каждые %1 мс, до остановки").arg(command.repeat->count()));
    return lines.join(u'\n');
}

QString repeating(const QString& name, std::chrono::milliseconds period)
{
    return QStringLiteral("Повтор «%1» каждые %2 мс").arg(name).arg(period.count());
}

QString repeatStopped(const QString& name, const QString& reason)
{
    // Both values go in with one call, so a "%2" typed into the command's name stays as it is and
    // is not taken for the reason's place.
    return QStringLiteral("Повтор «%1» остановлен. %2").arg(name, reason);
}

QString notSent(const QString& name, const QString& reason)
{
    return QStringLiteral("Команда «%1». %2").arg(name, reason);
}

QString settingsUnread(const QString& reason)
{
    return QStringLiteral("Сохранённые команды из настроек не прочитаны (%1); они не изменятся в "
                          "файле настроек, пока вы не сохраните новые")
        .arg(reason);
}

QString exported(const QString& fileName, qsizetype count)
{
    return QStringLiteral("Команды сохранены в «%1»: %2").arg(fileName).arg(count);
}

QString notExported(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Команды не сохранены в «%1»: %2").arg(fileName, reason);
}

QString imported(const QString& fileName, qsizetype added, qsizetype replaced)
{
    return QStringLiteral("Из «%1» добавлено команд: %2, заменено: %3")
        .arg(fileName)
        .arg(added)
        .arg(replaced);
}

QString notImported(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Команды из «%1» не загружены: %2").arg(fileName, reason);
}
} // namespace savedcommandtexts
