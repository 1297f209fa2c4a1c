#pragma once

#include "log/linetime.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One call the worker made on the log or the status bar, carried as a value to the window thread.
struct LogOperation {
    enum class Kind { AddLine, AddLines, AppendText, EndLine, ScrollToEnd, Clear, SetStatusText };

    Kind kind;
    QString text;      // AddLine, SetStatusText
    QByteArray bytes;  // AppendText: the block as the device sent it; AddLines: the rows
    LineTime time = 0; // AddLine, AddLines, AppendText: when it arrived
};

using LogBatch = QList<LogOperation>;
