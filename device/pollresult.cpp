/*
 * Sorts a byte count or negative errno into a poll outcome; an error not listed, such as -EPIPE,
 * becomes OtherError.
 */
#include "device/pollresult.h"

#include <cerrno>

PollOutcome classifyPollResult(int result)
{
    if (result > 0)
        return PollOutcome::Data;
    switch (-result) {
    case 0:
    case ETIMEDOUT:
        return PollOutcome::Nothing;
    case EIO:
    case EINVAL:
    case ENODEV:
        return PollOutcome::DeviceLost;
    default:
        return PollOutcome::OtherError;
    }
}
