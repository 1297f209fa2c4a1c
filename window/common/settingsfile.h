#pragma once

#include "window/common/settingswriter.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <memory>

class QSettings;

// The settings' file: read when made, its changes kept in memory over it and written by a
// SettingsWriter. What is not a regular file at its path (a FIFO, a folder) is neither opened nor
// written, and neither is a file that cannot be read; each such trouble is said once on stderr,
// and the values then last for this run.
class SettingsFile
{
public:
    SettingsFile(const QString& fileName, std::chrono::milliseconds writeDelay);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    QString fileName() const { return fileName_; }
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    // The changes written now, for an end that may not destroy this: waits at most as long as
    // the destructor would.
    void writeNow();

private:
    void sayOnce(const char* trouble);

    const QString fileName_;
    // The file as it was read: QSettings parses a section only when a key of it is first asked
    // for, which keeps the start short with a large file.
    std::unique_ptr<QSettings> read_;
    QHash<QString, QVariant> changes_;
    std::atomic<bool> said_ = false;
    // Last, so that it is gone, with its last write, before what it reports to.
    std::unique_ptr<SettingsWriter> writer_;
};
