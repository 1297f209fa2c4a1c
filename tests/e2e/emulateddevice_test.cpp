#include "device/usbdeviceconstants.h"
#include "tests/e2e/builtprogram.h"
#include "tests/e2e/preloadedtest.h"
#include "tests/e2e/terminalrequests.h"
#include "tests/fakes/waituntil.h"
#include "tools/emulateddevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libusb.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace quellon;
using namespace terminalrequests;
using namespace std::chrono_literals;
using testing::ElementsAre;
using Kind = WireEvent::Kind;

namespace
{

std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The real libusb-1.0 of this process against the emulated device, used the way the terminal
// uses it: synchronous calls with the terminal's time-outs.
class EmulatedDeviceTest : public PreloadedTest
{
protected:
    void setUpPreloaded() override
    {
        number_ = device_.plugIn();
        ASSERT_EQ(libusb_init(&context_), LIBUSB_SUCCESS);
    }

    void TearDown() override
    {
        if (handle_)
            libusb_close(handle_);
        if (context_)
            libusb_exit(context_);
    }

    // The device numbers of every 0x1002:0x6666 libusb lists now.
    std::vector<int> listed() const
    {
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context_, &list);
        std::vector<int> numbers;
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device_descriptor descriptor{};
            libusb_get_device_descriptor(list[i], &descriptor);
            if (descriptor.idVendor == kVendorId && descriptor.idProduct == kProductId)
                numbers.push_back(libusb_get_device_address(list[i]));
        }
        libusb_free_device_list(list, 1);
        return numbers;
    }

    // Hotplug events reach libusb's monitor thread a moment after they are sent.
    bool waitUntilListed(const std::vector<int>& numbers) const
    {
        return waitUntil([&] { return listed() == numbers; });
    }

    // Opens the device libusb lists, sets configuration 1 and claims interface 0.
    void openAndClaim()
    {
        if (handle_)
            libusb_close(handle_);
        handle_ = libusb_open_device_with_vid_pid(context_, kVendorId, kProductId);
        ASSERT_NE(handle_, nullptr);
        ASSERT_EQ(libusb_set_configuration(handle_, kConfiguration), LIBUSB_SUCCESS);
        ASSERT_EQ(libusb_claim_interface(handle_, kInterface), LIBUSB_SUCCESS);
    }

    int pollControl()
    {
        return libusb_control_transfer(handle_, kVendorOut, kPollRequest, kEndpointIn, kMaxBlock,
                                       nullptr, 0, kPollTimeoutMs);
    }

    // One read as the poll makes it: a libusb error, or LIBUSB_SUCCESS with the bytes in `read`.
    int bulkRead(std::string& read, unsigned timeoutMs = kPollTimeoutMs)
    {
        unsigned char buffer[kMaxBlock];
        int transferred = 0;
        const int result =
            libusb_bulk_transfer(handle_, kEndpointIn, buffer, kMaxBlock, &transferred, timeoutMs);
        read.assign(reinterpret_cast<char*>(buffer), std::size_t(transferred));
        return result;
    }

    int writeByte(unsigned char byte)
    {
        int transferred = 0;
        const int result =
            libusb_bulk_transfer(handle_, kEndpointOut, &byte, 1, &transferred, kKeyWriteTimeoutMs);
        return result == LIBUSB_SUCCESS ? transferred : result;
    }

    EmulatedDevice device_;
    libusb_context* context_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    int number_ = 0;
};

TEST_F(EmulatedDeviceTest, libusbEnumeratesTheDeviceWithItsDescriptors)
{
    ASSERT_TRUE(waitUntilListed({number_}));
    libusb_device** list = nullptr;
    ASSERT_EQ(libusb_get_device_list(context_, &list), 1);
    libusb_device* usb = list[0];
    EXPECT_EQ(libusb_get_bus_number(usb), 1);

    libusb_device_descriptor descriptor{};
    ASSERT_EQ(libusb_get_device_descriptor(usb, &descriptor), LIBUSB_SUCCESS);
    EXPECT_EQ(descriptor.bDeviceClass, 0xff);
    EXPECT_EQ(descriptor.bNumConfigurations, 1);

    libusb_config_descriptor* config = nullptr;
    ASSERT_EQ(libusb_get_config_descriptor(usb, 0, &config), LIBUSB_SUCCESS);
    EXPECT_EQ(config->bConfigurationValue, kConfiguration);
    ASSERT_EQ(config->bNumInterfaces, 1);
    const libusb_interface_descriptor& interface = config->interface[0].altsetting[0];
    EXPECT_EQ(interface.bInterfaceNumber, kInterface);
    ASSERT_EQ(interface.bNumEndpoints, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(interface.endpoint[i].bmAttributes & 3, LIBUSB_TRANSFER_TYPE_BULK);
        EXPECT_EQ(interface.endpoint[i].wMaxPacketSize, kMaxBlock);
    }
    EXPECT_EQ(interface.endpoint[0].bEndpointAddress, kEndpointIn);
    EXPECT_EQ(interface.endpoint[1].bEndpointAddress, kEndpointOut);
    libusb_free_config_descriptor(config);
    libusb_free_device_list(list, 1);
}

