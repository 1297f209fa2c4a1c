#pragma once

#include <QString>

// How a record keeps what the device sent: as the log shows it (UTF-8, LF line breaks, with the
// separator and error lines), the same with the time of every line in front, or the exact bytes
// received and nothing else.
enum class RecordFormat { Text, TextWithTimes, Raw };

// A record to start: the file it appends to and its format. An empty path means none.
struct RecordTarget {
    QString path;
    RecordFormat format = RecordFormat::Text;
};
