#include "device/libusbapi.h"
#include "device/usbconnection.h"
#include "terminal/statustexts.h"
#include "tests/e2e/preloadedtest.h"
#include "tests/e2e/terminalrequests.h"
#include "tests/fakes/countingtone.h"
#include "tools/emulatedbus.h"
#include "window/mainwindow.h"

#include <QLabel>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace terminalrequests;
using Kind = WireEvent::Kind;

namespace
{

constexpr int kWaitMs = 10'000;
const QString kTitle = QStringLiteral("Quellon Debug Terminal");

// One terminal as the program makes it: its own libusb context, connection and window.
struct Terminal {
    explicit Terminal(const std::string& port = {})
    {
        connection.setPort(port);
        window = std::make_unique<MainWindow>(connection);
        window->show();
    }
    QString status() const
    {
        return window->findChild<QLabel*>(QStringLiteral("statusText"))->text();
    }

    LibusbApi api;
    CountingTone tone;
    UsbConnection connection{api, tone};
    std::unique_ptr<MainWindow> window;
};

std::ptrdiff_t countOf(EmulatedDevice& device, Kind kind)
{
    return std::ptrdiff_t(device.record().events(kind).size());
}

std::ptrdiff_t pollsOf(EmulatedDevice& device)
{
    const std::vector<WireEvent> controls = device.record().events(Kind::Control);
    return std::count_if(controls.begin(), controls.end(),
                         [](const WireEvent& event) { return event.setup == kPollSetup; });
}

// Waits until the device has seen count more polls than it has now.
bool waitForPolls(EmulatedDevice& device, std::ptrdiff_t count = 1)
{
    const std::ptrdiff_t target = pollsOf(device) + count;
    return QTest::qWaitFor([&] { return pollsOf(device) >= target; }, kWaitMs);
}

// Several devices on one emulated bus, behind a hub, and terminals in this process, each with
// its own libusb context as a program of its own has.
class DevicesTest : public PreloadedTest
{
protected:
    void TearDown() override
    {
        first_.reset();
        second_.reset();
    }

    EmulatedBus bus_;
    EmulatedDevice deviceA_{bus_, {"1-1.1", "QD-0001"}};
    EmulatedDevice deviceB_{bus_, {"1-1.2", "QD-0002"}};
    EmulatedDevice deviceC_{bus_, {"1-1.3", ""}};
    std::unique_ptr<Terminal> first_;
    std::unique_ptr<Terminal> second_;
};

TEST_F(DevicesTest, twoTerminalsTakeADeviceEachAndNameItsPortInTheTitle)
{
    deviceA_.plugIn();
    deviceB_.plugIn();
    first_ = std::make_unique<Terminal>();
    second_ = std::make_unique<Terminal>();
    ASSERT_TRUE(waitForPolls(deviceA_));
    ASSERT_TRUE(waitForPolls(deviceB_));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return first_->window->windowTitle() != kTitle &&
                   second_->window->windowTitle() != kTitle;
        },
        kWaitMs));

    const QStringList titles = {first_->window->windowTitle(), second_->window->windowTitle()};
    EXPECT_TRUE(titles.contains(kTitle + QStringLiteral(" — 1-1.1")))
        << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains(kTitle + QStringLiteral(" — 1-1.2")))
        << titles.join(", ").toStdString();
    // The status comes with the log's next batch, a frame after the title.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return first_->status() == statustexts::connected() &&
                   second_->status() == statustexts::connected();
        },
        kWaitMs));
    // Each device was reset by the terminal that took it. Started together, the second may take
    // the first one's device in the moment between its reset and its opening it again, and
    // reset it too; the first then takes the other device.
    for (EmulatedDevice* device : {&deviceA_, &deviceB_}) {
        EXPECT_GE(countOf(*device, Kind::Reset), 1);
        EXPECT_LE(countOf(*device, Kind::Reset), 2);
    }
}