TEST_F(EmulatedDeviceTest, pollGetsDeliveredBytesAndTheRecordShowsTheExactRequests)
{
    openAndClaim();
    device_.deliver("hello\r\n");

    ASSERT_EQ(pollControl(), 0);
    std::string read;
    ASSERT_EQ(bulkRead(read), LIBUSB_SUCCESS);
    EXPECT_EQ(read, "hello\r\n");

    const std::vector<WireEvent> events = device_.record().events();
    EXPECT_THAT(kindsOf(events), ElementsAre(Kind::SetConfiguration, Kind::ClaimInterface,
                                             Kind::Control, Kind::BulkIn));
    EXPECT_EQ(events[0].number, kConfiguration);
    EXPECT_EQ(events[1].number, kInterface);
    EXPECT_EQ(events[2].setup, kPollSetup);
    EXPECT_EQ(events[3].bytes, bytesOf("hello\r\n"));
    for (const WireEvent& event : events)
        EXPECT_EQ(event.deviceNumber, number_) << event;
}

TEST_F(EmulatedDeviceTest, deliveryLongerThanAPacketArrivesInPackets)
{
    openAndClaim();
    const std::string text(100, 'x');
    device_.deliver(text);

    std::string first;
    std::string second;
    ASSERT_EQ(bulkRead(first), LIBUSB_SUCCESS);
    ASSERT_EQ(bulkRead(second), LIBUSB_SUCCESS);
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(second.size(), 36u);
}

TEST_F(EmulatedDeviceTest, silentDeviceLetsTheReadTimeOut)
{
    openAndClaim();
    std::string read;
    EXPECT_EQ(bulkRead(read), LIBUSB_ERROR_TIMEOUT);
    EXPECT_TRUE(read.empty());

    const std::vector<WireEvent> cancelled = device_.record().events(Kind::Cancelled);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].endpoint, kEndpointIn);
    // Its 200 ms time-out, less the submit's own latency on a loaded machine.
    EXPECT_GE(cancelled[0].waited, 150ms);
}

TEST_F(EmulatedDeviceTest, unansweredPollRequestTimesOutAfterItsTimeOut)
{
    openAndClaim();
    device_.setPollUnanswered(true);
    EXPECT_EQ(pollControl(), LIBUSB_ERROR_TIMEOUT);

    const std::vector<WireEvent> cancelled = device_.record().events(Kind::Cancelled);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].endpoint, 0);
    EXPECT_EQ(cancelled[0].setup, kPollSetup);
    // The host gives up when its 200 ms time-out passes, not at once; the emulator sees the
    // submit a little late on a loaded machine, hence the slack. The upper bound only guards
    // against a request that was never cancelled at all.
    EXPECT_GE(cancelled[0].waited, 150ms);
    EXPECT_LT(cancelled[0].waited, 5s);

    device_.setPollUnanswered(false);
    EXPECT_EQ(pollControl(), 0);
}

TEST_F(EmulatedDeviceTest, stalledEndpointFailsWithPipeUntilTheHaltIsCleared)
{
    openAndClaim();
    device_.deliver("after");
    device_.stallIn();

    std::string read;
    EXPECT_EQ(bulkRead(read), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(bulkRead(read), LIBUSB_ERROR_PIPE);
    ASSERT_EQ(libusb_clear_halt(handle_, kEndpointIn), LIBUSB_SUCCESS);
    ASSERT_EQ(bulkRead(read), LIBUSB_SUCCESS);
    EXPECT_EQ(read, "after");

    const std::vector<WireEvent> halts = device_.record().events(Kind::ClearHalt);
    ASSERT_EQ(halts.size(), 1u);
    EXPECT_EQ(halts[0].endpoint, kEndpointIn);
}

TEST_F(EmulatedDeviceTest, keyExchangeRecordsTheControlRequestAndTheByteOnce)
{
    openAndClaim();
    // The key's control request has a 1 ms time-out; the terminal ignores its result.
    libusb_control_transfer(handle_, kVendorOut, kKeyRequest, kEndpointOut, 0, nullptr, 0,
                            kKeyControlTimeoutMs);
    EXPECT_EQ(writeByte(0xC9), 1);

    const std::vector<WireEvent> controls = device_.record().events(Kind::Control);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].setup, kKeySetup);
    const std::vector<WireEvent> out = device_.record().events(Kind::BulkOut);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].endpoint, kEndpointOut);
    EXPECT_THAT(out[0].bytes, ElementsAre(0xC9));
}

