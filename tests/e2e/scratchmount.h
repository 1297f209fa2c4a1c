#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs of its own, for a disk that fills up or cannot be written at all. Mounting needs
// root (CAP_SYS_ADMIN); elsewhere mounted() is false and reason() says why.
class ScratchMount
{
public:
    // options as mount(8) takes them for tmpfs, such as "size=64k"; readOnly mounts it so.
    explicit ScratchMount(const char* options, bool readOnly = false);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    QString reason() const { return reason_; }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString reason_;
};
