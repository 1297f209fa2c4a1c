#pragma once

#include "device/tone.h"

#include <QThread>

// The tone of a capture, which runs on a rack with nobody to hear it: it takes the 20 ms a tone
// takes, so the poll keeps its pace, and sounds nothing.
class QuietTone : public Tone
{
public:
    bool beep() override
    {
        QThread::msleep(20);
        return false;
    }
};
