/*
 * Turns a typed line into a DemoCommand holding an action, the zero-based indexes of the devices
 * it is for and, for send, the bytes. parse takes words off the front of the line: an optional
 * device, then the action; only send hands the untouched remainder to decodeText. Mistakes are not
 * thrown but come back as Action::Invalid with a message for the user, built from the same lists
 * of names whichever check failed.
 */
#include "tools/democommand.h"

#include "tools/windows1251text.h"

#include <algorithm>
#include <cctype>
#include <optional>

using Action = DemoCommand::Action;

namespace
{

constexpr std::string_view kBlanks = " \t";
constexpr const char* kKnown = "unplug, plug, busy, free, send TEXT and help";
constexpr const char* kEscapes = "\\r \\n \\t \\e \\\\ \\xHH";

// Takes the next word off rest, with the blanks before it; rest then starts after the word.
std::string_view nextWord(std::string_view& rest)
{
    // Both searches give npos when nothing is found, and min turns that into the end of the text.
    // Blanks alone thus give an empty word, which callers read as no more words. From "  1 plug"
    // the word is "1" and rest becomes " plug".
    rest.remove_prefix(std::min(rest.find_first_not_of(kBlanks), rest.size()));
    const std::size_t end = std::min(rest.find_first_of(kBlanks), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

DemoCommand invalid(std::string error)
{
    return {Action::Invalid, {}, {}, std::move(error)};
}

// "1 (port 1-1)" for one device, "1 to 3 (ports 1-1.1 to 1-1.3)" for more.
std::string devicesNamed(const std::vector<std::string>& ports)
{
    if (ports.size() == 1)
        return "1 (port " + ports.front() + ")";
    return "1 to " + std::to_string(ports.size()) + " (ports " + ports.front() + " to " +
           ports.back() + ")";
}

// The device a number (1 to N) or a port names.
std::optional<std::size_t> deviceNamed(std::string_view word, const std::vector<std::string>& ports)
{
    // Ports are compared first and whole, since a port such as 1-1.2 also starts with a digit.
    const auto port = std::find(ports.begin(), ports.end(), word);
    if (port != ports.end())
        return std::size_t(port - ports.begin());
    // Two digits at most, so stoul cannot overflow. The word must not be empty: all_of would
    // accept it and stoul would throw.
    if (word.size() > 2 || !std::all_of(word.begin(), word.end(), ::isdigit))
        return std::nullopt;
    const std::size_t number = std::stoul(std::string(word));
    // Zero has to be refused here, or number - 1 would wrap round. With three ports "3" gives
    // index 2 and "4" gives nothing.
    if (number < 1 || number > ports.size())
        return std::nullopt;
    return number - 1;
}

std::optional<Action> actionNamed(std::string_view word)
{
    // Lowered in a copy, so "UNPLUG" works too, while error messages quote the word as typed.
    std::string name(word);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    if (name == "unplug")
        return Action::Unplug;
    if (name == "plug")
        return Action::Plug;
    if (name == "busy")
        return Action::Busy;
    if (name == "free")
        return Action::Free;
    if (name == "send")
        return Action::Send;
    if (name == "help")
        return Action::Help;
    return std::nullopt;
}

std::optional<std::uint8_t> hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return std::uint8_t(c - '0');
    // Without the cast a char above 0x7F could reach tolower as a negative value, which is
    // undefined.
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return std::uint8_t(c - 'a' + 10);
    return std::nullopt;
}

// The byte of the escape that starts at text[at] (a backslash); at moves to its last character.
std::optional<std::uint8_t> escapedByte(std::string_view text, std::size_t& at)
{
    // A backslash that ends the text leaves at where it is and falls to the default case as a zero
    // character.
    const char escape = at + 1 < text.size() ? text[++at] : '\0';
    switch (escape) {
    case 'r':
        return '\r';
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'e':
        return 0x1b;
    case '\\':
        return '\\';
    case 'x': {
        // Exactly two digits are needed, and at moves past them only when both are good; otherwise
        // it stays on the x. For \x1b the digits 1 and 11 give 1 << 4 | 11, which is 27.
        const auto high = at + 1 < text.size() ? hexDigit(text[at + 1]) : std::nullopt;
        const auto low = at + 2 < text.size() ? hexDigit(text[at + 2]) : std::nullopt;
        if (!high || !low)
            return std::nullopt;
        at += 2;
        return std::uint8_t(*high << 4 | *low);
    }
    default:
        return std::nullopt;
    }
}

DemoCommand withText(DemoCommand command, std::string_view rest)
{
    // TEXT starts after the one blank that ends the word `send`, so it may start with blanks.
    if (rest.size() < 2)
        return invalid("send needs TEXT, as in: send hello\\r\\n");
    // A failed decode may leave bytes from before the bad escape in command, but invalid builds a
    // fresh one, so neither these nor the devices get out.
    if (!DemoCommand::decodeText(rest.substr(1), command.bytes, command.error))
        return invalid(std::move(command.error));
    command.action = Action::Send;
    return command;
}

} // namespace

DemoCommand DemoCommand::parse(std::string_view line, const std::vector<std::string>& ports)
{
    // A line typed where lines end in CR LF.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::string_view rest = line;
    std::string_view word = nextWord(rest);
    if (word.empty())
        return {};
    DemoCommand command;
    // No action starts with a digit, so the first character settles whether the word is a device.
    // A port is therefore found only if its name starts with one.
    if (std::isdigit(static_cast<unsigned char>(word.front()))) {
        const std::optional<std::size_t> device = deviceNamed(word, ports);
        if (!device)
            return invalid("no device " + std::string(word) + ": the devices are " +
                           devicesNamed(ports));
        command.devices = {*device};
        word = nextWord(rest);
        if (word.empty())
            return invalid("a command follows the device: the commands are " + std::string(kKnown));
    } else {
        // With no device given, the command goes to every one.
        for (std::size_t i = 0; i < ports.size(); ++i)
            command.devices.push_back(i);
    }
    const std::optional<Action> action = actionNamed(word);
    if (!action)
        return invalid("unknown command \"" + std::string(word) + "\": the commands are " + kKnown);
    // Must come before the check for extra words, which would take the first word of TEXT for a
    // mistake.
    if (*action == Action::Send)
        return withText(std::move(command), rest);
    // Trailing blanks pass, as they yield an empty word; "plug 1" is refused with the hint "1
    // plug".
    if (!nextWord(rest).empty())
        return invalid(std::string(word) + " takes nothing after it; a device goes first, as in: " +
                       "1 " + std::string(word));
    command.action = *action;
    return command;
}

bool DemoCommand::decodeText(std::string_view text, std::vector<std::uint8_t>& bytes,
                             std::string& error)
{
    // Start of the plain characters not yet copied. In hi\r\n! the first backslash, at 2, copies
    // "hi" and adds 0x0D, moving this to 4; the second copies nothing and adds 0x0A, moving it to
    // 6; the call after the loop copies "!".
    std::size_t literalFrom = 0;
    const auto takeLiteral = [&](std::size_t end) {
        const std::vector<std::uint8_t> literal =
            windows1251Text(text.substr(literalFrom, end - literalFrom));
        // Bytes are appended and never cleared, so the caller passes an empty vector to get this
        // text alone.
        bytes.insert(bytes.end(), literal.begin(), literal.end());
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\')
            continue;
        takeLiteral(at);
        const std::size_t escapeAt = at;
        const std::optional<std::uint8_t> byte = escapedByte(text, at);
        if (!byte) {
            // escapedByte left at on the last character it accepted as part of the escape, so the
            // message quotes \q for an unknown letter, \x for bad digits and a lone backslash at
            // the end of the text.
            error = "send: " + std::string(text.substr(escapeAt, at + 1 - escapeAt)) +
                    " is no escape; they are " + kEscapes;
            return false;
        }
        bytes.push_back(*byte);
        literalFrom = at + 1;
    }
    takeLiteral(text.size());
    return true;
}

std::string DemoCommand::help(const std::vector<std::string>& ports)
{
    std::string text = "Commands, one a line";
    // With a single device there is nothing to choose, so the hint about naming one is left out.
    if (ports.size() > 1)
        text += "; a device first, " + devicesNamed(ports) + ", for that one alone, else all";
    text +=
        ":\n"
        "  unplug      the device leaves the bus (the terminal: \"Устройство не подключено!\")\n"
        "  plug        it comes back with a new device number and plays its sample again\n"
        "  busy        another program claims its interface: a client's claim fails with "
        "EBUSY\n"
        "              (\"Устройство занято другой программой\"); a client that holds "
        "it now keeps\n"
        "              it until it lets go (unplug, plug)\n"
        "  free        that program lets the interface go\n"
        "  send TEXT   the device sends TEXT, nothing added: \\r \\n \\t \\e \\\\ \\xHH "
        "give bytes\n"
        "              (send hello\\r\\n); other characters go in Windows-1251\n"
        "  help        this list\n";
    return text;
}
