#pragma once

#include <QByteArray>
#include <QString>

// A small file a user chose (a settings-like document, not a log): read whole, at most limit
// bytes, never waiting on a pipe or a device and never reading what is not a regular file.
struct SmallFile {
    QByteArray bytes;
    QString refusal; // in Russian, empty when bytes hold the whole file
};
SmallFile readSmallFile(const QString& path, qint64 limit);
