#include "window/log/ansipalette.h"

#include <array>

namespace
{
// Black, red, green, yellow, blue, magenta, cyan, white; then the bright forms. Each text colour
// reaches 4.5:1 on the log's pale yellow, and stands 20 (CIEDE2000) or more from its maroon text:
// red and bright red differ from it, and from each other, in hue (scarlet, crimson), as neither can
// be lighter. Yellow and white cannot be themselves at that contrast: amber and greys stand in.
constexpr std::array<QRgb, 16> kText{
    0x000000, 0xE02800, 0x006600, 0x7A5800, 0x0000C8, 0x9A009A, 0x00666E, 0x5A5A5A,
    0x6E6E6E, 0xE60040, 0x008400, 0x946C00, 0x2850FF, 0xC800C8, 0x00808A, 0x2E2E2E,
};
// Light enough that every text colour keeps 3:1 on them; the bright forms the deeper tints, the
// greys from black to bright white lighter in turn.
constexpr std::array<QRgb, 16> kBackground{
    0xD2D2D2, 0xFFDADA, 0xC4EEC4, 0xFFE88C, 0xD7E2FF, 0xF6DAF6, 0xB8EEEE, 0xEDEDED,
    0xDDDDDD, 0xFFC3C3, 0xA8E6A8, 0xFFDC64, 0xBDD2FF, 0xF0C4F0, 0x98E4E4, 0xFFFFFF,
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
