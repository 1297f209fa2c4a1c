#pragma once

#include "send/commandbytes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

// A command the user saved to send again: the text (or hex) and line ending as the send line
// had them, under a name, and how often it repeats when started as a repeat.
struct SavedCommand {
    // A faster repeat is raised to this: the device's key exchanges take about a millisecond each.
    static constexpr std::chrono::milliseconds kMinRepeat{10};
    static constexpr std::chrono::milliseconds kMaxRepeat{24 * 3600 * 1000};

    QString name;
    QString text;
    bool hex = false;
    LineEnding ending = LineEnding::Cr;
    std::optional<std::chrono::milliseconds> repeat; // none: sent once per click

    bool operator==(const SavedCommand&) const = default;
    CommandBytes bytes() const { return commandBytes(text, hex, ending); }
};

// A repeat's period within kMinRepeat to kMaxRepeat.
std::chrono::milliseconds boundedRepeat(std::chrono::milliseconds period);

// The commands as a file of their own, which is also how the settings keep them:
// {"type": "quellon-saved-commands", "version": 1, "commands": [{"name", "text", "hex",
// "ending", "repeatMs"}, ...]}.
namespace savedcommands
{
inline constexpr int kVersion = 1;
// Larger files are not commands.
inline constexpr qint64 kFileLimit = 1024 * 1024;

struct Read {
    QList<SavedCommand> commands;
    QString refusal; // in Russian; empty when the commands were read
};
Read read(const QByteArray& bytes);
QByteArray write(const QList<SavedCommand>& commands);
} // namespace savedcommands
