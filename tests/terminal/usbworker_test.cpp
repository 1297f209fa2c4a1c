#include "terminal/statustexts.h"
#include "tests/terminal/usbworkertest.h"

#include <cerrno>
#include <future>
#include <ostream>
#include <string.h> // strerrorname_np
#include <string>
#include <thread>

using namespace usbworkertest;

namespace
{

TEST_F(UsbWorkerTest, DeviceAtStartIsOpenedResetOnceAndOpenedAgainBeforePolling)
{
    usb.plug(kDevice);
    start();
    ASSERT_TRUE(waitForPolls(3));

    EXPECT_EQ(window.statuses(), QStringList({statustexts::connected(), statustexts::initialising(),
                                              statustexts::connected()}));
    const auto calls = usb.calls();
    std::vector<Op> sequence;
    for (const Call& call : calls)
        if (call.op != Op::FindBusses && call.op != Op::FindDevices && call.op != Op::GetBusses &&
            !(call.op == Op::ControlMsg || call.op == Op::BulkRead))
            sequence.push_back(call.op);
    // Open, configure, claim, reset; the reset handle is closed before the device is opened again.
    const std::vector<Op> expected = {
        Op::Init,  Op::Open, Op::SetConfiguration, Op::ClaimInterface, Op::Reset,
        Op::Close, Op::Open, Op::SetConfiguration, Op::ClaimInterface};
    EXPECT_EQ(sequence, expected);
    EXPECT_EQ(usb.calls(Op::SetConfiguration).front().args, std::vector<int>{1});
    EXPECT_EQ(usb.calls(Op::ClaimInterface).front().args, std::vector<int>{0});

    // No poll before the second open.
    const auto secondOpen =
        std::find_if(calls.begin(), calls.end(),
                     [n = 0](const Call& c) mutable { return c.op == Op::Open && ++n == 2; });
    EXPECT_EQ(std::find_if(calls.begin(), secondOpen, isPollRequest), secondOpen);
    EXPECT_EQ(usb.openHandles().size(), 1u);
}

TEST_F(UsbWorkerTest, UnplugReportsLossAndReplugReconnectsWithoutAnotherReset)
{
    usb.plug(kDevice);
    start();
    ASSERT_TRUE(waitForPolls(1));

    usb.unplug();
    ASSERT_TRUE(waitForStatusCount(4));
    EXPECT_EQ(window.statuses().at(3), statustexts::notConnected());
    EXPECT_FALSE(connection.isConnected());
    ASSERT_EQ(usb.count(Op::ReleaseInterface), 1);
    EXPECT_EQ(usb.calls(Op::ReleaseInterface).front().args, std::vector<int>{0});

    usb.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId, 1, 6));
    ASSERT_TRUE(waitForStatusCount(5));
    EXPECT_EQ(window.statuses().at(4), statustexts::connected());
    ASSERT_TRUE(waitForPolls(1));
    EXPECT_EQ(usb.count(Op::Reset), 1);
    // The handles of the reset and of the lost device were both closed: none leaks.
    EXPECT_EQ(usb.openHandles().size(), 1u);
    EXPECT_EQ(window.logText(), QString());
}

TEST_F(UsbWorkerTest, AccessDeniedGivesWayToNotConnectedWhenTheDeviceIsUnplugged)
{
    for (int i = 0; i < 1000; ++i)
        usb.pushResult(Op::Open, -EACCES);
    usb.plug(kDevice);
    start();
    ASSERT_TRUE(waitForStatusCount(1));
    usb.unplug();
    ASSERT_TRUE(waitForStatusCount(2));
    EXPECT_EQ(window.statuses(),
              QStringList({statustexts::accessDenied(), statustexts::notConnected()}));
}

// A device this terminal may not use yet: the open is refused (no access), or the claim is
// (another program holds the interface).
struct RefusalCase {
    Op refusedCall;
    int result;
    QString status;
    int closes; // refused handles closed at once, and the reset's
};

