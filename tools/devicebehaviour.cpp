/*
 * Holds the state of the emulated device and decides what it answers on the wire. The side that
 * drives it queues packets and sets modes, the responder asks for answers, and mutex_ keeps the
 * two apart. A read is answered by the first that applies: a stall while the endpoint is halted,
 * the oldest queued packet, the streaming packet, or nothing.
 */
#include "tools/devicebehaviour.h"

#include "device/usbdeviceconstants.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

using namespace quellon;

namespace
{
constexpr std::size_t kNumberDigits = 8;
} // namespace

void DeviceBehaviour::deliver(std::span<const std::uint8_t> bytes)
{
    std::lock_guard lock(mutex_);
    // 150 bytes become packets of 64, 64 and 22. Empty input queues nothing, and an exact multiple
    // of 64 gets no empty packet after it.
    for (std::size_t at = 0; at < bytes.size(); at += kPacketSize) {
        const auto packet = bytes.subspan(at, std::min(kPacketSize, bytes.size() - at));
        packets_.emplace_back(packet.begin(), packet.end());
    }
}

void DeviceBehaviour::setStreaming(std::vector<std::uint8_t> packet, bool numbered)
{
    std::lock_guard lock(mutex_);
    streaming_ = std::move(packet);
    // A packet too short for the eight digits is streamed without a number.
    numbered_ = numbered && streaming_.size() >= kNumberDigits;
    streamed_ = 0;
}

void DeviceBehaviour::stallIn()
{
    std::lock_guard lock(mutex_);
    inHalted_ = true;
}

void DeviceBehaviour::setPollUnanswered(bool unanswered)
{
    std::lock_guard lock(mutex_);
    pollUnanswered_ = unanswered;
}

void DeviceBehaviour::setOutListener(OutListener listener)
{
    std::lock_guard lock(mutex_);
    outListener_ = std::move(listener);
}

void DeviceBehaviour::setPresent(int deviceNumber)
{
    std::lock_guard lock(mutex_);
    // The streaming packet, the listener and the poll setting outlast an unplug.
    if (deviceNumber == 0) {
        // A device that loses power forgets what it had not sent and its halted endpoint.
        packets_.clear();
        inHalted_ = false;
    }
    present_.store(deviceNumber);
}

std::optional<DeviceBehaviour::InAnswer> DeviceBehaviour::answerIn(std::size_t room)
{
    std::lock_guard lock(mutex_);
    if (inHalted_)
        return InAnswer{-EPIPE, {}};
    if (!packets_.empty()) {
        InAnswer answer{0, std::move(packets_.front())};
        packets_.pop_front();
        // A packet longer than the read's buffer is babble, as the host controller reports it.
        if (answer.bytes.size() > room) {
            // The bytes cut off are lost: the packet has already left the queue, so the next read
            // does not get the rest.
            answer.bytes.resize(room);
            answer.status = -EOVERFLOW;
        }
        return answer;
    }
    // No answer differs from an answer with no bytes, which would complete the read with zero
    // length.
    if (streaming_.empty())
        return std::nullopt;
    InAnswer answer{0,
                    {streaming_.begin(), streaming_.begin() + std::min(room, streaming_.size())}};
    // Checked again because a small read may have cut the packet below eight bytes; the count then
    // stays as it is. The first packet carries 00000000, the eleventh 0000000a.
    if (numbered_ && answer.bytes.size() >= kNumberDigits) {
        char number[kNumberDigits + 1];
        std::snprintf(number, sizeof number, "%08x", unsigned(streamed_++));
        std::copy_n(number, kNumberDigits, answer.bytes.begin());
    }
    return answer;
}

std::optional<int> DeviceBehaviour::answerControl(const ControlSetup& setup) const
{
    std::lock_guard lock(mutex_);
    // Only vendor OUT requests without a data stage are known; the rest stall.
    if (setup.requestType != kVendorOut || setup.length != 0)
        return -EPIPE;
    if (setup.request == kPollRequest)
        return pollUnanswered_ ? std::nullopt : std::optional(0);
    return setup.request == kKeyRequest ? 0 : -EPIPE;
}

void DeviceBehaviour::received(const std::vector<std::uint8_t>& bytes)
{
    OutListener listener;
    {
        std::lock_guard lock(mutex_);
        listener = outListener_;
    }
    // Called unlocked: a listener that answers by delivering takes the lock itself.
    if (listener)
        listener(bytes);
}

void DeviceBehaviour::clearHalt(int endpoint)
{
    std::lock_guard lock(mutex_);
    if (endpoint == kEndpointIn)
        inHalted_ = false;
}

void DeviceBehaviour::reset()
{
    std::lock_guard lock(mutex_);
    // Queued packets survive a port reset, unlike an unplug.
    inHalted_ = false;
}