TEST_F(DevicesTest, aReplugGoesBackToItsTerminalAndAnotherPortIsLeftAlone)
{
    deviceA_.plugIn();
    first_ = std::make_unique<Terminal>();
    ASSERT_TRUE(waitForPolls(deviceA_));
    deviceB_.plugIn();
    second_ = std::make_unique<Terminal>();
    ASSERT_TRUE(waitForPolls(deviceB_));
    const QString secondTitle = kTitle + QStringLiteral(" — 1-1.2");
    // The title comes a moment after the first poll.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return second_->window->windowTitle() == secondTitle; }, kWaitMs))
        << second_->window->windowTitle().toStdString();

    // B goes; C, free, comes into another port meanwhile: the second terminal waits for B.
    deviceB_.unplug();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return second_->status() == statustexts::notConnected(); }, kWaitMs));
    deviceC_.plugIn();
    QTest::qWait(500);
    EXPECT_EQ(countOf(deviceC_, Kind::ClaimInterface), 0) << "took the device in another port";
    EXPECT_EQ(second_->window->windowTitle().toStdString(), secondTitle.toStdString());

    deviceB_.plugIn();
    ASSERT_TRUE(waitForPolls(deviceB_));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return second_->status() == statustexts::connected(); }, kWaitMs));
    EXPECT_EQ(second_->window->windowTitle().toStdString(), secondTitle.toStdString());
    EXPECT_EQ(countOf(deviceB_, Kind::Reset), 1) << "reset again after the replug";
    // The first terminal kept its device all along.
    EXPECT_EQ(first_->status(), statustexts::connected());
    EXPECT_TRUE(waitForPolls(deviceA_));
}

TEST_F(DevicesTest, aGivenPortWithNoDeviceIsWaitedForAndTakenWhenOneComes)
{
    deviceA_.plugIn();
    first_ = std::make_unique<Terminal>("1-1.3");
    EXPECT_EQ(first_->window->windowTitle().toStdString(), "Quellon Debug Terminal — 1-1.3");
    QTest::qWait(500);
    EXPECT_EQ(first_->status(), statustexts::notConnected());
    EXPECT_EQ(countOf(deviceA_, Kind::ClaimInterface), 0) << "touched a device in another port";

    deviceC_.plugIn();
    ASSERT_TRUE(waitForPolls(deviceC_));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return first_->status() == statustexts::connected(); }, kWaitMs));
    EXPECT_EQ(countOf(deviceC_, Kind::Reset), 1);
    EXPECT_EQ(first_->window->windowTitle().toStdString(), "Quellon Debug Terminal — 1-1.3");
}

// The program itself lists the devices, in a process of its own, while this one holds one.
TEST_F(DevicesTest, listDevicesShowsEachDeviceFreeOrBusyWithItsSerial)
{
    deviceA_.plugIn();
    first_ = std::make_unique<Terminal>();
    ASSERT_TRUE(waitForPolls(deviceA_));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return first_->status() == statustexts::connected(); }, kWaitMs));
    deviceB_.plugIn();
    deviceC_.plugIn();
    const auto list = [](QProcess& program) {
        program.start(QStringLiteral(QUELLON_TERMINAL), {QStringLiteral("--list-devices")});
        return program.waitForFinished(kWaitMs);
    };
    QProcess program;
    // Without a display: no window is made.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    // libusb sees a device plugged in a moment after the uevent.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return list(program) && program.readAllStandardOutput().count('\n') == 3; },
        kWaitMs));
    ASSERT_TRUE(list(program));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The hub in 1-1 got the first number; the devices came after it in plug order.
    EXPECT_EQ(program.readAllStandardOutput().toStdString(),
              "1-1.1  bus 001 device 003  busy  serial QD-0001\n"
              "1-1.2  bus 001 device 004  free  serial QD-0002\n"
              "1-1.3  bus 001 device 005  free\n");
    EXPECT_EQ(countOf(deviceB_, Kind::ReleaseInterface), countOf(deviceB_, Kind::ClaimInterface))
        << "a claim was not given back";
    EXPECT_EQ(countOf(deviceB_, Kind::Reset) + countOf(deviceB_, Kind::Control), 0);
}

} // namespace
