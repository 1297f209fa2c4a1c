#pragma once

// The short beep that marks a failed poll request.
class Tone
{
public:
    virtual ~Tone() = default;
    // Sounds 1000 Hz for 20 ms and returns when the tone has ended; false when no sound could be
    // played (the call still takes the 20 ms).
    virtual bool beep() = 0;
};
