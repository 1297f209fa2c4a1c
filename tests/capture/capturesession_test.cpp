#include "capture/capturesession.h"
#include "device/usbconnection.h"
#include "device/usbdeviceconstants.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeusbapi.h"
#include "tests/fakes/waituntil.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace
{
using Op = FakeUsbApi::Op;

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

} // namespace
