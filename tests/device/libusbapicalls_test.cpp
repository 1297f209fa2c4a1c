#include "device/libusbapi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libusb.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The calls LibusbApi makes on an open handle, seen at libusb's door: this program is linked
// with --wrap for each libusb function below, so no device and no libusb context is involved.
// A transfer is answered at submission, as if the device had completed it at once, unless the
// answer says it stays pending; then only a cancel ends it.
namespace
{
struct LibusbCall {
    std::string function;
    std::vector<int> args; // the integer arguments in order, without the handle
    std::string data;      // the bytes an OUT transfer carried
};

// What the next wrapped call answers: its result (a libusb error) or, for a transfer, how it
// ends and the bytes it moved.
struct LibusbAnswer {
    int result = 0;
    libusb_transfer_status status = LIBUSB_TRANSFER_COMPLETED;
    std::string bytes;
    int transferred = -1; // -1: as many as bytes holds
    bool pending = false;
};

std::vector<LibusbCall> calls;
LibusbAnswer answer;
libusb_transfer* pending = nullptr;
std::atomic<bool> waiting{false}; // a pending transfer was submitted
std::atomic<int> cancels{0};

int answerCall(std::string function, std::vector<int> args, std::string data = {})
{
    calls.push_back({std::move(function), std::move(args), std::move(data)});
    return answer.result;
}

void complete(libusb_transfer* transfer, libusb_transfer_status status)
{
    transfer->status = status;
    transfer->callback(transfer);
}

// A control transfer's setup packet as the call's arguments; a bulk transfer's endpoint.
int recordTransfer(libusb_transfer* transfer)
{
    const unsigned timeout = transfer->timeout;
    if (transfer->type == LIBUSB_TRANSFER_TYPE_CONTROL) {
        const libusb_control_setup* setup = libusb_control_transfer_get_setup(transfer);
        return answerCall("control",
                          {setup->bmRequestType, setup->bRequest, libusb_le16_to_cpu(setup->wValue),
                           libusb_le16_to_cpu(setup->wIndex), libusb_le16_to_cpu(setup->wLength),
                           int(timeout)});
    }
    const bool in = transfer->endpoint & LIBUSB_ENDPOINT_IN;
    const auto* data = reinterpret_cast<const char*>(transfer->buffer);
    return answerCall("bulk", {transfer->endpoint, transfer->length, int(timeout)},
                      in ? std::string() : std::string(data, transfer->length));
}
} // namespace

extern "C" {
int __wrap_libusb_submit_transfer(libusb_transfer* transfer)
{
    const int result = recordTransfer(transfer);
    if (result < 0)
        return result;
    if (answer.pending) {
        pending = transfer;
        waiting = true;
        return 0;
    }
    const bool in = transfer->endpoint & LIBUSB_ENDPOINT_IN;
    if (in)
        std::memcpy(transfer->buffer, answer.bytes.data(),
                    std::min<std::size_t>(answer.bytes.size(), transfer->length));
    // A control transfer's length counts its setup packet; what it moved does not.
    const int setup =
        transfer->type == LIBUSB_TRANSFER_TYPE_CONTROL ? LIBUSB_CONTROL_SETUP_SIZE : 0;
    const int all = in ? int(answer.bytes.size()) : transfer->length - setup;
    transfer->actual_length = answer.transferred >= 0 ? answer.transferred : all;
    complete(transfer, answer.status);
    return 0;
}

int __wrap_libusb_cancel_transfer(libusb_transfer*)
{
    ++cancels;
    return 0;
}

// Stands in for the event handling the waiting call does: a cancelled transfer ends here.
int __wrap_libusb_handle_events_completed(libusb_context*, int*)
{
    if (cancels.load() > 0 && pending) {
        complete(std::exchange(pending, nullptr), LIBUSB_TRANSFER_CANCELLED);
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

int __wrap_libusb_set_configuration(libusb_device_handle*, int configuration)
{
    return answerCall("setConfiguration", {configuration});
}

int __wrap_libusb_claim_interface(libusb_device_handle*, int interface)
{
    return answerCall("claimInterface", {interface});
}

int __wrap_libusb_release_interface(libusb_device_handle*, int interface)
{
    return answerCall("releaseInterface", {interface});
}

int __wrap_libusb_clear_halt(libusb_device_handle*, unsigned char endpoint)
{
    return answerCall("clearHalt", {endpoint});
}

int __wrap_libusb_reset_device(libusb_device_handle*)
{
    return answerCall("reset", {});
}

void __wrap_libusb_close(libusb_device_handle*)
{
    answerCall("close", {});
}
}

namespace
{
using ::testing::ElementsAre;

class LibusbApiCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        calls.clear();
        answer = {};
        pending = nullptr;
        waiting = false;
        cancels = 0;
    }

    LibusbApi api;
    // Never dereferenced: every libusb function that could see it is wrapped.
    UsbDevHandle* handle = reinterpret_cast<UsbDevHandle*>(0x1000);
};

TEST_F(LibusbApiCallsTest, ControlRequestGoesOutWithItsArgumentsInOrder)
{
    EXPECT_EQ(api.controlMsg(handle, 0x40, 0, 0x81, 0x40, nullptr, 0, 200), 0);
    answer.status = LIBUSB_TRANSFER_TIMED_OUT;
    EXPECT_EQ(api.controlMsg(handle, 0x40, 1, 0x02, 0, nullptr, 0, 1), -110);

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[0].args, ElementsAre(0x40, 0, 0x81, 0x40, 0, 200));
    EXPECT_THAT(calls[1].args, ElementsAre(0x40, 1, 0x02, 0, 0, 1));
}

