#include "device/usbconnection.h"
#include "device/usbdeviceconstants.h"
#include "send/sendqueue.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeclock.h"
#include "tests/fakes/fakeusbapi.h"
#include "tests/fakes/waituntil.h"

#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using Op = FakeUsbApi::Op;
using End = SendOutcome::End;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace
{

// The queue against the scripted device, on a clock that moves only by the pauses the queue
// takes. onPause runs on the queue's thread in each pause, with the pause's number from 1: the
// place to type, paste, cancel or unplug while a paste is under way.
class SendQueueTest : public testing::Test
{
protected:
    SendQueueTest()
    {
        api_.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId));
        connection_.setDeviceIds(quellon::kVendorId, quellon::kProductId);
        EXPECT_TRUE(connection_.findAndOpen());
        connection_.setConnected(true);
        QObject::connect(&queue_, &SendQueue::progress, [this](qint64 sent, qint64 total) {
            std::lock_guard lock(mutex_);
            progress_.emplace_back(sent, total);
        });
        QObject::connect(&queue_, &SendQueue::finished, [this](const SendOutcome& outcome) {
            std::lock_guard lock(mutex_);
            outcomes_.push_back(outcome);
        });
    }

    void pauseFor(std::chrono::milliseconds duration)
    {
        clock_.advance(duration);
        int number = 0;
        {
            std::lock_guard lock(mutex_);
            pauses_.push_back(duration);
            number = int(pauses_.size());
        }
        if (onPause_)
            onPause_(number);
    }

    std::string written() const { return api_.bytesTaken(); }

    // Waits for count runs to end and returns how they ended.
    std::vector<SendOutcome> waitForOutcomes(std::size_t count)
    {
        EXPECT_TRUE(waitUntil([&] {
            std::lock_guard lock(mutex_);
            return outcomes_.size() >= count;
        })) << "the runs did not end";
        std::lock_guard lock(mutex_);
        std::vector<SendOutcome> outcomes = outcomes_;
        outcomes.resize(count);
        return outcomes;
    }
    SendOutcome waitForOutcome() { return waitForOutcomes(1).front(); }

    bool waitForWritten(const std::string& expected)
    {
        return waitUntil([&] { return written() == expected; });
    }

    std::vector<std::chrono::milliseconds> pauses() const
    {
        std::lock_guard lock(mutex_);
        return pauses_;
    }

    FakeClock clock_;
    FakeUsbApi api_;
    CountingTone tone_;
    UsbConnection connection_{api_, tone_};
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> pauses_;
    std::vector<std::pair<qint64, qint64>> progress_;
    std::vector<SendOutcome> outcomes_;
    std::function<void(int)> onPause_;
    // Last: its thread ends before what it uses goes.
    SendQueue queue_{connection_,
                     {[this] { return clock_.now(); },
                      [this](std::chrono::milliseconds duration) { pauseFor(duration); }}};
};

constexpr SendPacing kEveryByte{0ms, 1ms};

TEST_F(SendQueueTest, KeysAndPastesGoInTheOrderGivenEachByteThroughTheKeyExchange)
{
    onPause_ = [this](int pause) {
        if (pause != 1)
            return;
        // Typed and pasted while "bcd" is under way: after it, in this order.
        queue_.sendKey("x");
        queue_.sendBytes("ef", kEveryByte);
        queue_.sendKey("y");
    };
    queue_.sendKey("a");
    queue_.sendBytes("bcd", kEveryByte);

    const SendOutcome outcome = waitForOutcome();
    ASSERT_TRUE(waitForWritten("abcdxefy")) << written();
    EXPECT_EQ(outcome.end, End::Done);
    EXPECT_EQ(outcome.sent, 5);
    EXPECT_EQ(outcome.total, 5);
    EXPECT_FALSE(outcome.progressShown);
    std::vector<std::vector<int>> exchanges;
    for (const FakeUsbApi::Call& call : api_.calls()) {
        if (call.op == Op::ControlMsg || call.op == Op::BulkWrite)
            exchanges.push_back(call.args);
    }
    const std::vector<int> request{0x40, 1, 0x02, 0, 0, 1};
    const std::vector<int> write{0x02, 1, 10};
    std::vector<std::vector<int>> expected;
    for (int byte = 0; byte < 8; ++byte) {
        expected.push_back(request);
        expected.push_back(write);
    }
    EXPECT_EQ(exchanges, expected);
    EXPECT_THAT(pauses(), ElementsAre(1ms, 1ms, 1ms, 1ms, 1ms)) << "typed keys are not paced";
}

