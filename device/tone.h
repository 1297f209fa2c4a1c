#pragma once

// The short beep that marks a failed poll request.
class Tone {
public:
    virtual ~Tone() = default;
    // Sounds 1000 Hz for 20 ms and returns when the tone has ended.
    virtual void beep() = 0;
};
