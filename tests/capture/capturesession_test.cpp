#include "capture/capturesession.h"
#include "device/usbconnection.h"
#include "device/usbdeviceconstants.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeusbapi.h"
#include "tests/fakes/waituntil.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace
{
using Op = FakeUsbApi::Op;
using namespace std::chrono_literals;

// A session on the fake device, writing to a file, with no input; how it ends and what it says.
class CaptureSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        options.outputPath = folder.filePath(QStringLiteral("capture.log"));
    }

    void makeSession()
    {
        session.reset();
        session = std::make_unique<CaptureSession>(connection, options, -1, -1);
        QObject::connect(session.get(), &CaptureSession::finished,
                         [this](int status) { finishedWith = status; });
    }
    // Starts a session and returns whether it started, with what it said on stderr.
    bool start()
    {
        makeSession();
        testing::internal::CaptureStderr();
        const bool started = session->start();
        said = testing::internal::GetCapturedStderr();
        return started;
    }
    void interrupt()
    {
        testing::internal::CaptureStderr();
        session->interrupt();
        said = testing::internal::GetCapturedStderr();
    }

    QTemporaryDir folder;
    CaptureOptions options;
    FakeUsbApi usb;
    CountingTone tone;
    UsbConnection connection{usb, tone};
    std::unique_ptr<CaptureSession> session;
    std::optional<int> finishedWith;
    std::string said;
};

TEST_F(CaptureSessionTest, AStartThatCannotUseUsbOrItsOutputFailsWithOneLine)
{
    usb.pushResult(Op::Init, -EIO);
    EXPECT_FALSE(start());
    EXPECT_EQ(said, "quellon-capture: USB cannot be used: Input/output error\n");

    options.outputPath = folder.path();
    EXPECT_FALSE(start());
    EXPECT_EQ(said, "quellon-capture: cannot open '" + folder.path().toStdString() +
                        "': Is a directory\n");
    EXPECT_EQ(usb.count(Op::Open), 0) << "the device was touched for a capture that cannot run";
}

TEST_F(CaptureSessionTest, AStopWithoutATextToWaitForIsDoneAndOneBeforeTheTextIsNot)
{
    ASSERT_TRUE(start());
    interrupt();
    EXPECT_EQ(finishedWith, CaptureSession::kDone);
    EXPECT_EQ(said, "");

    // Another program holds the only device: the capture says so when it is stopped.
    usb.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId));
    usb.holdInterface("1-1", true);
    options.until = QStringLiteral("TESTS PASSED");
    options.untilBytes = "TESTS PASSED";
    finishedWith.reset();
    ASSERT_TRUE(start());
    // The second claim comes after the first one's refusal was said.
    ASSERT_TRUE(waitUntil([&] { return usb.count(Op::ClaimInterface) >= 2; }));
    interrupt();
    EXPECT_EQ(finishedWith, CaptureSession::kNotMet);
    EXPECT_EQ(said, "quellon-capture: stopped before 'TESTS PASSED' came; the device is not "
                    "connected: it is held by another program\n");
    EXPECT_EQ(usb.count(Op::Reset), 0);
}

// The commands go once the device, past its reset, is polled, ahead of standard input, and again
// after a replug.
TEST_F(CaptureSessionTest, TheCommandsGoEachTimeTheDeviceIsTakenAheadOfStandardInput)
{
    int input[2] = {-1, -1};
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::write(input[1], "x", 1), 1);
    options.sendBytes = "AT\r";
    usb.setReadTimeoutDelay(5ms);
    usb.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId));
    session = std::make_unique<CaptureSession>(connection, options, input[0], -1);
    ASSERT_TRUE(session->start());
    EXPECT_TRUE(waitUntil([&] { return usb.bytesTaken() == "AT\rx"; })) << usb.bytesTaken();

    const std::vector<FakeUsbApi::Call> calls = usb.calls();
    const auto reset = std::find_if(calls.begin(), calls.end(),
                                    [](const auto& call) { return call.op == Op::Reset; });
    const auto claimed = std::find_if(
        reset, calls.end(), [](const auto& call) { return call.op == Op::ClaimInterface; });
    const auto firstWrite = std::find_if(calls.begin(), calls.end(),
                                         [](const auto& call) { return call.op == Op::BulkWrite; });
    EXPECT_LT(claimed, firstWrite) << "a command went before the device was taken after its reset";

    // A board plugged back in has started afresh.
    usb.unplug();
    usb.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId));
    EXPECT_TRUE(waitUntil([&] { return usb.bytesTaken() == "AT\rxAT\r"; })) << usb.bytesTaken();
    session.reset();
    for (const int end : input)
        ::close(end);
}

} // namespace
