#pragma once

#include "capture/linegrep.h"
#include "capture/textwatch.h"
#include "log/logsink.h"
#include "record/recordformat.h"
#include "record/recordtext.h"

#include <functional>
#include <memory>
#include <optional>

class RecordFile;

// Where the worker's log goes in a capture: to the output, in the text a record writes (the log's
// text, or its hex rows) or as the exact bytes received. It also watches the device's bytes for a
// text, which is sought in all of them, also in the lines a filter leaves out. Used by the worker
// thread only, once set up.
class CaptureOutput : public LogSink
{
public:
    // A text form starts with the record's header line, for a capture started at startedAt.
    CaptureOutput(RecordFile& file, RecordFormat format, LineTime startedAt);

    // Calls found, once, when the device's bytes have contained text (Windows-1251).
    void watchFor(const QByteArray& text, std::function<void()> found);
    // From now on writes only the lines grep keeps (a text form); the rest of the line being
    // written when the capture ends comes from finish().
    void keepOnly(std::unique_ptr<LineGrep> grep);
    // Writes what a filter still holds; the worker must have stopped.
    void finish();

    void addLine(const QString& line, LineTime time) override;
    void appendText(const QByteArray& bytes, LineTime time) override;
    void endLine() override;
    // There is no view to scroll or clear.
    void scrollToEnd() override {}
    void clear() override {}
    void received(QByteArrayView block) override;

private:
    void write(const QByteArray& text);

    RecordFile& file_;
    const RecordFormat format_;
    RecordText text_;
    std::optional<TextWatch> watch_;
    std::function<void()> found_;
    std::unique_ptr<LineGrep> grep_;
};
