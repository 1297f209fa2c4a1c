#pragma once

#include "device/libusbapi.h"
#include "device/usbconnection.h"
#include "tests/e2e/preloadedtest.h"
#include "tests/e2e/terminalrequests.h"
#include "tests/fakes/countingtone.h"
#include "tools/emulateddevice.h"
#include "window/log/logview.h"
#include "window/mainwindow.h"

#include <QLabel>
#include <QTest>
#include <algorithm>
#include <memory>

namespace programtest
{
using namespace terminalrequests;
using Kind = WireEvent::Kind;

// Generous: under umockdev's preload every request makes several trips over a socket.
constexpr int kWaitMs = 10'000;

inline bool isPoll(const WireEvent& event)
{
    return event.kind == Kind::Control && event.setup == kPollSetup;
}

inline bool isReset(const WireEvent& event)
{
    return event.kind == Kind::Reset;
}

// The key's control request or its byte.
inline bool isKeyExchange(const WireEvent& event)
{
    return event.kind == Kind::BulkOut || (event.kind == Kind::Control && event.setup == kKeySetup);
}

template <typename Predicate>
std::ptrdiff_t countOf(const std::vector<WireEvent>& events, Predicate predicate)
{
    return std::count_if(events.begin(), events.end(), predicate);
}

// The whole terminal in one process: the real window offscreen, its worker and key sender,
// UsbConnection on LibusbApi and libusb-1.0, against the emulated device. The tone only counts
// its beeps, so nothing is heard.
class ProgramTest : public PreloadedTest
{
protected:
    void setUpPreloaded() override
    {
        window_ = std::make_unique<MainWindow>(connection_);
        // The worker's first changes reach the window only once it takes events.
        statusAtStart_ = statusText();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    void TearDown() override
    {
        // A held reset would keep the worker, and with it the window's close, waiting.
        device_.holdResets(false);
        window_.reset();
    }

    LogView* logView() const { return window_->findChild<LogView*>(QStringLiteral("logView")); }
    QString logText() const { return logView()->text(); }
    QStringList logLines() const { return logText().split(u'\n'); }
    QString statusText() const
    {
        return window_->findChild<QLabel*>(QStringLiteral("statusText"))->text();
    }

    // The waits let the window take the worker's batches meanwhile.
    bool waitForStatus(const QString& text)
    {
        return QTest::qWaitFor([&] { return statusText() == text; }, kWaitMs);
    }
    bool waitForLog(const QString& text)
    {
        return QTest::qWaitFor([&] { return logText().contains(text); }, kWaitMs);
    }
    template <typename Predicate> bool waitForWire(Predicate holds)
    {
        return QTest::qWaitFor([&] { return holds(device_.record().events()); }, kWaitMs);
    }
    // Waits until the device has seen count more polls than it has now.
    bool waitForPolls(std::ptrdiff_t count)
    {
        const std::ptrdiff_t target = countOf(device_.record().events(), isPoll) + count;
        return waitForWire([&](const auto& events) { return countOf(events, isPoll) >= target; });
    }

    // Plugs the device in and waits until the worker, past its reset, polls it.
    int connectDevice()
    {
        const int number = device_.plugIn();
        EXPECT_TRUE(waitForStatus(statustexts::connected()));
        EXPECT_TRUE(waitForWire([&](const std::vector<WireEvent>& events) {
            const auto reset = std::find_if(events.begin(), events.end(), isReset);
            return std::find_if(reset, events.end(), isPoll) != events.end();
        })) << "the worker does not poll";
        return number;
    }

    EmulatedDevice device_;
    LibusbApi api_;
    CountingTone tone_;
    UsbConnection connection_{api_, tone_};
    std::unique_ptr<MainWindow> window_;
    QString statusAtStart_;
};

} // namespace programtest