TEST_F(LibusbApiCallsTest, BulkReadDeliversWhatMovedEvenWhenItTimedOut)
{
    struct Case {
        libusb_transfer_status status;
        std::string bytes;
        int expected;
    };
    const std::vector<Case> cases = {
        {LIBUSB_TRANSFER_COMPLETED, std::string(64, 'x'), 64},
        {LIBUSB_TRANSFER_COMPLETED, "", 0},
        {LIBUSB_TRANSFER_TIMED_OUT, "hello", 5}, // the bytes are in the buffer: keep them
        {LIBUSB_TRANSFER_TIMED_OUT, "", -110},
        {LIBUSB_TRANSFER_CANCELLED, "late", 4}, // arrived as the terminal stopped: keep it too
        {LIBUSB_TRANSFER_CANCELLED, "", -4},
        {LIBUSB_TRANSFER_STALL, "", -32},
        {LIBUSB_TRANSFER_NO_DEVICE, "", -19},
        {LIBUSB_TRANSFER_OVERFLOW, std::string(64, 'y'), -75},
        {LIBUSB_TRANSFER_ERROR, "", -5},
        {LIBUSB_TRANSFER_CANCELLED, "", -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("transfer status " + std::to_string(c.status) + ", " +
                     std::to_string(c.bytes.size()) + " bytes");
        answer = {};
        answer.status = c.status;
        answer.bytes = c.bytes;
        char buffer[64] = {};

        EXPECT_EQ(api.bulkRead(handle, 0x81, buffer, 64, 200), c.expected);
        if (c.expected > 0) {
            EXPECT_EQ(std::string(buffer, c.expected), c.bytes);
        }
        EXPECT_THAT(calls.back().args, ElementsAre(0x81, 64, 200));
    }
}

TEST_F(LibusbApiCallsTest, BulkWriteSendsTheBytesAndReportsTheCount)
{
    EXPECT_EQ(api.bulkWrite(handle, 0x02, "k", 1, 10), 1);
    answer.status = LIBUSB_TRANSFER_NO_DEVICE;
    answer.transferred = 0;
    EXPECT_EQ(api.bulkWrite(handle, 0x02, "k", 1, 10), -19);
    // A transfer that cannot even be submitted gives the submission's error.
    answer.result = LIBUSB_ERROR_NO_DEVICE;
    EXPECT_EQ(api.bulkWrite(handle, 0x02, "k", 1, 10), -19);

    ASSERT_EQ(calls.size(), 3u);
    EXPECT_THAT(calls[0].args, ElementsAre(0x02, 1, 10));
    EXPECT_EQ(calls[0].data, "k");
}

TEST_F(LibusbApiCallsTest, TheDirectionComesFromTheCallAsInLibusb01)
{
    char buffer[64];
    api.bulkRead(handle, 0x01, buffer, 64, 200);
    api.bulkWrite(handle, 0x82, "k", 1, 10);

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args.at(0), 0x81);
    EXPECT_EQ(calls[1].args.at(0), 0x02);
}

TEST_F(LibusbApiCallsTest, StoppingEndsAPendingTransferAndRefusesLaterOnes)
{
    answer.pending = true;
    std::thread stopper([this] {
        // Stops only once the read waits; no sleep decides the order.
        while (!waiting.load())
            std::this_thread::yield();
        api.stopTransfers();
    });
    char buffer[64];
    EXPECT_EQ(api.bulkRead(handle, 0x81, buffer, 64, 200), -4);
    stopper.join();
    EXPECT_EQ(cancels.load(), 1);

    // Not even submitted: the device sees nothing more from a closing terminal.
    EXPECT_EQ(api.controlMsg(handle, 0x40, 0, 0x81, 0x40, nullptr, 0, 200), -4);
    EXPECT_EQ(api.bulkWrite(handle, 0x02, "k", 1, 10), -4);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(LibusbApiCallsTest, HandleCallsPassTheirArgumentAndMapTheResult)
{
    answer.result = LIBUSB_ERROR_BUSY;
    EXPECT_EQ(api.setConfiguration(handle, 1), -16);
    EXPECT_EQ(api.claimInterface(handle, 0), -16);
    EXPECT_EQ(api.releaseInterface(handle, 0), -16);
    EXPECT_EQ(api.clearHalt(handle, 0x81), -16);
    EXPECT_EQ(api.reset(handle), -16);
    answer.result = 0;
    EXPECT_EQ(api.clearHalt(handle, 0x81), 0);
    // libusb_close returns nothing: closing never fails.
    EXPECT_EQ(api.close(handle), 0);

    std::vector<std::string> functions;
    for (const LibusbCall& call : calls)
        functions.push_back(call.function);
    EXPECT_THAT(functions, ElementsAre("setConfiguration", "claimInterface", "releaseInterface",
                                       "clearHalt", "reset", "clearHalt", "close"));
    EXPECT_THAT(calls[0].args, ElementsAre(1));
    EXPECT_THAT(calls[1].args, ElementsAre(0));
    EXPECT_THAT(calls[3].args, ElementsAre(0x81));
}
} // namespace
