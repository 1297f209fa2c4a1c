/*
 * Runs a state machine that takes the log one byte at a time and says whether each is shown. feed
 * passes ordinary bytes through in Ground; an ESC leads to feedSequence, which hands on to feedCsi
 * or feedString by phase. SGR parameters gather in pending_ and reach attrs_ only at the closing
 * m. The phase persists between calls, so a sequence may be split over several reads.
 */
#include "log/ansiparser.h"

#include <algorithm>

namespace
{
constexpr std::uint16_t kMaxParameter = 9999;

bool isFinal(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0x7E;
}

bool isIntermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x2F;
}
} // namespace

bool AnsiParser::restart(unsigned char byte)
{
    // Ground comes first, so that feed sees the byte afresh: an ESC opens a new sequence, a line
    // break or other byte is shown.
    phase_ = Phase::Ground;
    return feed(byte);
}

bool AnsiParser::feedSequence(unsigned char byte)
{
    switch (phase_) {
    case Phase::Ground: // an ESC
        phase_ = Phase::Escape;
        return false;
    case Phase::Escape:
        if (byte == '[') {
            phase_ = Phase::Csi;
            // Starts from the current colours, as a sequence changes only what it names. One that
            // ends in another letter, such as ESC [1K, leaves attrs_ alone.
            pending_ = attrs_;
            parameter_ = 0;
            extended_ = Extended::None;
        } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
            phase_ = Phase::String;
        } else if (isIntermediate(byte)) {
            phase_ = Phase::EscapeIntermediate;
        } else if (byte >= 0x30 && byte <= 0x7E) {
            phase_ = Phase::Ground;
        } else {
            return restart(byte);
        }
        return false;
    case Phase::EscapeIntermediate:
        if (byte >= 0x30 && byte <= 0x7E)
            phase_ = Phase::Ground;
        else if (!isIntermediate(byte))
            return restart(byte);
        return false;
    case Phase::Csi:
    case Phase::CsiIgnored:
        return feedCsi(byte);
    case Phase::String:
    case Phase::StringEscape:
        return feedString(byte);
    }
    return true;
}

bool AnsiParser::feedString(unsigned char byte)
{
    // A title or device string, ended by BEL or by ESC backslash.
    if (phase_ == Phase::StringEscape && byte != '\\') {
        // The ESC did not close the string but began a sequence: in ESC ] title ESC [31m the
        // colour still applies.
        phase_ = Phase::Escape;
        return feedSequence(byte);
    }
    // StringEscape at this point means the byte is the backslash.
    if (byte == 0x07 || phase_ == Phase::StringEscape)
        phase_ = Phase::Ground;
    else if (byte == kEscape)
        phase_ = Phase::StringEscape;
    return false;
}

bool AnsiParser::feedCsi(unsigned char byte)
{
    if (isFinal(byte)) {
        if (phase_ == Phase::Csi && byte == 'm') {
            // The last parameter has no separator after it. In 1;31 the semicolon applies 1 and
            // the m applies 31; a bare ESC [m applies 0, a reset.
            applyParameter();
            attrs_ = pending_;
        }
        phase_ = Phase::Ground;
        return false;
    }
    if (phase_ == Phase::Csi && byte >= '0' && byte <= '9') {
        parameter_ = std::min<std::uint16_t>(parameter_ * 10 + (byte - '0'), kMaxParameter);
    } else if (phase_ == Phase::Csi && (byte == ';' || byte == ':')) {
        applyParameter();
        parameter_ = 0;
    } else if (byte >= 0x20 && byte <= 0x3F) {
        // Private markers and intermediates: a sequence that is not plain SGR, taken and ignored.
        phase_ = Phase::CsiIgnored;
    } else {
        return restart(byte);
    }
    return false;
}

void AnsiParser::applyParameter()
{
    const std::uint16_t n = parameter_;
    switch (extended_) {
    case Extended::Mode:
        // The values must be swallowed: in 38;5;1 the final 1 is a palette index, not bold. 38
        // sets Mode, 5 sets Skip1 and 1 returns to None; after 38;2 three values pass this way.
        extended_ = n == 5 ? Extended::Skip1 : n == 2 ? Extended::Skip3 : Extended::None;
        return;
    case Extended::Skip3:
        extended_ = Extended::Skip2;
        return;
    case Extended::Skip2:
        extended_ = Extended::Skip1;
        return;
    case Extended::Skip1:
        extended_ = Extended::None;
        return;
    case Extended::None:
        break;
    }
    // Colours count from 1, as 0 is the log's own: 31 gives 2 and 91 gives 10. A number not listed
    // here changes nothing.
    if (n == 0)
        pending_ = {};
    else if (n == 1)
        pending_.bold = true;
    else if (n == 22)
        pending_.bold = false;
    else if (n >= 30 && n <= 37)
        pending_.foreground = std::uint8_t(n - 30 + 1);
    else if (n >= 90 && n <= 97)
        pending_.foreground = std::uint8_t(n - 90 + 9);
    else if (n == 39)
        pending_.foreground = 0;
    else if (n >= 40 && n <= 47)
        pending_.background = std::uint8_t(n - 40 + 1);
    else if (n >= 100 && n <= 107)
        pending_.background = std::uint8_t(n - 100 + 9);
    else if (n == 49)
        pending_.background = 0;
    else if (n == 38 || n == 48)
        extended_ = Extended::Mode;
}
