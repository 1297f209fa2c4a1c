#pragma once

#include "device/tone.h"

#include <QByteArray>
#include <algorithm>
#include <vector>

// What the benchmarks of the whole terminal at speed share: a tone that makes no sound, the line
// the device sends, and a percentile of what was measured.
class SilentTone : public Tone
{
public:
    bool beep() override { return true; }
};

// 62 printable characters and CR LF, as a chatty device sends a line.
inline QByteArray lineBlock()
{
    QByteArray block;
    for (int i = 0; i < 62; ++i)
        block += char('!' + i % 90);
    return block + "\r\n";
}

inline double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}
