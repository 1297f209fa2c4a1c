/*
 * Checks that a repeated command is sent again only when its period has passed and the send before
 * it is done, and that each way of stopping gives its reason. One fixture replaces the queue with
 * a function that records each send, so the test decides when a job is done by calling jobDone().
 * The other runs the real SendQueue and UsbConnection over a fake USB API and looks at the bytes
 * that arrive. Both depend on the event loop, which turns only inside the qWait calls.
 */
#include "device/usbconnection.h"
#include "device/usbdeviceconstants.h"
#include "send/commandrepeat.h"
#include "send/sendqueue.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeusbapi.h"

#include <QCoreApplication>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace
{

// The longest a qWaitFor may take. It returns as soon as its condition holds, so only a failing
// test waits this long.
constexpr int kWaitMs = 5000;

// The repeat's timers and the queue's signals need an event loop on this thread.
class CoreApplicationEnvironment : public testing::Environment
{
public:
    void SetUp() override { application_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    // QCoreApplication keeps references to argc and argv, so they are members that live as long as
    // it does.
    int argc_ = 1;
    char name_[11] = "send_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};

// Registered during static initialization, ahead of the test run. googletest takes ownership of
// the environment and deletes it.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new CoreApplicationEnvironment);

// The reasons the repeat gives as it stops, in order.
void recordStops(CommandRepeat& repeat, QStringList& stops)
{
    // The slot runs directly inside the signal, so a reason is in the list as soon as stop() or
    // start() returns.
    QObject::connect(&repeat, &CommandRepeat::stopped,
                     [&stops](const QString& reason) { stops.append(reason); });
}

// A queue that takes each send and is done with it only when the test says: a device as slow as
// the test likes.
class CommandRepeatTest : public testing::Test
{
protected:
    CommandRepeatTest() { recordStops(repeat_, stopped_); }

    CommandRepeat::Sent send(const QByteArray& bytes)
    {
        // Recorded before the refusal is looked at, so a refused attempt counts in sent_ too.
        sent_.append(bytes);
        if (!refusal_.isEmpty())
            return {0, refusal_};
        // Job numbers are the count of sends so far: the first send is job 1, the second job 2.
        return {quint64(sent_.size()), {}};
    }

    QList<QByteArray> sent_;
    QString refusal_;
    // Declared after sent_ and refusal_, which its callback uses, so both exist before it and
    // outlive it.
    CommandRepeat repeat_{[this](const QByteArray& bytes) { return send(bytes); }};
    QStringList stopped_;
};

TEST_F(CommandRepeatTest, SendsAgainOnlyOnceTheQueueIsDoneWithTheLastSend)
{
    repeat_.start(QStringLiteral("poll"), "p\r", 10ms);
    ASSERT_EQ(sent_, QList<QByteArray>{"p\r"}) << "the first send goes at once";

    // Five periods behind a device that has not taken it: still the one send.
    QTest::qWait(50);
    // No send was given the number 7, so this must not release job 1.
    repeat_.jobDone(7);
    QTest::qWait(20);
    EXPECT_EQ(sent_.size(), 1);

    // The period ran out long ago; the finished job is all the next send was waiting for.
    repeat_.jobDone(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent_.size() == 2; }, kWaitMs)) << sent_.size();
    QTest::qWait(30);
    EXPECT_EQ(sent_.size(), 2) << "the second is not done yet either";
    repeat_.jobDone(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent_.size() == 3; }, kWaitMs)) << sent_.size();
    EXPECT_TRUE(repeat_.isRunning());
    EXPECT_TRUE(stopped_.isEmpty());
}

TEST_F(CommandRepeatTest, APeriodUnderTheLeastIsRaisedToIt)
{
    // 0, 1 and 9 ms all become 10, while 11 below stays 11: a lower bound, not rounding.
    for (const std::chrono::milliseconds asked : {0ms, 1ms, 9ms}) {
        repeat_.start(QStringLiteral("fast"), "f", asked);
        EXPECT_EQ(repeat_.period(), 10ms) << asked.count();
    }
    repeat_.start(QStringLiteral("slow"), "s", 11ms);
    EXPECT_EQ(repeat_.period(), 11ms);
}

