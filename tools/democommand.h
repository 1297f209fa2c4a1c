#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line typed to quellon-emulated-device: `[DEVICE] COMMAND [TEXT]`. DEVICE picks one device
// by its number (1 to N, as in its serial QD-000N) or its port (1-1.2); without it the command
// goes to every device. Parsing is a pure function of the line and the devices' ports.
struct DemoCommand {
    enum class Action { Nothing, Help, Unplug, Plug, Busy, Free, Send, Invalid };

    Action action = Action::Nothing;
    std::vector<std::size_t> devices; // indexes into the ports given to parse()
    std::vector<std::uint8_t> bytes;  // Send: what the device sends
    std::string error;                // Invalid: why, in one line

    // An empty line (or one of blanks) is Nothing.
    static DemoCommand parse(std::string_view line, const std::vector<std::string>& ports);
    // The commands, one a line, as `help` prints them.
    static std::string help(const std::vector<std::string>& ports);
    // TEXT of `send`: UTF-8 sent in Windows-1251 (a character it lacks as '?'), with the escapes
    // \r \n \t \e \\ and \xHH for bytes; false with the reason in error when an escape is wrong.
    static bool decodeText(std::string_view text, std::vector<std::uint8_t>& bytes,
                           std::string& error);
};
