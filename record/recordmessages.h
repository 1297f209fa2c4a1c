#pragma once

#include "record/recordformat.h"

#include <QString>

// What the window says about a record, in Russian.
namespace recordmessages
{
// The form as the record dialog offers it, and in a word for the status panel.
QString formName(RecordFormat format);
QString formWord(RecordFormat format);

// brief leaves out the word "Запись", where room is short.
QString running(RecordFormat format, const QString& shownName, bool brief = false);
QString notStarted(const QString& reason);
QString stopped(const QString& reason);
// The status bar's note, for a few seconds, when the user stops a record.
QString ended(const QString& fileName);
// Appended to the running text when the disk fell so far behind that data had to be dropped.
QString lost(qint64 bytes);
// The message bar's texts: what happened, in the first line, and the file's full path.
QString lagging(const QString& path);
QString failure(const QString& reason, bool wasRunning, const QString& path);
} // namespace recordmessages