void PrintTo(const RefusalCase& refusal, std::ostream* out)
{
    *out << (refusal.refusedCall == Op::Open ? "open " : "claim ") << refusal.result;
}

class UsbWorkerRefusalTest : public UsbWorkerTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(UsbWorkerRefusalTest, IsSaidOnceRetriedAndNeitherConnectedNorResetUntilItIsAllowed)
{
    for (int i = 0; i < 5; ++i)
        usb.pushResult(GetParam().refusedCall, GetParam().result);
    usb.plug(kDevice);
    start();
    // Allowed from the sixth try on: the usual start follows.
    ASSERT_TRUE(waitForStatusCount(4));
    EXPECT_EQ(window.statuses(),
              QStringList({GetParam().status, statustexts::connected(), statustexts::initialising(),
                           statustexts::connected()}));
    const auto calls = usb.calls();
    const auto firstReset = std::find_if(calls.begin(), calls.end(),
                                         [](const Call& call) { return call.op == Op::Reset; });
    ASSERT_NE(firstReset, calls.end());
    EXPECT_EQ(std::count_if(calls.begin(), firstReset,
                            [](const Call& call) {
                                return call.op == Op::ClaimInterface && call.result == 0;
                            }),
              1)
        << "reset before the claim succeeded";
    EXPECT_EQ(std::find_if(calls.begin(), firstReset, isPollRequest), firstReset);
    EXPECT_GE(usb.count(Op::Open), 7);
    EXPECT_EQ(usb.count(Op::Close), GetParam().closes);
    ASSERT_TRUE(waitForPolls(1));
    EXPECT_EQ(usb.openHandles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, UsbWorkerRefusalTest,
    ::testing::Values(RefusalCase{Op::Open, -EACCES, statustexts::accessDenied(), 1},
                      RefusalCase{Op::ClaimInterface, -EBUSY, statustexts::busy(), 6}),
    [](const auto& info) {
        return (info.param.refusedCall == Op::Open ? "open" : "claim") +
               std::string(strerrorname_np(-info.param.result));
    });

TEST_F(UsbWorkerTest, FailedUsbStartIsShownWithItsReasonAndTriedAgain)
{
    usb.pushResult(Op::Init, -EIO);
    usb.pushResult(Op::Init, -EIO);
    ASSERT_EQ(connection.init(), -EIO);
    start();
    // The second try fails too; the third succeeds and finds no device.
    ASSERT_TRUE(waitForStatusCount(2));
    EXPECT_EQ(window.statuses(),
              QStringList({QStringLiteral("USB недоступен: ошибка ввода-вывода (-5)"),
                           statustexts::notConnected()}));
    EXPECT_EQ(usb.count(Op::Init), 4);
}

TEST_F(UsbWorkerTest, FailedPollRequestFlashesTheStatusOnlyWhenTheToneIsSilent)
{
    usb.plug(kDevice);
    start();
    ASSERT_TRUE(waitForPolls(1));
    usb.pushResult(Op::ControlMsg, -ETIMEDOUT);
    ASSERT_TRUE(waitUntil([&] { return tone.beeps() == 1; }));
    ASSERT_TRUE(waitForPolls(1));
    EXPECT_EQ(window.flashes(), 0);

    tone.setSilent(true);
    usb.pushResult(Op::ControlMsg, -ETIMEDOUT);
    ASSERT_TRUE(waitUntil([&] { return window.flashes() == 1; }));
    EXPECT_EQ(tone.beeps(), 2);
}

TEST_F(UsbWorkerTest, StoppedTransfersEndTheWorkerWithoutABeepOrALogLine)
{
    usb.plug(kDevice);
    start();
    ASSERT_TRUE(waitForPolls(1));
    worker->requestInterruption();
    connection.stopTransfers();
    ASSERT_TRUE(stop());
    EXPECT_EQ(tone.beeps(), 0);
    EXPECT_EQ(window.logText(), QString());
    EXPECT_EQ(usb.count(Op::ClearHalt), 0);
}

struct LossCase {
    Op failingCall;
    int result;
    int tones;
};

// Names the case in test lists and failures, instead of a dump of its bytes.
void PrintTo(const LossCase& lossCase, std::ostream* out)
{
    *out << (lossCase.failingCall == Op::BulkRead ? "read " : "control ") << lossCase.result;
}

class UsbWorkerLossTest : public UsbWorkerTest, public ::testing::WithParamInterface<LossCase>
{
};

TEST_P(UsbWorkerLossTest, ResultMeaningDeviceGoneMakesTheWorkerSearchAgain)
{
    usb.plug(kDevice);
    start();
    ASSERT_TRUE(waitForPolls(1));
    const int opensBefore = usb.count(Op::Open);

    usb.pushResult(GetParam().failingCall, GetParam().result);
    ASSERT_TRUE(waitForStatusCount(4));
    EXPECT_EQ(window.statuses().at(3), statustexts::notConnected());
    EXPECT_EQ(tone.beeps(), GetParam().tones);
    // The device is still listed, so it is found again at once, without a second reset.
    ASSERT_TRUE(waitForStatusCount(5));
    EXPECT_GT(usb.count(Op::Open), opensBefore);
    EXPECT_EQ(usb.count(Op::Reset), 1);
    EXPECT_EQ(window.logText(), QString());
}

INSTANTIATE_TEST_SUITE_P(Results, UsbWorkerLossTest,
                         ::testing::Values(LossCase{Op::BulkRead, -EIO, 0},
                                           LossCase{Op::BulkRead, -EINVAL, 0},
                                           LossCase{Op::BulkRead, -ENODEV, 0},
                                           LossCase{Op::ControlMsg, -EIO, 1},
                                           LossCase{Op::ControlMsg, -ENODEV, 1}),
                         [](const auto& info) {
                             return (info.param.failingCall == Op::BulkRead ? "read" : "control") +
                                    std::string(strerrorname_np(-info.param.result));
                         });

TEST_F(UsbWorkerTest, TimeOutsChangeNothingButAFailedPollRequestBeeps)
{
    usb.plug(kDevice);
    start();
    ASSERT_TRUE(waitForPolls(3)); // reads time out by default
    EXPECT_EQ(tone.beeps(), 0);

    usb.pushResult(Op::ControlMsg, -ETIMEDOUT);
    usb.pushResult(Op::ControlMsg, -ETIMEDOUT);
    ASSERT_TRUE(waitForPolls(4));

    EXPECT_EQ(tone.beeps(), 2);
    EXPECT_EQ(window.statuses().size(), 3);
    EXPECT_EQ(window.logText(), QString());
    EXPECT_TRUE(connection.isConnected());
    // A failed poll request is never followed by a read.
    const auto calls = usb.calls();
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        if (isPollRequest(calls[i]) && calls[i].result < 0) {
            EXPECT_NE(calls[i + 1].op, Op::BulkRead);
        }
    }
}