TEST_F(EmulatedDeviceTest, outListenerCanEchoWhatArrives)
{
    openAndClaim();
    device_.setOutListener(
        [this](const std::vector<std::uint8_t>& bytes) { device_.deliver(bytes); });
    ASSERT_EQ(writeByte('Z'), 1);
    std::string read;
    ASSERT_EQ(bulkRead(read), LIBUSB_SUCCESS);
    EXPECT_EQ(read, "Z");
}

TEST_F(EmulatedDeviceTest, streamingDeviceFillsEveryRead)
{
    openAndClaim();
    device_.setStreaming(std::vector<std::uint8_t>(kMaxBlock, 0x55));
    for (int i = 0; i < 3; ++i) {
        std::string read;
        ASSERT_EQ(bulkRead(read), LIBUSB_SUCCESS);
        EXPECT_EQ(read, std::string(kMaxBlock, '\x55'));
    }
}

TEST_F(EmulatedDeviceTest, resetIsRecordedAndLibusbClaimsTheInterfaceAgain)
{
    openAndClaim();
    device_.record().clear();
    ASSERT_EQ(libusb_reset_device(handle_), LIBUSB_SUCCESS);

    const std::vector<WireEvent> events = device_.record().events();
    EXPECT_THAT(kindsOf(events),
                ElementsAre(Kind::ReleaseInterface, Kind::Reset, Kind::ClaimInterface));
    EXPECT_EQ(events.back().number, kInterface);
}

// libusb releases the interface for the reset and claims it again: another program that wants
// it has it in between, as one that keeps trying may while a real device resets.
TEST_F(EmulatedDeviceTest, anotherProgramThatWantsTheInterfaceTakesItDuringAReset)
{
    openAndClaim();
    device_.setClaimedElsewhere(true);
    EXPECT_EQ(libusb_reset_device(handle_), LIBUSB_ERROR_NOT_FOUND);
    EXPECT_FALSE(device_.interfaceClaimed());
    EXPECT_THAT(kindsOf(device_.record().events(Kind::Reset)), ElementsAre(Kind::Reset));
}

// A device slow to come back: the host's reset call waits until the hold is lifted, and an
// unplug meanwhile ends it as the kernel does.
TEST_F(EmulatedDeviceTest, heldResetReturnsWhenLiftedOrWhenTheDeviceGoes)
{
    openAndClaim();
    device_.holdResets(true);
    const auto resets = [](std::size_t count) {
        return [count](const std::vector<WireEvent>& events) {
            return std::size_t(std::count_if(events.begin(), events.end(), [](const auto& event) {
                       return event.kind == Kind::Reset;
                   })) == count;
        };
    };
    // Each step ends the held reset whatever happened before it, so no reset is left waiting.
    const auto heldReset = [&](std::size_t count, const std::function<void()>& end) {
        auto reset =
            std::async(std::launch::async, [this] { return libusb_reset_device(handle_); });
        EXPECT_TRUE(device_.record().waitFor(resets(count)));
        EXPECT_EQ(reset.wait_for(100ms), std::future_status::timeout) << "the reset did not wait";
        end();
        return reset.get();
    };

    EXPECT_EQ(heldReset(1, [this] { device_.holdResets(false); }), LIBUSB_SUCCESS);
    EXPECT_EQ(device_.record().events().back().kind, Kind::ClaimInterface);
    device_.holdResets(true);
    EXPECT_EQ(heldReset(2, [this] { device_.unplug(); }), LIBUSB_ERROR_NOT_FOUND);
}