TEST_F(CommandRepeatTest, StopsWhenStoppedAndWhenTheSendIsRefused)
{
    repeat_.start(QStringLiteral("poll"), "p", 10ms);
    repeat_.stop();
    ASSERT_EQ(stopped_.size(), 1);
    // A stop that was asked for has no reason to show. Taking it out empties the list for the
    // count further down.
    EXPECT_EQ(stopped_.takeFirst(), QString());
    // The job of a stopped repeat may finish late, and that must not start the sending again.
    repeat_.jobDone(1);
    QTest::qWait(30);
    EXPECT_EQ(sent_.size(), 1) << "a stopped repeat sends no more";

    // Starting another ends the one before.
    repeat_.start(QStringLiteral("a"), "a", 10ms);
    repeat_.start(QStringLiteral("b"), "b", 10ms);
    // One stop, from "a" giving way to "b"; starting "a" ended nothing, as the repeat was already
    // stopped.
    EXPECT_EQ(stopped_.size(), 1);
    EXPECT_EQ(repeat_.name(), QStringLiteral("b"));
    stopped_.clear();

    refusal_ = QStringLiteral("Не отправлено: устройство не подключено");
    // "p", "a" and "b" each sent once, so this finishes job 3, the one "b" waits for. The next
    // attempt then meets the refusal.
    repeat_.jobDone(quint64(sent_.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stopped_.isEmpty(); }, kWaitMs));
    EXPECT_EQ(stopped_.first(), refusal_);
    EXPECT_FALSE(repeat_.isRunning());
}

// Through the real queue to the scripted device, which takes every byte at once.
class CommandRepeatQueueTest : public testing::Test
{
protected:
    CommandRepeatQueueTest()
    {
        api_.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId));
        connection_.setDeviceIds(quellon::kVendorId, quellon::kProductId);
        EXPECT_TRUE(connection_.findAndOpen());
        connection_.setConnected(true);
        recordStops(repeat_, stopped_);
    }

    FakeUsbApi api_;
    CountingTone tone_;
    UsbConnection connection_{api_, tone_};
    SendQueue queue_{connection_};
    // Built last and destroyed first, since it works through the queue and the connection above.
    CommandRepeat repeat_{queue_, connection_};
    QStringList stopped_;
};

TEST_F(CommandRepeatQueueTest, WholeCommandsReachTheDeviceUntilItGoes)
{
    repeat_.start(QStringLiteral("poll"), "ab\r", 10ms);
    // Nine bytes are three whole sends of the three-byte command.
    ASSERT_TRUE(QTest::qWaitFor([&] { return api_.bytesTaken().size() >= 9; }, kWaitMs));

    connection_.setConnected(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stopped_.isEmpty(); }, kWaitMs));
    EXPECT_EQ(stopped_.first(), QStringLiteral("Не отправлено: устройство не подключено"));
    const std::string taken = api_.bytesTaken();
    // A remainder would mean that the disconnection cut a command in the middle.
    EXPECT_EQ(taken.size() % 3, 0u) << taken;
    EXPECT_EQ(taken.substr(0, 9), "ab\rab\rab\r");
}

TEST_F(CommandRepeatQueueTest, AStoppedRepeatSendsNoMore)
{
    repeat_.start(QStringLiteral("poll"), "x", 10ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return api_.bytesTaken().size() >= 2; }, kWaitMs));
    repeat_.stop();
    // Lets a send that was already on its way arrive before the count is taken; the 50 ms after it
    // would fit five more periods.
    QTest::qWait(30);
    const std::size_t stoppedAt = api_.bytesTaken().size();
    QTest::qWait(50);
    EXPECT_EQ(api_.bytesTaken().size(), stoppedAt);
}

} // namespace
