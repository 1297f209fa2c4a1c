#include "tests/fakes/waituntil.h"
#include "window/log/framepacer.h"
#include "window/windowbridge.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{

using Kind = LogOperation::Kind;

// What the worker would make of block i: status texts now and then, among the log operations.
LogOperation operationNumber(int i)
{
    switch (i % 6) {
    case 0:
        return {Kind::AddLine, QString::number(i), {}, 1'000 + i};
    case 3:
        return {Kind::AddLines, {}, QByteArray::number(i) + "\r\n0A ", 1'000 + i};
    case 1:
        return {Kind::AppendText, {}, QByteArray::number(i), 1'000 + i};
    case 2:
        return {Kind::SetStatusText, QString::number(i), {}};
    case 5:
        return {Kind::EndLine, {}, {}};
    default:
        return {Kind::ScrollToEnd, {}, {}};
    }
}

void send(WindowBridge& bridge, const LogOperation& operation)
{
    switch (operation.kind) {
    case Kind::AddLine:
        bridge.addLine(operation.text, operation.time);
        break;
    case Kind::AddLines:
        bridge.addLines(operation.bytes, operation.time);
        break;
    case Kind::AppendText:
        bridge.appendText(operation.bytes, operation.time);
        break;
    case Kind::EndLine:
        bridge.endLine();
        break;
    case Kind::SetStatusText:
        bridge.setStatusText(operation.text);
        break;
    case Kind::ScrollToEnd:
        bridge.scrollToEnd();
        break;
    case Kind::Clear:
        bridge.clear();
        break;
    }
}

TEST(WindowBridgeTest, HandsTheWorkersCallsToTheWindowInOrder)
{
    constexpr int kCalls = 5000;
    WindowBridge bridge;
    std::vector<LogOperation> received;
    int batches = 0;
    QObject::connect(&bridge, &WindowBridge::batchReady, [&](const LogBatch& batch) {
        EXPECT_FALSE(batch.isEmpty());
        ++batches;
        received.insert(received.end(), batch.begin(), batch.end());
    });

    std::thread worker([&] {
        for (int i = 0; i < kCalls; ++i)
            send(bridge, operationNumber(i));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == kCalls; }, 10'000));
    worker.join();

    ASSERT_EQ(received.size(), size_t(kCalls));
    EXPECT_LT(batches, kCalls);
    for (int i = 0; i < kCalls; ++i) {
        const LogOperation expected = operationNumber(i);
        ASSERT_EQ(received[i].kind, expected.kind) << i;
        ASSERT_EQ(received[i].text, expected.text) << i;
        ASSERT_EQ(received[i].bytes, expected.bytes) << i;
        ASSERT_EQ(received[i].time, expected.time) << i;
    }
}

// A device sending hex without pause (1.2 MB/s, about 300 blocks a frame, four rows each) must
// not make the worker wait while the window takes a frame late: three frames fit unflushed.
TEST(WindowBridgeTest, ThreeFramesOfHexAtFullSpeedFitWithoutTheWorkerWaiting)
{
    constexpr int kBlocks = 3 * 300;
    const QByteArray rows = QByteArray(3 * 16, 'F') + "\r\n" + QByteArray(3 * 16, 'F') + "\r\n" +
                            QByteArray(3 * 16, 'F') + "\r\n" + QByteArray(3 * 16, 'F');
    WindowBridge bridge;
    std::atomic<int> sent{0};
    std::thread worker([&] {
        for (int i = 0; i < kBlocks; ++i) {
            bridge.addLines(rows, 0);
            bridge.scrollToEnd();
            ++sent;
        }
    });
    // No event loop runs, so nothing is handed over: the worker gets through only if it fits.
    const bool through = waitUntil([&] { return sent == kBlocks; });
    bridge.close();
    worker.join();
    EXPECT_TRUE(through) << sent << " of " << kBlocks << " blocks before the worker waited";
}

// The bound is what the window takes in a quarter of a frame at the cost per byte its batches
// showed: it rises slowly as bytes get cheaper, falls at once when they get dearer, keeps within
// its limits and ignores batches too small to tell.
TEST(BatchBudgetTest, TheBoundIsWhatTheWindowTakesInAQuarterOfAFrame)
{
    constexpr qsizetype kMin = BatchBudget::kMinBytes;
    BatchBudget budget;
    EXPECT_EQ(budget.bound(), kMin);
    budget.batchTaken(kMin, BatchBudget::kTargetNs / 4); // four times as many fit
    EXPECT_EQ(budget.bound(), 4 * kMin);
    budget.batchTaken(kMin / 8, 100 * BatchBudget::kTargetNs); // too small to tell
    EXPECT_EQ(budget.bound(), 4 * kMin);
    budget.batchTaken(4 * kMin, BatchBudget::kTargetNs * 2); // dearer: half as many at once
    EXPECT_EQ(budget.bound(), 2 * kMin);
    budget.batchTaken(2 * kMin, BatchBudget::kTargetNs / 2); // cheaper: a quarter of the way
    EXPECT_GT(budget.bound(), 2 * kMin);
    EXPECT_LT(budget.bound(), 4 * kMin);
    for (int i = 0; i < 100; ++i)
        budget.batchTaken(kMin, 1);
    EXPECT_EQ(budget.bound(), BatchBudget::kMaxBytes);
    budget.batchTaken(kMin, 10 * BatchBudget::kTargetNs);
    EXPECT_EQ(budget.bound(), kMin);
}

// The bridge measures each batch the window takes: quick batches raise the bound, and a window
// that takes a frame over each batch brings it back to the least.
TEST(WindowBridgeTest, TheBoundFollowsWhatTheWindowTakesInTime)
{
    WindowBridge bridge;
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        const QByteArray block(4096, 'x');
        while (!stop)
            bridge.appendText(block, 0);
    });
    const auto stopWorker = qScopeGuard([&] {
        stop = true;
        bridge.close();
        worker.join();
    });
    // Each batch as large as the bound lets it be: the worker then waits for room.
    const auto flushLater = [&bridge] {
        ASSERT_TRUE(waitUntil([&] { return bridge.pendingSize() >= bridge.pendingBound(); }))
            << bridge.pendingSize() << " of " << bridge.pendingBound() << " bytes queued";
        bridge.flushNow();
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(flushLater());
    EXPECT_GT(bridge.pendingBound(), 4 * BatchBudget::kMinBytes);
    QObject::connect(&bridge, &WindowBridge::batchReady,
                     [](const LogBatch&) { QTest::qSleep(WindowBridge::kFrameMs); });
    // Each such batch quarters the bound, down to the least.
    for (int i = 0; i < 8; ++i)
        ASSERT_NO_FATAL_FAILURE(flushLater());
    EXPECT_EQ(bridge.pendingBound(), BatchBudget::kMinBytes);
}

// Asked all the time, with frames that take half the interval: each frame starts an interval
// after the last one started, never sooner. The bridge hands batches over through one of these.
TEST(FramePacerTest, FramesStartAnIntervalApartAndNeverSooner)
{
    constexpr int kIntervalMs = WindowBridge::kFrameMs;
    constexpr size_t kFrames = 10;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> startsNs;
    FramePacer pacer([] { return kIntervalMs; },
                     [&] {
                         startsNs.push_back(clock.nsecsElapsed());
                         QTest::qSleep(kIntervalMs / 2);
                         if (startsNs.size() == kFrames)
                             loop.quit();
                     });
    QTimer asking;
    asking.setTimerType(Qt::PreciseTimer);
    QObject::connect(&asking, &QTimer::timeout, [&] { pacer.request(); });
    asking.start(1);
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_GE(startsNs.size(), kFrames) << "frames in 10 s";
    // The pacer counts whole milliseconds.
    constexpr qint64 kLeastGapNs = (kIntervalMs - 1) * 1'000'000LL;
    for (size_t i = 1; i < startsNs.size(); ++i)
        EXPECT_GE(startsNs[i] - startsNs[i - 1], kLeastGapNs) << "frame " << i;
}

TEST(WindowBridgeTest, WorkerWaitsWhileTheWindowFallsBehindAndNotOnceClosed)
{
    const QByteArray block(1000, 'x');
    const int kBlocks = int(2 * BatchBudget::kMinBytes / block.size());
    WindowBridge bridge;
    std::atomic<int> sent{0};
    std::thread worker([&] {
        for (int i = 0; i < kBlocks; ++i) {
            bridge.appendText(block, 0);
            ++sent;
        }
    });

    // No event loop runs here, so nothing is flushed: the worker stops once the queue is full.
    // Each block also costs a small share of its own, so somewhat fewer than this fit.
    const bool filled =
        waitUntil([&] { return sent >= BatchBudget::kMinBytes / block.size() * 9 / 10; });
    EXPECT_TRUE(filled);
    QTest::qSleep(100);
    const int whileFull = sent;
    EXPECT_LT(whileFull, BatchBudget::kMinBytes / block.size() + 2);

    bridge.flushNow();
    EXPECT_TRUE(waitUntil([&] { return sent > whileFull; }));

    // Closing must release a waiting worker, or stopping it would hang the window.
    bridge.close();
    worker.join();
    EXPECT_EQ(sent, kBlocks);
}

} // namespace
