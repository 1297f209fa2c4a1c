#pragma once

#include <QtGlobal>

// How a run of pastes and files ended, and what of it the device took.
struct SendOutcome {
    enum class End { Done, Cancelled, DeviceLost };

    End end = End::Done;
    qint64 sent = 0;     // bytes the device took
    qint64 notTaken = 0; // bytes whose write failed: the device did not take them in time
    qint64 total = 0;    // bytes of every paste and file of the run
    bool progressShown = false;
};
