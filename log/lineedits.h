#pragma once

#include "log/ansiparser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <utility>

// The line editing a terminal does on the line its cursor stands on, read from received bytes:
// BS moves back one, ESC [ n D and ESC [ n C move back and on by n, ESC [ K (or ESC [ 0 K) erases
// from the cursor to the line's end, and BEL rings and shows nothing (inside a title or device
// string it ends that string and stays). Every other byte is text, written where the cursor is.
// The start of a sequence that a block's end cuts is held until the next block says what it is.
class LineEdits
{
public:
    struct Edit {
        enum class Kind { Back, Forward, EraseToEnd };
        Kind kind;
        int count;
    };

    // Calls text(QByteArrayView) for each run of text and edit(const Edit&) for each edit, in the
    // order they came.
    template <typename Text, typename EditTo>
    void feed(QByteArrayView bytes, Text&& text, EditTo&& edit)
    {
        qsizetype start = 0;
        for (qsizetype at = 0; at < bytes.size(); ++at) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            if (held_.isEmpty() && byte != kBackspace && byte != kBell &&
                byte != AnsiParser::kEscape)
                continue;
            if (at > start)
                passText(bytes.sliced(start, at - start), text);
            start = at + 1;
            if (!held_.isEmpty()) {
                const std::optional<Held> held = goOn(byte);
                if (held && held->edit)
                    edit(*held->edit);
                if (held)
                    continue;
                // Not an edit: what was held is text, and the byte is looked at afresh.
                passText(std::exchange(held_, {}), text);
            }
            if (byte == kBackspace)
                edit(Edit{Edit::Kind::Back, 1});
            else if (byte == AnsiParser::kEscape)
                held_ = QByteArray(1, char(byte));
            // BEL inside a title or device string ends it and stays with the string's bytes.
            else if (byte != kBell || parser_.inSequence())
                passText(bytes.sliced(at, 1), text);
        }
        if (start < bytes.size())
            passText(bytes.sliced(start), text);
    }
    // What is held of a sequence not yet ended goes out as text, and a sequence the text left open
    // ends: at a line break, or when editing stops.
    template <typename Text> void flush(Text&& text)
    {
        if (!held_.isEmpty())
            passText(std::exchange(held_, {}), text);
        parser_.endLine();
    }

    // Where the cursor stands after a move, at from on a line length long: never before floor,
    // nor more than kMaxPastEnd past the line's end (a line is written up to it with spaces).
    static constexpr qsizetype kMaxPastEnd = 1000;
    static qsizetype moved(const Edit& edit, qsizetype from, qsizetype length, qsizetype floor);

    static constexpr unsigned char kBackspace = 0x08;
    static constexpr unsigned char kBell = 0x07;

private:
    // A byte that goes on with the held sequence: held on, or an edit that ends it.
    struct Held {
        std::optional<Edit> edit;
    };

    // None when byte shows that the held bytes are no edit.
    std::optional<Held> goOn(unsigned char byte);
    template <typename Text> void passText(QByteArrayView bytes, Text& text)
    {
        for (const char byte : bytes)
            parser_.feed(static_cast<unsigned char>(byte));
        text(bytes);
    }

    QByteArray held_;   // ESC, or ESC [ and its digits so far
    AnsiParser parser_; // where the text passed on leaves the sequences, for BEL
};