TEST_F(UsbWorkerTest, OtherErrorsAreLoggedTheHaltClearedAndPollingGoesOn)
{
    usb.plug(kDevice);
    start();
    ASSERT_TRUE(waitForPolls(1));

    // -116 is no time-out on Linux (ESTALE): it is reported like any other transfer error.
    usb.pushResult(Op::BulkRead, -EPIPE);
    usb.pushResult(Op::BulkRead, -ESTALE);
    ASSERT_TRUE(usb.waitFor([](const auto& calls) {
        return std::count_if(calls.begin(), calls.end(),
                             [](const Call& c) { return c.op == Op::ClearHalt; }) == 2;
    }));
    ASSERT_TRUE(waitForPolls(2));

    EXPECT_EQ(window.logText(), QStringLiteral("-32\r\n-116\r\n"));
    for (const Call& call : usb.calls(Op::ClearHalt))
        EXPECT_EQ(call.args, std::vector<int>{quellon::kEndpointIn});
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(window.statuses().size(), 3);
}

TEST_F(UsbWorkerTest, EachBlockTakesTheFormTheHexSwitchHasWhenItArrives)
{
    usb.plug(kDevice);
    start();
    ASSERT_TRUE(waitForPolls(1));

    usb.pushRead("AB");
    ASSERT_TRUE(waitUntil([&] { return window.logText().endsWith(QStringLiteral("AB")); }));
    window.setHexMode(true);
    usb.pushRead("CD");
    // The hex row goes on a line of its own after the text; a separator may come between them
    // only if the machine stalled for more than 0.2 s.
    ASSERT_TRUE(waitUntil([&] { return window.logText().endsWith(QStringLiteral("\r\n43 44 ")); }));
    EXPECT_TRUE(window.logText().startsWith(QString(16, u'_')));
    EXPECT_TRUE(window.logText().contains(QStringLiteral("\r\nAB\r\n")));
}