struct PacingCase {
    const char* name;
    QByteArray bytes;
    SendPacing pacing;
    std::vector<std::chrono::milliseconds> pauses;
};

class SendPacingTest : public SendQueueTest, public testing::WithParamInterface<PacingCase>
{
};

TEST_P(SendPacingTest, PausesAfterEachByteAndEachLineEnd)
{
    const PacingCase& pacing = GetParam();
    queue_.sendBytes(pacing.bytes, pacing.pacing);
    waitForOutcome();
    EXPECT_EQ(written(), pacing.bytes.toStdString());
    EXPECT_THAT(pauses(), ElementsAreArray(pacing.pauses));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SendPacingTest,
    testing::Values(PacingCase{"none", "ab\rc", {}, {}},
                    PacingCase{"lineOnly", "ab\rc\r", {10ms, 0ms}, {10ms, 10ms}},
                    PacingCase{"lineAndByte", "ab\rc", {10ms, 2ms}, {2ms, 2ms, 12ms, 2ms}},
                    // A file's lines end at LF, CR LF (after the LF) or a lone CR.
                    PacingCase{"fileLineEnds", "a\r\nb\nc\rd\r", {5ms, 0ms}, {5ms, 5ms, 5ms, 5ms}},
                    PacingCase{"emptyLines", "\r\r", {7ms, 1ms}, {8ms, 8ms}}),
    [](const testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

TEST_F(SendQueueTest, ARunExpectedToTakeOverASecondShowsItsProgressFromTheStart)
{
    // 200 bytes 10 ms apart: two seconds.
    queue_.sendBytes(QByteArray(200, 'p'), {0ms, 10ms});

    const SendOutcome outcome = waitForOutcome();
    EXPECT_TRUE(outcome.progressShown);
    EXPECT_EQ(outcome.sent, 200);
    std::lock_guard lock(mutex_);
    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.front(), std::make_pair(qint64(0), qint64(200)));
    // Then every 100 ms of the run, which is every tenth byte; its end is the outcome.
    EXPECT_EQ(progress_.size(), 20u);
    EXPECT_EQ(progress_[1], std::make_pair(qint64(11), qint64(200)));
    EXPECT_EQ(progress_.back(), std::make_pair(qint64(191), qint64(200)));
}

TEST_F(SendQueueTest, AShortRunShowsNoProgress)
{
    queue_.sendBytes("status\r", {50ms, 1ms});

    const SendOutcome outcome = waitForOutcome();
    EXPECT_FALSE(outcome.progressShown);
    EXPECT_EQ(outcome.sent, 7);
    std::lock_guard lock(mutex_);
    EXPECT_TRUE(progress_.empty());
}

TEST_F(SendQueueTest, CancelStopsThePasteAndDropsWhatWasQueuedBehindIt)
{
    // The queue's thread may reach its first pause before this one has queued "ghi".
    const auto bothQueued = std::make_shared<std::atomic<bool>>(false);
    onPause_ = [this, bothQueued](int pause) {
        if (pause == 1) {
            for (int i = 0; !*bothQueued && i < 5000; ++i)
                std::this_thread::sleep_for(1ms);
            queue_.sendKey("\r");
        }
        if (pause == 2) {
            queue_.cancel();
            // Given after the cancel: a run of its own, not cancelled with the first.
            queue_.sendBytes("jk", {});
        }
    };
    queue_.sendBytes("abcdef", kEveryByte);
    queue_.sendBytes("ghi", kEveryByte);
    *bothQueued = true;

    const std::vector<SendOutcome> outcomes = waitForOutcomes(2);
    EXPECT_EQ(outcomes[0].end, End::Cancelled);
    EXPECT_EQ(outcomes[0].sent, 2);
    EXPECT_EQ(outcomes[0].total, 9);
    EXPECT_EQ(outcomes[1].end, End::Done);
    EXPECT_EQ(outcomes[1].sent, 2);
    EXPECT_EQ(outcomes[1].total, 2);
    // Between runs a cancel does nothing, and the next key goes out.
    queue_.cancel();
    queue_.sendKey("z");
    EXPECT_TRUE(waitForWritten("abjkz")) << written();
}

// The two ways a device goes: its handle fails (unplugged; the worker has not noticed yet), or
// the worker has already marked it not connected.
class DeviceLossTest : public SendQueueTest, public testing::WithParamInterface<bool>
{
};

TEST_P(DeviceLossTest, EndsThePasteAndDropsWhatWasQueuedBehindIt)
{
    const bool unplugged = GetParam();
    onPause_ = [this, unplugged](int pause) {
        if (pause != 3)
            return;
        queue_.sendKey("k");
        if (unplugged)
            api_.unplug();
        else
            connection_.setConnected(false);
    };
    queue_.sendBytes("abcdef", kEveryByte);

    const SendOutcome outcome = waitForOutcome();
    EXPECT_EQ(outcome.end, End::DeviceLost);
    EXPECT_EQ(outcome.sent, 3);
    EXPECT_EQ(outcome.total, 6);
    EXPECT_EQ(written(), "abc");
    // Only the byte that found the device gone was tried.
    EXPECT_EQ(api_.count(Op::BulkWrite), unplugged ? 4 : 3);
}

INSTANTIATE_TEST_SUITE_P(Ways, DeviceLossTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "unplugged" : "markedNotConnected";
                         });

