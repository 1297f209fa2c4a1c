/*
 * Checks the JSON file of saved commands and the bytes a single command sends. A table of bad
 * files goes through savedcommands::read, which must give the exact Russian reason and no
 * commands. Good files are written and read back, or read with members left out, and
 * SavedCommand::bytes is checked for text, for hex and for a character with no byte.
 */
#include "send/savedcommand.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace std::chrono_literals;

namespace
{

// Wraps a JSON array in a header that passes the type and version checks, so a row tests the
// commands alone. The array goes in as it stands, with no escaping.
QByteArray document(const char* commands)
{
    return QByteArray(R"({"type": "quellon-saved-commands", "version": 1, "commands": )") +
           commands + "}";
}

struct FileCase {
    const char* name;
    QByteArray bytes;
    QString refusal; // empty: read
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in FileCase's namespace; a
// failure then shows the row's name instead of the struct's contents.
void PrintTo(const FileCase& value, std::ostream* out)
{
    *out << value.name;
}

class SavedCommandsFileTest : public testing::TestWithParam<FileCase>
{
};

TEST_P(SavedCommandsFileTest, RefusesTheWholeFileWithItsReason)
{
    const savedcommands::Read read = savedcommands::read(GetParam().bytes);
    EXPECT_EQ(read.refusal.toStdString(), GetParam().refusal.toStdString());
    // In notAnObject the first command is good, yet it must not be returned either.
    EXPECT_TRUE(read.commands.isEmpty());
}

// Positions in the reasons count from 1: the bare "b" is command 2. The newerVersion row has no
// list either, so the version has to be checked first.
INSTANTIATE_TEST_SUITE_P(
    Bad, SavedCommandsFileTest,
    testing::Values(
        FileCase{"notJson", "reset\r\n", QStringLiteral("не JSON (ошибка у байта 1)")},
        FileCase{"otherType", R"({"type": "quellon-highlights", "version": 1, "commands": []})",
                 QStringLiteral("файл типа «quellon-highlights», а не «quellon-saved-commands»")},
        FileCase{"newerVersion", R"({"type": "quellon-saved-commands", "version": 2})",
                 QStringLiteral("версия файла 2 новее той, что понимает программа (1)")},
        FileCase{"noList", R"({"type": "quellon-saved-commands", "version": 1})",
                 QStringLiteral("нет списка команд")},
        FileCase{"notAnObject", document(R"([{"name": "a", "text": "a"}, "b"])"),
                 QStringLiteral("команда 2: не объект")},
        FileCase{"noText", document(R"([{"name": "a"}])"), QStringLiteral("команда 1: нет текста")},
        FileCase{"noName", document(R"([{"text": "a"}])"),
                 QStringLiteral("команда 1: нет названия")},
        FileCase{"unknownEnding", document(R"([{"name": "a", "text": "a", "ending": "lfcr"}])"),
                 QStringLiteral("команда 1: неизвестный конец строки «lfcr»")},
        FileCase{"repeatAsText", document(R"([{"name": "a", "text": "a", "repeatMs": "100"}])"),
                 QStringLiteral("команда 1: период повтора — не число")},
        FileCase{"noWindows1251Byte", document(R"([{"name": "a", "text": "ok 你"}])"),
                 QStringLiteral("команда 1: Не отправлено: «你» (U+4F60) нет в Windows-1251")},
        FileCase{"notHex", document(R"([{"name": "a", "text": "1G", "hex": true}])"),
                 QStringLiteral("команда 1: Не отправлено: «G» (знак 2) — не шестнадцатеричная "
                                "цифра")}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(SavedCommandsFile, CommandsReadBackAsTheyWereWritten)
{
    // Together they cover text and hex, a set and an unset repeat, and an empty text, which must
    // not be taken for a missing one.
    const QList<SavedCommand> commands{
        {QStringLiteral("Сброс"), QStringLiteral("reset всё"), false, LineEnding::CrLf, {}},
        {QStringLiteral("Опрос"), QStringLiteral("1b 5b 41"), true, LineEnding::None, 250ms},
        {QStringLiteral("Пусто"), QString(), false, LineEnding::Lf, {}},
    };
    const savedcommands::Read read = savedcommands::read(savedcommands::write(commands));
    ASSERT_TRUE(read.refusal.isEmpty()) << read.refusal.toStdString();
    EXPECT_EQ(read.commands, commands);
}

TEST(SavedCommandsFile, MissingMembersTakeTheirDefaultsAndRepeatsAreBounded)
{
    // The first command has only the required members, so it is not hex, ends in CR and does not
    // repeat. A repeat of 3 ms is raised to the least allowed, and 1e12, too big for a 32-bit int,
    // is lowered to the greatest.
    const savedcommands::Read read = savedcommands::read(document(
        R"([{"name": "a", "text": "x"}, {"name": "b", "text": "y", "repeatMs": 3},
            {"name": "c", "text": "z", "repeatMs": 1e12}])"));
    ASSERT_TRUE(read.refusal.isEmpty()) << read.refusal.toStdString();
    ASSERT_EQ(read.commands.size(), 3);
    EXPECT_EQ(read.commands[0],
              (SavedCommand{QStringLiteral("a"), QStringLiteral("x"), false, LineEnding::Cr, {}}));
    EXPECT_EQ(read.commands[1].repeat, SavedCommand::kMinRepeat);
    EXPECT_EQ(read.commands[2].repeat, SavedCommand::kMaxRepeat);
}

TEST(SavedCommand, BytesAreTheCommandsTextOrHexWithItsEnding)
{
    // ж is E6 in Windows-1251. The expected literal is split because the 1 would otherwise be read
    // as another digit of the hex escape.
    EXPECT_EQ((SavedCommand{QStringLiteral("n"), QStringLiteral("ж1"), false, LineEnding::CrLf, {}})
                  .bytes()
                  .bytes,
              QByteArray("\xE6"
                         "1\r\n"));
    EXPECT_EQ(
        (SavedCommand{QStringLiteral("n"), QStringLiteral("0x1b,0x5b"), true, LineEnding::Lf, {}})
            .bytes()
            .bytes,
        QByteArray("\x1b[\n"));
    const CommandBytes refused =
        SavedCommand{QStringLiteral("n"), QStringLiteral("a😀"), false, LineEnding::Cr, {}}.bytes();
    EXPECT_TRUE(refused.bytes.isEmpty());
    EXPECT_EQ(refused.refusal, QStringLiteral("Не отправлено: «😀» (U+1F600) нет в Windows-1251"));
}

} // namespace
