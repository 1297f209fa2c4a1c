/*
 * Reads and writes the saved commands as a typed JSON document. Reading goes from the document to
 * its array and then through fromJson for each entry; the first refusal ends it, so a caller gets
 * the whole list or none of it. An entry is accepted only once its bytes have been built, by the
 * same conversion that sending would use.
 */
#include "send/savedcommand.h"

#include "files/typeddocument.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace
{
const QString kType = QStringLiteral("quellon-saved-commands");
const QString kCommands = QStringLiteral("commands");
const QString kName = QStringLiteral("name");
const QString kText = QStringLiteral("text");
const QString kHex = QStringLiteral("hex");
const QString kEnding = QStringLiteral("ending");
const QString kRepeat = QStringLiteral("repeatMs");

QJsonObject toJson(const SavedCommand& command)
{
    QJsonObject object{{kName, command.name},
                       {kText, command.text},
                       {kHex, command.hex},
                       {kEnding, lineEndingName(command.ending)}};
    // With no repeat the key is left out rather than written as 0, because fromJson would raise a
    // 0 to the least period and so turn a single send into a repeat.
    if (command.repeat)
        object.insert(kRepeat, qint64(command.repeat->count()));
    return object;
}

// The command, or why it is not one; number counts from 1, as the user reads the file.
std::optional<SavedCommand> fromJson(const QJsonValue& value, int number, QString& refusal)
{
    // Returns nullopt so that a caller can refuse in one statement; the reason leaves through the
    // refusal parameter.
    const auto refuse = [&](const QString& why) {
        refusal = QStringLiteral("команда %1: %2").arg(number).arg(why);
        return std::nullopt;
    };
    if (!value.isObject())
        return refuse(QStringLiteral("не объект"));
    const QJsonObject object = value.toObject();
    SavedCommand command;
    if (!object.value(kText).isString())
        return refuse(QStringLiteral("нет текста"));
    command.text = object.value(kText).toString();
    // A missing name and one that is not a string both come out empty here, so the one check below
    // refuses both.
    command.name = object.value(kName).toString();
    if (command.name.isEmpty())
        return refuse(QStringLiteral("нет названия"));
    command.hex = object.value(kHex).toBool(false);
    const QJsonValue ending = object.value(kEnding);
    // A missing ending keeps the CR that SavedCommand starts with; one that is present must be a
    // known name.
    if (!ending.isUndefined()) {
        const std::optional<LineEnding> named = lineEndingNamed(ending.toString());
        if (!named)
            return refuse(QStringLiteral("неизвестный конец строки «%1»").arg(ending.toString()));
        command.ending = *named;
    }
    const QJsonValue repeat = object.value(kRepeat);
    if (!repeat.isUndefined()) {
        if (!repeat.isDouble())
            return refuse(QStringLiteral("период повтора — не число"));
        // The fraction is dropped before the bounds apply: 12.7 becomes 12 ms, and 2.9 becomes 2
        // and is then raised to 10 ms.
        command.repeat = boundedRepeat(std::chrono::milliseconds(qint64(repeat.toDouble())));
    }
    // A command that could never be sent is not kept to fail at each click.
    const QString unsendable = command.bytes().refusal;
    if (!unsendable.isEmpty())
        return refuse(unsendable);
    return command;
}
} // namespace

std::chrono::milliseconds boundedRepeat(std::chrono::milliseconds period)
{
    return std::clamp(period, SavedCommand::kMinRepeat, SavedCommand::kMaxRepeat);
}

namespace savedcommands
{
Read read(const QByteArray& bytes)
{
    const typeddocument::Read document = typeddocument::read(bytes, kType, kVersion);
    if (!document.refusal.isEmpty())
        return {{}, document.refusal};
    const QJsonValue list = document.content.value(kCommands);
    if (!list.isArray())
        return {{}, QStringLiteral("нет списка команд")};
    Read result;
    const QJsonArray array = list.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const std::optional<SavedCommand> command =
            fromJson(array.at(i), int(i + 1), result.refusal);
        // A new Read is returned, so the commands gathered before the bad entry do not go out with
        // the refusal.
        if (!command)
            return {{}, result.refusal};
        result.commands.append(*command);
    }
    return result;
}

QByteArray write(const QList<SavedCommand>& commands)
{
    QJsonArray array;
    for (const SavedCommand& command : commands)
        array.append(toJson(command));
    return typeddocument::write(kType, kVersion, {{kCommands, array}});
}
} // namespace savedcommands
