#pragma once

#include <QtGlobal>

// How many bytes the worker may hand the window in one batch: as many as the window takes in a
// quarter of a frame at the cost per byte its last batches showed, so that a batch, a paint and a
// key all fit in a frame at any rate the window can keep up with.
class BatchBudget
{
public:
    static constexpr qint64 kTargetNs = 4'000'000;
    // A frame of hex at full USB speed is about 60 K (a 64-byte block's rows are 198 bytes); the
    // least bound holds three such frames, so the worker waits only when the window is behind.
    static constexpr qsizetype kMinBytes = 256 * 1024;
    static constexpr qsizetype kMaxBytes = 32 << 20;

    qsizetype bound() const { return bound_; }
    // A batch of bytes took the window ns to take in.
    void batchTaken(qsizetype bytes, qint64 ns);

private:
    double nsPerByte_ = 0;
    qsizetype bound_ = kMinBytes;
};
