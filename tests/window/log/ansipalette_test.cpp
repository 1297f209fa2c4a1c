#include "tests/window/log/colourcontrast.h"
#include "window/common/loglook.h"
#include "window/log/ansipalette.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace colourcontrast;

// WCAG AA: text, and large text or marks (a coloured run on a tint is read as well as text, but
// no tint can be as light as the log's own background and still be seen).
constexpr double kTextContrast = 4.5;
constexpr double kOnTintContrast = 3.0;
// The red that read as the log's maroon text was 13 apart: the colours must be well past it.
// Thin glyphs show far less of a colour than the patches CIEDE2000 was fitted to.
constexpr double kFromDefaultText = 20;

struct Named {
    std::string name;
    QColor colour;
};

std::string described(const Named& named)
{
    return named.name + ' ' + named.colour.name().toStdString();
}

const std::vector<std::string> kNames{"black", "red",     "green", "yellow",
                                      "blue",  "magenta", "cyan",  "white"};

// The sixteen as SGR sets them: 30-37 and 40-47, then 90-97 and 100-107.
std::vector<Named> textColours()
{
    std::vector<Named> colours;
    for (std::uint8_t index = 1; index <= 16; ++index)
        colours.push_back({(index > 8 ? "bright " : "") + kNames[(index - 1) % 8],
                           ansipalette::foreground({index, 0, false}, QColor())});
    return colours;
}

std::vector<Named> tints()
{
    std::vector<Named> colours;
    for (std::uint8_t index = 1; index <= 16; ++index)
        colours.push_back({(index > 8 ? "bright " : "") + kNames[(index - 1) % 8],
                           ansipalette::background({0, index, false})});
    return colours;
}

TEST(AnsiPaletteTest, EveryTextColourReadsOnTheLogAndStandsApartFromItsText)
{
    const LogLook look;
    for (const Named& text : textColours()) {
        EXPECT_GE(contrastRatio(text.colour, look.base), kTextContrast) << described(text);
        EXPECT_GE(deltaE2000(text.colour, look.text), kFromDefaultText) << described(text);
    }
    // The measure tells the red that read as the text from the red there is now.
    EXPECT_LT(deltaE2000(QColor(0xC00000), look.text), kFromDefaultText);
}

TEST(AnsiPaletteTest, EveryTintKeepsTheTextAndEveryColourReadable)
{
    const LogLook look;
    for (const Named& tint : tints()) {
        EXPECT_GE(contrastRatio(look.text, tint.colour), kTextContrast) << described(tint);
        for (const Named& text : textColours())
            EXPECT_GE(contrastRatio(text.colour, tint.colour), kOnTintContrast)
                << described(text) << " on " << described(tint);
    }
}

// Figures anyone can check: black on white is 21:1, #777 just misses AA on white, and equal
// colours are no distance apart while black and white are 100.
TEST(ColourContrastTest, MeasuresAsWcagAndCiede2000Do)
{
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x777777), Qt::white), 4.48, 0.005);
    EXPECT_NEAR(contrastRatio(Qt::white, QColor(0x777777)), 4.48, 0.005);
    EXPECT_NEAR(deltaE2000(QColor(0x123456), QColor(0x123456)), 0.0, 1e-9);
    EXPECT_NEAR(deltaE2000(Qt::black, Qt::white), 100.0, 0.5);
}

} // namespace
