/*
 * Rows of typed lines go one by one through DemoCommand::parse, and the action, device indices,
 * bytes or error that come back are compared with the row. parse takes the list of ports besides
 * the line, since the ports decide which numbers and names are valid and which devices a line
 * without one is for. A second test searches the text of DemoCommand::help for the command names
 * and, with several ports, for the range of devices. Both functions are called directly, so no
 * emulator has to run.
 */
#include "tools/democommand.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Action = DemoCommand::Action;

namespace
{

const std::vector<std::string> kOnePort{"1-1"};
const std::vector<std::string> kThreePorts{"1-1.1", "1-1.2", "1-1.3"};

// The devices are indices from 0 into ports, while typed numbers count from 1: with three ports "2
// unplug" gives {1} and "1-1.3 busy" gives {2}.
struct Case {
    std::string line;
    std::vector<std::string> ports;
    Action action;
    std::vector<std::size_t> devices;
    // What goes out after escapes are resolved and the text is turned into one byte a character:
    // "№€✓" comes to b9, 88 and a question mark, while bytes that are not valid UTF-8, such as ff
    // fe, pass unchanged.
    std::string bytes; // Send
    std::string error; // Invalid: a part of the line on stderr
};

// Every line typed to the emulator, and what it comes to.
const Case kCases[] = {
    {"", kOnePort, Action::Nothing, {}, "", ""},
    {"  \t ", kOnePort, Action::Nothing, {}, "", ""},
    {"unplug", kOnePort, Action::Unplug, {0}, "", ""},
    {"  plug  ", kOnePort, Action::Plug, {0}, "", ""},
    {"busy\r", kOnePort, Action::Busy, {0}, "", ""},
    {"FREE", kOnePort, Action::Free, {0}, "", ""},
    {"help", kThreePorts, Action::Help, {0, 1, 2}, "", ""},
    {"unplug", kThreePorts, Action::Unplug, {0, 1, 2}, "", ""},
    {"2 unplug", kThreePorts, Action::Unplug, {1}, "", ""},
    {"1-1.3 busy", kThreePorts, Action::Busy, {2}, "", ""},
    {"1 plug", kOnePort, Action::Plug, {0}, "", ""},
    {"1-1 plug", kOnePort, Action::Plug, {0}, "", ""},
    {"send hello", kOnePort, Action::Send, {0}, "hello", ""},
    {"send hello\\r\\n", kOnePort, Action::Send, {0}, "hello\r\n", ""},
    {"send  two blanks ", kOnePort, Action::Send, {0}, " two blanks ", ""},
    {"send a\\tb\\\\c\\e[0;31m", kOnePort, Action::Send, {0}, "a\tb\\c\x1b[0;31m", ""},
    {"send \\x00\\xfF\\x41",
     kOnePort,
     Action::Send,
     {0},
     std::string("\0\xff"
                 "A",
                 3),
     ""},
    {"send Привет\\n", kOnePort, Action::Send, {0}, "\xcf\xf0\xe8\xe2\xe5\xf2\n", ""},
    {"send №€✓", kOnePort, Action::Send, {0}, "\xb9\x88?", ""},
    {"send \xff\xfe raw", kOnePort, Action::Send, {0}, "\xff\xfe raw", ""},
    {"3 send x", kThreePorts, Action::Send, {2}, "x", ""},
    {"send 3 x", kThreePorts, Action::Send, {0, 1, 2}, "3 x", ""},
    {"jump",
     kOnePort,
     Action::Invalid,
     {},
     "",
     "unknown command \"jump\": the commands are "
     "unplug, plug, busy, free, send TEXT and help"},
    {"unplug 2", kThreePorts, Action::Invalid, {}, "", "a device goes first, as in: 1 unplug"},
    {"4 unplug",
     kThreePorts,
     Action::Invalid,
     {},
     "",
     "no device 4: the devices are 1 to 3 "
     "(ports 1-1.1 to 1-1.3)"},
    {"2 unplug", kOnePort, Action::Invalid, {}, "", "the devices are 1 (port 1-1)"},
    {"1-2 plug", kOnePort, Action::Invalid, {}, "", "no device 1-2"},
    {"2", kThreePorts, Action::Invalid, {}, "", "a command follows the device"},
    {"send", kOnePort, Action::Invalid, {}, "", "send needs TEXT"},
    {"send ", kOnePort, Action::Invalid, {}, "", "send needs TEXT"},
    {"send a\\q",
     kOnePort,
     Action::Invalid,
     {},
     "",
     "send: \\q is no escape; they are \\r \\n "
     "\\t \\e \\\\ \\xHH"},
    {"send \\x4", kOnePort, Action::Invalid, {}, "", "\\x is no escape"},
    {"send \\xg0", kOnePort, Action::Invalid, {}, "", "\\x is no escape"},
    {"send ends in \\", kOnePort, Action::Invalid, {}, "", "\\ is no escape"},
};

TEST(DemoCommandTest, eachLineComesToItsAction)
{
    for (const Case& expected : kCases) {
        SCOPED_TRACE("line: \"" + expected.line + "\"");
        const DemoCommand command = DemoCommand::parse(expected.line, expected.ports);
        EXPECT_EQ(command.action, expected.action) << command.error;
        if (expected.action == Action::Invalid) {
            EXPECT_NE(command.error.find(expected.error), std::string::npos) << command.error;
            EXPECT_EQ(command.error.find('\n'), std::string::npos) << "one line";
            // Devices and bytes of a refused line are left unchecked, so callers should not rely
            // on them.
            continue;
        }
        if (expected.action != Action::Nothing) {
            EXPECT_EQ(command.devices, expected.devices);
        }
        // Compared for every valid action, so a command without text must leave bytes empty. The
        // whole range is taken because a zero byte counts: the row with \x00 expects three bytes.
        EXPECT_EQ(std::string(command.bytes.begin(), command.bytes.end()), expected.bytes);
    }
}

TEST(DemoCommandTest, helpNamesEveryCommandAndTheDevicesWhereThereAreSeveral)
{
    for (const char* command : {"unplug", "plug", "busy", "free", "send TEXT", "help"}) {
        // The two blanks in front tie the match to the start of an entry; a bare "plug" would also
        // be found inside "unplug".
        EXPECT_NE(DemoCommand::help(kOnePort).find("  " + std::string(command) + " "),
                  std::string::npos)
            << command;
    }
    // With a single port there is nothing to choose, so the help must not mention the port.
    EXPECT_EQ(DemoCommand::help(kOnePort).find("1-1"), std::string::npos);
    EXPECT_NE(DemoCommand::help(kThreePorts).find("1 to 3 (ports 1-1.1 to 1-1.3)"),
              std::string::npos);
}

} // namespace
