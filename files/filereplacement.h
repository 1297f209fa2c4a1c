#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A file written in full beside its target and only then put in its place, so that a failed
// save leaves what was there. A target that is a symbolic link has the file it points to
// replaced. The first failure is kept as its errno, for the reason the window gives.
class FileReplacement
{
public:
    // path as nativename takes it.
    explicit FileReplacement(const QString& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool write(QByteArrayView bytes);
    // Syncs the new file, closes it and puts it in the target's place.
    bool commit();
    // 0 while nothing failed, else the errno of the first failure.
    int error() const { return error_; }

private:
    bool fail();
    void discard();

    QByteArray target_;
    QByteArray temporary_;
    int fd_ = -1;
    int error_ = 0;
};
