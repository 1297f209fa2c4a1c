#pragma once

#include "send/savedcommand.h"

#include <QString>

// What the window says about saved commands, in Russian.
namespace savedcommandtexts
{
// As the line-ending choice shows it: "CR", "LF", "CR LF", "нет".
QString endingLabel(LineEnding ending);
// A name for text the user is about to save: its start, cut at a word where it is long.
QString suggestedName(const QString& text);
// A command's button tooltip: what it sends, its ending, its key (number from 1; none past 9)
// and its repeat.
QString tip(const SavedCommand& command, int number);
// The send strip while a command repeats.
QString repeating(const QString& name, std::chrono::milliseconds period);
// reason as the send gives it ("Не отправлено: …").
QString repeatStopped(const QString& name, const QString& reason);
QString notSent(const QString& name, const QString& reason);
QString settingsUnread(const QString& reason);
QString exported(const QString& fileName, qsizetype count);
QString notExported(const QString& fileName, const QString& reason);
QString imported(const QString& fileName, qsizetype added, qsizetype replaced);
QString notImported(const QString& fileName, const QString& reason);
} // namespace savedcommandtexts