TEST_F(UsbWorkerTest, StopsWhileTheDeviceStreamsWithoutPause)
{
    // The stream ends after this many reads; a worker that only looked at the stop request
    // between cycles would read it to its end before stopping.
    constexpr int kStreamReads = 100'000;
    std::atomic<int> reads{0};
    usb.plug(kDevice);
    usb.setStreaming(std::string(64, 'x'));
    usb.setReadHook([&] {
        if (++reads == kStreamReads)
            usb.setStreaming({});
    });
    start();
    ASSERT_TRUE(waitUntil([&] { return reads.load() >= 100; }));

    ASSERT_TRUE(stop(60'000));
    EXPECT_LT(reads.load(), kStreamReads);
}

// Every cycle, a scan for an absent device as a poll of a silent one, comes after a 20 ms pause:
// at most 50 a second. Counted against a fake pause, not the wall clock.
class UsbWorkerPaceTest : public UsbWorkerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(UsbWorkerPaceTest, EveryCycleComesAfterATwentyMillisecondPause)
{
    const bool devicePresent = GetParam();
    if (devicePresent)
        usb.plug(kDevice);
    std::atomic<std::int64_t> pausedMs{0};
    start({{},
           [&](std::chrono::milliseconds pause) {
               pausedMs += pause.count();
               // The fake pause still gives the core away, so the worker does not spin.
               std::this_thread::sleep_for(1ms);
           },
           {}});
    const auto cycles = [&] {
        return devicePresent ? countPolls(usb.calls()) : usb.count(Op::GetBusses);
    };
    ASSERT_TRUE(waitUntil([&] { return cycles() >= 100; }));
    ASSERT_TRUE(stop());

    const int counted = cycles();
    EXPECT_LE(counted, pausedMs.load() / 20 + 1) << counted << (devicePresent ? " polls" : " scans")
                                                 << " in " << pausedMs.load() << " ms of pauses";
}

INSTANTIATE_TEST_SUITE_P(Devices, UsbWorkerPaceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "silent" : "absent"; });

TEST_F(UsbWorkerTest, KeySendDoesNotWaitForAPollInProgress)
{
    usb.plug(kDevice);
    start();
    ASSERT_TRUE(waitForPolls(1));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));

    std::promise<void> inRead;
    std::promise<void> keySent;
    auto keySentFuture = keySent.get_future().share();
    std::atomic<bool> readFinished{false};
    std::once_flag once;
    usb.setReadHook([&] {
        std::call_once(once, [&] {
            inRead.set_value();
            // Were the key send to wait for this read, it could only return after this gives up.
            keySentFuture.wait_for(2s);
            readFinished = true;
        });
    });
    inRead.get_future().wait();
    EXPECT_TRUE(connection.sendKeyIfConnected('k'));
    EXPECT_FALSE(readFinished.load());
    keySent.set_value();

    ASSERT_TRUE(waitUntil([&] { return readFinished.load(); }));
    usb.setReadHook({});
    const auto writes = usb.calls(Op::BulkWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].data, "k");
}

} // namespace
