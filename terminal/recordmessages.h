#pragma once

#include <QString>

// What the status bar's record panel says, and why a record could not go on, in Russian.
namespace recordmessages
{
QString running(const QString& fileName);
QString notStarted(const QString& reason);
QString stopped(const QString& reason);
// Appended to the running text when the disk fell so far behind that data had to be dropped.
QString lost(qint64 bytes);

// The reason for a failed open, write or sync with this errno.
QString reasonForErrno(int error);
QString fileRemoved();
} // namespace recordmessages