TEST_F(EmulatedDeviceTest, unplugEndsTheReadInFlightAndFailsTheNextCall)
{
    openAndClaim();
    unsigned char buffer[kMaxBlock];
    bool done = false;
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    libusb_fill_bulk_transfer(
        transfer, handle_, kEndpointIn, buffer, kMaxBlock,
        [](libusb_transfer* finished) { *static_cast<bool*>(finished->user_data) = true; }, &done,
        5000);
    ASSERT_EQ(libusb_submit_transfer(transfer), LIBUSB_SUCCESS);

    device_.unplug();
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        timeval tick{0, 10000};
        libusb_handle_events_timeout_completed(context_, &tick, nullptr);
    }
    ASSERT_TRUE(done) << "the read in flight did not end";
    EXPECT_EQ(transfer->status, LIBUSB_TRANSFER_NO_DEVICE);
    libusb_free_transfer(transfer);

    EXPECT_EQ(pollControl(), LIBUSB_ERROR_NO_DEVICE);
    std::string read;
    EXPECT_EQ(bulkRead(read), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(libusb_clear_halt(handle_, kEndpointIn), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_TRUE(waitUntilListed({}));
}

TEST_F(EmulatedDeviceTest, replugShowsUpWithANewDeviceNumber)
{
    openAndClaim();
    device_.unplug();
    ASSERT_TRUE(waitUntilListed({}));
    const int again = device_.plugIn();
    EXPECT_EQ(again, number_ + 1);
    ASSERT_TRUE(waitUntilListed({again}));

    openAndClaim();
    device_.deliver("back");
    std::string read;
    ASSERT_EQ(bulkRead(read), LIBUSB_SUCCESS);
    EXPECT_EQ(read, "back");
    EXPECT_EQ(device_.record().events(Kind::BulkIn).back().deviceNumber, again);
}

// A bus has 127 addresses; a device replugged for long comes back with a small number again.
TEST_F(EmulatedDeviceTest, deviceNumbersWrapAfter127LikeABus)
{
    std::vector<int> numbers{number_};
    while (numbers.size() < 130) {
        device_.unplug();
        numbers.push_back(device_.plugIn());
        // libusb takes in each replug before the next: umockdev aborts when its events fill the
        // socket of a reader that fell behind, as one does on a loaded machine.
        ASSERT_TRUE(waitUntilListed({numbers.back()}));
    }
    EXPECT_EQ(numbers[0], 2);
    EXPECT_EQ(numbers[125], 127);
    EXPECT_EQ(numbers[126], 2);
    EXPECT_EQ(numbers[129], 5);
    ASSERT_TRUE(waitUntilListed({5}));
    openAndClaim();
    device_.deliver("wrapped");
    std::string read;
    ASSERT_EQ(bulkRead(read), LIBUSB_SUCCESS);
    EXPECT_EQ(read, "wrapped");
}

// A claim holds against every other handle, in this process or another, until it is released.
TEST_F(EmulatedDeviceTest, claimIsExclusiveAcrossProcessesUntilReleased)
{
    openAndClaim();
    const auto probe = [] {
        FILE* pipe = popen(builtProgram(QUELLON_USB_PROBE).c_str(), "r");
        char line[256] = {};
        if (!pipe || !std::fgets(line, sizeof line, pipe))
            line[0] = '\0';
        if (pipe)
            pclose(pipe);
        return std::string(line);
    };
    // The kernel also refuses to set a configuration while an interface of it is claimed.
    EXPECT_EQ(probe(), "claim: LIBUSB_ERROR_BUSY\n");
    EXPECT_EQ(device_.record().events(Kind::Control).size(), 0u);

    ASSERT_EQ(libusb_release_interface(handle_, kInterface), LIBUSB_SUCCESS);
    device_.deliver("free");
    EXPECT_EQ(probe(), "66726565\n");
}

// The kernel ends every claim on a device that goes: the handle that held it is stale.
TEST_F(EmulatedDeviceTest, unplugEndsTheClaimOfAHandleThatStaysOpen)
{
    openAndClaim();
    libusb_device_handle* stale = std::exchange(handle_, nullptr);
    device_.unplug();
    ASSERT_TRUE(waitUntilListed({}));
    const int again = device_.plugIn();
    ASSERT_TRUE(waitUntilListed({again}));

    openAndClaim();
    EXPECT_TRUE(device_.interfaceClaimed());
    libusb_close(stale);
}

// Another program (the demo's `busy`) takes the interface when it is free and holds it against
// every handle until it lets go (`free`).
TEST_F(EmulatedDeviceTest, anotherProgramHoldsAFreeInterfaceUntilItLetsGo)
{
    device_.setClaimedElsewhere(true);
    handle_ = libusb_open_device_with_vid_pid(context_, kVendorId, kProductId);
    ASSERT_NE(handle_, nullptr);
    EXPECT_EQ(libusb_set_configuration(handle_, kConfiguration), LIBUSB_ERROR_BUSY);
    EXPECT_EQ(libusb_claim_interface(handle_, kInterface), LIBUSB_ERROR_BUSY);
    EXPECT_FALSE(device_.interfaceClaimed());

    device_.setClaimedElsewhere(false);
    EXPECT_EQ(libusb_claim_interface(handle_, kInterface), LIBUSB_SUCCESS);
    EXPECT_TRUE(device_.interfaceClaimed());
}

// A handle that holds the interface keeps it, as the kernel never takes a claim away; the other
// program has it the moment the handle releases it, closes or loses the device, and after a
// replug before any client.
TEST_F(EmulatedDeviceTest, anotherProgramTakesAClaimedInterfaceOnceItsHolderLetsGo)
{
    const auto openAnother = [this] {
        libusb_device_handle* other =
            libusb_open_device_with_vid_pid(context_, kVendorId, kProductId);
        EXPECT_NE(other, nullptr);
        return other;
    };
    openAndClaim();
    device_.setClaimedElsewhere(true);
    EXPECT_TRUE(device_.interfaceClaimed());
    device_.deliver("kept");
    ASSERT_EQ(pollControl(), 0);
    std::string read;
    ASSERT_EQ(bulkRead(read), LIBUSB_SUCCESS);
    EXPECT_EQ(read, "kept");

    // Released.
    ASSERT_EQ(libusb_release_interface(handle_, kInterface), LIBUSB_SUCCESS);
    EXPECT_EQ(libusb_claim_interface(handle_, kInterface), LIBUSB_ERROR_BUSY);

    // Closed: a close releases at once.
    device_.setClaimedElsewhere(false);
    ASSERT_EQ(libusb_claim_interface(handle_, kInterface), LIBUSB_SUCCESS);
    device_.setClaimedElsewhere(true);
    libusb_close(std::exchange(handle_, openAnother()));
    EXPECT_EQ(libusb_claim_interface(handle_, kInterface), LIBUSB_ERROR_BUSY);

    // Its device lost, the stale handle still open: after the replug the other program has it.
    device_.setClaimedElsewhere(false);
    ASSERT_EQ(libusb_claim_interface(handle_, kInterface), LIBUSB_SUCCESS);
    device_.setClaimedElsewhere(true);
    device_.unplug();
    ASSERT_TRUE(waitUntilListed({}));
    ASSERT_TRUE(waitUntilListed({device_.plugIn()}));
    libusb_device_handle* stale = std::exchange(handle_, openAnother());
    EXPECT_EQ(libusb_claim_interface(handle_, kInterface), LIBUSB_ERROR_BUSY);
    EXPECT_FALSE(device_.interfaceClaimed());
    libusb_close(stale);
}

// A transfer the device never ends: what the terminal must not wait for when it closes.
TEST_F(EmulatedDeviceTest, transfersThatNeverEndOutlastTheirTimeOutAndAnUnplugUntilLifted)
{
    openAndClaim();
    device_.setTransfersNeverEnd(true);
    std::promise<int> result;
    std::future<int> done = result.get_future();
    std::thread poller([&] { result.set_value(pollControl()); });
    // Recorded when it is submitted: from then on it is in flight.
    ASSERT_TRUE(waitUntil([&] { return device_.record().events(Kind::Control).size() == 1; }));
    device_.unplug();
    // Its 200 ms time-out is long past; neither the cancel nor the unplug ended it.
    EXPECT_EQ(done.wait_for(1s), std::future_status::timeout) << "the transfer ended";

    device_.setTransfersNeverEnd(false);
    EXPECT_EQ(done.wait_for(10s), std::future_status::ready);
    poller.join();
    EXPECT_EQ(done.get(), LIBUSB_ERROR_NO_DEVICE);
}

// The demo runs the emulator and the terminal as two processes: the ioctls of the second one
// reach this process's handler through the testbed's socket.
TEST_F(EmulatedDeviceTest, answersAClientInAnotherProcess)
{
    device_.deliver("ping");
    // The probe inherits UMOCKDEV_DIR (set by the testbed) and the preload from this process.
    FILE* probe = popen(builtProgram(QUELLON_USB_PROBE).c_str(), "r");
    ASSERT_NE(probe, nullptr);
    char line[256] = {};
    const bool printed = std::fgets(line, sizeof line, probe) != nullptr;
    EXPECT_EQ(pclose(probe), 0) << line;
    ASSERT_TRUE(printed);
    EXPECT_STREQ(line, "70696e67\n");

    const std::vector<WireEvent> controls = device_.record().events(Kind::Control);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].setup, kPollSetup);
}

} // namespace
