/*
 * Plays scripted blocks of bytes into an emulated device from GLib timers, then goes on with
 * generated readings until stopped. start() sets a timer that looks for a poll in the device's
 * wire record; once there is one, scheduleNextStep() chains the steps one timeout at a time and at
 * the end switches to a repeating timer. source_ holds the timer that runs next, which lets stop()
 * end the sample at whichever stage it is.
 */
#include "tools/demosample.h"

#include "tools/emulateddevice.h"
#include "tools/windows1251text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <glib.h>
#include <string>
#include <string_view>

namespace
{

constexpr unsigned kPollCheckMs = 50;
constexpr unsigned kReadingEveryMs = 4000;
constexpr unsigned kBurstLines = 32;

// Copies the characters byte for byte with no change of encoding, so text beyond ASCII has to go
// through windows1251Text() instead.
std::vector<std::uint8_t> ascii(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Firmware log levels as ESP-IDF colours them: green info, amber warning, red error.
std::vector<std::uint8_t> colouredLevels()
{
    // A \x escape takes in every hex digit that follows it; here the bracket ends it after 1b.
    return windows1251Text(
        "Log levels in ANSI colours (\"Цвета ANSI\" off in the menu shows their escape "
        "sequences):\r\n"
        "\x1b[0;32mI (1520) wifi: connected to ap, rssi -61 dBm\x1b[0m\r\n"
        "\x1b[0;33mW (1533) adc: reference not calibrated, using 1100 mV\x1b[0m\r\n"
        "\x1b[0;31mE (1547) sd: mount failed (0x107)\x1b[0m\r\n"
        "\x1b[1;34mD (1552) main: \x1b[0mbold blue, then back to plain\r\n");
}

std::vector<std::uint8_t> tabColumns()
{
    return ascii("Columns by TAB, a stop every 8 cells:\r\n"
                 "ch\tmin\tmax\tmean\tunit\r\n"
                 "0\t12\t250\t131.4\tmV\r\n"
                 "1\t7\t1023\t498.0\tcounts\r\n"
                 "2\t-40\t85\t21.5\tC\r\n");
}

// Readings the device had stored, sent at once: no pause, so no separator between them.
std::vector<std::uint8_t> readingsBurst()
{
    std::string text;
    char line[80];
    for (unsigned i = 1; i <= kBurstLines; ++i) {
        std::snprintf(line, sizeof line, "stored %02u/%u: temp=%u.%u C vbat: 3.%02u V\r\n", i,
                      kBurstLines, 21 + i / 10, i * 3 % 10, 72 - i / 8);
        text += line;
    }
    return ascii(text);
}

std::vector<std::uint8_t> binaryBurst()
{
    // Built as bytes and not as a C string, since the first value is 0x00. The two ranges give 64
    // and 16 bytes, 82 with the line end.
    std::vector<std::uint8_t> bytes;
    for (int value = 0; value < 0x40; ++value)
        bytes.push_back(std::uint8_t(value));
    // The counter is an int because an 8-bit one would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int value = 0xF0; value <= 0xFF; ++value)
        bytes.push_back(std::uint8_t(value));
    // Ends the line, so that the separator of the next block starts a line of its own.
    bytes.push_back('\r');
    bytes.push_back('\n');
    return bytes;
}

} // namespace

DemoSample::DemoSample(EmulatedDevice& device) : device_(device), script_(script()) {}

DemoSample::~DemoSample()
{
    // The pending timer holds a bare pointer to this object, so it must not outlive it.
    stop();
}

std::vector<DemoSample::Step> DemoSample::script()
{
    // Each pause counts from the delivery of the step before, and the first from the moment the
    // poll is noticed: the third block is due about 0 + 600 + 80 = 680 ms into the script.
    return {
        {0, ascii("Quellon Debug Terminal - demo device 0x1002:0x6666 on an emulated bus.\r\n")},
        {600, ascii("A pause of more than 0.2 s starts a new block under a separator with the "
                    "time.\r\n")},
        {80, ascii("This line came 80 ms later: no separator.\r\n")},
        {700, windows1251Text("Строка по-русски в кодировке Windows-1251: съешь же ещё этих "
                              "мягких французских булок.\r\n")},
        {700, colouredLevels()},
        {700, tabColumns()},
        {700, ascii("32 stored readings follow at once, with no pause: no separator between "
                    "them.\r\n")},
        {700, readingsBurst()},
        {700, ascii("Switch on Hex now: binary follows in 2 s.\r\n")},
        {2000, binaryBurst()},
        {700, ascii("Type into the log: each key goes out on EP 0x02 and the device echoes it "
                    "back.\r\n")},
        {700, ascii("The toolbar's first button clears the log; the status bar shows whether the "
                    "device is connected.\r\n")},
        {700, ascii("In the shell that started the demo, type unplug, plug, busy, free or "
                    "send TEXT (help lists them).\r\n")},
    };
}

std::vector<std::uint8_t> DemoSample::reading(unsigned count)
{
    // The values repeat in short cycles and depend on count alone: count 1 gives 21.7 and 3.70 V,
    // count 2 gives 22.4 and 3.69 V.
    const unsigned whole = 20 + count % 3;
    const unsigned tenth = count * 7 % 10;
    char line[128];
    std::snprintf(line, sizeof line, "Отсчёт %u: температура %u,%u °C\r\n", count, whole, tenth);
    // Only the first line needs converting from UTF-8; the second is plain ASCII and is appended
    // as it is. The result holds its own bytes, so the buffer can be used again.
    std::vector<std::uint8_t> bytes = windows1251Text(line);
    std::snprintf(line, sizeof line, "temp=%u.%u C vbat: 3.%02u V\r\n", whole, tenth,
                  71 - count % 4);
    const std::string values(line);
    bytes.insert(bytes.end(), values.begin(), values.end());
    return bytes;
}

void DemoSample::start()
{
    // Ends a run still going, so that a restart does not leave two timers feeding the device.
    stop();
    next_ = 0;
    reading_ = 0;
    // Events up to here are skipped later, so a poll from before an unplug does not start the
    // script.
    recordFrom_ = device_.record().size();
    source_ = g_timeout_add(kPollCheckMs, onWaitingForPoll, this);
}

void DemoSample::stop()
{
    if (source_)
        g_source_remove(source_);
    // GLib never gives a source the ID 0, so it marks that nothing is pending and makes a second
    // stop() harmless.
    source_ = 0;
}

int DemoSample::onWaitingForPoll(void* self)
{
    auto* sample = static_cast<DemoSample*>(self);
    // The search starts at recordFrom_, held to the record's size so that the iterator cannot pass
    // the end if the record has become shorter.
    const auto pollSince = [from = sample->recordFrom_](const std::vector<WireEvent>& events) {
        return std::any_of(events.begin() + std::ptrdiff_t(std::min(from, events.size())),
                           events.end(), [](const WireEvent& event) {
                               return event.kind == WireEvent::Kind::Control &&
                                      event.setup.request == 0;
                           });
    };
    // Looked at in place: the record of a long demo is long.
    if (!sample->device_.record().waitFor(pollSince, std::chrono::milliseconds(0)))
        return G_SOURCE_CONTINUE;
    // Puts the next timer's ID in source_ before this timer ends by its return value, so stop()
    // does not try to remove a timer that is already gone.
    sample->scheduleNextStep();
    return G_SOURCE_REMOVE;
}

void DemoSample::scheduleNextStep()
{
    if (next_ < script_.size())
        source_ = g_timeout_add(script_[next_].pauseMs, onStepDue, this);
    else
        source_ = g_timeout_add(kReadingEveryMs, onReadingDue, this);
}

int DemoSample::onStepDue(void* self)
{
    auto* sample = static_cast<DemoSample*>(self);
    // next_ moves on as the step is taken, so the call below already schedules the following one.
    sample->device_.deliver(sample->script_[sample->next_++].bytes);
    sample->scheduleNextStep();
    return G_SOURCE_REMOVE;
}

int DemoSample::onReadingDue(void* self)
{
    auto* sample = static_cast<DemoSample*>(self);
    // Counting up first makes the first reading number 1. The timer continues under the same ID,
    // so source_ stays right.
    sample->device_.deliver(reading(++sample->reading_));
    return G_SOURCE_CONTINUE;
}
