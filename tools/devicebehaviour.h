#pragma once

#include "tools/wireevent.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

// What the emulated device does: set by whoever drives it (a test, the demo) from any thread,
// and asked by the usbfs responder on umockdev's worker thread when the host wants an answer.
class DeviceBehaviour
{
public:
    using OutListener = std::function<void(const std::vector<std::uint8_t>&)>;

    // The answer to a read on 0x81: status 0 with the bytes, or -EPIPE while the endpoint halts.
    struct InAnswer {
        int status = 0;
        std::vector<std::uint8_t> bytes;
    };

    static constexpr std::size_t kPacketSize = 64;

    // Queues bytes for 0x81, cut into packets of up to 64 bytes; each read takes one packet.
    void deliver(std::span<const std::uint8_t> bytes);
    // While not empty, a read that finds nothing queued gets this packet at once. Numbered, its
    // first eight bytes are replaced by how many packets were streamed before it, in hex, so that
    // a gap in what arrives can be seen.
    void setStreaming(std::vector<std::uint8_t> packet, bool numbered = false);
    // Halts 0x81: reads fail with a stall until the host clears the halt.
    void stallIn();
    // While set, the poll's control request (vendor request 0) gets no answer and times out.
    void setPollUnanswered(bool unanswered);
    // Gets the bytes of every OUT transfer, on umockdev's worker thread.
    void setOutListener(OutListener listener);
    // While set, a port reset does not end: the device is slow to come back.
    void holdResets(bool held) { resetsHeld_.store(held); }
    bool resetsHeld() const { return resetsHeld_.load(); }
    // While set, no transfer in flight ends (an OUT transfer is taken at once as before): not by
    // an answer, not by an unplug, and neither a time-out nor a cancel reaches it.
    void setTransfersNeverEnd(bool never) { transfersNeverEnd_.store(never); }
    bool transfersNeverEnd() const { return transfersNeverEnd_.load(); }
    // While set, another program wants interface 0: it holds it whenever no handle does.
    void setClaimedElsewhere(bool claimed) { claimedElsewhere_.store(claimed); }
    bool claimedElsewhere() const { return claimedElsewhere_.load(); }

    // Which device number is on the bus now; 0 while unplugged. Unplugging drops the queue.
    void setPresent(int deviceNumber);
    int present() const { return present_.load(); }

    // The device's side of the wire, for the responder.
    std::optional<InAnswer> answerIn(std::size_t room);
    // 0 to acknowledge, -EPIPE to stall an unknown request, nothing to leave it unanswered.
    std::optional<int> answerControl(const ControlSetup& setup) const;
    void received(const std::vector<std::uint8_t>& bytes);
    void clearHalt(int endpoint);
    void reset();

private:
    mutable std::mutex mutex_;
    std::deque<std::vector<std::uint8_t>> packets_;
    std::vector<std::uint8_t> streaming_;
    bool numbered_ = false;
    std::uint32_t streamed_ = 0;
    OutListener outListener_;
    bool inHalted_ = false;
    bool pollUnanswered_ = false;
    std::atomic<int> present_{0};
    std::atomic<bool> resetsHeld_{false};
    std::atomic<bool> transfersNeverEnd_{false};
    std::atomic<bool> claimedElsewhere_{false};
};
