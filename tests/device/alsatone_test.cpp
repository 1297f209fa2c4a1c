#include "device/alsatone.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A mono 16-bit WAV file as ALSA's file plugin writes it.
struct Recording {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
};

template <typename T> T readLe(const std::string& bytes, std::size_t at)
{
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(static_cast<std::uint8_t>(bytes.at(at + i))) << (8 * i);
    return value;
}

Recording readWav(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    Recording recording;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0)
        return recording;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const auto size = readLe<std::uint32_t>(bytes, at + 4);
        if (id == "fmt ") {
            recording.channels = readLe<std::uint16_t>(bytes, at + 10);
            recording.rate = static_cast<int>(readLe<std::uint32_t>(bytes, at + 12));
            recording.bits = readLe<std::uint16_t>(bytes, at + 22);
        } else if (id == "data") {
            for (std::size_t i = 0; i + 1 < size && at + 8 + i + 1 < bytes.size(); i += 2)
                recording.samples.push_back(
                    static_cast<std::int16_t>(readLe<std::uint16_t>(bytes, at + 8 + i)));
        }
        at += 8 + size;
    }
    return recording;
}

int signChanges(const std::vector<std::int16_t>& samples)
{
    int changes = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        changes += (samples[i - 1] < 0) != (samples[i] < 0);
    return changes;
}

// Points HOME at a fresh directory whose .asoundrc defines ALSA's "default" device, and makes
// ALSA read its configuration again, so each test sees only its own.
class AlsaToneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quellon-alsa-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        if (const char* home = std::getenv("HOME"))
            savedHome_ = home;
        setenv("HOME", home_.c_str(), 1);
        snd_config_update_free_global();
    }

    void TearDown() override
    {
        snd_config_update_free_global();
        if (savedHome_)
            setenv("HOME", savedHome_->c_str(), 1);
        else
            unsetenv("HOME");
        fs::remove_all(home_);
    }

    void defineDefault(const std::string& definition)
    {
        std::ofstream(home_ / ".asoundrc") << "pcm.!default {\n" << definition << "}\n";
    }

    // "default" writes what it plays to a WAV file and needs no sound card.
    fs::path recordToFile()
    {
        const fs::path wav = home_ / "tone.wav";
        defineDefault("type file\nslave.pcm \"null\"\nfile \"" + wav.string() +
                      "\"\nformat \"wav\"\n");
        snd_pcm_t* probe = nullptr;
        if (snd_pcm_open(&probe, "default", SND_PCM_STREAM_PLAYBACK, 0) != 0)
            return {};
        snd_pcm_close(probe);
        fs::remove(wav);
        return wav;
    }

    fs::path home_;
    std::optional<std::string> savedHome_;
};

TEST_F(AlsaToneTest, OneBeepIsTwentyMillisecondsOfAThousandHertz)
{
    const fs::path wav = recordToFile();
    if (wav.empty())
        GTEST_SKIP() << "this ALSA has no file plugin to record the tone with";

    testing::internal::CaptureStderr();
    {
        AlsaTone tone("quellon-debug-terminal");
        EXPECT_TRUE(tone.beep());
    } // the plugin completes the WAV header when the device closes
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const Recording recording = readWav(wav);
    EXPECT_EQ(recording.channels, 1);
    EXPECT_EQ(recording.rate, 48000);
    EXPECT_EQ(recording.bits, 16);
    ASSERT_EQ(recording.samples.size(), 960u); // 20 ms at 48 kHz
    // Two sign changes per period: 1000 Hz gives 40 in 20 ms.
    EXPECT_NEAR(signChanges(recording.samples), 40, 2);
    const auto [low, high] =
        std::minmax_element(recording.samples.begin(), recording.samples.end());
    EXPECT_GT(*high, 4000) << "the tone is too quiet to hear";
    EXPECT_LT(*low, -4000);
}

TEST_F(AlsaToneTest, LaterBeepsPlayOnTheSameDevice)
{
    const fs::path wav = recordToFile();
    if (wav.empty())
        GTEST_SKIP() << "this ALSA has no file plugin to record the tone with";

    testing::internal::CaptureStderr();
    {
        AlsaTone tone("quellon-debug-terminal");
        for (int beep = 0; beep < 3; ++beep)
            EXPECT_TRUE(tone.beep());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Reopening per beep would start a new file; a device left drained would refuse to play.
    const Recording recording = readWav(wav);
    EXPECT_EQ(recording.samples.size(), 3u * 960u);
    EXPECT_NEAR(signChanges(recording.samples), 3 * 40, 6);
}

TEST_F(AlsaToneTest, WithoutADeviceEachBeepTakesItsTimeAndTheFailureIsReportedOnce)
{
    defineDefault("type hw\ncard \"QuellonNoSuchCard\"\n");
    constexpr int kBeeps = 5;

    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    {
        AlsaTone tone("quellon-debug-terminal");
        // Each says it was not heard, so the caller can show it instead.
        for (int beep = 0; beep < kBeeps; ++beep)
            EXPECT_FALSE(tone.beep());
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::string errors = testing::internal::GetCapturedStderr();

    // One line of ours and nothing from ALSA itself.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.rfind("quellon-debug-terminal: sound device 'default' cannot be opened; ", 0),
              0u)
        << errors;
    // A lower bound only: a sleep never ends early, so this cannot fail on a busy machine.
    EXPECT_GE(elapsed, kBeeps * std::chrono::milliseconds(20));
}
} // namespace