// Each job is reported done once: after its bytes went, or when it was dropped. What was written
// when each was reported shows the order.
class JobDoneTest : public SendQueueTest
{
protected:
    JobDoneTest()
    {
        QObject::connect(&queue_, &SendQueue::jobDone, [this](quint64 job) {
            std::lock_guard lock(mutex_);
            done_.emplace_back(job, written());
        });
    }

    std::vector<std::pair<quint64, std::string>> waitForDone(std::size_t count)
    {
        EXPECT_TRUE(waitUntil([&] {
            std::lock_guard lock(mutex_);
            return done_.size() >= count;
        })) << "jobs were not reported done";
        std::lock_guard lock(mutex_);
        return done_;
    }

    std::vector<std::pair<quint64, std::string>> done_;
};

TEST_F(JobDoneTest, AJobIsDoneOnceItsBytesWentOrItWasDropped)
{
    quint64 behind = 0;
    onPause_ = [&](int pause) {
        if (pause == 1) {
            behind = queue_.sendKey("x");
            queue_.cancel();
        }
    };
    const quint64 key = queue_.sendKey("a");
    const quint64 paste = queue_.sendBytes("bcd", kEveryByte);
    waitForOutcome();

    EXPECT_THAT(waitForDone(3), ElementsAre(std::make_pair(key, std::string("a")),
                                            std::make_pair(behind, std::string("ab")),
                                            std::make_pair(paste, std::string("ab"))));
    EXPECT_LT(key, paste);
    EXPECT_LT(paste, behind);
}

TEST_F(JobDoneTest, JobsDroppedWithALostDeviceAreDone)
{
    quint64 behind = 0;
    onPause_ = [&](int pause) {
        if (pause == 1) {
            behind = queue_.sendKey("k");
            api_.unplug();
        }
    };
    const quint64 paste = queue_.sendBytes("abc", kEveryByte);
    EXPECT_EQ(waitForOutcome().end, End::DeviceLost);

    EXPECT_THAT(waitForDone(2), ElementsAre(std::make_pair(paste, std::string("a")),
                                            std::make_pair(behind, std::string("a"))));
}

TEST_F(SendQueueTest, BytesTheDeviceDidNotTakeAreCountedAndTheRestGoesOn)
{
    api_.pushResult(Op::BulkWrite, -ETIMEDOUT);
    queue_.sendBytes("abc", {});

    const SendOutcome outcome = waitForOutcome();
    EXPECT_EQ(outcome.end, End::Done);
    EXPECT_EQ(outcome.sent, 2);
    EXPECT_EQ(outcome.notTaken, 1);
    EXPECT_EQ(written(), "bc");
}

TEST(SendQueueRealTimeTest, ACancelCutsALongPauseShort)
{
    FakeUsbApi api;
    CountingTone tone;
    UsbConnection connection(api, tone);
    api.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId));
    connection.setDeviceIds(quellon::kVendorId, quellon::kProductId);
    ASSERT_TRUE(connection.findAndOpen());
    connection.setConnected(true);
    SendQueue queue(connection);
    std::atomic<bool> ended{false};
    QObject::connect(&queue, &SendQueue::finished, [&] { ended = true; });

    queue.sendBytes("a\rb", {SendQueue::kProgressAfter * 60, 0ms});
    ASSERT_TRUE(api.waitFor([](const auto& calls) {
        return std::count_if(calls.begin(), calls.end(),
                             [](const auto& call) { return call.op == Op::BulkWrite; }) == 2;
    }));
    queue.cancel();
    // Far less than the minute's pause.
    EXPECT_TRUE(waitUntil([&] { return ended.load(); }, 5s)) << "the pause was not cut short";
    EXPECT_EQ(api.count(Op::BulkWrite), 2);
}

} // namespace
