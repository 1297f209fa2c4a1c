#include "device/alsatone.h"

#include <alsa/asoundlib.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <numbers>
#include <thread>

namespace
{
constexpr unsigned kRate = 48000;
constexpr double kFrequency = 1000.0;
constexpr std::chrono::milliseconds kDuration{20};
constexpr int kFrames = static_cast<int>(kRate * kDuration.count() / 1000);
constexpr double kAmplitude = 0.3 * 32767; // audible, not harsh
constexpr unsigned kLatencyUs = 100000;    // room for the whole tone in the buffer

// ALSA prints its errors to stderr by default; a missing sound card gives a dozen lines per open.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

std::vector<std::int16_t> sineBurst()
{
    // 1000 Hz at 48 kHz is a whole number of periods in 20 ms, so the burst starts and ends at 0.
    std::vector<std::int16_t> samples(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const double phase = 2 * std::numbers::pi * kFrequency * i / kRate;
        samples[i] = static_cast<std::int16_t>(std::lround(kAmplitude * std::sin(phase)));
    }
    return samples;
}
} // namespace

AlsaTone::AlsaTone(std::string program, std::string deviceName)
    : program_(std::move(program)), deviceName_(std::move(deviceName)), samples_(sineBurst())
{
}

AlsaTone::~AlsaTone()
{
    if (pcm_)
        snd_pcm_close(pcm_);
}

bool AlsaTone::beep()
{
    std::lock_guard lock(mutex_);
    if (openOnce() && play())
        return true;
    std::this_thread::sleep_for(kDuration);
    return false;
}

bool AlsaTone::openOnce()
{
    if (openTried_)
        return pcm_ != nullptr;
    openTried_ = true;
    snd_lib_error_set_handler(silentAlsaError);
    int result = snd_pcm_open(&pcm_, deviceName_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (result == 0) {
        result = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                    kRate, 1, kLatencyUs);
        if (result < 0) {
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
        }
    }
    if (result < 0)
        reportOnce("cannot be opened", result);
    return pcm_ != nullptr;
}

bool AlsaTone::play()
{
    // A drained device stays in the setup state until it is prepared again.
    int result = snd_pcm_prepare(pcm_);
    for (int written = 0; result >= 0 && written < kFrames;) {
        const snd_pcm_sframes_t frames =
            snd_pcm_writei(pcm_, samples_.data() + written, kFrames - written);
        if (frames >= 0)
            written += static_cast<int>(frames);
        else
            result = snd_pcm_recover(pcm_, static_cast<int>(frames), 1);
    }
    if (result >= 0)
        result = snd_pcm_drain(pcm_);
    if (result < 0)
        reportOnce("failed to play", result);
    return result >= 0;
}

void AlsaTone::reportOnce(const char* what, int error)
{
    if (reported_)
        return;
    reported_ = true;
    // snd_strerror gives an errno's text in the locale's language; the line on stderr is English.
    const char* reason = error > -SND_ERROR_BEGIN ? strerrordesc_np(-error) : nullptr;
    std::cerr << program_ << ": sound device '" << deviceName_ << "' " << what
              << "; the poll-failure tone is silent: " << (reason ? reason : snd_strerror(error))
              << '\n';
}
