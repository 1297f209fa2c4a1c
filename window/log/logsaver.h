#pragma once

#include "log/linecells.h"
#include "log/linestore.h"

#include <QString>
#include <functional>

// Writes the whole log to path as UTF-8 with LF line breaks, with the time of every line in front
// unless times are hidden, a hex row's characters after it where they are shown, and without the
// bytes of escape sequences where withoutSequences. The file is replaced only once it is written
// in full, so a failed save leaves what was there. Returns why it failed (Russian, in the words
// the record uses), or an empty text. progress hears how far it is, in percent of the lines,
// after each piece it writes.
QString saveLog(const LineStore& store, const QString& path, ShownColumns shown = {},
                bool withoutSequences = false,
                const std::function<void(int percent)>& progress = {});
