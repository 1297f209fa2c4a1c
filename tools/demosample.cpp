#include "tools/demosample.h"

#include "tools/emulateddevice.h"

#include <cstdio>
#include <glib.h>
#include <string>

namespace
{

constexpr unsigned kPollCheckMs = 50;
constexpr unsigned kReadingEveryMs = 4000;

std::vector<std::uint8_t> ascii(const char* text)
{
    const std::string bytes(text);
    return {bytes.begin(), bytes.end()};
}

// The device speaks Windows-1251; the source is UTF-8.
std::vector<std::uint8_t> windows1251(const char* utf8)
{
    gsize written = 0;
    gchar* converted = g_convert(utf8, -1, "WINDOWS-1251", "UTF-8", nullptr, &written, nullptr);
    std::vector<std::uint8_t> bytes(converted, converted + (converted ? written : 0));
    g_free(converted);
    return bytes;
}

std::vector<std::uint8_t> binaryBurst()
{
    std::vector<std::uint8_t> bytes;
    for (int value = 0; value < 0x40; ++value)
        bytes.push_back(std::uint8_t(value));
    for (int value = 0xF0; value <= 0xFF; ++value)
        bytes.push_back(std::uint8_t(value));
    // Ends the line, so that the separator of the next block starts a line of its own.
    bytes.push_back('\r');
    bytes.push_back('\n');
    return bytes;
}

bool pollSeen(const std::vector<WireEvent>& events)
{
    for (const WireEvent& event : events)
        if (event.kind == WireEvent::Kind::Control && event.setup.request == 0)
            return true;
    return false;
}

} // namespace

DemoSample::DemoSample(EmulatedDevice& device) : device_(device), script_(script()) {}

DemoSample::~DemoSample()
{
    if (source_)
        g_source_remove(source_);
}

std::vector<DemoSample::Step> DemoSample::script()
{
    return {
        {0, ascii("Quellon Debug Terminal - demo device 0x1002:0x6666 on an emulated bus.\r\n")},
        {600, ascii("A pause of more than 0.2 s starts a new block under a separator with the "
                    "time.\r\n")},
        {80, ascii("This line came 80 ms later: no separator.\r\n")},
        {700, windows1251("Строка по-русски в кодировке Windows-1251: съешь же ещё этих мягких "
                          "французских булок.\r\n")},
        {700, ascii("Switch on Hex now: binary follows in 2 s.\r\n")},
        {2000, binaryBurst()},
        {700, ascii("Type into the log: each key goes out on EP 0x02 and the device echoes it "
                    "back.\r\n")},
        {700, ascii("The toolbar's first button clears the log; the status bar shows whether the "
                    "device is connected.\r\n")},
    };
}

void DemoSample::start()
{
    source_ = g_timeout_add(kPollCheckMs, onWaitingForPoll, this);
}

int DemoSample::onWaitingForPoll(void* self)
{
    auto* sample = static_cast<DemoSample*>(self);
    if (!pollSeen(sample->device_.record().events()))
        return G_SOURCE_CONTINUE;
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
    sample->device_.deliver(sample->script_[sample->next_++].bytes);
    sample->scheduleNextStep();
    return G_SOURCE_REMOVE;
}

int DemoSample::onReadingDue(void* self)
{
    auto* sample = static_cast<DemoSample*>(self);
    ++sample->reading_;
    char line[96];
    std::snprintf(line, sizeof line, "Отсчёт %u: температура %u,%u °C\r\n", sample->reading_,
                  20 + sample->reading_ % 3, sample->reading_ * 7 % 10);
    sample->device_.deliver(windows1251(line));
    return G_SOURCE_CONTINUE;
}
