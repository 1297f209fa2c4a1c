#pragma once

#include "send/pastebytes.h"
#include "send/sendoutcome.h"

#include <QString>
#include <chrono>

// What the status bar says about pastes and files sent to the device, in Russian.
namespace sendmessages
{
QString progress(qint64 sent, qint64 total);
// Empty where nothing needs saying: a run that went whole before its progress showed.
QString finished(const SendOutcome& outcome);

QString notConnected();
QString refused(const PasteBytes::Refused& refused);
// Nothing in the clipboard, or in the X selection (selection true).
QString nothingToPaste(bool selection);
QString fileUnreadable(const QString& fileName, const QString& reason);
QString fileEmpty(const QString& fileName);
QString fileTooLarge(const QString& fileName, qint64 limit);
// The question before a large paste or file.
QString largeQuestion(qint64 bytes, std::chrono::milliseconds expected);

// "1 байт", "2 байта", "5 байт"; after "из" (genitive) "1 байта", "5 байт".
QString bytes(qint64 count, bool afterFrom = false);
} // namespace sendmessages
