#pragma once

// What the worker makes of the result of one input poll.
enum class PollOutcome {
    Data,       // 1 to 64 bytes arrived
    Nothing,    // no bytes, or the transfer timed out
    DeviceLost, // the device is gone or unusable: search for it again
    OtherError, // a transfer error on the endpoint: log it and clear the halt
};

PollOutcome classifyPollResult(int result);
