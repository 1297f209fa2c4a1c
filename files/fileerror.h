#pragma once

#include <QString>

// Not an errno: the file was removed while it was written to (writes to it still succeed, into a
// file nobody can open).
inline constexpr int kFileRemoved = -1;

// Why a file could not be opened, written, synced or replaced, as the window says it (Russian):
// the record and the log's save share these words. An errno without words of its own here is
// named by the C library's text and its number.
QString fileErrorReason(int error);
// The same for a line on standard error: the C library's English words, whatever the locale.
QString englishErrorReason(int error);
