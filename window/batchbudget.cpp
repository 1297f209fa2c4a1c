#include "window/batchbudget.h"

#include <algorithm>

void BatchBudget::batchTaken(qsizetype bytes, qint64 ns)
{
    // A small batch says more about the frame's fixed costs than about its bytes.
    if (bytes < kMinBytes / 4)
        return;
    const double sample = double(ns) / double(bytes);
    // Quick to believe that bytes got dearer (the next batch must not run long), slow to believe
    // that they got cheaper.
    nsPerByte_ = nsPerByte_ == 0 || sample > nsPerByte_ ? sample : (3 * nsPerByte_ + sample) / 4;
    const double bytesInTarget = double(kTargetNs) / std::max(nsPerByte_, 1e-3);
    bound_ = qsizetype(std::clamp(bytesInTarget, double(kMinBytes), double(kMaxBytes)));
}
