#pragma once

#include "device/usbconnection.h"
#include "device/usbdeviceconstants.h"
#include "terminal/statustexts.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeclock.h"
#include "tests/fakes/fakeusbapi.h"
#include "window/log/logview.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The main window with its worker against the scripted fake device, on the test's clock.
class MainWindowTest : public ::testing::Test
{
protected:
    using Op = FakeUsbApi::Op;

    void SetUp() override
    {
        api_.setReadTimeoutDelay(std::chrono::milliseconds(2));
        openWindow();
    }

    void openWindow()
    {
        // One worker at a time on the connection: the window before is closed first.
        window_.reset();
        // The gap separators and the times of the lines follow the test's clock, not the
        // machine's speed.
        window_ = std::make_unique<MainWindow>(
            connection_, RecordTarget{}, nullptr,
            UsbWorker::Timing{
                [this] { return clock_.now(); }, {}, [this] { return clock_.wallNow(); }});
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // The window holds its size for its first seconds on the screen; after that a resize sticks.
    bool resizeOnceFree(QSize size)
    {
        return QTest::qWaitFor(
            [&] {
                window_->resize(size);
                QApplication::processEvents();
                return window_->size() == size;
            },
            10'000);
    }

    template <typename Widget> Widget* child(const char* name) const
    {
        auto* widget = window_->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    LogView* logView() const { return child<LogView>("logView"); }
    QString logText() const { return logView()->text(); }
    QString statusText() const { return child<QLabel>("statusText")->text(); }

    // Plugs the device in and waits until the worker has reset it, found it again and polls it.
    void connectDevice()
    {
        api_.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return api_.count(Op::Reset) == 1 && connection_.isConnected() &&
                       statusText() == statustexts::connected();
            },
            5000));
    }

    // Lets the device send block once and waits until the log shows expected.
    void receive(const std::string& block, const QString& expected)
    {
        api_.pushRead(block);
        ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains(expected); }, 5000))
            << logText().toStdString();
    }

    void type(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::sendKeyEvent(QTest::Click, logView(), Qt::Key(key), text, modifiers);
    }

    // Waits until at least count bytes were written to the device.
    bool waitForWrites(int count)
    {
        return api_.waitFor([count](const std::vector<FakeUsbApi::Call>& calls) {
            return std::count_if(calls.begin(), calls.end(), [](const FakeUsbApi::Call& call) {
                       return call.op == Op::BulkWrite;
                   }) >= count;
        });
    }

    std::string written() const
    {
        std::string bytes;
        for (const FakeUsbApi::Call& call : api_.calls(Op::BulkWrite))
            bytes += call.data;
        return bytes;
    }

    // Streams blocks until the log holds minLogSize characters, then closes the window. The close
    // must end the worker (even one that waits for the window) before the handle is closed. A
    // worker that kept reading would keep the close waiting for ever: the stream ends after a
    // bound of reads, so such a worker fails the test instead of hanging it.
    void expectCloseEndsWorkerFirst(qsizetype minLogSize, std::chrono::milliseconds readTime,
                                    int readsAllowedAfterClose)
    {
        api_.setReadHook([this, readTime, readsAllowedAfterClose] {
            if (closing_ && ++readsAfterClose_ == readsAllowedAfterClose)
                api_.setStreaming({});
            std::this_thread::sleep_for(readTime);
        });
        api_.setStreaming(std::string(62, 's') + "\r\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return logText().size() > minLogSize; }, 10'000));

        closing_ = true;
        window_->close();
        EXPECT_LT(readsAfterClose_.load(), readsAllowedAfterClose)
            << "the worker went on reading after the close";
        const std::vector<FakeUsbApi::Call> calls = api_.calls();
        int lastRead = -1;
        int lastClose = -1;
        for (int i = 0; i < int(calls.size()); ++i) {
            if (calls[i].op == Op::BulkRead)
                lastRead = i;
            if (calls[i].op == Op::Close)
                lastClose = i;
        }
        ASSERT_GE(lastClose, 0) << "the connection was not closed";
        EXPECT_LT(lastRead, lastClose)
            << "the handle was closed while the worker still read from it";
        EXPECT_TRUE(api_.openHandles().empty());
        // Nothing to wait for here: no read may come at all, so the test looks for a while.
        QTest::qWait(100);
        EXPECT_EQ(api_.count(Op::BulkRead),
                  std::count_if(calls.begin(), calls.end(),
                                [](const auto& call) { return call.op == Op::BulkRead; }));
    }

    std::atomic<bool> closing_{false};
    std::atomic<int> readsAfterClose_{0};
    FakeClock clock_;
    FakeUsbApi api_;
    CountingTone tone_;
    UsbConnection connection_{api_, tone_};
    std::unique_ptr<MainWindow> window_;
};
