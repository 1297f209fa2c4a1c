#pragma once

#include <QtGlobal>
#include <cstdint>

// The colours a stretch of text is drawn in: 0 is the log's own, 1 to 16 the terminal colours
// (black, red, green, yellow, blue, magenta, cyan, white, then their bright forms).
struct AnsiAttrs {
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
    bool bold = false;

    bool operator==(const AnsiAttrs&) const = default;
};

// Reads the escape sequences in the log's bytes, one byte at a time, as a terminal would: SGR
// sequences (ESC [ ... m) set the colours of what follows, every other sequence is taken whole and
// does nothing. A sequence's bytes are not shown. A line break ends a sequence left unfinished, so
// a stray ESC never hides more than the rest of its line; the colours carry on.
class AnsiParser
{
public:
    explicit AnsiParser(AnsiAttrs attrs = {}) : attrs_(attrs) {}

    // Whether byte is shown; false for the bytes of a sequence.
    bool feed(unsigned char byte)
    {
        if (phase_ == Phase::Ground && byte != kEscape)
            return true;
        return feedSequence(byte);
    }
    // The colours of the bytes shown now.
    AnsiAttrs attrs() const { return attrs_; }
    bool inSequence() const { return phase_ != Phase::Ground; }
    void endLine() { phase_ = Phase::Ground; }

    static constexpr unsigned char kEscape = 0x1B;

private:
    enum class Phase : std::uint8_t {
        Ground,
        Escape,
        EscapeIntermediate,
        Csi,
        CsiIgnored,
        String,
        StringEscape
    };
    // Within an SGR sequence, the parameters of an extended colour (38;5;n or 38;2;r;g;b) that are
    // read and ignored: the mode, then that many values.
    enum class Extended : std::uint8_t { None, Mode, Skip1, Skip2, Skip3 };

    bool feedSequence(unsigned char byte);
    bool feedCsi(unsigned char byte);
    bool feedString(unsigned char byte);
    // The byte ends the sequence it came in as malformed, and counts as a byte of its own.
    bool restart(unsigned char byte);
    void applyParameter();

    AnsiAttrs attrs_;
    AnsiAttrs pending_; // what an SGR sequence sets once it ends with 'm'
    Phase phase_ = Phase::Ground;
    Extended extended_ = Extended::None;
    std::uint16_t parameter_ = 0;
};
