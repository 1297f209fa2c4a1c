#pragma once

#include "device/tone.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

// The tone on an ALSA playback device: 20 ms of a 1000 Hz sine, 48 kHz mono S16. The device is
// opened on the first beep and kept. Where it cannot be opened or played, a beep sleeps out the
// 20 ms instead, so the poll keeps its timing, and the failure is reported once on stderr, in
// program's name.
class AlsaTone : public Tone
{
public:
    explicit AlsaTone(std::string program, std::string deviceName = "default");
    ~AlsaTone() override;
    AlsaTone(const AlsaTone&) = delete;
    AlsaTone& operator=(const AlsaTone&) = delete;

    bool beep() override;

private:
    bool openOnce();
    bool play();
    void reportOnce(const char* what, int error);

    std::string program_;
    std::string deviceName_;
    std::vector<std::int16_t> samples_;
    std::mutex mutex_;
    snd_pcm_t* pcm_ = nullptr;
    bool openTried_ = false;
    bool reported_ = false;
};
