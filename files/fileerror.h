#pragma once

#include <QString>

// Why a file could not be opened, written, synced or replaced, as the window says it (Russian):
// the record and the log's save share these words. An errno without words of its own here is
// named by the C library's text and its number.
QString fileErrorReason(int error);
