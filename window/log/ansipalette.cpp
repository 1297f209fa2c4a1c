#include "window/log/ansipalette.h"

#include <array>

namespace
{
// Black, red, green, yellow, blue, magenta, cyan, white; then the bright forms.
constexpr std::array<QRgb, 16> kText{
    0x000000, 0xC00000, 0x007A00, 0x8A6400, 0x0000C8, 0x9A009A, 0x00707A, 0x5A5A5A,
    0x6E6E6E, 0xE00000, 0x009C00, 0xA87800, 0x2850FF, 0xC800C8, 0x008C96, 0x2E2E2E,
};
constexpr std::array<QRgb, 16> kBackground{
    0xC8C8C8, 0xFFC4C4, 0xC4EEC4, 0xFFE88C, 0xC8D8FF, 0xF2C8F2, 0xB8EEEE, 0xEDEDED,
    0xB4B4B4, 0xFFA8A8, 0xA8E6A8, 0xFFDC64, 0xAAC4FF, 0xEAAAEA, 0x98E4E4, 0xFFFFFF,
};
constexpr int kBrightOffset = 8;
} // namespace

QColor ansipalette::foreground(AnsiAttrs attrs, const QColor& standard)
{
    if (attrs.foreground == 0)
        return standard;
    int index = attrs.foreground - 1;
    if (attrs.bold && index < kBrightOffset)
        index += kBrightOffset;
    return QColor(kText[std::size_t(index)]);
}

QColor ansipalette::background(AnsiAttrs attrs)
{
    return attrs.background == 0 ? QColor()
                                 : QColor(kBackground[std::size_t(attrs.background - 1)]);
}
