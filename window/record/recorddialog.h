#pragma once

#include "record/recordformat.h"
#include "window/common/filedialog.h"

// Asks for the file a record appends to, and its format: the log's text, the same with the time of
// every line, or the raw bytes. An
// existing file is offered without an overwrite warning, since it is appended to, not replaced.
class RecordDialog : public FileDialog
{
    Q_OBJECT
public:
    explicit RecordDialog(const RecordTarget& suggested, QWidget* parent = nullptr);

    RecordTarget target() const;

    // In the order of RecordFormat.
    static QStringList filters();
    static QString textFilter();
    static QString timesFilter();
    static QString rawFilter();

private:
    void offer(const QString& path);
};
