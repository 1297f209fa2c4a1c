#include "device/libusbapi.h"

#include <algorithm>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libusb.h>
#include <string>
#include <vector>

// The calls LibusbApi makes on an open handle, seen at libusb's door: this program is linked
// with --wrap for each libusb function below, so no device and no libusb context is involved.
namespace
{
struct LibusbCall {
    std::string function;
    std::vector<int> args; // the integer arguments in order, without the handle
    std::string data;      // the bytes an OUT transfer carried
};

// What the next wrapped call answers: its result and, for a bulk transfer, the bytes moved.
struct LibusbAnswer {
    int result = 0;
    std::string bytes;
    int transferred = -1; // -1: as many as bytes holds
};

std::vector<LibusbCall> calls;
LibusbAnswer answer;

int answerCall(std::string function, std::vector<int> args, std::string data = {})
{
    calls.push_back({std::move(function), std::move(args), std::move(data)});
    return answer.result;
}
} // namespace

extern "C" {
int __wrap_libusb_control_transfer(libusb_device_handle*, uint8_t requestType, uint8_t request,
                                   uint16_t value, uint16_t index, unsigned char*, uint16_t length,
                                   unsigned int timeout)
{
    return answerCall("control", {requestType, request, value, index, length, int(timeout)});
}

int __wrap_libusb_bulk_transfer(libusb_device_handle*, unsigned char endpoint, unsigned char* data,
                                int length, int* transferred, unsigned int timeout)
{
    const bool in = endpoint & LIBUSB_ENDPOINT_IN;
    const int result =
        answerCall("bulk", {endpoint, length, int(timeout)},
                   in ? std::string() : std::string(reinterpret_cast<char*>(data), length));
    if (in)
        std::memcpy(data, answer.bytes.data(), std::min<std::size_t>(answer.bytes.size(), length));
    const int all = in ? int(answer.bytes.size()) : length;
    *transferred = answer.transferred >= 0 ? answer.transferred : all;
    return result;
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
    }

    LibusbApi api;
    // Never dereferenced: every libusb function that could see it is wrapped.
    UsbDevHandle* handle = reinterpret_cast<UsbDevHandle*>(0x1000);
};

TEST_F(LibusbApiCallsTest, ControlRequestGoesOutWithItsArgumentsInOrder)
{
    EXPECT_EQ(api.controlMsg(handle, 0x40, 0, 0x81, 0x40, nullptr, 0, 200), 0);
    answer.result = LIBUSB_ERROR_TIMEOUT;
    EXPECT_EQ(api.controlMsg(handle, 0x40, 1, 0x02, 0, nullptr, 0, 1), -110);

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[0].args, ElementsAre(0x40, 0, 0x81, 0x40, 0, 200));
    EXPECT_THAT(calls[1].args, ElementsAre(0x40, 1, 0x02, 0, 0, 1));
}

TEST_F(LibusbApiCallsTest, BulkReadDeliversWhatMovedEvenWhenItTimedOut)
{
    struct Case {
        int result;
        std::string bytes;
        int expected;
    };
    const std::vector<Case> cases = {
        {0, std::string(64, 'x'), 64},      {0, "", 0},
        {LIBUSB_ERROR_TIMEOUT, "hello", 5}, // the bytes are in the buffer: keep them
        {LIBUSB_ERROR_TIMEOUT, "", -110},   {LIBUSB_ERROR_PIPE, "", -32},
        {LIBUSB_ERROR_NO_DEVICE, "", -19},  {LIBUSB_ERROR_OVERFLOW, std::string(64, 'y'), -75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("libusb result " + std::to_string(c.result) + ", " +
                     std::to_string(c.bytes.size()) + " bytes");
        answer = {c.result, c.bytes};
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
    answer.result = LIBUSB_ERROR_NO_DEVICE;
    answer.transferred = 0;
    EXPECT_EQ(api.bulkWrite(handle, 0x02, "k", 1, 10), -19);

    ASSERT_EQ(calls.size(), 2u);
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
